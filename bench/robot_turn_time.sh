#!/usr/bin/env bash
# How long a whole robot turn takes on the screen: the real game on a
# virtual display, in a window of the given size, plays out a money game
# robot against robot ("Play Out"), and the time between one roll and the
# next is taken from the match log as it is written.
#
#   bench/robot_turn_time.sh NUVRA WIDTHxHEIGHT [TURNS]
#
# NUVRA is the game's executable (e.g. build/dev/nuvra); TURNS (default 30)
# the number of turns timed, fewer if the game ends first. Prints the mean,
# median, least and most seconds per turn. Needs Xvfb and xdotool.
set -uo pipefail

NUVRA="$(realpath "${1:?usage: robot_turn_time.sh NUVRA WIDTHxHEIGHT [TURNS]}")"
SIZE="${2:?usage: robot_turn_time.sh NUVRA WIDTHxHEIGHT [TURNS]}"
TURNS="${3:-30}"
WIDTH="${SIZE%x*}"
HEIGHT="${SIZE#*x}"

WORK="$(mktemp -d /tmp/nuvra-turns-XXXXXX)"
PIDS=()
cleanup() {
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[$i]}" 2>/dev/null; wait "${PIDS[$i]}" 2>/dev/null; done
  rm -rf "$WORK"
}
trap cleanup EXIT
die() { echo "robot_turn_time: $*" >&2; exit 1; }

Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || die "no virtual display"
export DISPLAY=":$(head -n1 "$WORK/display")"
export HOME="$WORK" XDG_DATA_HOME="$WORK/xdg" XDG_CONFIG_HOME="$WORK/config"
DATA="$XDG_DATA_HOME/Nuvra"
mkdir -p "$DATA"

# The options file: every default, but no sound and the match log on.
{
  printf '\x00\x00\x00\x00\x01\x01\x01\x00'
  printf 'N\x00u\x00v\x00r\x00a\x00\x00\x00\x00\x00\x00\x00'
  printf 'U\x00s\x00e\x00r\x00\x00\x00\x00\x00\x00\x00\x00\x00'
  printf '\x05\x00\xfe\x03\x00\x00\x00\x00\x00\x00\x00\x05\x00\x01\x00'
} >"$DATA/Nuvra.set"
[ "$(stat -c %s "$DATA/Nuvra.set")" = 55 ] || die "options file is not 55 bytes"

named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
"$NUVRA" >"$WORK/nuvra.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do id="$(named '^Nuvra$')" && [ -n "$id" ] && break; sleep 0.1; done
[ -n "${id:-}" ] || die "no start-up dialog"
# Resume without a saved game starts a new one.
xdotool windowfocus --sync "$id" 2>/dev/null
xdotool key Return
MAIN=""
for _ in $(seq 100); do
  for w in $(xdotool search --onlyvisible --name '^Nuvra' 2>/dev/null); do [ "$w" != "$id" ] && MAIN=$w; done
  [ -n "$MAIN" ] && break
  sleep 0.1
done
[ -n "$MAIN" ] || die "no main window"
xdotool windowsize "$MAIN" "$WIDTH" "$HEIGHT"
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
[ "$WIDTH" = "${SIZE%x*}" ] || die "the window is $WIDTH wide, not ${SIZE%x*}"

# Session > Play Out, the menu's last item.
xdotool mousemove $((X + WIDTH * 3 / 8)) $((Y + HEIGHT - 16)) click 1
sleep 0.6
xdotool key Up Return

# Each roll is written to the log as the turn begins; rolls written before
# Play Out took over are not timed.
LOG="$DATA/Nuvra.mat"
times=()
seen=$(grep -oE '[1-6][1-6]: ' "$LOG" 2>/dev/null | wc -l)
deadline=$((SECONDS + 30 + TURNS * 20))
while [ ${#times[@]} -le "$TURNS" ] && [ $SECONDS -lt $deadline ]; do
  if [ -f "$LOG" ]; then
    text="$(cat "$LOG")"
    rolls=$(grep -oE '[1-6][1-6]: ' <<<"$text" | wc -l)
    now=$(date +%s.%N)
    while [ "$seen" -lt "$rolls" ]; do times+=("$now"); seen=$((seen + 1)); done
    grep -q "Wins" <<<"$text" && break
  fi
  sleep 0.01
done
[ ${#times[@]} -ge 3 ] || die "fewer than three turns were played"

# The first roll seen is where timing starts.
printf '%s\n' "${times[@]}" | awk 'NR > 1 { printf "%.3f\n", $1 - prev } { prev = $1 }' | sort -n |
  awk -v size="$SIZE" '
    { d[NR] = $1; s += $1 }
    END {
      printf "window %s: %d robot turns, mean %.2f s, median %.2f s, least %.2f s, most %.2f s\n",
             size, NR, s / NR, d[int((NR + 1) / 2)], d[1], d[NR]
    }'
