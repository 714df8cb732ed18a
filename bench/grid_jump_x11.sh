#!/bin/bash
# Times Ctrl+End in the grid of two programs on the same table, side by side
# on a virtual X display: the SQL window's grid (quillary_bench_grid_jump
# --wait-key) and, when it is installed, Debian's sqlitebrowser ("Browse
# Data" on the table). Both are timed the same way from outside: the key is
# sent with xdotool, and the jump counts until the program's processor time
# stops growing (the last growth before 0.5 s of rest). Runs alternate,
# under openbox.
#
#   bench/grid_jump_x11.sh DATABASE TABLE RUNS BUILD
# Runs itself under xvfb-run when no display is set up for it.
set -euo pipefail

db="$1"; table="$2"; runs="$3"; build="$4"
if [ -z "${GRID_JUMP_IN_XVFB:-}" ]; then
  GRID_JUMP_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$@"
fi
unset QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb
ours="$build/bench/quillary_bench_grid_jump"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo -1; }
now() { echo "$EPOCHREALTIME"; }

# Waits until the process has used no processor time for rest_ms; prints the
# moment of its last growth. Ends early when the process ends.
wait_rest() {
  local pid="$1" rest_ms="$2" last_ticks last_change t
  last_ticks=$(cpu_ticks "$pid"); last_change=$(now)
  while kill -0 "$pid" 2>/dev/null; do
    sleep 0.01
    t=$(cpu_ticks "$pid")
    [ "$t" = "-1" ] && break
    if [ "$t" != "$last_ticks" ]; then last_ticks="$t"; last_change=$(now); fi
    awk -v a="$last_change" -v b="$(now)" -v r="$rest_ms" 'BEGIN { exit !((b - a) * 1000 >= r) }' && break
  done
  echo "$last_change"
}

peak_kib() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }

# run_one NAME TITLE CLICK_X CLICK_Y COMMAND...: prints "NAME seconds
# peak_kib". TITLE finds the main window (a regular expression); a click at
# CLICK_X,CLICK_Y in it (unless empty) puts the focus into a cell of the
# first rows.
run_one() {
  local name="$1" title="$2" cx="$3" cy="$4"; shift 4
  "$@" >"$work/$name.out" 2>"$work/$name.err" &
  local pid=$! win="" start finish peak w
  for _ in $(seq 1 300); do
    win=$(xdotool search --onlyvisible --pid "$pid" --name "$title" 2>/dev/null | tail -n 1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { echo "$name: no window" >&2; kill "$pid" 2>/dev/null; return 1; }
  xdotool windowsize "$win" 1040 760 2>/dev/null || true
  wait_rest "$pid" 1500 >/dev/null
  # A question the program asks on its own while it opens the table (the
  # row reading meets the cell editor) is answered with its default, "No".
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    [ "$w" = "$win" ] && continue
    xdotool windowactivate --sync "$w" key Return 2>/dev/null || true
  done
  wait_rest "$pid" 500 >/dev/null
  win=$(xdotool search --onlyvisible --pid "$pid" --name "$title" 2>/dev/null | tail -n 1 || true)
  [ -n "$win" ] || { echo "$name: the window went away" >&2; kill "$pid" 2>/dev/null; return 1; }
  xdotool windowactivate --sync "$win" 2>/dev/null || true
  if [ -n "$cx" ]; then
    local X=0 Y=0
    eval "$(xdotool getwindowgeometry --shell "$win" 2>/dev/null | grep '^[XY]=')"
    xdotool mousemove "$((X + cx))" "$((Y + cy))" click 1 || true
    wait_rest "$pid" 500 >/dev/null
  fi
  [ -n "${GRID_JUMP_SHOTS:-}" ] && import -silent -window root "$GRID_JUMP_SHOTS/$name-before.png" 2>/dev/null
  start=$(now)
  xdotool key ctrl+End
  finish=$(wait_rest "$pid" 500)
  peak=$(peak_kib "$pid")
  [ -n "${GRID_JUMP_SHOTS:-}" ] && sleep 2 && import -silent -window root "$GRID_JUMP_SHOTS/$name.png" 2>/dev/null
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v a="$start" -v b="$finish" -v n="$name" -v p="$peak" 'BEGIN { printf "%s %.3f %d\n", n, b - a, p }'
}

have_peer=0
command -v sqlitebrowser >/dev/null && have_peer=1
for i in $(seq 1 "$runs"); do
  run_one grid "^SQL window jump bench" "" "" "$ours" --wait-key "$db" "select * from $table"
  grep -q "^rows " "$work/grid.out" || { echo "the grid did not reach the last row" >&2; cat "$work/grid.err" >&2; }
  if [ "$have_peer" = 1 ]; then
    run_one peer "^DB Browser for SQLite - " 170 256 sqlitebrowser -t "$table" "$db"
  fi
done
