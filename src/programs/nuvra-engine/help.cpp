// nuvra-engine's list of commands.
#include "programs/nuvra-engine/help.h"

#include <algorithm>
#include <cstring>

namespace nuvra::engine {

namespace {

// The options of the commands that take many, after the list of commands.
constexpr const char* Options = R"(autoplay options:
  --games N | --matches N  games (default 10) or matches to play
  --length L             match length (default 5)
  --skill S  --skill0 S  --skill1 S
                         both robots' skill, or P2's or P1's (default 5)
  --cube --crawford --jacoby --nackgammon --resigns
                         the game options of those names
  --seed N               seed of the dice (default 1)
  --folder DIR           the data folder to play in (default a scratch one)
  --log                  keep the match logs in DIR
  --save FILE            save the game at the end (in DIR unless a path)

snapshot options:
  --points=N0,...,N25    the position as checker counts instead of an ID
  --side=0|1  --dice=A,B  --cube=N  --state=N  --move-step=N  --caret=N
  --status=TEXT  --match=LEN  --score=A,B  --crawford  --no-cube
  --moving=X,Y  --marker=POINT,SLOT  --cube-moving=X,Y  --size=WxH
  --scheme=classic|contemporary|wood|blues|pinks  --vertical  --left-handed
  --clockwise  --spots  --no-overlap  --no-caret  --numbers  --seed=N

train options (each takes a value):
  --games N  --threads N  --seed N  --out DIR  --from DIR
  --alpha R  --alpha-end R  --round-moves N  --progress-every N
  --bench-every N  --bench-games N  --bench-only 0|1
  --bench-player one-ply|two-ply  --bearoff-per-round N  --bearoff-only N
  --rank S  --rank-keep K  --rank-window W  --rank-pairs chosen|all
  --explore P  --bearoff-choices N  --choices-per-round N
  --choice-margin M  --choice-tolerance T  --choice-values N  --choice-step S
  --net pair|expert  --resume FILE  --stop-at N  --targets roll|all-rolls|look-ahead

The robot's weights are read from the program folder: data/ beside the
executable, or ../share/nuvra/ from it when installed. See nuvra-engine(6).
)";

}  // namespace

const std::vector<EngineCommandHelp>& engineCommands() {
  static const std::vector<EngineCommandHelp> commands = {
      {"plays ID D1 D2", "every legal result of the roll, as Position IDs"},
      {"move ID D1 D2", "the robot's play: the Position ID after it, then the move"},
      {"eval ID", "win, gammon and backgammon chances and the equity"},
      {"set skill N", "the robot's skill for move, 0 to 9 (default 9); answers ok"},
      {"set skill expert", "the Expert level, above skill 9; answers ok"},
      {"set candidates N", "how many plays the Expert looks a roll further at; answers ok"},
      {"set margin H", "how far below the best they may be, in hundredths; answers ok"},
      {"set deeper N", "how many of the closest calls it looks two rolls ahead at; answers ok"},
      {"set deep-margin H", "how close to the best a roll ahead they must be; answers ok"},
      {"set seed N", "starts the random numbers afresh from N; answers ok"},
      {"bench", "evaluations and skill-9 decisions per second; the play's signature"},
      {"bearoff [N [close]]", "how well the robot bears off, over N positions"},
      {"match A B N", "N money games between robot:SKILL, robot:expert, pubeval or random"},
      {"autoplay [OPTION]...", "whole games or matches through the game itself"},
      {"snapshot OUT.png [ID] [OPTION]...", "a picture of any position"},
      {"train [OPTION]...", "retrains the networks by self-play"},
      {"analyse FILE.mat [--json]", "the Expert's review of a match file, decision by decision"},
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
  std::size_t width = 0;
  for (const EngineCommandHelp& c : engineCommands()) width = std::max(width, std::strlen(c.usage));
  for (const EngineCommandHelp& c : engineCommands()) {
    std::string line = std::string("  ") + c.usage;
    line.resize(2 + width + 2, ' ');
    text += line + c.what + "\n";
  }
  text += "\n";
  text += Options;
  return text;
}

}  // namespace nuvra::engine
