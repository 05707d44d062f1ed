#!/bin/sh
# The skill ladder: the robot at skills 0, 3, 6 and 9 against the linear
# benchmark player, N cubeless money games each (default 5000), three at a
# time. Usage: bench/ladder.sh [N] [path/to/nuvra-engine]
set -eu
games=${1:-5000}
engine=${2:-}
. "$(dirname "$0")/engine.sh"
run() {
  printf 'set seed %s\nmatch robot:%s pubeval %s\n' "$((1000 + $1))" "$1" "$games" |
    "$engine" | tail -n 1 > "$out/$1"
}
run 0 & run 3 & run 6 & wait
run 9
echo "skill  points per game against pubeval ($games games each)"
for s in 0 3 6 9; do
  printf '%5s  %s\n' "$s" "$(cat "$out/$s")"
done
