#!/bin/sh
# The program's own file needs none of the window libraries (they come with
# the window module) and neither libssh nor libcrypto (libssh is opened only
# for an SSH tunnel), and without that module beside it the window mode
# fails with a message instead of a crash while the command line still runs.
# Usage: check_command_line_libraries.sh PROGRAM
set -eu
program="$1"
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
bad=$(echo "$needed" | grep -E 'Qt6(Widgets|Gui|Network)|qscintilla|libX|libGL|xkb|fontconfig|freetype|libssh|libcrypto' || true)
if [ -n "$bad" ]; then
    echo "the program itself needs libraries it should load only on use:"
    echo "$bad"
    exit 1
fi

# SQLite stays inside: another library of the process that uses a system
# SQLite must not bind to the program's copy.
if nm -D --defined-only "$program" | grep -q ' sqlite3'; then
    echo "the program exports SQLite's functions"
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/"
name=$(basename "$program")
export HOME="$work" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen
if "$work/$name" >"$work/out" 2>&1; then
    echo "window mode started without its module"
    exit 1
fi
grep -q "Cannot load the window module" "$work/out" || { cat "$work/out"; exit 1; }
# The command line without the module: a task file that does not exist is
# reported in the log, not by a failure to load anything.
"$work/$name" task="$work/none.ilt" logfile="$work/run.log" >"$work/out" 2>&1 || true
if grep -qi "window module" "$work/out" "$work/run.log" 2>/dev/null; then
    echo "the command line reached for the window module"
    exit 1
fi
[ -s "$work/run.log" ] || { echo "the command line wrote no log"; cat "$work/out"; exit 1; }
echo "The command line needs no window library and no libssh."
