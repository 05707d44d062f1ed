# Sourced by the benchmark scripts after they set `engine` to its path (or
# to "" to look in the usual build folders): checks it, and sets `out` to a
# scratch folder removed when the script ends.
root=$(dirname "$0")/..
engine=${engine:-}
if [ -z "$engine" ]; then
  for e in "$root/build/play/nuvra-engine" "$root/build/nuvra-engine"; do
    [ -x "$e" ] && { engine=$e; break; }
  done
fi
[ -n "$engine" ] && [ -x "$engine" ] || { echo "no engine at $engine (build first or pass its path)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
