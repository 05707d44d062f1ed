#!/usr/bin/env bash
# Builds the Debian package twice from clean clones of the last commit in two
# different folders and checks that both builds give the same bytes: the
# package and its debug package.
#
#   tests/install/reproducible.sh
#
# Uncommitted changes are not in the clones: this checks the last commit.
set -uo pipefail

ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
WORK="$(mktemp -d /tmp/nuvra-reproducible-XXXXXX)"
cleanup() { if [ -z "${KEEP_REPRODUCIBLE:-}" ]; then rm -rf "$WORK"; else echo "reproducible: kept $WORK"; fi; }
trap cleanup EXIT
fail() {
  echo "reproducible: FAIL: $*"
  KEEP_REPRODUCIBLE=1
  exit 1
}

COMMIT="$(git -C "$ROOT" rev-parse HEAD)" || fail "$ROOT is not a git checkout"
[ -z "$(git -C "$ROOT" status --porcelain --untracked-files=no)" ] ||
  echo "reproducible: note: uncommitted changes are left out; building $COMMIT"

# Folders of different depths and name lengths, so that a path that leaks
# into the package shows.
FIRST="$WORK/a/nuvra"
SECOND="$WORK/second-build-folder/elsewhere/nuvra-source"
for dir in "$FIRST" "$SECOND"; do
  mkdir -p "$(dirname "$dir")"
  git clone --quiet --shared --no-checkout "$ROOT" "$dir" || fail "git clone into $dir"
  git -C "$dir" checkout --quiet --detach "$COMMIT" || fail "git checkout $COMMIT in $dir"
  (cd "$dir" && scripts/package) >"$dir.log" 2>&1 || { tail -30 "$dir.log"; fail "scripts/package in $dir"; }
done

SAME=0
for first in "$FIRST"/build/package/*.deb "$FIRST"/build/package/*.ddeb; do
  name="$(basename "$first")"
  second="$SECOND/build/package/$name"
  [ -f "$second" ] || fail "the second build made no $name"
  if cmp -s "$first" "$second"; then
    SAME=$((SAME + 1))
    continue
  fi
  # Say where they differ: the archive's members, then the files inside.
  for dir in one two; do mkdir -p "$WORK/$dir"; done
  dpkg-deb -R "$first" "$WORK/one/$name"
  dpkg-deb -R "$second" "$WORK/two/$name"
  diff -r "$WORK/one/$name" "$WORK/two/$name" | head -20
  diff <(dpkg-deb -c "$first") <(dpkg-deb -c "$second") | head -20
  fail "two builds of $name differ"
done
[ "$SAME" = 2 ] || fail "expected a package and a debug package, found $SAME"
echo "reproducible: ok: two builds in different folders give the same nuvra and nuvra-dbgsym, byte for byte"
