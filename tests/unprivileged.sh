#!/usr/bin/env bash
# unprivileged.sh <test program> <gtest filter>
# Runs tests that need file modes to bite as an ordinary user. The superuser
# reads and writes every file, so under root (as in CI) those tests skip;
# here they run as `nobody`, with a test cache and temporary folder of their
# own, and a skip counts as a failure.
set -euo pipefail
program=$1
filter=$2
if [ "$(id -u)" -ne 0 ]; then
  exec "$program" --gtest_filter="$filter"
fi
command -v setpriv >/dev/null || { echo "setpriv is missing (util-linux)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir "$work/cache" "$work/tmp"
chown nobody "$work/cache" "$work/tmp"
out=$(cd "$work/tmp" && setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
        env HOME="$work/tmp" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/tmp" \
            LARKVANE_TEST_CACHE_DIR="$work/cache" "$program" --gtest_filter="$filter" 2>&1) && status=0 || status=$?
printf '%s\n' "$out"
if grep -q '\[  SKIPPED \]' <<<"$out"; then
  echo "a test skipped although it ran as nobody"
  exit 1
fi
grep -q '\[  PASSED  \] [1-9]' <<<"$out" || { echo "no test ran"; exit 1; }
exit "$status"
