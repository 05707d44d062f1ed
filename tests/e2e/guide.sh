# End-to-end check of the user guide and the lock: File > User Guide
# (Shift+F1) hands the build tree's guide to the desktop's browser, and a
# clean exit leaves no lock behind. Sourced by run.sh, whose display,
# helpers and clean-up it uses.

GUIDE_RUN="$WORK/guide-run"
GUIDE_OPENED="$WORK/guide-opened"
mkdir -p "$GUIDE_RUN" "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
chmod 700 "$GUIDE_RUN"
# A stand-in browser: the desktop's handler of web pages, which notes what
# it was asked to open.
cat >"$XDG_DATA_HOME/applications/nuvra-test-browser.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Test browser
Exec=sh -c 'echo "\$1" >>$GUIDE_OPENED' browser %u
MimeType=text/html;
ENTRY
printf '[Default Applications]\ntext/html=nuvra-test-browser.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"

XDG_RUNTIME_DIR="$GUIDE_RUN" start_game
GUIDE_PID=$LAST_PID
DIALOG="$(startup_dialog)" || fail "guide: the start-up dialog did not open"
# The first button (New game) with or without Resume beside it.
dialog_button "$DIALOG" 3 1
click "$BX" "$BY" 0.5
MAIN="$(wait_window Nuvra 5 "$DIALOG")" || fail "guide: New game did not open the main window"
[ -n "$(ls "$GUIDE_RUN"/nuvra/*.lock 2>/dev/null)" ] || fail "guide: the running game holds no lock in its runtime folder"
close_boxes
press_in "$MAIN" shift+F1
for _ in $(seq 50); do [ -s "$GUIDE_OPENED" ] && break; sleep 0.1; done
# A browser may be given the file's path or its file: address.
[ "$(sed 's|^file://||' "$GUIDE_OPENED" 2>/dev/null)" = "$(realpath "$BUILD")/docs/user-guide.html" ] ||
  fail "guide: Shift+F1 opened \"$(cat "$GUIDE_OPENED" 2>/dev/null)\", not the build tree's guide"
pass "Shift+F1 opens the user guide in the browser"

exit_by_menu
wait_exit "$GUIDE_PID" 10 || fail "guide: the game did not end by File > Exit"
[ "$RC" = 0 ] || fail "guide: the game ended with $RC"
[ -z "$(ls -A "$GUIDE_RUN/nuvra" 2>/dev/null)" ] || fail "guide: a clean exit left $(ls "$GUIDE_RUN/nuvra") behind"
pass "a clean exit leaves no lock or socket"
