# End-to-end checks of a new player's first start, the questions asked
# before a game is thrown away, and the saved game at the end of a session
# that began none. Sourced by run.sh after faults.sh, whose start_logged
# and runtime folder it uses, with run.sh's display, helpers and clean-up.

SHELLUI="$WORK/shellui"
mkdir -p "$SHELLUI"
export XDG_DATA_HOME="$SHELLUI/xdg"
export XDG_CONFIG_HOME="$SHELLUI/config"
DATA="$XDG_DATA_HOME/Nuvra"

byte_at() { od -An -tu1 -j"$2" -N1 "$1" | tr -d ' '; }

# The window titled $1 that shows up within $2 seconds and takes keys typed
# with nobody giving it the keyboard first (there is no window manager to
# do it): the window itself must ask for it.
keys_reach() {
  local name="$1" seconds="$2" key="$3" id
  id="$(wait_window "$name" "$seconds")" || return 1
  sleep 0.3
  xdotool key "$key"
  for _ in $(seq 30); do
    windows_named "$name" | grep -qx "$id" || return 0
    sleep 0.1
  done
  return 1
}

# ---- a new player's first start ------------------------------------------------
start_logged "$SHELLUI/first.log"
PID=$LAST_PID
DIALOG="$(startup_dialog)" || fail "shellui: the start-up dialog did not open"
# Nothing to resume: Enter is New game.
sleep 0.3
xdotool key Return
MAIN="$(wait_window Nuvra 5 "$DIALOG")" || fail "shellui: Enter at the first start-up dialog began no game"
[ "$(byte_at "$DATA/Nuvra.set" 47)" = 1 ] || fail "shellui: a new player has no doubling cube"
[ "$(byte_at "$DATA/Nuvra.set" 48)" = 1 ] || fail "shellui: a new player has no Crawford rule"
[ "$(stat -c %s "$DATA/Nuvra.set")" = 55 ] || fail "shellui: the options file is not of 55 bytes"
pass "a new player's first start: New game by Enter, cube and Crawford on"

# ---- asking before a game in its first turn is thrown away ---------------------
sleep 1
close_boxes
for case in "ctrl+n:New Game" "ctrl+m:New Match" "ctrl+o:Load Game"; do
  key="${case%%:*}" caption="${case#*:}"
  press_in "$MAIN" "$key"
  # Escape reaches the question at once and keeps the game.
  keys_reach "$caption" 5 Escape || fail "shellui: $caption did not ask, or its question did not take the keyboard"
  [ -z "$(windows_named "$caption")$(windows_named 'Load Game')" ] || fail "shellui: $caption went on after Escape"
  # Enter too: its default is to keep the game.
  press_in "$MAIN" "$key"
  keys_reach "$caption" 5 Return || fail "shellui: Enter did not answer the $caption question"
  sleep 0.3
  [ -z "$(windows_named "$caption")" ] || fail "shellui: $caption went on after Enter"
done
pass "New Game, New Match and Load Game ask in the first turn; the question takes Esc and Enter at once"

# An option dialog takes the keyboard too: F1 is its Help, Escape closes it.
open_menu 2
xdotool key r  # _Rules…
keys_reach Rules 5 F1 && fail "shellui: F1 closed the Rules dialog"
keys_reach Help 5 Escape || fail "shellui: F1 in the Rules dialog showed no Help, or Help did not take the keyboard"
keys_reach Rules 5 Escape || fail "shellui: Escape did not close the Rules dialog"
# Enter on its first check box saves, as it does anywhere in the dialog,
# and ticks nothing.
open_menu 2
xdotool key r
keys_reach Rules 5 Return || fail "shellui: Enter did not save the Rules dialog"
[ "$(byte_at "$DATA/Nuvra.set" 47)" = 1 ] || fail "shellui: Enter in the Rules dialog turned the doubling cube off"
pass "an option dialog takes the keyboard: F1 for Help, Escape to close, Enter to save"

press_in "$MAIN" ctrl+q
wait_exit "$PID" 10 || fail "shellui: Ctrl+Q did not end the program"
[ "$RC" = 0 ] || fail "shellui: the program ended with $RC"
[ "$(stat -c %s "$DATA/current.nv")" = 96 ] || fail "shellui: the game was not saved at exit"
cp "$DATA/current.nv" "$SHELLUI/saved.nv"

# ---- a session that begins no game keeps the saved one -------------------------
for ending in exit TERM HUP INT; do
  start_logged "$SHELLUI/keep-$ending.log"
  PID=$LAST_PID
  DIALOG="$(startup_dialog)" || fail "shellui: the start-up dialog did not open ($ending)"
  dialog_button "$DIALOG" 3 2  # New match
  click "$BX" "$BY" 0.5
  MATCH="$(wait_window "New Match" 5 "$DIALOG")" || fail "shellui: New match did not open its dialog ($ending)"
  if [ "$ending" = exit ]; then
    press_in "$MATCH" Escape
    MAIN="$(wait_window Nuvra 5 "$DIALOG $MATCH")" || fail "shellui: no main window after New match was cancelled"
    sleep 0.5
    press_in "$MAIN" ctrl+q
  else
    kill -"$ending" "$PID"
  fi
  wait_exit "$PID" 10 || fail "shellui: the program did not end ($ending)"
  [ "$RC" = 0 ] || fail "shellui: the program ended with $RC ($ending)"
  cmp -s "$DATA/current.nv" "$SHELLUI/saved.nv" || fail "shellui: the saved game was overwritten ($ending after New match cancelled)"
done
pass "New match cancelled, then Exit, SIGTERM, SIGHUP or SIGINT: the saved game stays"

# ---- a save that fails when the session ends ------------------------------------
mv "$DATA/current.nv" "$SHELLUI/aside.nv"
mkdir "$DATA/current.nv"
touch "$DATA/current.nv/inside"
for ending in TERM exit; do
  start_logged "$SHELLUI/fail-$ending.log"
  PID=$LAST_PID
  DIALOG="$(startup_dialog)" || fail "shellui: the start-up dialog did not open (failed save, $ending)"
  sleep 0.3
  press_in "$DIALOG" Return  # New game: a folder is no game to resume
  MAIN="$(wait_window Nuvra 5 "$DIALOG")" || fail "shellui: New game did not open the main window (failed save)"
  sleep 1
  if [ "$ending" = TERM ]; then
    kill -TERM "$PID"
    # At once, with nothing in front to answer.
    wait_exit "$PID" 5 || fail "shellui: a failed save on SIGTERM left the program running"
    [ "$RC" != 0 ] || fail "shellui: a failed save on SIGTERM ended the program with 0"
    grep -qF "Failed to save current position." "$SHELLUI/fail-$ending.log" \
      || fail "shellui: a failed save on SIGTERM said nothing on standard error"
  else
    close_boxes
    press_in "$MAIN" ctrl+q
    BOX="$(wait_window Error 5)" || fail "shellui: a failed save at Exit showed no box titled Error"
    press_in "$BOX" Return
    wait_exit "$PID" 10 || fail "shellui: Exit after a failed save did not end the program"
  fi
  [ -d "$DATA/current.nv" ] && [ -e "$DATA/current.nv/inside" ] \
    || fail "shellui: the folder in the saved game's place was changed ($ending)"
done
rm -r "$DATA/current.nv"
mv "$SHELLUI/aside.nv" "$DATA/current.nv"
pass "a save that fails on SIGTERM is said on standard error and ends the program at once; at Exit in a box titled Error"
