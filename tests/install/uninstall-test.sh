#!/usr/bin/env bash
# larkvane-uninstall, as a shop meets it: it removes what the install put in
# place and nothing else. The shop's own files (database, settings, PIN files,
# a logo saved over an installed one), other programs' files beside the
# install and the folders that were there before all stay, also after the
# prefix or the program folder alone was moved; a list that names a place
# the install never puts files in has it left alone.
# Usage: uninstall-test.sh <source dir>
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$source/tests/install/install-lib.sh"

# A prefix the install made: nothing of it is left.
prefix="$work/new prefix"
install "$prefix"
[ "$(readlink -f "$prefix/bin/larkvane-extractor")" = "$(readlink -f "$prefix/lib/larkvane/larkvane-extractor")" ] ||
  fail "bin/larkvane-extractor does not lead to the extractor"
uninstall "$prefix/lib/larkvane"
[ ! -e "$prefix" ] || fail "left behind in a prefix the install made: $(left "$prefix")"
said "~/Larkvane Extracts"

# A shop's prefix: a folder of its own that was empty before (share/icons)
# stays, as does the logo it saved over an installed one.
prefix="$work/shop"
mkdir -p "$prefix/share/icons"
install "$prefix"
folder="$prefix/lib/larkvane"
printf 'our own logo' >"$folder/tools/mtnS.jpg"
uninstall "$folder"
expect_left "$prefix" ./lib ./lib/larkvane ./lib/larkvane/tools ./lib/larkvane/tools/mtnS.jpg ./share ./share/icons
said "Kept $folder/tools/mtnS.jpg: it was changed after it was installed."
said "Removed $folder/tools/gloS.jpg"
[ "$(cat "$folder/tools/mtnS.jpg")" = 'our own logo' ] || fail "the shop's logo was changed"

# Installed twice (an update), used by a shop, beside other programs, and
# the prefix moved whole: the links still lead into the program folder and
# go; a command another program put in place of one of them stays.
prefix="$work/shared"
mkdir -p "$prefix/bin" "$prefix/share/applications"
echo other >"$prefix/bin/other-tool"
echo other >"$prefix/share/applications/other.desktop"
install "$prefix"
folder="$prefix/lib/larkvane"
for f in Velmar.accdb larkvane.ini aPins.txt; do echo "the shop's" >"$folder/$f"; done
install "$prefix"
mv "$prefix" "$work/moved"
prefix="$work/moved"
folder="$prefix/lib/larkvane"
ln -sfn other-tool "$prefix/bin/larkvane-extractor"
uninstall "$folder"
expect_left "$prefix" ./bin ./bin/larkvane-extractor ./bin/other-tool ./lib ./lib/larkvane \
  ./lib/larkvane/Velmar.accdb ./lib/larkvane/aPins.txt ./lib/larkvane/larkvane.ini \
  ./share ./share/applications ./share/applications/other.desktop
said "Removed $prefix/bin/larkvane"
said "Kept $prefix/bin/larkvane-extractor: it leads to other-tool, not where the install made it lead."
said "Kept $folder: it holds files the install did not put there"

# The program folder moved on its own, to where another Larkvane's commands
# and desktop entry lie at the old relative paths: the uninstaller reaches
# none of them, not even a file with the installed content, and leaves the
# old prefix's commands for the shop to remove by hand.
prefix="$work/old"
install "$prefix"
other="$work/other"
mkdir -p "$other/bin" "$other/share/applications" "$other/x" "$other/elsewhere"
echo 'another program' >"$other/elsewhere/larkvane"
ln -s ../elsewhere/larkvane "$other/bin/larkvane"
echo 'another extractor' >"$other/bin/larkvane-extractor"
cp "$prefix/share/applications/larkvane.desktop" "$other/share/applications/"
mv "$prefix/lib/larkvane" "$other/x/larkvane"
before=$(left "$other")
uninstall "$other/x/larkvane"
[ "$(left "$other")" = "$(printf '%s\n' "$before" | grep -v '^\./x/larkvane')" ] ||
  fail "outside the moved folder: $(left "$other")"
said "Left $other/bin/larkvane: this folder is no longer where it was installed"
said "moved or copied away from the prefix it was installed into ($prefix)"
for f in bin/larkvane bin/larkvane-extractor share/applications/larkvane.desktop; do
  [ -e "$prefix/$f" ] || [ -L "$prefix/$f" ] || fail "the old prefix's $f was removed"
done
# The program folder moved on its own into another program's prefix, at the
# same place within it (<prefix>/lib/larkvane), where that prefix holds the
# program's icon with the very bytes installed and folders of its own: none of
# it is touched, and what the install left in the old prefix is named.
prefix="$work/first"
install "$prefix"
other="$work/another"
mkdir -p "$other/lib" "$other/share/icons/hicolor/48x48/apps"
cp "$prefix/share/icons/hicolor/48x48/apps/larkvane.png" "$other/share/icons/hicolor/48x48/apps/"
mv "$prefix/lib/larkvane" "$other/lib/larkvane"
before=$(left "$other")
old_before=$(left "$prefix")
uninstall "$other/lib/larkvane"
[ "$(left "$other")" = "$(printf '%s\n' "$before" | grep -v '^\./lib/larkvane')" ] ||
  fail "outside the folder moved into another prefix: $(left "$other")"
[ "$(left "$prefix")" = "$old_before" ] || fail "the old prefix changed: $(left "$prefix")"
said "moved or copied away from the prefix it was installed into ($prefix)"
said "remove them by hand:"
for f in bin/larkvane bin/larkvane-extractor share/applications/larkvane.desktop \
         share/icons/hicolor/48x48/apps/larkvane.png share/icons/hicolor/scalable/apps/larkvane.svg; do
  said "  $prefix/$f"
done

# A copy of an installed program folder, put at the same place in another
# prefix: removing the copy leaves the install it was copied from whole.
prefix="$work/original"
install "$prefix"
mkdir -p "$work/copy/lib"
cp -a "$prefix/lib/larkvane" "$work/copy/lib/larkvane"
cp -a "$prefix/share" "$work/copy/share"
original=$(left "$prefix")
uninstall "$work/copy/lib/larkvane"
[ "$(left "$prefix")" = "$original" ] || fail "removing a copy changed the install: $(left "$prefix")"
[ -f "$work/copy/share/applications/larkvane.desktop" ] || fail "removing a copy removed files beside it"
said "Another install of Larkvane lies where this folder was ($prefix/lib/larkvane)"

# A list naming places the install never puts files in (a file beside the
# prefix, a path that climbs back out, a command of another name, the
# database): each is left, whatever its digest, and the rest goes.
prefix="$work/listed"
install "$prefix"
folder="$prefix/lib/larkvane"
for victim in "$work/victim.conf" "$prefix/bin/other-tool" "$folder/Velmar.accdb"; do echo keep >"$victim"; done
sum=$(digest "$work/victim.conf")
{
  echo "file $sum ../../../victim.conf"
  echo "file $sum tools/../../../../victim.conf"
  echo "file $sum $work/victim.conf"
  echo "file $sum ../../bin/other-tool"
  echo "file $sum ../../bin/../../victim.conf"
  echo "folder ../../../"
} >>"$folder/installed-files"
uninstall "$folder"
for victim in "$work/victim.conf" "$prefix/bin/other-tool" "$folder/Velmar.accdb"; do
  [ "$(cat "$victim")" = keep ] || fail "$victim was removed"
done
said "Left ../../../victim.conf: it is not one of the places the install puts files in."
said "Left ../../bin/other-tool: it is not one of the places the install puts files in."
said "Left tools/../../../../victim.conf: it is not one of the places the install puts files in."
[ -d "$work" ] || fail "a folder above the prefix was removed"
expect_left "$prefix" ./bin ./bin/other-tool ./lib ./lib/larkvane ./lib/larkvane/Velmar.accdb

show_all
echo "installed and removed, leaving only what was not installed"
