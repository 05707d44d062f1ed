# The desktop player's game end to end: the title with the match and the
# score, Ctrl+Z, the save and open dialogs with their extension and folder,
# and the question before a game under way is thrown away.
#
# Sourced by tests/e2e/run.sh after its own checks; uses its helpers, its
# display and its folders ($WORK, $HOME, $DATA).

# ---- a game to start from -----------------------------------------------------

# Little-endian bytes of a 16-bit or 32-bit value, for printf.
le16() { local v=$(($1 & 0xFFFF)); printf '\\x%02x\\x%02x' $((v & 255)) $((v >> 8)); }
le32() {
  local v=$(($1 & 0xFFFFFFFF))
  printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $(((v >> 8) & 255)) $(((v >> 16) & 255)) $((v >> 24))
}

# A game file of the starting position in a 5-point match, P1 ("User") 2
# and P2 ("Nuvra") 3, P1 to move a roll of 3 and 1.
write_game() {
  local b="" i
  local points=(0 -2 0 0 0 0 5 0 3 0 0 0 -5 5 0 0 0 -3 0 -5 0 0 0 0 2 0)
  for i in "${points[@]}"; do b+="$(le16 "$i")"; done
  b+="$(le16 0)$(le16 0)"             # borne off
  b+="$(le32 0)$(le32 1)"             # cube, side to move
  b+="$(le32 -3)$(le32 -1)"           # dice, times P1's sign
  b+='\x00'                           # not the opening roll
  b+='\xec\x51\xb8\x3e'               # double point 0.36
  b+="$(le32 5)"                      # P1 moving
  b+="$(le16 3)$(le16 2)"             # scores of P2 and P1
  b+='\x00'"$(le16 5)"                # no Crawford game; 5-point match
  b+="$(le32 1)$(le32 0)"             # match log counters
  printf "$b" >"$1"
  [ "$(stat -c %s "$1")" = 96 ] || fail "the game file written for the test is not 96 bytes"
}

# The title of window $1.
title_of() { xdotool getwindowname "$1" 2>/dev/null; }

# Waits up to $3 seconds for window $1 to have the title $2.
wait_title() {
  for _ in $(seq $(($3 * 10 + 1))); do
    [ "$(title_of "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

# The board area of the main window (560 x 620 at the default size).
board_shot() { import -window root -crop "560x620+$X+$Y" +repage "$1"; }
same_picture() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1)" = 0 ]; }

# Types $2 as the file name into the file dialog titled $1 and confirms.
name_file() {
  local id
  id="$(wait_window "$1" 5)" || fail "no $1 dialog opened"
  sleep 0.5
  xdotool windowfocus --sync "$id" 2>/dev/null
  xdotool key ctrl+a
  xdotool type --delay 20 "$2"
  sleep 0.3
  # The chooser may still be reading the folder and let a first Return
  # pass; it is pressed again while the dialog is there.
  for _ in 1 2 3 4 5; do
    windows_named "$1" | grep -qx "$id" || return 0
    xdotool windowfocus --sync "$id" 2>/dev/null
    xdotool key Return
    sleep 0.6
  done
}

# ---- start: the title names the match and the score ----------------------------
DOCS="$HOME/Documents"
mkdir -p "$DOCS" "$XDG_CONFIG_HOME"
# The desktop's documents folder, where the file dialogs open at first.
printf 'XDG_DOCUMENTS_DIR="$HOME/Documents"\n' >"$XDG_CONFIG_HOME/user-dirs.dirs"
rm -f "$XDG_CONFIG_HOME/nuvra/settings.ini"
write_game "$DATA/current.nv"
MATCH_TITLE="Nuvra — 5-point match, User 2 : Nuvra 3"

start_game
DESK=$LAST_PID
DIALOG="$(startup_dialog)" || fail "the start-up dialog did not open"
press_in "$DIALOG" Return  # Resume
MAIN="$(wait_window Nuvra 5 "$DIALOG")" || fail "Resume did not open the main window"
wait_title "$MAIN" "$MATCH_TITLE" 5 || fail "the title reads \"$(title_of "$MAIN")\", not \"$MATCH_TITLE\""
pass "the title shows the match and the score"

# ---- Ctrl+Z takes a move back ---------------------------------------------------
geometry "$MAIN"
[ "$WIDTH" = 560 ] || fail "the clicks below are laid out for a board 560 pixels wide, not $WIDTH"
sleep 0.5
board_shot "$WORK/desk-before.png"
click $((X + 534)) $((Y + 97)) 0.5  # P1's checker on point 1 moves 3
board_shot "$WORK/desk-moved.png"
same_picture "$WORK/desk-before.png" "$WORK/desk-moved.png" && fail "clicking P1's checker moved nothing"
press_in "$MAIN" ctrl+z
sleep 0.5
board_shot "$WORK/desk-undone.png"
same_picture "$WORK/desk-before.png" "$WORK/desk-undone.png" || fail "Ctrl+Z did not take the move back"
pass "Ctrl+Z undoes a move"

# ---- Save Game: the extension is added, in the documents folder ------------------
press_in "$MAIN" ctrl+s
name_file Save mygame
for _ in $(seq 50); do [ -f "$DOCS/mygame.nvr" ] && break; sleep 0.1; done
[ -f "$DOCS/mygame.nvr" ] || fail "Save Game as \"mygame\" wrote no $DOCS/mygame.nvr"
[ ! -e "$DOCS/mygame" ] || fail "Save Game wrote a file without the extension"
[ "$(stat -c %s "$DOCS/mygame.nvr")" = 96 ] || fail "mygame.nvr is not a 96-byte game file"
[ "$(od -An -td2 -j86 -N2 "$DOCS/mygame.nvr" | tr -d ' ')" = 5 ] || fail "mygame.nvr does not hold the 5-point match"
pass "Save Game as mygame wrote mygame.nvr in the documents folder"

press_in "$MAIN" ctrl+e
name_file "Export Position" spot
for _ in $(seq 50); do [ -f "$DOCS/spot.pos" ] && break; sleep 0.1; done
[ -f "$DOCS/spot.pos" ] || fail "Export Position as \"spot\" wrote no spot.pos in the folder used last"
pass "Export Position as spot wrote spot.pos"

# ---- New Game during a game asks first ----------------------------------------------
press_in "$MAIN" ctrl+n
BOX="$(wait_window "New Game" 5)" || fail "New Game during a game did not ask first"
press_in "$BOX" alt+n
sleep 0.5
[ "$(title_of "$MAIN")" = "$MATCH_TITLE" ] || fail "answering No did not keep the match"
board_shot "$WORK/desk-kept.png"
same_picture "$WORK/desk-undone.png" "$WORK/desk-kept.png" || fail "answering No changed the board"
pass "New Game asks first, and No keeps the game"

press_in "$MAIN" ctrl+n
BOX="$(wait_window "New Game" 5)" || fail "New Game did not ask the second time"
press_in "$BOX" alt+y
wait_title "$MAIN" "Nuvra — money game" 5 || fail "Yes did not start a money game"
pass "Yes starts a new game"

# ---- Load Game lists mygame.nvr in the folder used last -------------------------------
close_boxes
press_in "$MAIN" ctrl+o
# A game in progress is asked about, even in its first turn.
for _ in $(seq 30); do
  if BOX="$(wait_window "Load Game" 0)"; then
    press_in "$BOX" alt+y
    break
  fi
  wait_window Open 0 >/dev/null && break
  sleep 0.1
done
OPEN="$(wait_window Open 5)" || fail "Load Game opened no file dialog"
sleep 0.5
# The dialog opens in the folder saved to, where mygame.nvr is the only game.
xdotool windowfocus --sync "$OPEN" 2>/dev/null
xdotool key Home Return
wait_title "$MAIN" "$MATCH_TITLE" 5 || fail "mygame.nvr was not listed and loaded by Load Game"
pass "Load Game lists mygame.nvr and loads it"

# ---- the window's size is kept for the next start --------------------------------------
press_in "$MAIN" ctrl+q
wait_exit "$DESK" 10 || fail "Ctrl+Q did not end the program"
grep -qx "width=560" "$XDG_CONFIG_HOME/nuvra/settings.ini" || fail "the window's size was not kept"
grep -qx "last-folder=$DOCS" "$XDG_CONFIG_HOME/nuvra/settings.ini" || fail "the folder used last was not kept"
pass "Ctrl+Q ends the program and keeps the window's size and folder"
