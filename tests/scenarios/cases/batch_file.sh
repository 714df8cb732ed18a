# Log on to a database, open Tools > Create Batch File, press OK with no
# task file (the check's message shows), and cancel.

db="$WORK/home/batch demo.db"
mkdir -p "$WORK/home"
: > "$db"

step "start; log on to the database"
start_program
main=$(wait_window "Quillary" 15) || fail "no main window"
logon=$(wait_window "Logon - SqliteQuillary" 10) || fail "no logon dialog"
activate "$logon"
keys alt+f
type_text "$db"
keys Return
wait_gone "$logon" 10 || fail "the logon dialog stayed open"

step "the start-task list is offered after the logon; close it"
if tasks=$(wait_window "Start a task - SqliteQuillary" 5); then
  activate "$tasks"
  keys Escape
  wait_gone "$tasks" 5 || fail "the start-task dialog stayed open"
fi

step "Tools > Create Batch File"
activate "$main"
menu o Up Up Up Return
batch=$(wait_window "Create Batch File" 5) || fail "no batch-file dialog"
shot "$batch" batch_file_dialog

step "OK without a task file: the check's message"
activate "$batch"
keys Return
warning=$(wait_window "Warning" 5) || fail "no message for the missing task file"
shot "$warning" batch_file_check
keys Return
wait_gone "$warning" 5 || fail "the message stayed open"
window_exists "Create Batch File" || fail "the dialog closed after a refused check"

step "Cancel closes the dialog"
activate "$batch"
keys Escape
wait_gone "$batch" 5 || fail "the batch-file dialog stayed open"
