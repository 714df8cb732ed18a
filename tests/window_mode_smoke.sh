#!/bin/sh
# Starts the program without arguments (window mode) on the display that
# xvfb-run provides, waits until a top-level window titled "Quillary" (the
# main window's caption before the first logon) exists, then ends the
# program.
exe="$1"
home=$(mktemp -d)
XDG_CONFIG_HOME="$home/config" HOME="$home" "$exe" &
pid=$!
found=1
for _ in $(seq 1 50); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Quillary"'; then
    found=0
    break
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "the program ended before its window showed"
    break
  fi
  sleep 0.2
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
[ "$found" -eq 0 ] && test -d "$home/config/SqliteQuillary" || found=1
rm -rf "$home"
[ "$found" -eq 0 ] && echo "main window shown" || echo "main window not found"
exit "$found"
