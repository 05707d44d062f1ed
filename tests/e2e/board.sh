# End-to-end checks of the board's point numbers, sourced by run.sh after
# its own (it uses run.sh's helpers and its WORK, DATA and NUVRA): they are
# on for a new player, Options > Point Numbers turns them off, and the
# choice is kept in the desktop settings across a restart, while the
# options file does not change.

export XDG_CONFIG_HOME="$WORK/config"
SETTINGS="$XDG_CONFIG_HOME/nuvra/settings.ini"

# Colours in the strip above the board's top row of points, where the
# numbers of that row stand: one or two without them, many with them.
number_colours() {
  local shot="$WORK/numbers-$1.png"
  geometry "$MAIN"
  import -window root -crop "${WIDTH}x${NUMBER_STRIP}+$X+$Y" +repage "$shot"
  convert "$shot" -format '%k' info:
}

# A fresh player: no settings file.
rm -f "$SETTINGS"
start_game
GAME=$LAST_PID
DIALOG="$(startup_dialog)" || fail "numbers: the start-up dialog did not open"
dialog_button "$DIALOG" 3 1  # New game
click "$BX" "$BY" 0.5
MAIN="$(wait_window Nuvra 5 "$DIALOG")" || fail "numbers: New game did not open the main window"
sleep 0.5
geometry "$MAIN"
close_boxes
# The strip reaches down to the top row's points: the first row, at the
# left edge of the first point's column (clear of its number), that is
# not the margin's colour.
import -window root -crop "1x$((HEIGHT / 2))+$((X + 8))+$Y" +repage "$WORK/numbers-column.txt"
NUMBER_STRIP="$(awk 'NR == 2 { first = $3 } NR > 2 && $3 != first { print NR - 2; exit }' "$WORK/numbers-column.txt")"
[ "${NUMBER_STRIP:-0}" -gt 10 ] || fail "numbers: no margin above the points (${NUMBER_STRIP:-none})"
ON="$(number_colours on)"
[ "$ON" -gt 8 ] || fail "numbers: a new player sees no point numbers ($ON colours above the points)"
open_menu 2
xdotool key n  # Point _Numbers
sleep 0.5
OFF="$(number_colours off)"
[ "$OFF" -le 2 ] || fail "numbers: Point Numbers did not hide them ($OFF colours above the points)"
grep -qx 'point-numbers=false' "$SETTINGS" 2>/dev/null || fail "numbers: the choice was not written to $SETTINGS"
OPTIONS_BEFORE="$(od -An -tx1 -v "$DATA/Nuvra.set")"
pass "Options > Point Numbers hides the point numbers"
exit_by_menu
wait_exit "$GAME" 10 || fail "numbers: Exit did not end the program"
[ "$(od -An -tx1 -v "$DATA/Nuvra.set")" = "$OPTIONS_BEFORE" ] || fail "numbers: the options file changed"
[ "$(stat -c %s "$DATA/Nuvra.set")" = 55 ] || fail "numbers: the options file is no longer 55 bytes"

# After a restart they are still off; turned on again, they show at once.
start_game
GAME=$LAST_PID
DIALOG="$(startup_dialog)" || fail "numbers: the start-up dialog did not open again"
dialog_button "$DIALOG" 3 1  # New game
click "$BX" "$BY" 0.5
MAIN="$(wait_window Nuvra 5 "$DIALOG")" || fail "numbers: New game did not open the main window again"
sleep 0.5
close_boxes
OFF="$(number_colours restarted)"
[ "$OFF" -le 2 ] || fail "numbers: after a restart the point numbers are back ($OFF colours)"
open_menu 2
xdotool key n
sleep 0.5
ON="$(number_colours again)"
[ "$ON" -gt 8 ] || fail "numbers: Point Numbers did not show them again ($ON colours)"
grep -qx 'point-numbers=true' "$SETTINGS" || fail "numbers: showing them again was not written"
exit_by_menu
wait_exit "$GAME" 10 || fail "numbers: Exit did not end the program"
pass "the point numbers switch survives a restart, outside the options file"
