#!/bin/bash
# Bulk-job benchmark: the program's import, export and merge against the
# sqlite3 shell's fsdir/readfile/writefile on the same seeded data, each job in
# one transaction. Runs every case several times, alternating which side runs
# first, and prints the medians, their ratio, the peak memory of both sides
# and the medians of their processor time (user and system: unlike the
# elapsed time, hardly moved by other work on the machine, but a program
# with several threads may use more of it and still finish sooner). The last
# case is the start-up: an export of an empty table against the shell's same
# statement on it.
#
# Every export is measured twice, on two rows of the table:
#   "export NAME": both sides export from the database the program's import
#     filled (rows in the order of the file names), each into its own output
#     folder, emptied and synced before each run;
#   "export NAME fsdir": as a user would measure it: both sides export from a
#     database the shell filled with fsdir (rows in the order the folder
#     lists its files), each run into a new output folder (the folders of the
#     round before are deleted and the disk synced first).
# Both time the whole process, start-up included.
#
#   bench/run.sh [--runs N] [--tiny] [--build DIR] [--work DIR] [--cases "NAME..."]
#
# --tiny runs every case once on a few small files (a smoke test, no targets).
# --cases runs only the named data sets (64k 50m 1k 1k-many 900m) and no
# start-up case.
set -euo pipefail

top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build"
runs=5
tiny=0
work=""
cases=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --tiny) tiny=1; runs=1; shift ;;
    --build) build="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --cases) cases="$2"; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

exe="$build/SqliteQuillary"
gen="$build/bench/quillary_bench_gen"
merge="$build/bench/quillary_bench_merge"
for tool in "$exe" "$gen" "$merge"; do
  [ -x "$tool" ] || { echo "missing $tool: build the project first" >&2; exit 2; }
done
command -v sqlite3 >/dev/null || { echo "the sqlite3 shell is missing (Debian package sqlite3)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (Debian package time)" >&2; exit 2; }

if [ -z "$work" ]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
export XDG_CONFIG_HOME="$work/config"
unset DISPLAY

# name count size; seeds follow the order of the cases.
if [ "$tiny" -eq 1 ]; then
  sets=("64k 20 65536" "50m 2 1048576" "1k 50 1024" "1k-many 100 1024" "900m 2 2097152")
else
  sets=("64k 2000 65536" "50m 20 52428800" "1k 20000 1024" "1k-many 200000 1024" "900m 2 943718400")
fi

schema="CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, data BLOB);"
failures=0
results=()
pc=""; bc=""

now() { echo "$EPOCHREALTIME"; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# Runs the program (or a bench tool) under /usr/bin/time; sets run_time,
# run_mem (KiB) and run_cpu (processor time, user and system, in seconds).
run_measured() {
  local start end user sys
  start=$(now)
  if ! /usr/bin/time -f "%M %U %S" -o "$work/mem.txt" "$@" >"$work/out.txt" 2>&1; then
    fail "$* (see below)"; cat "$work/out.txt" >&2
  fi
  end=$(now)
  run_time=$(elapsed "$start" "$end")
  read -r run_mem user sys < <(tail -n 1 "$work/mem.txt")
  run_cpu=$(awk -v a="$user" -v b="$sys" 'BEGIN { printf "%.3f", a + b }')
}

run_baseline() {
  local start end user sys
  start=$(now)
  /usr/bin/time -f "%M %U %S" -o "$work/mem.txt" sqlite3 "$1" "$2" >/dev/null || fail "sqlite3 $2"
  end=$(now)
  run_time=$(elapsed "$start" "$end")
  read -r run_mem user sys < <(tail -n 1 "$work/mem.txt")
  run_cpu=$(awk -v a="$user" -v b="$sys" 'BEGIN { printf "%.3f", a + b }')
}

# Runs both sides of one round of a case, the program first in odd rounds and
# the baseline first in even ones; the functions program_side and
# baseline_side do the work (their setup included) and set run_time and
# run_mem. Appends to pt, bt, pmem and bmem (and the processor times to pc
# and bc, which report empties).
round() {
  if [ $(($1 % 2)) -eq 1 ]; then
    program_side; pt="$pt $run_time"; pmem="$pmem $run_mem"; pc="$pc $run_cpu"
    baseline_side; bt="$bt $run_time"; bmem="$bmem $run_mem"; bc="$bc $run_cpu"
  else
    baseline_side; bt="$bt $run_time"; bmem="$bmem $run_mem"; bc="$bc $run_cpu"
    program_side; pt="$pt $run_time"; pmem="$pmem $run_mem"; pc="$pc $run_cpu"
  fi
}

report() {  # case, program times, baseline times, program peak KiB list, baseline peak KiB list
  local name="$1" p="$2" b="$3" m="$4" bmm="$5" pm bm ratio peak bpeak
  pm=$(median $p); bm=$(median $b)
  ratio=$(awk -v a="$pm" -v b="$bm" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
  peak=$(printf '%s\n' $m | sort -n | tail -n 1)
  bpeak=$(printf '%s\n' $bmm | sort -n | tail -n 1)
  results+=("$(printf '| %-20s | %12s | %13s | %5s | %14s | %16s | %11s | %9s |' "$name" "$pm" "$bm" "$ratio" \
    "$((peak / 1024))" "$((bpeak / 1024))" "$(median $pc)" "$(median $bc)")")
  pc=""; bc=""
}

# Removes the databases of the last round and waits for the disk, so that
# neither side pays for the other's deletion.
clear_databases() {
  rm -f "$work/p.db" "$work/b.db"
  sync
}

seed=1
for set in "${sets[@]}"; do
  read -r name count size <<<"$set"
  if [ -n "$cases" ] && [[ " $cases " != *" $name "* ]]; then
    seed=$((seed + 1))
    continue
  fi
  src="$work/src-$name"
  mkdir -p "$src"
  "$gen" "$src" "$count" "$size" "$seed"
  seed=$((seed + 1))

  printf '[Import]\nTable=t\nLobField=data\nLoadFolder=%s\nNameField=name\nImportType=0\nUseMoreOptions=0\n' \
    "$src" >"$work/import.ilt"
  printf '[Export]\nFromType=0\nTable=t\nLobField=data\nNameType=0\nNameField=name\nExtType=1\nExt=bin\nUnloadFolder=%s\nSubFolderCreateType=0\n' \
    "$work/out" >"$work/export.elt"

  # Import.
  program_side() {
    rm -f "$work/p.db"; sqlite3 "$work/p.db" "$schema"; sync
    run_measured "$exe" "task=$work/import.ilt" "logfile=$work/import.log" "database=$work/p.db"
  }
  baseline_side() {
    rm -f "$work/b.db"; sqlite3 "$work/b.db" "$schema"; sync
    run_baseline "$work/b.db" "BEGIN; INSERT INTO t(name, data) SELECT name, data FROM fsdir('$src') WHERE mode & 61440 = 32768; COMMIT;"
  }
  pt=""; bt=""; pmem=""; bmem=""
  for i in $(seq "$runs"); do
    [ "$i" -gt 1 ] && clear_databases
    round "$i"
  done
  rows=$(sqlite3 "$work/p.db" "SELECT count(*) FROM t")
  [ "$rows" = "$count" ] || fail "import $name: $rows rows instead of $count"
  report "import $name" "$pt" "$bt" "$pmem" "$bmem"
  # The shell's database is not needed for the export.
  rm -f "$work/b.db"; sync

  # Export, both from the database the program filled.
  program_side() {
    rm -rf "$work/out"; mkdir -p "$work/out"; sync
    run_measured "$exe" "task=$work/export.elt" "logfile=$work/export.log" "database=$work/p.db"
  }
  baseline_side() {
    rm -rf "$work/base"; mkdir -p "$work/base"; sync
    run_baseline "$work/p.db" "BEGIN; SELECT writefile('$work/base/' || name || '.bin', data) FROM t; COMMIT;"
  }
  pt=""; bt=""; pmem=""; bmem=""
  for i in $(seq "$runs"); do
    round "$i"
  done
  diff -r -q "$src" "$work/out" >/dev/null || fail "export $name: the files differ from the imported ones"
  report "export $name" "$pt" "$bt" "$pmem" "$bmem"
  rm -rf "$work/out" "$work/base"

  # Export as a user would measure it: from a database the shell filled with
  # fsdir (not timed; the names without the folder and the ".bin"), each run
  # into a new folder.
  rm -f "$work/u.db"
  sqlite3 "$work/u.db" "$schema BEGIN; INSERT INTO t(name, data) SELECT substr(name, ${#src} + 2, length(name) - ${#src} - 5), data FROM fsdir('$src') WHERE mode & 61440 = 32768; COMMIT;"
  program_side() {
    mkdir "$work/user-$i-p"; sync
    printf '[Export]\nFromType=0\nTable=t\nLobField=data\nNameType=0\nNameField=name\nExtType=1\nExt=bin\nUnloadFolder=%s\nSubFolderCreateType=0\n' \
      "$work/user-$i-p" >"$work/export-user.elt"
    run_measured "$exe" "task=$work/export-user.elt" "logfile=$work/export.log" "database=$work/u.db"
  }
  baseline_side() {
    mkdir "$work/user-$i-b"; sync
    run_baseline "$work/u.db" "BEGIN; SELECT writefile('$work/user-$i-b/' || name || '.bin', data) FROM t; COMMIT;"
  }
  pt=""; bt=""; pmem=""; bmem=""
  for i in $(seq "$runs"); do
    if [ "$i" -gt 1 ]; then
      rm -rf "$work/user-$((i - 1))-p" "$work/user-$((i - 1))-b"
      sync
    fi
    round "$i"
  done
  diff -r -q "$src" "$work/user-$runs-p" >/dev/null || fail "export $name fsdir: the files differ from the imported ones"
  report "export $name fsdir" "$pt" "$bt" "$pmem" "$bmem"
  rm -rf "$work"/user-* "$work/u.db"
  sync

  # Merge of the 64 KiB objects into one file.
  if [ "$name" = "64k" ]; then
    program_side() {
      rm -f "$work/merged.bin"
      run_measured "$merge" "$work/p.db" t data "$work/merged.bin"
    }
    baseline_side() {
      rm -f "$work/merged-base.bin"
      run_baseline "$work/p.db" "BEGIN; SELECT writefile('$work/merged-base.bin', (SELECT group_concat(data || x'0d0a', '') FROM (SELECT data FROM t ORDER BY rowid))); COMMIT;"
    }
    pt=""; bt=""; pmem=""; bmem=""
    for i in $(seq "$runs"); do
      round "$i"
    done
    cmp -s "$work/merged.bin" "$work/merged-base.bin" || fail "merge: the output differs from the baseline's"
    report "merge 64k" "$pt" "$bt" "$pmem" "$bmem"
  fi
  rm -rf "$src" "$work/out" "$work/base" "$work/p.db" "$work/b.db" "$work/merged.bin" "$work/merged-base.bin"
  sync
done

# Start-up: a run that does almost nothing (an export of an empty table),
# more rounds than the others as each is short.
if [ -z "$cases" ]; then
  sqlite3 "$work/p.db" "$schema"
  printf '[Export]\nFromType=0\nTable=t\nLobField=data\nNameType=0\nNameField=name\nExtType=1\nExt=bin\nUnloadFolder=%s\nSubFolderCreateType=0\n' \
    "$work/out" >"$work/export.elt"
  mkdir -p "$work/out"
  program_side() {
    run_measured "$exe" "task=$work/export.elt" "logfile=$work/export.log" "database=$work/p.db"
  }
  baseline_side() {
    run_baseline "$work/p.db" "BEGIN; SELECT writefile('$work/out/' || name || '.bin', data) FROM t; COMMIT;"
  }
  pt=""; bt=""; pmem=""; bmem=""
  for i in $(seq $((runs * 4))); do
    round "$i"
  done
  report "start-up (no-op)" "$pt" "$bt" "$pmem" "$bmem"
  rm -rf "$work/out" "$work/p.db"
fi

echo
echo "runs per case: $runs$([ "$tiny" -eq 1 ] && echo ' (tiny data)')"
echo "| case                 | program (s)  | baseline (s)  | ratio | peak mem (MiB) | shell peak (MiB) | cpu (s)     | shell cpu |"
echo "|----------------------|--------------|---------------|-------|----------------|------------------|-------------|-----------|"
printf '%s\n' "${results[@]}"
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
