// Tests, benchmarks and fuzz targets name the code of every layer without
// its namespace.
#pragma once

namespace nuvra::core {}
namespace nuvra::training {}
namespace nuvra::platform {}
namespace nuvra::app {}
namespace nuvra::engine {}

using namespace nuvra;
using namespace nuvra::core;
using namespace nuvra::training;
using namespace nuvra::platform;
using namespace nuvra::app;
using namespace nuvra::engine;
