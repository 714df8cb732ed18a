#!/bin/sh
# Runs one window scenario in a virtual X server of its own:
#   run.sh PROGRAM SCENARIO SHOTS_DIR
# Scenarios live in cases/, one script per scenario; CTest runs each as
# Scenario.<name>, its pictures go to scenario-shots/<name> in the build.
# Starts Xvfb on a free display and openbox (once more on a fresh display
# when that fails), pins style, scale and fonts, sources lib.sh and the
# scenario, and ends the program, the buses, the window manager and the
# server afterwards.
set -u
EXE="$1"
SCENARIO="$2"
SHOTS="$3"
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
PROGRAM_PID=""
WM_PID=""
XVFB_PID=""
A11Y_PIDS=""

. "$HERE/lib.sh"

cleanup() {
  stop_program
  stop_accessibility_bus
  stop_display
  if [ "${KEEP_WORK:-0}" = 1 ]; then echo "work folder kept: $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT
# Ended by a signal (a closed pipe, Ctrl+C), the run still cleans up.
trap 'exit 1' HUP INT PIPE TERM

for tool in Xvfb openbox xdotool import xprop xwininfo; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh --tests)"
done
pin_look
start_screen
echo "scenario $(basename "$SCENARIO")"
. "$SCENARIO"
echo "PASS"
