// The commands of nuvra-engine by name.
#include "engine/commands.h"
#include "engine/help.h"

int runEngineCommand(const EngineArgs& args, std::ostream& out) {
  // A blank input line splits into no words; it succeeds without an answer, and args[0] can be
  // read below.
  if (args.empty()) return ExitOk;
  const std::string& cmd = args[0];
  if (cmd == "help" || cmd == "--help" || cmd == "-h") {
    out << engineHelpText() << std::flush;
    return ExitOk;
  }
  if (cmd == "--version") {
    out << "nuvra-engine " << NUVRA_VERSION << std::endl;
    return ExitOk;
  }
  // These commands receive the whole argument list, with their own name still in args[0], and
  // their return value is passed on as the result.
  if (cmd == "autoplay") return runAutoplay(args, out);
  if (cmd == "train") return runTrain(args, out);
  if (cmd == "snapshot") return runSnapshot(args, out);
  const int played = runPlayCommand(args, out);
  if (played != NotAPlayCommand) return played;
  out << "error: unknown command " << cmd << " (help lists the commands)" << std::endl;
  return ExitBadInput;
}
