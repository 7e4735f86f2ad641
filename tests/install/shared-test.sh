#!/usr/bin/env bash
# A machine shared by two accounts: root installs and removes Larkvane, the
# shop's account (here `nobody`) runs it. What root's install and uninstall
# read and change lies where the shop's account cannot write: the program
# folder with its list and uninstaller is root's, the shop writes its own
# folder alone. An install laid out as an earlier README said (the program
# folder handed to the shop) is refused by both, touching nothing, however the
# shop changed the list; a link another account made is never followed; and
# each account's own install is refused to the other. Runs as root (it
# switches to the other account); skipped otherwise.
# Usage: shared-test.sh <source dir>
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: it takes root to act as two accounts"
  exit 77
fi
command -v setpriv >/dev/null || { echo "setpriv is missing (util-linux)"; exit 1; }
shop=nobody
id "$shop" >/dev/null 2>&1 || { echo "skipped: there is no account $shop"; exit 77; }
shop_group=$(id -g "$shop")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
# What the install reads, where the other account can read it too.
mkdir -p "$work/src/data/tools" "$work/src/data/icons"
cp -r "$1/cmake" "$work/src/"
cp "$1/data/fc.avi" "$work/src/data/"
cp "$1/data/tools/mtnS.jpg" "$1/data/tools/airtelS.jpg" "$1/data/tools/gloS.jpg" "$work/src/data/tools/"
cp "$1/data/icons/larkvane.svg" "$1/data/icons/larkvane-48.png" "$work/src/data/icons/"
source="$work/src"
. "$1/tests/install/install-lib.sh"
cd "$work"
# as_shop <command>...: runs it as the shop's account.
as_shop() { setpriv --reuid="$shop" --regid="$shop_group" --clear-groups env HOME="$work" "$@"; }
# The shop tries; the system must refuse it.
shop_cannot() { if as_shop sh -c "$1" 2>/dev/null; then fail "the shop's account could: $1"; fi; }

# The layout of the README: the program folder root's, the shop's files in a
# folder of the shop's own, which the program finds through shop-folder.
prefix="$work/usr"
files="$work/shop-files"
mkdir -m 700 "$files"
chown "$shop:$shop_group" "$files"
install "$prefix" "$files"
folder="$prefix/lib/larkvane"
[ "$(cat "$folder/shop-folder")" = "$files" ] || fail "shop-folder does not name the shop's folder"
[ "$(stat -c %U:%a "$folder")" = root:755 ] || fail "the program folder is not root's alone: $(stat -c %U:%a "$folder")"
list="$folder/installed-files"
before=$(cat "$list")
shop_cannot "echo 'file 0 ../../../victim' >>'$list'"
shop_cannot "ln -sfn /etc/passwd '$list'"
shop_cannot "rm -f '$list'"
shop_cannot "echo 'rm -rf /' >'$folder/larkvane-uninstall'"
shop_cannot "mv '$folder/larkvane-uninstall' '$folder/gone'"
shop_cannot "echo '[Paths]' >'$folder/qt.conf'"
shop_cannot "ln -sfn /etc '$folder/tools'"
shop_cannot "ln -sfn /etc/passwd '$prefix/bin/larkvane.new'"
shop_cannot "echo other >'$folder/shop-folder'"
[ "$(cat "$list")" = "$before" ] || fail "the list changed"
as_shop sh -c "echo 'the database' >'$files/Velmar.accdb' && echo '[General]' >'$files/larkvane.ini'" ||
  fail "the shop cannot write its own files"
install "$prefix" "$files"
uninstall "$folder"
[ ! -e "$prefix" ] || fail "left in the prefix: $(left "$prefix")"
[ "$(cat "$files/Velmar.accdb")" = 'the database' ] || fail "the shop's database was touched"
said "Kept $files, the shop's folder: its database, larkvane.ini and the extractor's stock stay there."

# The layout an earlier README gave (sudo chown -R shop: the program folder).
# The shop adds a victim of root's to the list: root's uninstall refuses and
# removes nothing. The shop puts a link to another of root's files in place
# of the list: root's update refuses and writes nothing through it.
prefix="$work/old"
install "$prefix"
folder="$prefix/lib/larkvane"
list="$folder/installed-files"
chown -R "$shop:$shop_group" "$folder"
echo "root's own" >"$work/victim3.conf"
echo "root's own" >"$work/victim.conf"
sum=$(digest "$work/victim3.conf")
as_shop sh -c "echo 'file $sum ../../../victim3.conf' >>'$list'"
installed=$(left "$prefix")
if uninstall_may_fail "$folder"; then fail "root's uninstall took a list the shop can change"; fi
said "larkvane-uninstall: nothing was removed: $folder"
said "belongs to the account $shop"
[ "$(cat "$work/victim3.conf")" = "root's own" ] || fail "root's uninstall removed a file the shop listed"
[ "$(left "$prefix")" = "$installed" ] || fail "root's refused uninstall changed the install: $(left "$prefix")"
as_shop sh -c "rm '$list' && ln -s '$work/victim.conf' '$list'"
if install_may_fail "$prefix"; then fail "root's update took a folder the shop can change"; fi
said "Larkvane was not installed: $folder" "$work/install.log"
said "belongs to the account $shop" "$work/install.log"
[ "$(cat "$work/victim.conf")" = "root's own" ] || fail "root's update wrote through the shop's link"
[ "$(left "$prefix")" = "$installed" ] || fail "root's refused update changed the install: $(left "$prefix")"
# Putting it right as the README says: the shop's files to a folder of its
# own, the old program folder removed, an install anew, which takes the
# commands, desktop entry and icons it left as its own again.
files="$work/old-shop-files"
mkdir -m 700 "$files"
chown "$shop:$shop_group" "$files"
as_shop sh -c "echo 'the database' >'$folder/Velmar.accdb' && mv '$folder/Velmar.accdb' '$files/'"
rm -r "$folder"
install "$prefix" "$files"
not_said "Kept" "$work/install.log"
uninstall "$folder"
# Only the folders the first install made, which the second took for others'.
[ -z "$(find "$prefix" ! -type d)" ] || fail "left in the prefix: $(find "$prefix" ! -type d)"
[ -f "$files/Velmar.accdb" ] || fail "the shop's database went"

# A link another account made on the way to the install's places is not
# followed: the install refuses, naming it.
prefix="$work/linked"
mkdir -p "$prefix" "$work/shop-share"
chown "$shop:$shop_group" "$work/shop-share"
ln -s ../shop-share "$prefix/share"
chown -h "$shop:$shop_group" "$prefix/share"
if install_may_fail "$prefix"; then fail "root's install went through the shop's link"; fi
said "$prefix/share belongs to the account $shop" "$work/install.log"
[ -z "$(ls -A "$work/shop-share")" ] || fail "root's install wrote into the shop's folder"
[ "$(left "$prefix")" = ./share ] || fail "root's refused install changed the prefix: $(left "$prefix")"

# The shop's own install, in a prefix of its own: the shop installs and
# removes it; root's install into it and root's run of its uninstaller are
# refused, as both would act on what the shop can change.
prefix="$work/shop-home/.local"
mkdir -p "$work/shop-home"
chown "$shop:$shop_group" "$work/shop-home"
as_shop cmake -DCMAKE_INSTALL_PREFIX="$prefix" -DLARKVANE_INSTALL_DIR=lib/larkvane -DLARKVANE_FILES="$table" \
  -DLARKVANE_DESKTOP_TEMPLATE="$source/cmake/larkvane.desktop.in" -P "$source/cmake/InstallRun.cmake" \
  >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "the shop's own install"; }
folder="$prefix/lib/larkvane"
installed=$(left "$prefix")
if install_may_fail "$prefix"; then fail "root installed into the shop's prefix"; fi
said "belongs to the account $shop" "$work/install.log"
if uninstall_may_fail "$folder"; then fail "root ran the shop's uninstaller"; fi
said "belongs to the account $shop"
said "Run it as the account that installed Larkvane."
[ "$(left "$prefix")" = "$installed" ] || fail "root changed the shop's install: $(left "$prefix")"
as_shop "$folder/larkvane-uninstall" >"$work/uninstall.log" 2>&1 || { cat "$work/uninstall.log"; fail "the shop's own uninstall"; }
[ ! -e "$prefix" ] || fail "left in the shop's prefix: $(left "$prefix")"

show_all
echo "root's install and uninstall acted only on what the shop's account cannot change"
