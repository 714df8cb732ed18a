#!/bin/sh
# Fails when a source file includes a header of a higher floor, or when a
# floor below ui includes Qt Widgets or Qt Gui. Floors, lowest first:
# core platform db transfer ui app.
# Usage: check_floors.sh SOURCE_DIR
set -eu
cd "$1"
floors="core platform db transfer ui app"
level() {
    n=0
    for f in $floors; do
        [ "$f" = "$1" ] && { echo $n; return; }
        n=$((n + 1))
    done
    echo -1
}
status=0
for floor in $floors; do
    [ -d "$floor" ] || continue
    mine=$(level "$floor")
    for file in $(find "$floor" -name '*.h' -o -name '*.cpp' | sort); do
        grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]*/' "$file" |
            sed 's/^\([0-9]*\):[^"]*"\([a-z]*\)\/.*/\1 \2/' |
            while read -r line target; do
                theirs=$(level "$target")
                if [ "$theirs" -gt "$mine" ]; then
                    echo "$file:$line: $floor includes $target/ (a higher floor)"
                    exit 1
                fi
            done || status=1
        if [ "$mine" -lt 4 ] &&
            grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(QtWidgets/|QtGui/|Q(Application|Widget|MainWindow|Dialog|MessageBox|Image|Pixmap|Font|Color|Painter|TextDocument)\b)' "$file"; then
            echo "$file: $floor includes Qt Widgets or Qt Gui"
            status=1
        fi
    done
done
[ $status -eq 0 ] && echo "No include runs up a floor."
exit $status
