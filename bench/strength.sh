#!/bin/sh
# Strength of the shipped weights: skill 9 (or PLAYER, e.g.
# robot:expert) against the linear benchmark player (or OPPONENT) over N
# cubeless money games (default 20000), split over three engines with
# the seeds SEED + 1..3 (SEED default 77) and pooled.
# Usage: [PLAYER=...] [OPPONENT=...] [SEED=...] bench/strength.sh [N] [path/to/nuvra-engine]
set -eu
games=${1:-20000}
engine=${2:-}
player=${PLAYER:-robot:9}
opponent=${OPPONENT:-pubeval}
seed=${SEED:-77}
. "$(dirname "$0")/engine.sh"
part=$(( (games + 2) / 3 ))
for k in 1 2 3; do
  printf 'set seed %s\nmatch %s %s %s\n' "$((seed + k))" "$player" "$opponent" "$part" | "$engine" | tail -n 1 > "$out/$k" &
done
wait
# Each line: "+0.1234 points per game ... standard error 0.0123, N games, W won"
awk '{ m = $1 + 0; se = $0; sub(/.*standard error /, "", se); se += 0;
       n = $0; sub(/.* error [0-9.]+, /, "", n); n += 0;
       sum += m * n; var += se * se * n * n; total += n }
     END { printf "%s against %s: %+.4f points per game, standard error %.4f, %d games\n",
                  player, opponent, sum / total, sqrt(var) / total, total }' player="$player" opponent="$opponent" "$out"/1 "$out"/2 "$out"/3
