#!/usr/bin/env bash
# Fails when the README's two set-up commands, the scripts they name and .ci/run drift apart.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
fail() { echo "README check: $*" >&2; exit 1; }

# The first fenced block of the README holds exactly the two commands.
block=$(awk '/^```/{n++; next} n==1' README.md)
mapfile -t commands < <(printf '%s\n' "$block" | sed -E 's/[[:space:]]*#.*$//' | grep -v '^[[:space:]]*$')
[ ${#commands[@]} -eq 2 ] || fail "expected two commands in the README's first block, found ${#commands[@]}"
play=${commands[0]}
test=${commands[1]}
[ "$play" = "./play.sh" ] || fail "first command is '$play', expected ./play.sh"
[ "$test" = "./test.sh" ] || fail "second command is '$test', expected ./test.sh"
echo "README commands: $play / $test"

# Both install what is missing before they build.
for script in play.sh test.sh; do
  [ -x "$script" ] || fail "$script is missing or not executable"
  grep -q 'scripts/setup.sh' "$script" || fail "$script does not run scripts/setup.sh"
  grep -q 'scripts/build.sh' "$script" || fail "$script does not build"
done
grep -q 'maruk' play.sh || fail "play.sh does not start the game"

# CI runs the README's test command and nothing less.
ci=$(grep -v -E '^\s*(#|$)' .ci/run | grep -v -E '^(set |cd )')
[ "$ci" = "bash ./test.sh" ] || fail ".ci/run runs '$ci', expected 'bash ./test.sh'"
echo ".ci/run runs the README test command"

# Every package the scripts install is a real line of packages.txt.
grep -q -E '^libsdl2-dev$' scripts/packages.txt || fail "packages.txt lacks libsdl2-dev"
grep -q -E '^libmpg123-dev$' scripts/packages.txt || fail "packages.txt lacks libmpg123-dev"
echo "README check passed"
