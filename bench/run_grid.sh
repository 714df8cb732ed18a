#!/bin/bash
# Grid benchmark: a table of many rows with a BLOB column opened in the SQL
# window's grid (offscreen), against the sqlite3 shell selecting the same
# rows. Prints the time to the first rows, the time to scroll to the end and
# the peak memory of both.
#
#   bench/run_grid.sh [--rows N] [--blob-size BYTES] [--cold] [--tiny] [--build DIR] [--work DIR]
#
# The default is 1,000,000 rows of 4 KiB BLOBs (about 4.3 GB of database):
# each BLOB is larger than a page, as the large objects the grid is for.
# --cold drops the page cache before each reader (needs root); otherwise both
# readers find the file cached. --tiny runs on 2,000 rows (a smoke test, no
# targets).
#
# Then the SQL window's jump to the last row (">|", Ctrl+End): offscreen in
# the process (bench/BenchGridJump.cpp), and side by side with Debian's
# sqlitebrowser on a virtual X display when that is installed (install it
# for the bench only: apt-get install sqlitebrowser; bench/grid_jump_x11.sh
# times both programs the same way), --jump-runs times each, alternating.
set -euo pipefail

top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build"
rows=1000000
size=4096
work=""
jump_runs=5
drop=0
while [ $# -gt 0 ]; do
  case "$1" in
    --rows) rows="$2"; shift 2 ;;
    --blob-size) size="$2"; shift 2 ;;
    --cold) drop=1; shift ;;
    --tiny) rows=2000; size=4096; shift ;;
    --build) build="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --jump-runs) jump_runs="$2"; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

grid="$build/bench/quillary_bench_grid"
[ -x "$grid" ] || { echo "missing $grid: build the project first" >&2; exit 2; }
command -v sqlite3 >/dev/null || { echo "the sqlite3 shell is missing (Debian package sqlite3)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (Debian package time)" >&2; exit 2; }

if [ -z "$work" ]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
export XDG_CONFIG_HOME="$work/config"
export QT_QPA_PLATFORM=offscreen
unset DISPLAY

db="$work/grid.db"
# A database left in --work by an earlier run of the same size is reused.
if [ ! -f "$db" ] || [ "$(sqlite3 "$db" "select count(*) || ':' || max(length(data)) from t" 2>/dev/null)" != "$rows:$size" ]; then
rm -f "$db"
sqlite3 "$db" "CREATE TABLE t(id INTEGER PRIMARY KEY, name VARCHAR(40), data BLOB);
  WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < $rows)
  INSERT INTO t(id, name, data) SELECT i, 'file' || i || '.bin', randomblob($size) FROM k;"
fi
dbsize=$(stat -c %s "$db")
sql="select * from t"
# Warm the cache once (both readers then find the file there).
[ "$drop" -eq 1 ] || cat "$db" >/dev/null

now() { echo "$EPOCHREALTIME"; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

# With --cold both readers start from disk.
cold() { [ "$drop" -eq 1 ] && { sync; echo 1 >/proc/sys/vm/drop_caches 2>/dev/null || true; }; return 0; }

cold
/usr/bin/time -f "%M" -o "$work/grid.mem" "$grid" "$db" "$sql" data >"$work/grid.out"
grep -q "^rows $rows\$" "$work/grid.out" || { echo "FAILED: the grid did not reach all $rows rows" >&2; cat "$work/grid.out" >&2; exit 1; }
grep -q "^last_lob_bytes $size\$" "$work/grid.out" || { echo "FAILED: the last BLOB was not read whole" >&2; exit 1; }
g_first=$(awk '$1 == "first_rows_s" { print $2 }' "$work/grid.out")
g_end=$(awk '$1 == "scroll_to_end_s" { print $2 }' "$work/grid.out")
g_mem=$(tail -n 1 "$work/grid.mem")

cold
start=$(now)
sqlite3 "$db" "$sql limit 200" >/dev/null
s_first=$(elapsed "$start" "$(now)")
cold
start=$(now)
/usr/bin/time -f "%M" -o "$work/shell.mem" sqlite3 "$db" "$sql" >/dev/null
s_end=$(elapsed "$start" "$(now)")
s_mem=$(tail -n 1 "$work/shell.mem")

echo
echo "$rows rows, BLOBs of $size bytes, database $((dbsize / 1048576)) MiB; statement: $sql"
echo "| reader              | first rows (s) | all rows (s) | peak mem (MiB) |"
echo "|---------------------|----------------|--------------|----------------|"
printf '| %-19s | %14s | %12s | %14s |\n' "grid (offscreen)" "$g_first" "$g_end" "$((g_mem / 1024))"
printf '| %-19s | %14s | %12s | %14s |\n' "sqlite3 shell" "$s_first" "$s_end" "$((s_mem / 1024))"

# The jump to the last row, in the process (offscreen).
jump="$build/bench/quillary_bench_grid_jump"
[ -x "$jump" ] || { echo "missing $jump: build the project first" >&2; exit 2; }
"$jump" "$db" "$sql" >"$work/jump.out" 2>"$work/jump.err"
grep -q "^current_row $((rows - 1))\$" "$work/jump.out" || { echo "FAILED: the jump did not reach the last row" >&2; cat "$work/jump.out" >&2; exit 1; }
j_time=$(awk '$1 == "jump_s" { print $2 }' "$work/jump.out")
j_gap=$(awk '$1 == "longest_gap_ms" { print $2 }' "$work/jump.out")
j_mem=$(awk '$1 == "peak_rss_kib" { print $2 }' "$work/jump.out")
echo
echo "Jump to the last row (\">|\"), offscreen: $j_time s, longest wait of the event loop $j_gap ms, peak memory $((j_mem / 1024)) MiB"

# Side by side with the peer on a virtual display, both timed from outside.
[ "$rows" -ge 100000 ] || exit 0
for tool in sqlitebrowser xvfb-run xdotool openbox; do
  command -v "$tool" >/dev/null || { echo "($tool is not installed: no side-by-side Ctrl+End)"; exit 0; }
done
"$top/bench/grid_jump_x11.sh" "$db" t "$jump_runs" "$build" 2>/dev/null | grep -E '^(grid|peer) ' >"$work/side.out" || true
median() { awk -v n="$1" '$1 == n { print $2 }' "$work/side.out" | sort -n | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
range() { awk -v n="$1" '$1 == n { print $2 }' "$work/side.out" | sort -n | awk 'NR == 1 { a = $1 } { b = $1 } END { if (NR) print a "-" b }'; }
peakmax() { awk -v n="$1" '$1 == n && $3 > m { m = $3 } END { print int(m / 1024) }' "$work/side.out"; }
g_med=$(median grid); p_med=$(median peer)
[ -n "$g_med" ] && [ -n "$p_med" ] || { echo "the side-by-side run gave no times" >&2; exit 1; }
echo
echo "Ctrl+End side by side, $jump_runs runs each (X display, timed until the program's processor time rests):"
echo "| program | median (s) | range (s) | peak mem (MiB) |"
echo "|---------|------------|-----------|----------------|"
printf '| %-7s | %10s | %9s | %14s |\n' "grid" "$g_med" "$(range grid)" "$(peakmax grid)"
printf '| %-7s | %10s | %9s | %14s |\n' "peer" "$p_med" "$(range peer)" "$(peakmax peer)"
awk -v g="$g_med" -v p="$p_med" 'BEGIN { printf "median ratio grid/peer: %.2f (goal: at most 0.80)\n", g / p }'
