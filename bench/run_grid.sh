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
set -euo pipefail

top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build"
rows=1000000
size=4096
work=""
drop=0
while [ $# -gt 0 ]; do
  case "$1" in
    --rows) rows="$2"; shift 2 ;;
    --blob-size) size="$2"; shift 2 ;;
    --cold) drop=1; shift ;;
    --tiny) rows=2000; size=4096; shift ;;
    --build) build="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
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
