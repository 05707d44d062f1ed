#!/bin/sh
# Strength of the shipped weights: skill 9 against the linear benchmark
# player over N cubeless money games (default 20000), split over three
# engines with different seeds and pooled.
# Usage: bench/strength.sh [N] [path/to/nuvra-engine]
set -eu
games=${1:-20000}
root=$(dirname "$0")/..
engine=${2:-}
if [ -z "$engine" ]; then
  for e in "$root/build/play/nuvra-engine" "$root/build/nuvra-engine"; do
    [ -x "$e" ] && { engine=$e; break; }
  done
fi
[ -n "$engine" ] && [ -x "$engine" ] || { echo "no engine at $engine (build first or pass its path)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
part=$(( (games + 2) / 3 ))
for k in 1 2 3; do
  printf 'set seed %s\nmatch robot:9 pubeval %s\n' "$((77 + k))" "$part" | "$engine" | tail -n 1 > "$out/$k" &
done
wait
# Each line: "+0.1234 points per game ... standard error 0.0123, N games, W won"
awk '{ m = $1 + 0; se = $0; sub(/.*standard error /, "", se); se += 0;
       n = $0; sub(/.* error [0-9.]+, /, "", n); n += 0;
       sum += m * n; var += se * se * n * n; total += n }
     END { printf "skill 9 against pubeval: %+.4f points per game, standard error %.4f, %d games\n",
                  sum / total, sqrt(var) / total, total }' "$out"/1 "$out"/2 "$out"/3
