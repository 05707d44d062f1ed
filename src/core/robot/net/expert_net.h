// The Expert's own contact network: more hidden units than skill 9's, and
// besides the checkers on each point the measures of a contact position a
// player counts for himself (shots at blots, the rear checker's freedom,
// primes, anchors, pips). Single precision, its weights laid out input by
// input so that a position's forward pass adds up a few contiguous rows.
// Races are still judged by the race net and the bear-off table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/robot/fast_board.h"
#include "core/robot/net/evaluator.h"

namespace nuvra::core {

// Per side: 4 inputs for each of the 24 points, the bar, the checkers off,
// and the hand-made measures.
constexpr int ExpertPointInputs = 4 * 24;
constexpr int ExpertSideMeasures = 20;
constexpr int ExpertSideInputs = ExpertPointInputs + 2 + ExpertSideMeasures;
constexpr int ExpertInputs = 2 * ExpertSideInputs;
constexpr int ExpertHidden = 64;

struct ExpertNet {
  float hiddenWeights[ExpertInputs][ExpertHidden];  // input-major
  float hiddenBias[ExpertHidden];
  float outputWeights[NetOutputs][ExpertHidden];
  float outputBias[NetOutputs];
};

// A forward pass kept whole, for training's gradients.
struct ExpertPass {
  float inputs[ExpertInputs];
  int active[ExpertInputs];  // the inputs that are not 0, in increasing order
  int activeCount;
  float hidden[ExpertHidden];
  float outputs[NetOutputs];  // uncorrected
};

// The inputs of `b` for side 0 about to roll: side 0's block, then side 1's,
// each in its own numbering.
void encodeExpertInputs(const FastBoard& b, ExpertPass& pass);
// Forward pass over pass.inputs.
void runExpertNet(const ExpertNet& net, ExpertPass& pass);
// Probabilities for side 0 about to roll on `b` (a contact position), with
// the impossible gammons and backgammons taken out.
void evaluateExpert(const ExpertNet& net, const FastBoard& b, double out[NetOutputs]);

// The probability that some checker of side `victim` left alone on a point
// is hit by side 1 - victim on its next roll (bar entry rules aside): how
// many of the 36 rolls hit, over 36.
double shotChance(const FastBoard& b, int victim);
// The same rolls seen closer: the chance of a hit, the chance of a roll
// that can hit either of two blots, and the pips a hit costs on average
// over the 36 rolls (each roll taking the blot that sets the victim back
// furthest).
struct ShotRisk {
  double chance;
  double doubleChance;
  double pipLoss;
};
ShotRisk shotRisk(const FastBoard& b, int victim);
// The share of the 36 rolls that carry a checker of side `s` on its point
// `p` (25 the bar), stopping only on open points, past the farthest point
// the other side holds within 12 pips in front of it (all 36 when there is
// none).
double escapeChance(const FastBoard& b, int s, int p);
// How well the other side's points hold side `s` in: the least escape
// chance from any of its points 15 to 24 and the bar.
double containment(const FastBoard& b, int s);

// How the race and the blocking game stand for side `s`, in its own
// numbering, as whole counts:
// - closedAgainst: the other side's home points it holds (s's points 19 to
//   24), so that a checker of s on the bar fails to enter with
//   (closedAgainst / 6)^2 of the rolls, whether or not one is there;
// - pipsToPass: the pips s must still move to get every checker past the
//   other side's rearmost checker. That checker stands on s's point r (0
//   when it is on the other's bar); a checker of s on a point p above r
//   must reach r - 1, or be borne off (point 0) when r is 0 or 1. 0 when
//   the sides have no contact;
// - sparePips: the pips s can play while it keeps its points: on each of
//   its points 1 to 7 and 19 to 24 with two checkers or more, two stay;
//   every other checker (blots, the third and later checkers of those
//   points, everything on points 8 to 18 and the bar) counts its pips down
//   to point 1 (the bar is 24 pips from it);
// - pointRolls: how many of the 36 rolls make at least one new point among
//   s's points 1 to 7 that the other side does not hold: two checkers of s
//   brought onto a point where it has none, or one onto its own blot
//   (hitting whatever blot of the other side stands there), each moving
//   through points the other side does not hold, from anywhere behind
//   (the bar too, whether or not s must enter first).
struct ContactCounts {
  int closedAgainst;
  int pipsToPass;
  int sparePips;
  int pointRolls;
};
ContactCounts contactCounts(const FastBoard& b, int s);

// The weight file: an 8-byte tag, the input and hidden counts as 32-bit
// little-endian integers, then every weight in the order of ExpertNet as a
// little-endian float. readExpertNet refuses a file of another shape, cut
// short, or holding a value that is not finite, and leaves `net` as it was;
// writeExpertNet refuses weights that are not finite and replaces the file
// whole or not at all.
constexpr std::size_t ExpertFileBytes = 16 + sizeof(ExpertNet);
bool readExpertNet(ExpertNet& net, const void* bytes, std::size_t size);
bool readExpertNet(ExpertNet& net, const std::string& path);
bool writeExpertNet(const ExpertNet& net, const std::string& path);
// A weight file of any shape (a net of an earlier size, for training to
// grow): its counts and its weights in the file's order. readExpertFile
// refuses a file without the tag, cut short or holding a value that is not
// finite; from a path it takes only a regular file, and no more bytes than
// a file of this program's shape. expertNetFromFile refuses another shape.
// Both leave what they were given as it was when they refuse.
struct ExpertFile {
  std::uint32_t inputs = 0;
  std::uint32_t hidden = 0;
  std::vector<float> weights;
};
bool readExpertFile(ExpertFile& file, const void* bytes, std::size_t size);
bool readExpertFile(ExpertFile& file, const std::string& path);
bool expertNetFromFile(ExpertNet& net, const ExpertFile& file);
// The file's ExpertFileBytes bytes for `net`, for whoever stores it inside
// a file of its own.
void expertFileBytes(const ExpertNet& net, unsigned char* bytes);
bool expertWeightsAreFinite(const ExpertNet& net);

// The file beside contact.wt and race.wt.
inline const char* expertWeightsName() { return "expert.wt"; }

}  // namespace nuvra::core
