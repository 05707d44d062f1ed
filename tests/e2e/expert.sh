# End-to-end checks of the Expert level, sourced by run.sh after its own
# (it uses run.sh's helpers and its WORK, DATA and NUVRA). Options >
# Players > Expert is saved in the desktop settings and survives a
# restart, and a hint at the Expert level plays the move and lists the
# best plays in a box of its own (a hint at skill 9 shows none).

export XDG_CONFIG_HOME="$WORK/config"
SETTINGS="$XDG_CONFIG_HOME/nuvra/settings.ini"

# ---- choosing Expert ----------------------------------------------------------
start_game
GAME=$LAST_PID
DIALOG="$(startup_dialog)" || fail "expert: the start-up dialog did not open"
dialog_button "$DIALOG" 3 1  # New game
click "$BX" "$BY" 0.5
MAIN="$(wait_window Nuvra 5 "$DIALOG")" || fail "expert: New game did not open the main window"
sleep 0.5
close_boxes
open_menu 2
xdotool key Down Down Return  # Options > Players
PLAYERS="$(wait_window Players 5 "$MAIN")" || fail "expert: Players did not open"
# Focus starts on the first check box: P1 robot, P2 robot, the two names,
# the skill, then Expert; back to the skill, whose Return saves.
press_in "$PLAYERS" Tab Tab Tab Tab Tab space shift+Tab Return
# The keys may wait a moment on a busy machine before the dialog sees them,
# and the two files are written one after the other.
options_skill() { od -An -td2 -j40 -N2 "$DATA/Nuvra.set" 2>/dev/null | tr -d ' '; }
for _ in $(seq 50); do
  grep -qx 'expert=true' "$SETTINGS" 2>/dev/null && [ "$(options_skill)" = 9 ] && break
  sleep 0.1
done
grep -qx 'expert=true' "$SETTINGS" 2>/dev/null || fail "expert: Save did not write the Expert choice to $SETTINGS"
[ "$(options_skill)" = 9 ] || fail "expert: the options file does not hold skill 9"
pass "Players saves Expert in the desktop settings"
exit_by_menu
wait_exit "$GAME" 10 || fail "expert: Exit did not end the program"

# ---- after a restart: a hint at the Expert level -------------------------------
start_game
GAME=$LAST_PID
DIALOG="$(startup_dialog)" || fail "expert: the start-up dialog did not open again"
dialog_button "$DIALOG" 3 1  # New game
click "$BX" "$BY" 0.5
MAIN="$(wait_window Nuvra 5 "$DIALOG")" || fail "expert: New game did not open the main window again"
geometry "$MAIN"
wait_still || fail "expert: the robot did not finish its turn"
close_boxes
# Roll if on roll (the opening roll may have been P1's already), then Hint.
click $((X + 450)) $((Y + 310)) 0.5
open_menu 1
xdotool key Down Return
HINT="$(wait_window Hint 15)" || fail "expert: the hint showed no list of plays"
import -window root "$WORK/expert-hint.png"
press_in "$HINT" Return
sleep 0.3
# Accept the hinted move on the dice; the robot answers.
click $((X + 450)) $((Y + 310)) 0.5
wait_still
exit_by_menu
wait_exit "$GAME" 10 || fail "expert: Exit did not end the program"
[ "$(side1_of "$(points_of "$DATA/current.nv")")" != "$START_SIDE1" ] \
  || fail "expert: the hint moved none of P1's checkers"
grep -qx 'expert=true' "$SETTINGS" || fail "expert: the Expert choice did not survive the restart"
pass "Expert survives a restart; its hint plays the move and lists the best plays"
