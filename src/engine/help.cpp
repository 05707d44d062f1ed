// nuvra-engine's list of commands.
#include "engine/help.h"

#include <algorithm>
#include <cstring>

// The table is built on the first call and shared by later ones. engineHelpText prints it in this
// order, so moving an entry here moves it in the help as well.
const std::vector<EngineCommandHelp>& engineCommands() {
  static const std::vector<EngineCommandHelp> commands = {
      {"plays ID D1 D2", "every legal result of the roll, as Position IDs"},
      {"move ID D1 D2", "the robot's play: the Position ID after it, then the move"},
      {"eval ID", "win, gammon and backgammon chances and the equity"},
      {"set skill N", "the robot's skill for move, 0 to 9 (default 9); answers ok"},
      {"set seed N", "starts the random numbers afresh from N; answers ok"},
      {"bench", "evaluations and skill-9 decisions per second"},
      {"bearoff [N [close]]", "how well the robot bears off, over N positions"},
      {"match A B N", "N money games between robot:SKILL, pubeval or random"},
      {"autoplay [OPTION]...", "whole games or matches through the game itself"},
      {"snapshot OUT.png [ID] [OPTION]...", "a picture of any position"},
      {"train [OPTION]...", "retrains the networks by self-play"},
      {"help", "this list"},
  };
  return commands;
}

std::string engineHelpText() {
  std::string text =
      "Usage: nuvra-engine [COMMAND [ARGUMENT]...]\n"
      "Without a command, reads one command a line from standard input and\n"
      "answers each with one line. Positions are Position IDs seen from the\n"
      "player on roll. --help lists the commands, --version shows the version.\n"
      "\n";
  // A first pass finds the longest usage, so that all descriptions can start in the same column
  // and a new, longer entry widens the column by itself.
  std::size_t width = 0;
  for (const EngineCommandHelp& c : engineCommands()) width = std::max(width, std::strlen(c.usage));
  for (const EngineCommandHelp& c : engineCommands()) {
    std::string line = std::string("  ") + c.usage;
    // Two spaces of indent, the usage column and a gap of two. The longest usage has 33
    // characters, so each description starts after 37; since width is the maximum, resize only
    // pads and never cuts a usage.
    line.resize(2 + width + 2, ' ');
    text += line + c.what + "\n";
  }
  return text;
}
