// Shared by the fuzz targets: the readers run on the bytes libFuzzer hands
// them, with no files and no game of the program's own.
#pragma once

#include <cstdio>

// Stops the run with a crash that libFuzzer reports, naming the broken rule.
#define FUZZ_CHECK(cond)                                        \
  do {                                                          \
    if (!(cond)) {                                              \
      std::fprintf(stderr, "check failed: %s\n", #cond);        \
      __builtin_trap();                                         \
    }                                                           \
  } while (0)
