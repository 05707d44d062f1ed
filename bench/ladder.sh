#!/bin/sh
# The skill ladder: the robot at every level against the linear benchmark
# player (or OPPONENT, e.g. OPPONENT=robot:9), N cubeless money games each
# (default 5000) on fixed seeds (level L plays on seed 1000 + L, Expert on
# 1010), JOBS engines at a time (default 3). Levels are 0..9 and
# "expert"; all eleven by default.
# Usage: [OPPONENT=...] [JOBS=...] bench/ladder.sh [N] [path/to/nuvra-engine] [LEVEL...]
set -eu
games=${1:-5000}
engine=${2:-}
[ $# -ge 2 ] && shift 2 || shift $#
levels=${*:-0 1 2 3 4 5 6 7 8 9 expert}
jobs=${JOBS:-3}
opponent=${OPPONENT:-pubeval}
. "$(dirname "$0")/engine.sh"
export engine games out opponent
start=$(date +%s)
printf '%s\n' $levels | xargs -P "$jobs" -I{} sh -c '
  l={}; case $l in expert) seed=1010 ;; *) seed=$((1000 + l)) ;; esac
  printf "set seed %s\nmatch robot:%s %s %s\n" "$seed" "$l" "$opponent" "$games" | "$engine" | tail -n 1 > "$out/$l"'
echo "level   points per game against $opponent ($games games each)"
for l in $levels; do
  printf '%6s  %s\n' "$l" "$(cat "$out/$l")"
done
echo "($(( $(date +%s) - start )) s)"
