#!/usr/bin/env bash
# The five speed figures a change of the code's structure must keep (each
# within a few per cent), measured in one run:
#   evaluations per second, the mean skill-9 and Expert decision (shipped
#   weights, positions from real games), one paint of the board, and the
#   time from starting the game to its first window on the screen.
#
#   bench/speed.sh [BUILD] [STARTS] [REPETITIONS]
#
# BUILD is a build folder with the benchmarks and the game (default
# build/bench, made with -DCMAKE_BUILD_TYPE=Release -DNUVRA_BUILD_BENCH=ON);
# STARTS (default 7) how many starts of the game the median is taken over,
# REPETITIONS (default 5) how many times each benchmark runs, its median
# being the figure: single runs of the same build differ by a fifth on a
# shared machine. Needs Xvfb, xdotool and jq. Run it on a quiet machine.
set -euo pipefail

build="$(realpath "${1:-$(dirname "$0")/../build/bench}")"
starts="${2:-7}"
reps="${3:-5}"
for tool in Xvfb xdotool jq; do
  command -v "$tool" >/dev/null || { echo "speed: $tool is needed" >&2; exit 1; }
done
for exe in bench_robot_bench bench_paint_bench nuvra; do
  [ -x "$build/$exe" ] || { echo "speed: no $build/$exe (build with -DNUVRA_BUILD_BENCH=ON)" >&2; exit 1; }
done

work="$(mktemp -d /tmp/nuvra-speed-XXXXXX)"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null; wait "${pids[$i]}" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# The robot: evaluations on self-play positions, and each decision of 1,000
# real turns timed on its own.
repeated=(--benchmark_format=json --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true)
"$build/bench_robot_bench" "${repeated[@]}" \
  --benchmark_filter='^BM_(EvaluateSelfPlay|Skill9RealDecisions|ExpertRealDecisions)(/|$)' >"$work/robot.json"
median() { jq -er --arg n "$1" --arg c "$2" '[.benchmarks[] | select((.name | startswith($n)) and .aggregate_name == "median")][0] | .[$c]' "$3"; }
counter() { median "$1" "$2" "$work/robot.json"; }
evals=$(counter BM_EvaluateSelfPlay items_per_second)
skill9=$(counter BM_Skill9RealDecisions mean_ms)
expert=$(counter BM_ExpertRealDecisions mean_ms)

# One paint of a middle-game position on the horizontal board.
"$build/bench_paint_bench" "${repeated[@]}" \
  --benchmark_filter='^BM_PaintMiddleGame/vertical:0/numbers:0(/|$)' >"$work/paint.json"
[ "$(median BM_PaintMiddleGame time_unit "$work/paint.json")" = us ] || { echo "speed: paint not timed in us" >&2; exit 1; }
paint=$(awk -v us="$(median BM_PaintMiddleGame real_time "$work/paint.json")" 'BEGIN { print us / 1000 }')

# Start-up: the game on a virtual display, a fresh home each time (no
# options, no saved game, no sound), from its start until a window of it
# is mapped; the median of the starts.
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "speed: no virtual display" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
times=()
for k in $(seq "$starts"); do
  home="$work/home$k"
  mkdir -p "$home"
  t0=$(date +%s.%N)
  HOME="$home" XDG_DATA_HOME="$home/xdg" XDG_CONFIG_HOME="$home/config" "$build/nuvra" >"$work/nuvra$k.log" 2>&1 &
  game=$!
  pids+=($game)
  if ! timeout 30 xdotool search --sync --onlyvisible --pid "$game" >/dev/null 2>&1; then
    echo "speed: no window of the game within 30 s (see its output below)" >&2
    cat "$work/nuvra$k.log" >&2
    exit 1
  fi
  t1=$(date +%s.%N)
  times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')")
  kill "$game" 2>/dev/null
  wait "$game" 2>/dev/null || true
  unset 'pids[${#pids[@]}-1]'
done
startup=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ d[NR] = $1 } END { print d[int((NR + 1) / 2)] * 1000 }')

printf 'evaluations/s         %.0f\n' "$evals"
printf 'skill-9 decision      %.4f ms (mean)\n' "$skill9"
printf 'Expert decision       %.3f ms (mean)\n' "$expert"
printf 'board paint           %.3f ms\n' "$paint"
printf 'start-up to window    %.0f ms (median of %d)\n' "$startup" "$starts"
