// nuvra-engine: the game's rules, flow and robot without a window. One
// command per line on standard input, one line of answer each; or one
// command given as arguments, whose exit code then says how it went.
#include <iostream>
#include <sstream>
#include <string>

#include "engine/commands.h"

namespace {

EngineArgs split(const std::string& line) {
  std::istringstream in(line);
  EngineArgs args;
  for (std::string w; in >> w;) args.push_back(w);
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    EngineArgs args(argv + 1, argv + argc);
    return runEngineCommand(args, std::cout);
  }
  // Line by line, an error answers its line and the session goes on.
  for (std::string line; std::getline(std::cin, line);) {
    runEngineCommand(split(line), std::cout);
    std::cout.flush();
  }
  return 0;
}
