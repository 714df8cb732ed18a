#!/bin/bash
# Field editor benchmark: opens the field editor offscreen on a 30 MiB random
# BLOB, a 64-megapixel JPEG and three hostile SVG values (all made at run
# time), visits every tab and closes it; prints per step the longest blocked
# stretch of the event loop and the resident memory before, at the peak and
# after.
#
#   bench/run_field_editor.sh [--tiny] [--build DIR] [-- options of the tool]
#
# --tiny runs on a 256 KiB value and a 400 x 400 picture (a smoke test, no
# targets).
set -euo pipefail

top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build"
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --tiny) args+=(--tiny); shift ;;
    --build) build="$2"; shift 2 ;;
    --) shift; args+=("$@"); break ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

tool="$build/bench/quillary_bench_field_editor"
[ -x "$tool" ] || { echo "missing $tool: build the project first" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
export QT_QPA_PLATFORM=offscreen
unset DISPLAY
# Font-shaping notes of the offscreen platform are left out of the output.
"$tool" "${args[@]}" 2> >(grep -v -e "OpenType support missing" -e "propagateSizeHints" -e "XDG_RUNTIME_DIR" >&2)
