#!/usr/bin/env bash
# Writes what the game produces for fixed seeds into OUT, so that two builds
# can be compared file by file (diff -r): whole matches and money games
# through the game flow with their match logs, options and game files, the
# robot's plays and evaluations, the bench's play signature and board
# pictures in every scheme and orientation.
#
#   bench/behaviour.sh BUILD OUT
set -euo pipefail
build=$(cd "$1" && pwd)
out=$2
engine="$build/nuvra-engine"
rm -rf "$out"
mkdir -p "$out"

run() {  # name, autoplay options...
  local name=$1
  shift
  mkdir -p "$out/$name"
  "$engine" autoplay --folder "$out/$name" --log --save end.nvr "$@" >"$out/$name/answer.txt"
  # Kept logs are named by the clock: number them in order instead.
  local n=0 f
  for f in $(ls "$out/$name" | grep -E '^Nuvra_[0-9_]+\.mat$' | sort); do
    n=$((n + 1))
    mv "$out/$name/$f" "$out/$name/kept-$n.mat"
  done
}
run money-cube --games 6 --skill 9 --cube --seed 7
run match-crawford --matches 2 --length 5 --skill0 3 --skill1 9 --cube --crawford --seed 11
run nack-jacoby --games 4 --skill 6 --cube --jacoby --nackgammon --resigns --seed 3
run skill9-match --matches 1 --length 7 --skill 9 --cube --crawford --jacoby --seed 5

{
  echo "set seed 1"
  for id in 4HPwATDgc/ABMA jGfkASjg8wcBMA 0PPgAyDgc/ABMA 4HPhASLgc/ABMA; do
    for dice in "3 1" "6 5" "4 4" "2 1"; do echo "move $id $dice"; done
    echo "eval $id"
  done
  echo "set skill expert"
  for id in 4HPwATDgc/ABMA jGfkASjg8wcBMA 0PPgAyDgc/ABMA; do
    for dice in "3 1" "6 5" "4 4"; do echo "move $id $dice"; done
  done
} | "$engine" >"$out/plays.txt"
"$engine" bench | grep '^signature' >"$out/signature.txt"

for scheme in classic contemporary wood blues pinks; do
  "$engine" snapshot "$out/$scheme.png" jGfkASjg8wcBMA --scheme=$scheme --dice=3,1 --numbers --status=Thinking
done
"$engine" snapshot "$out/vertical.png" 4HPwATDgc/ABMA --vertical --left-handed --match=5 --score=2,3 --cube=2
"$engine" snapshot "$out/clockwise.png" 4HPwATDgc/ABMA --clockwise --spots --moving=100,100 --marker=6,2
