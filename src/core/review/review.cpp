#include "core/review/review.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "core/review/cube_model.h"
#include "core/robot/bearoff.h"
#include "core/robot/expert.h"
#include "core/robot/fast_board.h"
#include "core/robot/legal_plays.h"
#include "core/robot/lookahead.h"
#include "core/robot/net/evaluator.h"
#include "core/robot/reports.h"
#include "core/rules/unicode.h"

namespace nuvra::core {

const char* markFor(double loss) {
  static const char* const marks[] = {"", "?", "??", "???"};
  return marks[markLevel(loss)];
}

int markLevel(double loss) {
  if (loss >= VeryBadLoss) return 3;
  if (loss >= BadLoss) return 2;
  if (loss >= DoubtfulLoss) return 1;
  return 0;
}

MatchContext contextOf(const Match& match) {
  MatchContext c;
  c.matchLength = match.matchLength;
  c.scores[0] = match.scores[0];
  c.scores[1] = match.scores[1];
  c.crawford = match.crawfordGame != 0;
  c.jacoby = match.matchLength == 0 && match.options.jacobyRule != 0;
  return c;
}

namespace {

// Room for one decision's plays, one per thread (the review runs on the
// worker, the Coach on the window's thread).
struct ReviewRoom {
  Position results[MaxLegalPlays];
  LegalPlay plays[MaxLegalPlays];
  FastBoard boards[MaxPlays];
  FastBoard scratch[MaxPlays];
};

ReviewRoom& room() {
  static thread_local std::unique_ptr<ReviewRoom> r = std::make_unique<ReviewRoom>();
  return *r;
}

bool sameResult(const Position& a, const Position& b) {
  return std::memcmp(a.points, b.points, sizeof a.points) == 0 &&
         std::memcmp(a.borneOff, b.borneOff, sizeof a.borneOff) == 0;
}

// `before` with the moves of `play` made (die 0: none).
Position positionAfter(const Position& before, const SingleMove play[4]) {
  Position p = before;
  for (int k = 0; k < 4; ++k)
    if (play[k].die != 0) applyMove(p, play[k].from, play[k].die);
  return p;
}

FastBoard moverBoard(const Position& pos) {
  FastBoard b;
  boardFromPosition(pos, b);
  return b;
}

// The judgement must not carry the skill noise the robot may play with.
struct Noiseless {
  Evaluator& ev;
  std::int32_t kept;
  explicit Noiseless(Evaluator& e) : ev(e), kept(e.noise) { ev.noise = 0; }
  ~Noiseless() { ev.noise = kept; }
  Noiseless(const Noiseless&) = delete;
  Noiseless& operator=(const Noiseless&) = delete;
};

// The mover's equity after the best play of a roll (d1, d2) from `b`, as
// the nets see it a ply ahead (exact in bear-off races).
double bestAfterRoll(Evaluator& ev, const FastBoard& b, int d1, int d2, FastBoard* plays) {
  const int n = generatePlays(b, d1, d2, plays);
  double best = -10.0;
  for (int i = 0; i < n; ++i) {
    double v[NetOutputs];
    estimateAfterPlay(Judge(ev, ev.expertNet.get()), plays[i], true, v);
    best = std::max(best, equityOf(v));
  }
  return best;
}

// How much better the roll was than the average roll: the equity after its
// best play less the mean of that over the 36 rolls.
double rollLuck(Evaluator& ev, const Position& before, FastBoard* plays) {
  const FastBoard b = moverBoard(before);
  double mean = 0.0;
  for (const Roll& r : AllRolls) mean += r.weight * bestAfterRoll(ev, b, r.d1, r.d2, plays);
  mean /= 36.0;
  const int d1 = std::abs(before.dice[0]), d2 = std::abs(before.dice[1]);
  return bestAfterRoll(ev, b, d1, d2, plays) - mean;
}

// The Expert's value of the result `after` of a play from `before`: the
// exact winning chance in a bear-off race, else a roll's look-ahead (two
// rolls' with `twoRolls`).
double expertValue(Evaluator& ev, const Position& before, const Position& after, FastBoard* scratch,
                   bool twoRolls) {
  Position a = after;
  setSideToMove(a, before.side);
  const FastBoard b = moverBoard(a);
  if (isBearoffRace(moverBoard(before))) return 2.0 * exactWinAfterPlay(b) - 1.0;
  double v[NetOutputs];
  const Judge judge(ev, ev.expertNet.get());
  if (twoRolls)
    estimateThreePly(judge, b, true, scratch, v);
  else
    estimateTwoPly(judge, b, true, scratch, v);
  return equityOf(v);
}

// What a player can count on the board after a play, from the mover's
// side.
struct PlayCounts {
  bool contact;    // a checker still has to pass the other side's
  int shots;       // the opponent's rolls (of 36) that hit a blot
  int blots;       // the mover's single checkers
  int hits;        // the opponent's checkers sent to the bar by the play
  int homePoints;  // points of the mover's home board it holds
  int off;         // the mover's checkers the play bore off
  int wasted;      // pips of the dice that bearing off threw away
};

int moverPips(const FastBoard& b) {
  int pips = 0;
  for (int p = 0; p < 25; ++p) pips += (p + 1) * b.c[0][p];
  return pips;
}

PlayCounts countsAfter(const Position& before, const Position& after, FastBoard* scratch) {
  Position a = after;
  setSideToMove(a, before.side);
  const FastBoard b = moverBoard(a);
  const FastBoard start = moverBoard(before);
  PlayCounts c{};
  c.contact = fastHasContact(b);
  for (int p = 0; p < 24; ++p) c.blots += b.c[0][p] == 1;
  for (int p = 0; p < 6; ++p) c.homePoints += b.c[0][p] >= 2;
  c.off = borneOffOf(b, 0) - borneOffOf(start, 0);
  c.hits = b.c[1][24] - start.c[1][24];
  const int d1 = std::abs(before.dice[0]), d2 = std::abs(before.dice[1]);
  c.wasted = (d1 == d2 ? 4 * d1 : d1 + d2) - (moverPips(start) - moverPips(b));
  FastBoard o = b;
  swapSides(o);
  const int onBar = o.c[1][24];
  for (const Roll& r : AllRolls) {
    const int n = generatePlays(o, r.d1, r.d2, scratch);
    for (int i = 0; i < n; ++i)
      if (scratch[i].c[1][24] > onBar) {
        c.shots += r.weight;
        break;
      }
  }
  return c;
}

// The counts in which the play made differs from the Expert's, in plain
// words: "leaves 11 shots instead of 0; leaves 2 blots instead of 1".
std::string whyText(const PlayCounts& played, const PlayCounts& best) {
  struct Line {
    bool said;
    int made, better;
    const char* one;
    const char* many;
  };
  // Blots matter only while the other side can still hit them.
  const bool contact = played.contact || best.contact;
  const Line lines[] = {
      {true, played.shots, best.shots, "leaves %d shot instead of %d", "leaves %d shots instead of %d"},
      {contact, played.blots, best.blots, "leaves %d blot instead of %d", "leaves %d blots instead of %d"},
      {true, played.hits, best.hits, "hits %d checker instead of %d", "hits %d checkers instead of %d"},
      {true, played.homePoints, best.homePoints, "holds %d home point instead of %d",
       "holds %d home points instead of %d"},
      {true, played.off, best.off, "bears off %d checker instead of %d", "bears off %d checkers instead of %d"},
      {true, played.wasted, best.wasted, "wastes %d pip instead of %d", "wastes %d pips instead of %d"},
  };
  std::string text;
  for (const Line& l : lines) {
    if (!l.said || l.made == l.better) continue;
    char part[64];
    std::snprintf(part, sizeof part, l.made == 1 ? l.one : l.many, l.made, l.better);
    if (!text.empty()) text += "; ";
    text += part;
  }
  return text;
}

void judgePlay(Robot& robot, Decision& d) {
  ReviewRoom& r = room();
  Position root = d.before;
  const int n = legalPlays(root, r.results, r.plays);
  const Position played = positionAfter(d.before, d.played);
  d.playedText = playText(d.before, d.played);
  Evaluator& ev = robot.evaluator;
  EvaluationLock lock(ev.lock);
  Noiseless quiet(ev);
  syncPreparedNets(ev);
  d.luck = rollLuck(ev, d.before, r.boards);
  d.rankedCount = 0;
  d.loss = 0.0;
  d.forced = n <= 1;
  if (d.forced) {
    std::copy(d.played, d.played + 4, d.best);
    d.bestText = d.playedText;
    d.judged = true;
    return;
  }
  expertPlay(robot, root);
  if (robot.robotStop || robot.rankedCount == 0) return;
  d.rankedCount = robot.rankedCount;
  std::copy(robot.rankedPlays, robot.rankedPlays + robot.rankedCount, d.ranked);
  // The same result reached in another order is the same play, and reads
  // as the player wrote it.
  const bool same = sameResult(positionAfter(d.before, robot.bestPlay), played);
  std::copy(same ? d.played : robot.bestPlay, (same ? d.played : robot.bestPlay) + 4, d.best);
  d.bestText = playText(d.before, d.best);
  // The played play's value by the same judgement as the best one's: as
  // far ahead as it was looked at.
  const double best = d.ranked[0].equity;
  double value = 0.0;
  bool found = false;
  for (int k = 0; k < d.rankedCount && !found; ++k)
    if (d.ranked[k].by == d.ranked[0].by && sameResult(positionAfter(d.before, d.ranked[k].moves), played)) {
      value = d.ranked[k].equity;
      found = true;
    }
  if (!found) value = expertValue(ev, d.before, played, r.scratch, d.ranked[0].by == RankedTwoRolls);
  d.loss = std::max(0.0, best - value);
  if (markLevel(d.loss) > 0 && !same)
    d.why = whyText(countsAfter(d.before, played, r.scratch),
                    countsAfter(d.before, positionAfter(d.before, d.best), r.scratch));
  d.judged = true;
}

void judgeCube(Robot& robot, Decision& d) {
  double out[NetOutputs];
  {
    Evaluator& ev = robot.evaluator;
    EvaluationLock lock(ev.lock);
    Noiseless quiet(ev);
    robotEstimate(robot, ExpertLevel, d.before, d.before.side, out);
  }
  judgeCubeOn(out, d);
}

}  // namespace

void judgeDecision(Robot& robot, Decision& d) {
  d.judged = false;
  d.why.clear();
  if (robot.robotStop) return;
  if (d.kind == DecisionKind::Play)
    judgePlay(robot, d);
  else
    judgeCube(robot, d);
}

void judgeCubeOn(const double probs[NetOutputs], Decision& d) {
  const CubeEquities e = cubeEquities(probs, d.context, d.before.side, d.before.cube);
  d.noDouble = e.noDouble;
  d.doubleTake = e.doubleTake;
  d.doublePass = e.doublePass;
  const double doubled = std::min(e.doubleTake, e.doublePass);
  if (d.kind == DecisionKind::Double) {
    d.bestAction = doubled > e.noDouble;
    const double best = std::max(e.noDouble, doubled);
    d.loss = best - (d.doubled ? doubled : e.noDouble);
    // Far from a double, not doubling is no decision at all.
    d.forced = !d.doubled && !d.bestAction && e.noDouble - doubled >= BadLoss;
    d.playedText = d.doubled ? "double" : "no double";
    d.bestText = d.bestAction ? "double" : "no double";
  } else {
    // The taker's equities are the doubler's turned round.
    d.bestAction = e.doubleTake < e.doublePass;
    d.loss = d.doubled == d.bestAction ? 0.0 : std::abs(e.doublePass - e.doubleTake);
    d.forced = false;
    d.playedText = d.doubled ? "take" : "pass";
    d.bestText = d.bestAction ? "take" : "pass";
  }
  d.loss = std::max(0.0, d.loss);
  d.judged = true;
}

// --- Replaying the text --------------------------------------------------

namespace {

// One checker's move as written, in the mover's numbering: 25 the bar,
// 0 off.
struct Written {
  int from, to;
};

std::optional<int> pointOf(std::string_view s) {
  auto lower = [](std::string_view t, const char* w) {
    return t.size() == std::strlen(w) && std::equal(t.begin(), t.end(), w, [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == b;
           });
  };
  if (lower(s, "bar")) return 25;
  if (lower(s, "off")) return 0;
  if (s.empty() || s.size() > 2) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > 25) return std::nullopt;
  return v;
}

// "13/8 6/5*", "bar/22", "6/off", "13/9(2)", "24/18/13": the single moves.
bool readWritten(std::string_view text, std::vector<Written>& out) {
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ') ++j;
    if (j == i) break;
    std::string token;
    for (char c : text.substr(i, j - i))
      if (c != '*') token += c;
    i = j;
    int repeat = 1;
    if (!token.empty() && token.back() == ')') {
      const std::size_t open = token.find('(');
      if (open == std::string::npos || token.size() - open != 3 || token[open + 1] < '1' || token[open + 1] > '4')
        return false;
      repeat = token[open + 1] - '0';
      token.resize(open);
    }
    std::vector<int> points;
    std::size_t start = 0;
    for (;;) {
      const std::size_t slash = token.find('/', start);
      const std::optional<int> p = pointOf(std::string_view(token).substr(start, slash - start));
      if (!p) return false;
      points.push_back(*p);
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    if (points.size() < 2) return false;
    for (int r = 0; r < repeat; ++r)
      for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        if (points[k] <= points[k + 1] || points[k] == 0) return false;
        out.push_back({points[k], points[k + 1]});
      }
    if (out.size() > 4) return false;
  }
  return true;
}

// Finds single moves with the dice that make the written moves, in any
// order, each written move one die or several in a row, and ends in one
// of the roll's legal results.
struct PlayFinder {
  const std::vector<Written>& written;
  const Position* legal;
  int legalCount;
  SingleMove moves[4] = {};
  int count = 0;

  bool isLegalResult(const Position& p) const {
    for (int i = 0; i < legalCount; ++i)
      if (sameResult(legal[i], p)) return true;
    return false;
  }

  // Written move `w` has reached `at` (mover's numbering); go on with it,
  // or with the next written move when it is done.
  bool step(const Position& pos, unsigned done, int w, int at, int* dice, int left) {
    const int to = written[static_cast<std::size_t>(w)].to;
    if (at == to || (to == 0 && at <= 0)) return next(pos, done | (1u << w), dice, left);
    for (int k = 0; k < left; ++k) {
      if (k > 0 && dice[k] == dice[k - 1]) continue;
      const int die = dice[k];
      if (at - die < to && to != 0) continue;
      const int index = pos.side == 0 ? at : 25 - at;
      if (!isLegalMove(pos, index, die * pos.sign)) continue;
      Position after = pos;
      applyMove(after, index, die * pos.sign);
      int rest[4];
      int m = 0;
      for (int q = 0; q < left; ++q)
        if (q != k) rest[m++] = dice[q];
      moves[count++] = {index, die * pos.sign};
      if (step(after, done, w, at - die, rest, m)) return true;
      --count;
    }
    return false;
  }

  bool next(const Position& pos, unsigned done, int* dice, int left) {
    if (done == (1u << written.size()) - 1) return isLegalResult(pos);
    for (std::size_t w = 0; w < written.size(); ++w)
      if (!(done & (1u << w)) && step(pos, done, static_cast<int>(w), written[w].from, dice, left)) return true;
    return false;
  }
};

std::string lineError(int line, const std::string& what) {
  return "Line " + std::to_string(line) + ": " + what;
}

struct Replayer {
  explicit Replayer(const MatchText& m) : match(m) {}
  const MatchText& match;
  std::vector<Decision> out;
  std::string error;
  std::unique_ptr<Position[]> legal = std::make_unique<Position[]>(MaxLegalPlays);
  std::unique_ptr<LegalPlay[]> plays = std::make_unique<LegalPlay[]>(MaxLegalPlays);

  bool fail(int line, const std::string& what) {
    error = lineError(line, what);
    return false;
  }

  Decision decision(const GameText& g, const MatchContext& c, const MatchAction& a, DecisionKind kind) {
    Decision d;
    d.game = g.number;
    d.moveNumber = a.moveNumber;
    d.player = a.player;
    d.line = a.line;
    d.kind = kind;
    d.context = c;
    return d;
  }

  // The side on roll may turn the cube: it is in use, centred or its own,
  // not in the Crawford game, and it can still gain (in a match, the side
  // does not already win it with a single game).
  bool mayDouble(const MatchContext& c, const Position& pos, int side) const {
    if (!match.cubeInUse || c.crawford) return false;
    if (pos.cube != 0 && (pos.cube > 0) != (side == 0)) return false;
    if (c.matchLength > 0) {
      const int value = pos.cube == 0 ? 1 : std::abs(pos.cube);
      if (c.matchLength - c.scores[side] <= value) return false;
    }
    return true;
  }

  // `last`: the text ends with this roll. A record of a match in progress
  // ends with the dice of a turn whose moves are not written yet.
  bool roll(const GameText& g, const MatchContext& c, const MatchAction& a, Position& pos, bool last) {
    setSideToMove(pos, a.player);
    pos.dice[0] = a.dice[0] * pos.sign;
    pos.dice[1] = a.dice[1] * pos.sign;
    Decision d = decision(g, c, a, DecisionKind::Play);
    d.before = pos;
    d.dice[0] = a.dice[0];
    d.dice[1] = a.dice[1];
    std::vector<Written> written;
    if (!readWritten(a.playText, written)) return fail(a.line, "cannot read the play \"" + a.playText + "\"");
    const int n = legalResults(pos, legal.get());
    Position after = pos;
    if (written.empty()) {
      if (n > 0 && last) return true;
      if (n > 0) return fail(a.line, "the roll " + std::to_string(a.dice[0]) + std::to_string(a.dice[1]) +
                                         " can be played, but no play is written");
    } else {
      int dice[4] = {a.dice[0], a.dice[1], a.dice[0], a.dice[1]};
      const int count = a.dice[0] == a.dice[1] ? 4 : 2;
      std::sort(dice, dice + count);
      PlayFinder f{written, legal.get(), n};
      if (n == 0 || !f.next(pos, 0, dice, count))
        return fail(a.line, "\"" + a.playText + "\" is not a legal play of " + std::to_string(a.dice[0]) +
                                std::to_string(a.dice[1]));
      std::copy(f.moves, f.moves + f.count, d.played);
      after = positionAfter(pos, d.played);
    }
    out.push_back(std::move(d));
    pos = after;
    pos.dice[0] = pos.dice[1] = 0;
    return true;
  }

  bool game(const GameText& g) {
    MatchContext c;
    c.matchLength = match.matchLength;
    c.scores[0] = g.scores[0];
    c.scores[1] = g.scores[1];
    c.crawford = g.crawford;
    c.jacoby = match.matchLength == 0 && match.jacoby;
    Position pos;
    std::memset(&pos, 0, sizeof pos);
    setStartPosition(pos, match.nackgammon);
    bool first = true;   // the opening roll comes with no cube decision
    bool over = false;
    int doubler = -1;    // a double waiting for its answer
    int lastRoller = -1;
    for (const MatchAction& a : g.actions) {
      const bool last = &g == &match.games.back() && &a == &g.actions.back();
      if (a.kind == MatchAction::Win) {
        over = true;
        continue;
      }
      if (over || pos.borneOff[0] == 15 || pos.borneOff[1] == 15)
        return fail(a.line, "play goes on after the game has ended");
      switch (a.kind) {
        case MatchAction::Roll: {
          if (doubler >= 0) return fail(a.line, "a roll while a double waits for its answer");
          if (a.player == lastRoller) return fail(a.line, "the same player rolls twice in a row");
          const bool justDoubled = !out.empty() && out.back().kind == DecisionKind::Take &&
                                   out.back().game == g.number && out.back().before.side == a.player;
          if (!first && !justDoubled && mayDouble(c, pos, a.player)) {
            Decision d = decision(g, c, a, DecisionKind::Double);
            d.before = pos;
            setSideToMove(d.before, a.player);
            out.push_back(std::move(d));
          }
          if (!roll(g, c, a, pos, last)) return false;
          first = false;
          lastRoller = a.player;
          break;
        }
        case MatchAction::Double: {
          if (doubler >= 0) return fail(a.line, "a double while another waits for its answer");
          if (pos.cube != 0 && (pos.cube > 0) != (a.player == 0))
            return fail(a.line, "a double by the player who does not own the cube");
          const int value = pos.cube == 0 ? 2 : 2 * std::abs(pos.cube);
          if (a.cube != value) return fail(a.line, "the cube would go to " + std::to_string(value));
          Decision d = decision(g, c, a, DecisionKind::Double);
          d.before = pos;
          setSideToMove(d.before, a.player);
          d.doubled = true;
          out.push_back(std::move(d));
          doubler = a.player;
          break;
        }
        case MatchAction::Take:
        case MatchAction::Drop: {
          if (doubler < 0 || a.player == doubler) return fail(a.line, "an answer to a double nobody offered");
          Decision d = decision(g, c, a, DecisionKind::Take);
          d.before = pos;
          setSideToMove(d.before, doubler);
          d.doubled = a.kind == MatchAction::Take;
          out.push_back(std::move(d));
          if (a.kind == MatchAction::Take) {
            const int value = pos.cube == 0 ? 2 : 2 * std::abs(pos.cube);
            pos.cube = a.player == 0 ? value : -value;
          } else {
            over = true;
          }
          doubler = -1;
          break;
        }
        case MatchAction::Win:
          break;
      }
    }
    return true;
  }
};

}  // namespace

Decoded<std::vector<Decision>> replayMatch(const MatchText& match) {
  Replayer r(match);
  Decoded<std::vector<Decision>> result;
  for (const GameText& g : match.games)
    if (!r.game(g)) {
      result.error = toWide(r.error);
      return result;
    }
  result.value = std::move(r.out);
  return result;
}

// --- The summary ---------------------------------------------------------

const char* ratingBand(double rate) {
  if (rate < 4.0) return "World class";
  if (rate < 8.0) return "Expert";
  if (rate < 12.0) return "Advanced";
  if (rate < 18.0) return "Intermediate";
  if (rate < 26.0) return "Casual";
  return "Beginner";
}

void summarise(const std::vector<Decision>& ds, PlayerSummary out[2]) {
  out[0] = out[1] = PlayerSummary{};
  for (const Decision& d : ds) {
    if (!d.judged || d.player < 0 || d.player > 1) continue;
    PlayerSummary& s = out[d.player];
    if (d.kind == DecisionKind::Play) s.luck += d.luck;
    if (d.forced) continue;
    ++s.decisions;
    s.lost += d.loss;
    const int mark = markLevel(d.loss);
    if (mark > 0) ++s.marks[mark - 1];
  }
  for (int p = 0; p < 2; ++p) {
    PlayerSummary& s = out[p];
    s.rate = s.decisions > 0 ? 1000.0 * s.lost / s.decisions : 0.0;
    s.band = s.decisions > 0 ? ratingBand(s.rate) : "";
  }
}

}  // namespace nuvra::core
