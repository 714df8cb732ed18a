# The windows as a screen reader reads them, over the AT-SPI bus: every
# focusable field of each window has a label that is the caption beside it,
# every combo box reads its current value, an item chosen through the bus
# becomes the value, the tree's pop-up menu opened from the keyboard is found
# while open. (The offscreen test of the names walks more windows, quickly.)

step "a database with two tables of large objects"
make_database "$WORK/lobs.db" <<'SQL'
create table docs(id integer primary key, data blob, thumb blob, name text);
insert into docs(data, thumb, name) values(x'00ff', x'01', 'first');
create table pics(code text, img blob);
SQL

close_window() {
  activate "$1"
  keys Escape
  wait_gone "$1" 5 || fail "the window stayed open"
}

step "the logon dialog"
start_accessibility_bus
start_program
logon=$(wait_window "Logon - SqliteQuillary" 15) || fail "no logon dialog"
atspi window "Logon - SqliteQuillary"

step "the start-task dialog"
main=$(log_on "$WORK/lobs.db") || exit 1
atspi window "Start a task - SqliteQuillary"
close_start_task_dialog

step "the main window and the tree's pop-up menu from the keyboard"
activate "$main"
atspi window "SqliteQuillary -- SQLite \\(.*\\)"
focus_tree "$main"
keys Home Down Down
for key in Menu shift+F10; do
  keys "$key"
  atspi popup "SqliteQuillary -- SQLite \\(.*\\)" "Refresh"
  keys Escape
done

step "the data page of a table (the SQL window), the field editor and its search"
menu t Down Return
grid_first_cell "$main"
atspi window "SqliteQuillary -- SQLite \\(.*\\)"
keys End space
editor=$(wait_window "Column: .*" 5) || fail "no field editor"
atspi window "Column: .*"
activate "$editor"
menu s Return
search=$(wait_window "Find" 5) || fail "no search dialog"
atspi window "Find"
close_window "$search"
activate "$editor"
keys Escape
wait_gone "$editor" 5 || fail "the field editor stayed open"

# open_tool DOWNS TITLE: the entry DOWNS steps down the Tools menu; waits
# for the window titled TITLE.
open_tool() {
  activate "$main"
  keys alt+o
  sleep 0.3
  i=0
  while [ $i -lt "$1" ]; do keys Down; i=$((i + 1)); done
  keys Return
  wait_window "$2" 5 || fail "no window $2"
}

step "Import Lob: fields, a LOB field chosen through the bus, Custom chosen through its action"
dialog=$(open_tool 0 "Import Lob")
atspi window "Import Lob"
atspi choose "Import Lob" "LOB Field" "thumb"
atspi choose "Import Lob" "Table" "pics"
atspi window "Import Lob"
atspi toggle "Import Lob" "Custom" "Custom file extension"
activate "$dialog"
keys alt+a
save=$(wait_window "Save Session" 5) || fail "no dialog to save the task"
atspi window "Save Session"
close_window "$save"
close_window "$dialog"

step "Export Lob"
dialog=$(open_tool 1 "Export Lob")
atspi window "Export Lob"
atspi choose "Export Lob" "LOB Field" "thumb"
atspi toggle "Export Lob" "Query" "Query"
atspi window "Export Lob"
close_window "$dialog"

step "Merge: the editable boxes, a table chosen through the bus"
dialog=$(open_tool 2 "Merge LOBs to a file")
atspi window "Merge LOBs to a file"
atspi choose "Merge LOBs to a file" "Table" "pics"
atspi window "Merge LOBs to a file"
close_window "$dialog"

step "Create Batch File"
dialog=$(open_tool 3 "Create Batch File")
atspi window "Create Batch File"
close_window "$dialog"

step "Options"
dialog=$(open_tool 5 "Options")
atspi window "Options"
close_window "$dialog"

step "Create Table, from the Tables folder's pop-up menu"
activate "$main"
focus_tree "$main"
keys Home Down Menu
sleep 0.3
keys Down Down Return
dialog=$(wait_window "Create Table" 5) || fail "no create-table dialog"
atspi window "Create Table"
close_window "$dialog"

# help_entry UPS TITLE: the entry UPS steps up from the end of the Help menu.
help_entry() {
  activate "$main"
  keys alt+h
  sleep 0.3
  i=0
  while [ $i -lt "$1" ]; do keys Up; i=$((i + 1)); done
  keys Return
  wait_window "$2" 10 || fail "no window $2"
}

for entry in "1 About" "2 Check Update" "3 Log"; do
  ups=${entry%% *}
  title=${entry#* }
  step "Help: $title"
  dialog=$(help_entry "$ups" "$title")
  atspi window "$title"
  close_window "$dialog"
done
