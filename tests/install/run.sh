#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks the installed tree as
# a player's machine sees it: the files and nothing else, both programs
# running from there (also after the tree is moved), the desktop entry and
# the metainfo through the desktop's own validators, the manual pages
# through the manual reader, and the window's class against the entry.
#
#   tests/install/run.sh [build-folder]     (default: build)
#
# Exits 0 when every check passes. Needs Xvfb, xdotool, xprop,
# desktop-file-validate, appstreamcli and man.
set -uo pipefail

ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${1:-$ROOT/build}"
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac

for tool in Xvfb xdotool xprop desktop-file-validate appstreamcli man lexgrog; do
  command -v "$tool" >/dev/null || { echo "install: $tool is missing"; exit 1; }
done
[ -x "$BUILD/nuvra" ] && [ -x "$BUILD/nuvra-engine" ] || { echo "install: $BUILD has no nuvra and nuvra-engine"; exit 1; }

WORK="$(mktemp -d /tmp/nuvra-install-XXXXXX)"
XVFB_PID=""
GAME_PIDS=()
cleanup() {
  for pid in "${GAME_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${GAME_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  fi
  if [ -z "${KEEP_INSTALL:-}" ]; then rm -rf "$WORK"; else echo "install: kept $WORK"; fi
}
trap cleanup EXIT

fail() {
  echo "install: FAIL: $*"
  KEEP_INSTALL=1
  exit 1
}
pass() { echo "install: ok: $*"; }

# The installed programs must find everything from where they are, not
# from the build tree or the test's environment.
unset NUVRA_PROGRAM_FOLDER
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data" XDG_CONFIG_HOME="$WORK/home/config"
mkdir -p "$HOME"

PREFIX="$WORK/prefix"
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 || { cat "$WORK/install.log"; fail "cmake --install"; }

# ---- the files, and nothing else -------------------------------------------
sed -e '/^#/d' -e 's|@GAMES@|bin|' "$ROOT/tests/install/files.txt" | sort >"$WORK/expected"
(cd "$PREFIX" && find . -type f -o -type l) | sed 's|^\./||' | sort >"$WORK/installed"
diff -u "$WORK/expected" "$WORK/installed" >"$WORK/files.diff" || { cat "$WORK/files.diff"; fail "the installed files differ from tests/install/files.txt"; }
pass "$(wc -l <"$WORK/installed") files installed, as listed"

# ---- one version and one id everywhere -------------------------------------
VERSION="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")"
[ -n "$VERSION" ] || fail "no project version in $BUILD/CMakeCache.txt"
[ "$("$PREFIX/bin/nuvra-engine" --version)" = "nuvra-engine $VERSION" ] || fail "nuvra-engine --version is not $VERSION"
for page in nuvra nuvra-engine; do
  grep -q "^\.TH .*\"Nuvra $VERSION\"" <<<"$(zcat "$PREFIX/share/man/man6/$page.6.gz")" || fail "$page(6) is not of version $VERSION"
done
DESKTOP="$(ls "$PREFIX"/share/applications/*.desktop)"
APP_ID="$(basename "$DESKTOP" .desktop)"
METAINFO="$PREFIX/share/metainfo/$APP_ID.metainfo.xml"
grep -q "<release version=\"$VERSION\"" "$METAINFO" || fail "the metainfo has no release $VERSION"
[[ "$(zcat "$PREFIX/share/doc/nuvra/changelog.gz")" == "nuvra ($VERSION) "* ]] || fail "the changelog does not start with $VERSION"
grep -q "<id>$APP_ID</id>" "$METAINFO" || fail "the metainfo's id is not $APP_ID"
grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$METAINFO" || fail "the metainfo launches no $APP_ID.desktop"
grep -qx "Icon=$APP_ID" "$DESKTOP" || fail "the desktop entry's icon is not $APP_ID"
grep -qx "StartupWMClass=$APP_ID" "$DESKTOP" || fail "the desktop entry's StartupWMClass is not $APP_ID"
EXEC="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$DESKTOP")"
[ -x "$PREFIX/bin/$EXEC" ] || fail "the desktop entry runs $EXEC, which is not installed"
pass "version $VERSION and id $APP_ID agree in the programs, pages, entry and metainfo"

# ---- the desktop's validators ----------------------------------------------
OUT="$(desktop-file-validate "$DESKTOP" 2>&1)" || { echo "$OUT"; fail "desktop-file-validate"; }
[ -z "$OUT" ] || { echo "$OUT"; fail "desktop-file-validate has remarks"; }
pass "desktop-file-validate"
for net in --no-net ""; do
  OUT="$(appstreamcli validate $net "$METAINFO" 2>&1)" || { echo "$OUT"; fail "appstreamcli validate $net"; }
done
pass "appstreamcli validate, with and without --no-net"

# ---- the licence ---------------------------------------------------------------
cmp -s "$ROOT/COPYING" /usr/share/common-licenses/GPL-3 || fail "COPYING is not the text of the GPL version 3"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$METAINFO" || fail "the metainfo's licence is not GPL-3.0-or-later"
grep -qx 'License: GPL-3.0-or-later' "$PREFIX/share/doc/nuvra/copyright" || fail "the copyright file's licence is not GPL-3.0-or-later"
grep -q 'GPL-3.0-or-later' "$ROOT/README.md" || fail "the README does not name the licence"
! grep -q 'https\?://' "$METAINFO" || fail "the metainfo names a web address, and the game has no site"
pass "GPL-3.0-or-later in COPYING, the copyright file, the metainfo and the README"

# ---- the user guide --------------------------------------------------------------
GUIDE="$PREFIX/share/doc/nuvra/user-guide.html"
PICTURES="$(grep -o 'src="[^"]*"' "$GUIDE" | sed 's/src="\(.*\)"/\1/')"
[ "$(echo "$PICTURES" | wc -w)" = "$(grep -o '!\[' "$ROOT/docs/user-guide.md" | wc -l)" ] ||
  fail "the user guide's page shows another number of pictures than its text"
for picture in $PICTURES; do
  cmp -s "$PREFIX/share/doc/nuvra/$picture" "$ROOT/docs/$picture" || fail "the user guide's picture $picture is not installed"
done
grep -q '<table>' "$GUIDE" && grep -q 'id="robot-levels"' "$GUIDE" || fail "the user guide's tables or anchors are not rendered"
pass "the user guide with its $(echo "$PICTURES" | wc -w) pictures"

# ---- the manual pages --------------------------------------------------------
rendered() { LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$1" 2>/dev/null | col -b; }
for page in "$PREFIX"/share/man/man6/*.6.gz; do
  OUT="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
  [ -z "$OUT" ] || { echo "$OUT"; fail "$(basename "$page") renders with warnings"; }
  lexgrog "$page" >/dev/null || fail "$(basename "$page") has no NAME line the manual's index can read"
done
pass "manual pages render without warnings"

# Every command and option in the sources is in the help and the manual.
ENGINE_PAGE="$(rendered "$PREFIX/share/man/man6/nuvra-engine.6.gz")"
ENGINE_HELP="$("$PREFIX/bin/nuvra-engine" --help)"
COMMANDS="$(grep -ohE '\b(cmd|c) == "[a-z]+"' "$ROOT"/src/programs/nuvra-engine/*.cpp | sed 's/.*"\(.*\)"/\1/' | sort -u)"
[ "$(echo "$COMMANDS" | wc -w)" -ge 10 ] || fail "could not read the engine's commands from its sources"
for cmd in $COMMANDS; do
  grep -qE "^  $cmd( |$)" <<<"$ENGINE_HELP" || fail "nuvra-engine --help does not list the command $cmd"
  grep -qE "^ {7}$cmd( |$)" <<<"$ENGINE_PAGE" || fail "nuvra-engine(6) does not list the command $cmd"
done
for opt in $(grep -ohE '"--[a-z][a-z0-9-]+' "$ROOT"/src/programs/nuvra-engine/*.cpp | tr -d '"' | sort -u); do
  grep -qe "$opt" <<<"$ENGINE_HELP" || fail "nuvra-engine --help does not list $opt"
  grep -qe "$opt" <<<"$ENGINE_PAGE" || fail "nuvra-engine(6) does not list $opt"
done
GAME_PAGE="$(rendered "$PREFIX/share/man/man6/nuvra.6.gz")"
for opt in $(grep -ohE '"--[a-z][a-z0-9=-]+' "$ROOT"/src/platform/gtk/*.cpp "$ROOT"/src/programs/nuvra/*.cpp | tr -d '"' | sort -u); do
  grep -qe "$opt" <<<"$GAME_PAGE" || fail "nuvra(6) does not list $opt"
done
pass "every command and option is in the help and the manual pages"

# ---- nuvra-engine from the installed tree ------------------------------------
START=4HPwATDgc/ABMA
SHIPPED="$(NUVRA_PROGRAM_FOLDER="$ROOT/data" "$BUILD/nuvra-engine" eval $START)"
[ "$(echo "$SHIPPED" | wc -w)" = 6 ] || fail "the build's engine gives no evaluation: $SHIPPED"
[ "$(cd / && "$PREFIX/bin/nuvra-engine" eval $START)" = "$SHIPPED" ] || fail "the installed engine does not evaluate with the shipped weights"
mv "$PREFIX" "$WORK/moved"
MOVED="$(cd / && "$WORK/moved/bin/nuvra-engine" eval $START)"
mv "$WORK/moved" "$PREFIX"
[ "$MOVED" = "$SHIPPED" ] || fail "the engine of a moved tree does not find its weights: $MOVED"
pass "nuvra-engine eval answers with the shipped weights, also from a moved tree"

# ---- nuvra from the installed tree, on a display of its own ----------------
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 300); do
  [ -s "$WORK/display" ] && break
  kill -0 "$XVFB_PID" 2>/dev/null || break
  sleep 0.1
done
[ -s "$WORK/display" ] || { XVFB_PID=""; fail "no virtual display could be started"; }
export DISPLAY=":$(head -n1 "$WORK/display")"

windows_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null; }
start_game() {
  (cd / && exec "$PREFIX/$1") >>"$WORK/nuvra.log" 2>&1 &
  GAME_PIDS+=($!)
  LAST_PID=$!
}

start_game bin/nuvra
FIRST=$LAST_PID
WINDOW=""
for _ in $(seq 150); do
  # Without its weights the game would first say "File not found".
  [ -z "$(windows_named 'File not found')" ] || fail "the installed game did not find its program folder"
  WINDOW="$(windows_named Nuvra | head -n1)"
  [ -n "$WINDOW" ] && break
  kill -0 "$FIRST" 2>/dev/null || fail "the installed game ended at start-up (see $WORK/nuvra.log)"
  sleep 0.1
done
[ -n "$WINDOW" ] || fail "the installed game opened no window"
CLASS="$(xprop -id "$WINDOW" WM_CLASS)"
[ "$CLASS" = "WM_CLASS(STRING) = \"$APP_ID\", \"$APP_ID\"" ] || fail "the window's class is not the desktop entry's: $CLASS"
ICON="$(xprop -id "$WINDOW" _NET_WM_ICON)"
[ "${ICON#_NET_WM_ICON(CARDINAL) = }" != "$ICON" ] || fail "the window has no icon: $ICON"
pass "nuvra opens its window with class $APP_ID and its icon"

start_game bin/nuvra
SECOND=$LAST_PID
for _ in $(seq 80); do kill -0 "$SECOND" 2>/dev/null || break; sleep 0.1; done
kill -0 "$SECOND" 2>/dev/null && fail "a second copy kept running"
wait "$SECOND"
RC=$?
[ "$RC" = 0 ] || fail "the second copy ended with $RC"
[ "$(windows_named Nuvra | wc -l)" = 1 ] || fail "a second copy opened a window"
kill -0 "$FIRST" 2>/dev/null || fail "the first copy ended when the second started"
pass "a second copy hands over to the first and ends"

echo "install: all checks passed"
