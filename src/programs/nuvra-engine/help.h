// The one list of nuvra-engine's commands: what `help` and `--help` print,
// and what the user guide's table of commands shows.
#pragma once

#include <string>
#include <vector>

namespace nuvra::engine {

struct EngineCommandHelp {
  const char* usage;  // the command with its arguments
  const char* what;   // what it answers
};

// Every command, in the order they are listed.
const std::vector<EngineCommandHelp>& engineCommands();

// The whole help text: a usage line, then one line per command.
std::string engineHelpText();

}  // namespace nuvra::engine
