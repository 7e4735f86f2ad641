# Sourced by the install tests. Each case installs what it needs, in a
# moment: stand-ins for the programs (small scripts), the real uninstaller,
# two logos and two icons, laid down by the install's own script
# (cmake/InstallRun.cmake, which `cmake --install` runs with the real files).
# The test sets `source` (the checkout) and `work` (its own folder) first.
fail() { echo "FAIL: $*" >&2; exit 1; }

stand_ins="$work/stand-ins"
mkdir -p "$stand_ins"
for program in Larkvane larkvane-extractor larkvane-newdb; do
  printf '#!/bin/sh\necho "%s stand-in"\n' "$program" >"$stand_ins/$program"
done
printf 'toolbar stand-in' >"$stand_ins/libQuennToolbar.so"
table="$work/files.txt"
{
  for program in Larkvane larkvane-extractor larkvane-newdb; do
    echo "PROGRAM|$stand_ins/$program|<program>|$program"
  done
  echo "FILE|$stand_ins/libQuennToolbar.so|<program>|libQuennToolbar.so"
  echo "PROGRAM|$source/cmake/larkvane-uninstall|<program>|larkvane-uninstall"
  echo "FILE|$source/data/fc.avi|<program>|fc.avi"
  for logo in mtnS.jpg airtelS.jpg gloS.jpg; do echo "FILE|$source/data/tools/$logo|<program>/tools|$logo"; done
  echo "FILE|$source/data/icons/larkvane.svg|share/icons/hicolor/scalable/apps|larkvane.svg"
  echo "FILE|$source/data/icons/larkvane-48.png|share/icons/hicolor/48x48/apps|larkvane.png"
} >"$table"

# install <prefix> [<shop folder>]: installs into <prefix>, its output in
# $work/install.log (and all.log); fails the test when the install fails.
install() {
  install_may_fail "$@" || { cat "$work/install.log"; fail "the install into $1"; }
}
# The same, its status returned.
install_may_fail() {
  local status=0
  cmake -DCMAKE_INSTALL_PREFIX="$1" -DLARKVANE_INSTALL_DIR=lib/larkvane -DLARKVANE_FILES="$table" \
        -DLARKVANE_DESKTOP_TEMPLATE="$source/cmake/larkvane.desktop.in" -DLARKVANE_SHOP_FOLDER="${2:-}" \
        -P "$source/cmake/InstallRun.cmake" >"$work/install.log" 2>&1 || status=$?
  { echo "\$ install into $1${2:+ (shop folder $2)}"; grep -v -- '^-- ' "$work/install.log" || true; } >>"$work/all.log"
  return "$status"
}
# uninstall <program folder>: runs its larkvane-uninstall, output in $work/uninstall.log.
uninstall() {
  uninstall_may_fail "$1" || { cat "$work/uninstall.log"; fail "larkvane-uninstall"; }
}
uninstall_may_fail() {
  local status=0
  "$1/larkvane-uninstall" >"$work/uninstall.log" 2>&1 || status=$?
  { echo "\$ $1/larkvane-uninstall"; cat "$work/uninstall.log"; } >>"$work/all.log"
  return "$status"
}
left() { (cd "$1" && find . -mindepth 1 | sort); }
expect_left() {
  local where=$1
  shift
  [ "$(left "$where")" = "$(printf '%s\n' "$@")" ] || {
    cat "$work/uninstall.log"
    fail "after removal $where holds: $(left "$where")"
  }
}
# said <text> [<log>]: the log (by default the uninstall's) says <text>.
said() { grep -qF -- "$1" "${2:-$work/uninstall.log}" || { cat "${2:-$work/uninstall.log}"; fail "not said: $1"; }; }
not_said() { ! grep -qF -- "$1" "${2:-$work/uninstall.log}" || { cat "${2:-$work/uninstall.log}"; fail "said: $1"; }; }
digest() { sha256sum <"$1" | cut -c1-64; }
# What the shop was told, case by case, for the test's output.
show_all() { sed "s|$work|<work>|g" "$work/all.log"; }
