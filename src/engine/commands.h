// The commands of nuvra-engine. Each answers one line on `out` (or several
// progress lines for the long-running ones) and returns 0 on success.
#pragma once

#include <ostream>
#include <string>
#include <vector>

using EngineArgs = std::vector<std::string>;

// Position, play and robot commands: plays, move, eval, set, bench, match.
// Returns false when `args[0]` is not one of them.
bool runPlayCommand(const EngineArgs& args, std::ostream& out);
// autoplay …: whole games and matches through the real game flow.
int runAutoplay(const EngineArgs& args, std::ostream& out);
// train …: self-play training of the two networks.
int runTrain(const EngineArgs& args, std::ostream& out);
// snapshot …: renders a position to a PNG through the real painter.
int runSnapshot(const EngineArgs& args, std::ostream& out);
// help (and --help): every command and option, several lines.
int runHelp(std::ostream& out);
// --version: the program's name and version.
int runVersion(std::ostream& out);
