# The main window after a cancelled first logon, the about box and the
# options dialog.

step "start; the main window shows, captioned Quillary"
start_program
main=$(wait_window "Quillary" 15) || fail "no main window"

step "the first logon is offered; cancel it when its dialog comes up"
if logon=$(wait_window "Logon - SqliteQuillary" 3); then
  activate "$logon"
  keys Escape
  wait_gone "$logon" 5 || fail "the logon dialog stayed open"
fi
sleep 0.5
window_exists "Quillary" || fail "the caption changed after a cancelled logon"
activate "$main"
shot "$main" main_window

step "the main window carries the program's icon"
xprop -id "$main" _NET_WM_ICON | grep -q "Icon (" || fail "the main window has no icon"

step "Help > About"
activate "$main"
menu h Up Return
about=$(wait_window "About" 5) || fail "no about box"
shot "$about" about
keys Return
wait_gone "$about" 5 || fail "the about box stayed open"

step "Tools > Options"
activate "$main"
menu o Up Return
options=$(wait_window "Options" 5) || fail "no options dialog"
shot "$options" options
keys Escape
wait_gone "$options" 5 || fail "the options dialog stayed open"

step "File > Exit ends the program"
activate "$main"
menu f Up Return
for _ in $(seq 1 50); do
  kill -0 "$PROGRAM_PID" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$PROGRAM_PID" 2>/dev/null && fail "the program did not end on Exit"
[ -d "$WORK/config/SqliteQuillary" ] || fail "no configuration folder was made"
