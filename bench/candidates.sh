#!/bin/sh
# How many plays the Expert should look a roll ahead at: the Expert
# against the linear benchmark player with each candidate setting K/M (at
# most K plays, within M hundredths of a point of the best at one ply),
# N cubeless money games each (default 20000) split into PARTS engines
# (default 2) on seeds SEED + 1, SEED + 2, ... (SEED default 300), the
# same for every setting; JOBS engines at a time (default 3).
# Usage: [JOBS=...] [PARTS=...] [SEED=...] bench/candidates.sh [N] [path/to/nuvra-engine] K/M...
set -eu
games=${1:-20000}
engine=${2:-}
[ $# -ge 2 ] && shift 2 || shift $#
settings=${*:-1/0 2/16 3/16 4/16 6/16 8/16}
jobs=${JOBS:-3}
parts=${PARTS:-2}
seed=${SEED:-300}
. "$(dirname "$0")/engine.sh"
part=$(( (games + parts - 1) / parts ))
export engine part out seed
start=$(date +%s)
for s in $settings; do
  p=1
  while [ "$p" -le "$parts" ]; do echo "$s $p"; p=$((p + 1)); done
done | xargs -P "$jobs" -L 1 sh -c '
  k=${0%/*}; m=${0#*/}
  printf "set candidates %s\nset margin %s\nset seed %s\nmatch robot:expert pubeval %s\n" "$k" "$m" "$((seed + $1))" "$part" |
    "$engine" | tail -n 1 > "$out/$k-$m-$1"'
echo "candidates/margin  points per game against pubeval, pooled"
for s in $settings; do
  k=${s%/*}; m=${s#*/}
  # Each line: "+0.1234 points per game ... standard error 0.0123, N games, W won"
  awk -v s="$s" '{ mean = $1 + 0; se = $0; sub(/.*standard error /, "", se); se += 0;
       n = $0; sub(/.* error [0-9.]+, /, "", n); n += 0;
       sum += mean * n; var += se * se * n * n; total += n }
     END { printf "%17s  %+.4f  standard error %.4f, %d games\n", s, sum / total, sqrt(var) / total, total }' "$out/$k-$m-"*
done
echo "($(( $(date +%s) - start )) s)"
