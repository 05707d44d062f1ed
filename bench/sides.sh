#!/bin/sh
# Side bias: the robot at each level below 9 against itself, N cubeless
# money games each (default 5000; level L on seed 2000 + L), JOBS engines
# at a time (default 3). The first player always plays the same side of
# the board; with no bias it scores 0 within its standard error.
# Usage: bench/sides.sh [N] [path/to/nuvra-engine] [LEVEL...]
set -eu
games=${1:-5000}
engine=${2:-}
[ $# -ge 2 ] && shift 2 || shift $#
levels=${*:-0 1 2 3 4 5 6 7 8}
jobs=${JOBS:-3}
. "$(dirname "$0")/engine.sh"
export engine games out
start=$(date +%s)
printf '%s\n' $levels | xargs -P "$jobs" -I{} sh -c '
  l={}; printf "set seed %s\nmatch robot:%s robot:%s %s\n" "$((2000 + l))" "$l" "$l" "$games" |
    "$engine" | tail -n 1 > "$out/$l"'
echo "level   first side's points per game against the same level ($games games each)"
for l in $levels; do
  printf '%6s  %s\n' "$l" "$(cat "$out/$l")"
done
echo "($(( $(date +%s) - start )) s)"
