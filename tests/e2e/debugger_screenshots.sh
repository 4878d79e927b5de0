#!/usr/bin/env bash
# Pictures of the debugger views on a virtual X server, for a person to look
# at: the memory viewer on each group, the register viewer on PPU, sound and
# joypad registers, and the CPU panel before and after steps of the demo.
#
#   tests/e2e/debugger_screenshots.sh [BUILD_DIR [OUTPUT_DIR]]
#
# BUILD_DIR defaults to <repository>/build (it needs the desktop tests built);
# the pictures go to OUTPUT_DIR (a fresh temporary folder by default).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
out=${2:-$(mktemp -d -t tarvel-debugger-shots.XXXXXX)}
mkdir -p "$out"
test_bin=$build/tests/desktop/desktop_debugger_views_test
[ -x "$test_bin" ] || { echo "screenshots: $test_bin is missing (build first)" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "screenshots: xvfb-run is missing" >&2; exit 2; }

TARVEL_SCREENSHOT_DIR=$out QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy \
  xvfb-run -a -s "-screen 0 1024x768x24" "$test_bin" screenshots
ls "$out"/*.png >/dev/null
echo "pictures in $out"
