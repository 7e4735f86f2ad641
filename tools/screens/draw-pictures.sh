#!/usr/bin/env bash
# draw-pictures.sh <program folder> <docs folder> [--check]
# Draws every picture of docs/ from the built program, offscreen:
# docs/screens/ (every window; the first ones again on a 1024 x 768 screen
# and on a 1366 x 768 one at 150 %), docs/cards/ (the first page of each paper
# type) and docs/kvbutton-looks.png (every look of the button). With --check
# nothing is written: every picture that is not what the program draws now is
# named, and the exit status is 1. Run by scripts/screenshots and by the tests.
set -euo pipefail
bin=$1
docs=$2
check=${3:-}
screens=$(mktemp -d)
trap 'rm -rf "$screens"' EXIT
status=0
QT_QPA_PLATFORM=offscreen "$bin/larkvane-screens" "$docs" $check || status=1
# The windows an operator meets first, as they open on a small screen and on a
# laptop screen at 150 % (docs/screens/1024x768, docs/screens/1366x768-150).
for screen in 1024x768:1 1366x768-150:1.5; do
  name=${screen%%:*}
  scale=${screen##*:}
  size=${name%%-*}
  cat >"$screens/$name.json" <<JSON
{ "windowFrameMargins": true, "screens": [ { "name": "$name", "x": 0, "y": 0,
  "width": ${size%%x*}, "height": ${size##*x}, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] }
JSON
  QT_QPA_PLATFORM="offscreen:configfile=$screens/$name.json" QT_SCALE_FACTOR=$scale \
    "$bin/larkvane-screens" "$docs" --screen "$name" $check || status=1
done
QT_QPA_PLATFORM=offscreen "$bin/larkvane-kvsheet" "$docs/kvbutton-looks.png" $check || status=1
exit $status
