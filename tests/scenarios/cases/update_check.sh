# Help > Check Latest Version without a version server: no request is made
# and the dialog says that the version was not checked.

step "start; cancel the first logon"
start_program
main=$(wait_window "Quillary" 15) || fail "no main window"
if logon=$(wait_window "Logon - SqliteQuillary" 3); then
  activate "$logon"
  keys Escape
  wait_gone "$logon" 5 || fail "the logon dialog stayed open"
fi

step "Help > Check Latest Version"
activate "$main"
menu h Up Up Return
check=$(wait_window "Check Update" 10) || fail "no update dialog"
shot "$check" check_update
keys Return
wait_gone "$check" 5 || fail "the update dialog stayed open"
