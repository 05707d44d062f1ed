# The end of a game and the robot's dice, end to end: the "Game over" box
# of a won match shows the score that the title behind it shows, nothing
# moves until the player answers, Close leaves the final position with no
# game and New Match starts one; after the robot's turn its roll stays on
# the board until the player rolls.
#
# Sourced by tests/e2e/run.sh; uses its helpers and its display. Its own
# data and settings folders keep the other checks' options out.

OUTER_FOLDERS=("$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$DATA")
export XDG_DATA_HOME="$WORK/endflow-data"
export XDG_CONFIG_HOME="$WORK/endflow-config"
DATA="$XDG_DATA_HOME/Nuvra"
mkdir -p "$DATA" "$XDG_CONFIG_HOME"

# The default options with the sound off.
{
  printf '\x00\x00\x00\x00\x01\x01\x01\x00'
  printf 'N\x00u\x00v\x00r\x00a\x00\x00\x00\x00\x00\x00\x00'
  printf 'U\x00s\x00e\x00r\x00\x00\x00\x00\x00\x00\x00\x00\x00'
  printf '\x05\x00\xfe\x03\x00\x00\x00\x00\x00\x00\x00\x05\x00\x00\x00'
} >"$DATA/Nuvra.set"
[ "$(stat -c %s "$DATA/Nuvra.set")" = 55 ] || fail "endflow: the options file is not 55 bytes"

# A game file: $1 path, $2 the 26 point counts, $3 borne off by side 0 and
# 1, $4 side to move, $5 $6 the dice as stored, $7 state, $8 $9 the scores
# of P2 and P1, ${10} the match length.
game_file() {
  local b="" i
  for i in $2; do b+="$(le16 "$i")"; done
  for i in $3; do b+="$(le16 "$i")"; done
  b+="$(le32 0)$(le32 "$4")$(le32 "$5")$(le32 "$6")"
  b+='\x00\xec\x51\xb8\x3e'"$(le32 "$7")"
  b+="$(le16 "$8")$(le16 "$9")"'\x00'"$(le16 "${10}")"
  b+="$(le32 1)$(le32 0)"
  printf "$b" >"$1"
  [ "$(stat -c %s "$1")" = 96 ] || fail "endflow: the game file written for the test is not 96 bytes"
}

# Resumes the saved game; sets GAME, MAIN and the window's geometry.
resume() {
  rm -f "$XDG_CONFIG_HOME/nuvra/settings.ini"
  start_game
  GAME=$LAST_PID
  DIALOG="$(startup_dialog)" || fail "endflow: the start-up dialog did not open"
  dialog_button "$DIALOG" 3 3  # Resume
  click "$BX" "$BY" 0.5
  MAIN="$(wait_window Nuvra 5 "$DIALOG")" || fail "endflow: Resume did not open the main window"
  geometry "$MAIN"
}

# Clicks every point of both rows, then the dice: the player's last checker
# is borne off and the turn ends.
bear_off_last() {
  for row in 97 521; do
    for col in $COLUMNS; do click $((X + col)) $((Y + row)) 0.08; done
  done
  click $((X + 450)) $((Y + 310)) 0.5
}

# ---- a 3-point match won with a gammon at 1 : 1 ---------------------------------
# P1 (User) has one checker left, on its last point, and rolled 1 and 2;
# P2 (Nuvra) has borne off none.
LAST_CHECKER="0 0 0 0 5 5 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 -1 0"
game_file "$DATA/current.nv" "$LAST_CHECKER" "0 14" 1 -1 -2 5 1 1 3
resume
[ "$(title_of "$MAIN")" = "Nuvra — 3-point match, User 1 : Nuvra 1" ] \
  || fail "endflow: the resumed match is titled \"$(title_of "$MAIN")\""
bear_off_last
OVER="$(wait_window 'Game over' 5)" || fail "endflow: no Game over box after the last checker"
FINAL="Nuvra — 3-point match, User 3 : Nuvra 1"
[ "$(title_of "$MAIN")" = "$FINAL" ] \
  || fail "endflow: behind the Game over box the title reads \"$(title_of "$MAIN")\""
board_shot "$WORK/over-1.png"
sleep 2.5
board_shot "$WORK/over-2.png"
same_picture "$WORK/over-1.png" "$WORK/over-2.png" \
  || fail "endflow: the board changed before the Game over box was answered"
pass "the Game over box of a won match shows the score the title shows, and nothing starts"

# Escape is Close: the final position stays, with no game.
press_in "$OVER" Escape
sleep 1
windows_named 'Game over' | grep -q . && fail "endflow: Escape did not close the Game over box"
[ "$(title_of "$MAIN")" = "$FINAL" ] || fail "endflow: after Close the title reads \"$(title_of "$MAIN")\""
board_shot "$WORK/closed-1.png"
sleep 2
board_shot "$WORK/closed-2.png"
same_picture "$WORK/closed-1.png" "$WORK/closed-2.png" || fail "endflow: a game started after Close"
exit_by_menu
wait_exit "$GAME" 10 || fail "endflow: Exit did not end the program"
[ "$(od -An -td4 -j77 -N4 "$DATA/current.nv" | tr -d ' ')" = 99 ] \
  || fail "endflow: the game kept after Close is not in the no-game state"
[ "$(od -An -td2 -j81 -N4 "$DATA/current.nv" | tr -s ' ' | sed 's/^ //')" = "1 3" ] \
  || fail "endflow: the final score 3 : 1 was not kept after Close"
pass "Close keeps the final position and score with no game"

# The same end answered with Return: New Match, of the same length, at 0 : 0.
game_file "$DATA/current.nv" "$LAST_CHECKER" "0 14" 1 -1 -2 5 1 1 3
resume
bear_off_last
OVER="$(wait_window 'Game over' 5)" || fail "endflow: no Game over box the second time"
press_in "$OVER" Return
wait_title "$MAIN" "Nuvra — 3-point match, User 0 : Nuvra 0" 5 \
  || fail "endflow: New Match in the Game over box gave \"$(title_of "$MAIN")\""
pass "New Match in the Game over box starts a new match of the same length"
exit_by_menu
wait_exit "$GAME" 10 || fail "endflow: Exit did not end the program"

# ---- the robot's roll stays until the player rolls ------------------------------
# A money game at the start, Nuvra (P2) on roll.
START="0 -2 0 0 0 0 5 0 3 0 0 0 -5 5 0 0 0 -3 0 -5 0 0 0 0 2 0"
game_file "$DATA/current.nv" "$START" "0 0" 0 0 0 1 0 0 0
resume
wait_still || fail "endflow: the robot did not finish its turn"
board_shot "$WORK/robot-rolled.png"
click $((X + 450)) $((Y + 310)) 0.8  # the player rolls
board_shot "$WORK/player-rolled.png"
# The dice lie in the band across the middle, each side's in its own half.
band_changed() {
  convert "$WORK/robot-rolled.png" -crop "$1" +repage "$WORK/band-a.png"
  convert "$WORK/player-rolled.png" -crop "$1" +repage "$WORK/band-b.png"
  [ "$(compare -metric AE "$WORK/band-a.png" "$WORK/band-b.png" null: 2>&1 | cut -d' ' -f1)" -gt 50 ]
}
band_changed "260x60+10+280" || fail "endflow: nothing changed in the left half's dice band"
band_changed "260x60+290+280" || fail "endflow: nothing changed in the right half's dice band"
pass "the robot's roll stays on the board until the player rolls"
exit_by_menu
wait_exit "$GAME" 10 || fail "endflow: Exit did not end the program"

export XDG_DATA_HOME="${OUTER_FOLDERS[0]}" XDG_CONFIG_HOME="${OUTER_FOLDERS[1]}"
DATA="${OUTER_FOLDERS[2]}"
