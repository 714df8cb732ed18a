#!/bin/sh
# Fails when a source file includes a header of a higher floor, or when a
# floor below ui includes Qt Widgets or Qt Gui. Floors, lowest first:
# core platform db transfer ui app. The command-line side of app (all but
# app/window, which is built into the window module) counts as below ui.
# Usage: check_floors.sh SOURCE_DIR
set -eu
cd "$1"
dirs=""
for d in core platform db transfer ui app; do [ -d "$d" ] && dirs="$dirs $d"; done
grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include' $dirs |
awk '
BEGIN {
    split("core platform db transfer ui app", names, " ")
    for (i in names) level[names[i]] = i
    bad = 0
}
{
    file = $0; sub(/:.*/, "", file)
    floor = file; sub(/\/.*/, "", floor)
    cmdline = (floor == "app" && file !~ /^app\/window\//)
    if (match($0, /"[a-z]+\//)) {
        target = substr($0, RSTART + 1, RLENGTH - 2)
        if ((target in level) && level[target] > level[floor]) {
            print file ": " floor " includes " target "/ (a higher floor)"
            bad = 1
        }
    }
    if (cmdline && $0 ~ /"(ui|app\/window)\//) {
        print file ": the command-line side of app includes the window side"
        bad = 1
    }
    if ((cmdline || level[floor] < level["ui"]) && $0 ~ /<(QtWidgets\/|QtGui\/|Q(Application|Widget|MainWindow|Dialog|MessageBox|Image|Pixmap|Font|Color|Painter|TextDocument)[>.])/) {
        print file ": " floor " includes Qt Widgets or Qt Gui"
        bad = 1
    }
}
END {
    if (!bad) print "No include runs up a floor."
    exit bad
}'
