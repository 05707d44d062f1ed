// nuvra-engine help and --version: what a person at a terminal reads. The
// manual page says the same at length.
#include <ostream>

#include "engine/commands.h"

namespace {

constexpr const char* Usage = R"(usage: nuvra-engine [COMMAND [ARGUMENT...]]
       nuvra-engine --help | --version

Given a command, answers it and ends; otherwise reads commands from standard
input, one a line, and answers each with one line. Positions are Position
IDs seen from the player on roll. Bad input gets a line starting "error:".

Commands:
  plays ID D1 D2         every distinct position after a legal play of the roll
  move ID D1 D2          the robot's play: the position after it and the move
  eval ID                Win WinGammon WinBackgammon LoseGammon LoseBackgammon
                         and the equity for the player on roll, without noise
  set skill N            the robot's skill for move, 0 to 9 (default 9)
  set seed N             the seed of the dice and of the robot's noise
  bench                  evaluations and skill-9 decisions per second
  bearoff [N [close]]    how well the robot bears off in N random bear-offs
                         (default 10000); close: only races still open
  match A B N            N cubeless money games of A against B; the players
                         are robot:SKILL (0 to 9), pubeval or random
  autoplay [OPTION...]   whole games or matches between two robots through
                         the game's own flow, checked as they are played
  snapshot OUT.png (ID | --points=N0,...,N25) [OPTION...]
                         draws a position with the game's painter as a PNG
  train [OPTION...]      trains the two networks by self-play
  help                   this text

autoplay options:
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
  --side=0|1  --dice=A,B  --cube=N  --state=N  --move-step=N  --caret=N
  --status=TEXT  --match=LEN  --score=A,B  --crawford  --no-cube
  --moving=X,Y  --marker=POINT,SLOT  --cube-moving=X,Y  --size=WxH
  --scheme=classic|contemporary|wood|blues|pinks  --vertical  --left-handed
  --clockwise  --spots  --no-overlap  --no-caret  --seed=N

train options (each takes a value):
  --games N  --threads N  --seed N  --out DIR  --from DIR
  --alpha R  --alpha-end R  --round-moves N  --progress-every N
  --bench-every N  --bench-games N  --bench-only 0|1
  --bench-player one-ply|two-ply  --bearoff-per-round N  --bearoff-only N
  --rank S  --rank-keep K  --rank-window W  --rank-pairs chosen|all
  --explore P  --bearoff-choices N  --choices-per-round N
  --choice-margin M  --choice-tolerance T  --choice-values N  --choice-step S

The robot's weights are read from the program folder: data/ beside the
executable, or ../share/nuvra/ from it when installed. See nuvra-engine(6).
)";

}  // namespace

int runHelp(std::ostream& out) {
  out << Usage;
  out.flush();
  return 0;
}

int runVersion(std::ostream& out) {
  out << "nuvra-engine " << NUVRA_VERSION << std::endl;
  return 0;
}
