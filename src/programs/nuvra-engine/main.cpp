// nuvra-engine: the game's rules, flow and robot without a window. One
// command per line on standard input, one line of answer each; or one
// command given as arguments, whose exit code then says how it went.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "programs/nuvra-engine/engine.h"

namespace nuvra::engine {

namespace {

EngineArgs split(const std::string& line) {
  std::istringstream in(line);
  EngineArgs args;
  for (std::string w; in >> w;) args.push_back(w);
  return args;
}

// The exit code once the answers are out: answers that could not be
// written are a failure.
int finish(int code) {
  std::cout.flush();
  if (!std::cout && code == ExitOk) {
    std::fputs("nuvra-engine: cannot write the answer\n", stderr);
    return ExitFailed;
  }
  return code;
}

}  // namespace

}  // namespace nuvra::engine

using namespace nuvra;
using namespace nuvra::engine;

int main(int argc, char** argv) {
  if (argc > 1) {
    EngineArgs args(argv + 1, argv + argc);
    return finish(runEngineCommand(args, std::cout));
  }
  // Line by line, an error answers its line and the session goes on.
  for (std::string line; std::getline(std::cin, line);) {
    runEngineCommand(split(line), std::cout);
    std::cout.flush();
  }
  return finish(ExitOk);
}
