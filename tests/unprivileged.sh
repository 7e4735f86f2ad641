#!/usr/bin/env bash
# unprivileged.sh <test program> <test name>[:<test name>...]
# Runs tests that need file modes to bite as an ordinary user. The superuser
# reads and writes every file, so under root (as in CI) those tests skip;
# here they run as `nobody`, with a test cache and temporary folder of their
# own. It passes only when every named test ran and passed: a skip, a name
# that matches no test, or a test that did not run is a failure.
set -euo pipefail
program=$(readlink -f "$1")
filter=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$(id -u)" -ne 0 ]; then
  out=$("$program" --gtest_filter="$filter" 2>&1) && status=0 || status=$?
else
  command -v setpriv >/dev/null || { echo "setpriv is missing (util-linux)"; exit 1; }
  chmod 755 "$work"
  mkdir "$work/cache" "$work/tmp"
  chown nobody "$work/cache" "$work/tmp"
  out=$(cd "$work/tmp" && setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
          env HOME="$work/tmp" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/tmp" \
              LARKVANE_TEST_CACHE_DIR="$work/cache" "$program" --gtest_filter="$filter" 2>&1) && status=0 || status=$?
fi
printf '%s\n' "$out"
if grep -q '\[  SKIPPED \]' <<<"$out"; then
  echo "a test skipped although it ran as an ordinary user"
  exit 1
fi
missing=()
IFS=: read -ra names <<<"$filter"
for name in "${names[@]}"; do
  grep -qF "[       OK ] $name (" <<<"$out" || missing+=("$name")
done
if ((${#missing[@]})); then
  printf 'did not run and pass: %s\n' "${missing[@]}"
  exit 1
fi
exit "$status"
