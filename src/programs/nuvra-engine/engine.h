// The commands of nuvra-engine. Each answers one line on `out` (or several
// progress lines for the long-running ones) and returns its exit code.
#pragma once

#include <ostream>
#include <string>
#include <vector>

using EngineArgs = std::vector<std::string>;

// Exit codes of a command given as arguments: bad input (a usage the
// command does not take, a value it can't read) is 2, a failure while
// carrying it out (a file that can't be read or written, a check of a run
// that failed) is 1. Each prints its "error:" line as well.
enum EngineExit { ExitOk = 0, ExitFailed = 1, ExitBadInput = 2 };

// Any command: the exit code, after the answer (or "error: unknown
// command") on `out`. `help`, `--help` and `--version` are commands too.
int runEngineCommand(const EngineArgs& args, std::ostream& out);

// Position, play and robot commands: plays, move, eval, set, bench,
// bearoff, match. NotAPlayCommand when `args[0]` is none of them.
constexpr int NotAPlayCommand = -1;
int runPlayCommand(const EngineArgs& args, std::ostream& out);
// autoplay …: whole games and matches through the real game flow.
int runAutoplay(const EngineArgs& args, std::ostream& out);
// train …: self-play training of the two networks.
int runTrain(const EngineArgs& args, std::ostream& out);
// snapshot …: renders a position to a PNG through the real painter.
int runSnapshot(const EngineArgs& args, std::ostream& out);
