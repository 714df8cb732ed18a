#!/bin/sh
# Runs one window scenario inside the virtual X server that xvfb-run gives:
#   xvfb-run -a -s "-screen 0 1280x800x24" run.sh PROGRAM SCENARIO SHOTS_DIR
# Scenarios live in cases/, one script per scenario; CTest runs each as
# Scenario.<name>, its pictures go to scenario-shots/<name> in the build.
# starts openbox, pins style, scale and fonts, sources lib.sh and the
# scenario, and ends the program and the window manager afterwards.
set -u
EXE="$1"
SCENARIO="$2"
SHOTS="$3"
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
PROGRAM_PID=""
WM_PID=""

. "$HERE/lib.sh"

cleanup() {
  stop_program
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null
  if [ "${KEEP_WORK:-0}" = 1 ]; then echo "work folder kept: $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT

for tool in openbox xdotool import xprop xwininfo; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh)"
done
pin_look
start_window_manager
echo "scenario $(basename "$SCENARIO")"
. "$SCENARIO"
echo "PASS"
