// nuvra-engine: the game's rules, flow and robot without a window. One
// command per line on standard input, one line of answer each; or one
// command given as arguments.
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

int dispatch(const EngineArgs& args) {
  if (args.empty()) return 0;
  const std::string& cmd = args[0];
  if (cmd == "autoplay") return runAutoplay(args, std::cout);
  if (cmd == "train") return runTrain(args, std::cout);
  if (cmd == "snapshot") return runSnapshot(args, std::cout);
  if (cmd == "help" || cmd == "--help" || cmd == "-h") return runHelp(std::cout);
  if (cmd == "--version") return runVersion(std::cout);
  if (runPlayCommand(args, std::cout)) return 0;
  std::cout << "error: unknown command " << cmd << std::endl;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    EngineArgs args(argv + 1, argv + argc);
    return dispatch(args);
  }
  for (std::string line; std::getline(std::cin, line);) {
    dispatch(split(line));
    std::cout.flush();
  }
  return 0;
}
