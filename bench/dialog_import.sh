#!/bin/bash
# Cost of the import dialog's progress display: the same import task of
# 20,000 files of 1 KiB run through the import dialog (offscreen platform)
# and on the command line, alternating, several times; prints the medians of
# the process times and their ratio (dialog / command line).
#
#   bench/dialog_import.sh [--runs N] [--count N] [--build DIR]
set -euo pipefail

top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build"
runs=5
count=20000
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --count) count="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

exe="$build/SqliteQuillary"
gen="$build/bench/quillary_bench_gen"
dialog="$build/bench/quillary_bench_dialog_import"
for tool in "$exe" "$gen" "$dialog"; do
  [ -x "$tool" ] || { echo "missing $tool: build the project first" >&2; exit 2; }
done
command -v sqlite3 >/dev/null || { echo "the sqlite3 shell is missing (Debian package sqlite3)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
export QT_QPA_PLATFORM=offscreen
unset DISPLAY

src="$work/src"
mkdir -p "$src"
"$gen" "$src" "$count" 1024 7
printf '[Import]\nTable=t\nLobField=data\nLoadFolder=%s\nNameField=name\nImportType=0\nUseMoreOptions=0\n' \
  "$src" >"$work/import.ilt"
schema="CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, data BLOB);"

now() { echo "$EPOCHREALTIME"; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
rows() { sqlite3 "$1" "SELECT count(*) FROM t"; }

dt=""; ct=""
for _ in $(seq "$runs"); do
  rm -f "$work/d.db" "$work/c.db"
  sqlite3 "$work/d.db" "$schema"
  start=$(now)
  "$dialog" "$work/d.db" "$work/import.ilt" >"$work/dialog.txt" 2>"$work/dialog.err"
  end=$(now)
  dt="$dt $(elapsed "$start" "$end")"
  [ "$(rows "$work/d.db")" -eq "$count" ] || { echo "dialog import incomplete" >&2; exit 1; }

  sqlite3 "$work/c.db" "$schema"
  start=$(now)
  "$exe" "task=$work/import.ilt" "logfile=$work/import.log" "database=$work/c.db" >/dev/null 2>&1
  end=$(now)
  ct="$ct $(elapsed "$start" "$end")"
  [ "$(rows "$work/c.db")" -eq "$count" ] || { echo "command-line import incomplete" >&2; exit 1; }
done

d=$(median $dt); c=$(median $ct)
echo "files: $count x 1 KiB, runs: $runs"
echo "dialog (process): $d s   [$dt ]   last job: $(cat "$work/dialog.txt")"
echo "command line:     $c s   [$ct ]"
awk -v d="$d" -v c="$c" 'BEGIN { printf "ratio dialog / command line: %.2f\n", d / c }'
