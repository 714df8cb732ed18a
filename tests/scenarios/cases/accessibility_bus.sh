# The windows as a screen reader reads them, over the AT-SPI bus: every
# focusable field of each window has a label that is the caption beside it,
# every combo box reads its current value, an item chosen through the bus
# becomes the value, the tree's pop-up menu opened from the keyboard is found
# while open. (The offscreen test of the names walks the same windows,
# quickly.)

step "a database with two tables of large objects, a file that is none"
# A small picture, so that the field editor opens its picture view.
png=$(convert -size 16x16 xc:'#2060a0' png:- | od -An -v -tx1 | tr -d ' \n')
[ -n "$png" ] || fail "no sample picture"
make_database "$WORK/lobs.db" <<SQL
create table docs(id integer primary key, data blob, thumb blob, tag varchar(20), code varbinary(8), name text);
insert into docs(data, thumb, tag, code, name) values(x'00ff', x'$png', 'red', x'0a0b', 'first');
create table pics(code text, img blob);
SQL
printf 'Minutes of the meeting, not a database.\n' > "$WORK/minutes.db"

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

step "the exception report of a logon to a file that is not a database"
activate "$logon"
keys alt+f
type_text "$WORK/minutes.db"
keys Return
report=$(wait_window "Error Message" 10) || fail "no exception report"
atspi window "Error Message" "Message" "Log"
close_window "$report"
# The file's name stays in its box, which keeps the focus.
activate "$logon"
keys alt+f ctrl+a BackSpace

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

# field_editor COLUMN FIELD KEYS...: KEYS open the field editor on the
# column's value in the grid's current row; it shows the field FIELD and is
# read, then closed (the focus goes back to the grid).
field_editor() {
  column=$1
  field=$2
  shift 2
  keys "$@"
  editor=$(wait_window "Column: $column" 5) || fail "no field editor on $column"
  atspi window "Column: $column" "$field"
  activate "$editor"
  keys Escape
  wait_gone "$editor" 5 || fail "the field editor stayed open"
}

step "the field editor on other values: large objects of bytes and of a picture,"
step "a short text (from the grid's pop-up menu), bytes of a fixed size"
keys Home
field_editor data Hex Right space
field_editor thumb Image Right space
field_editor tag Text Right Menu Down Return
field_editor code Hex Right space

step "the page tab's Rename dialog, from the tab's pop-up menu"
click "$main" 276 82 3
keys Down Down Return
rename=$(wait_window "Rename Tab Name" 5) || fail "no dialog to rename the page tab"
atspi window "Rename Tab Name" "New Tab name"
close_window "$rename"

step "the SQL window's messages, after a statement without rows"
click "$main" 600 160
keys ctrl+a
type_text "delete from docs where 0"
keys F8
atspi window "SqliteQuillary -- SQLite \\(.*\\)" "Messages"

# open_tool DOWNS TITLE: the entry DOWNS steps down the Tools menu; waits
# for the window titled TITLE.
open_tool() {
  activate "$main"
  menu_entry o Down "$1"
  wait_window "$2" 5 || fail "no window $2"
}

step "Import Lob: fields, a LOB field chosen through the bus, Custom chosen through its action"
dialog=$(open_tool 0 "Import Lob") || exit 1
atspi window "Import Lob"
atspi choose "Import Lob" "LOB Field" "thumb"
atspi choose "Import Lob" "Table" "pics"
atspi window "Import Lob"
atspi toggle "Import Lob" "Custom" "Custom file extension"
activate "$dialog"
keys alt+a
save=$(wait_window "Save Session" 5) || fail "no dialog to save the task"
atspi window "Save Session"

step "the task saved with a batch file: Create Batch File filled in, the batch file shown"
activate "$save"
keys alt+f ctrl+a
type_text "$WORK/pictures.qtask"
# From the file name on: the browse button, OK, "Save & Make Batch File".
keys Tab Tab Tab space
batch=$(wait_window "Create Batch File" 5) || fail "no dialog to make the batch file"
atspi window "Create Batch File" "Task File" "Log File" "Batch File"
activate "$batch"
keys Return
created=$(wait_window "Information" 5) || fail "no message that the batch file was made"
activate "$created"
keys Return
viewer=$(wait_window ".*/pictures\\.sh" 5) || fail "no window showing the batch file"
atspi window ".*/pictures\\.sh" "Text"
close_window "$viewer"
close_window "$dialog"

step "Export Lob"
dialog=$(open_tool 1 "Export Lob") || exit 1
atspi window "Export Lob"
atspi choose "Export Lob" "LOB Field" "thumb"
atspi toggle "Export Lob" "Query" "Query"
atspi window "Export Lob"
close_window "$dialog"

step "Merge: the editable boxes, a table chosen through the bus"
dialog=$(open_tool 2 "Merge LOBs to a file") || exit 1
atspi window "Merge LOBs to a file"
atspi choose "Merge LOBs to a file" "Table" "pics"
atspi window "Merge LOBs to a file"
close_window "$dialog"

step "Create Batch File"
dialog=$(open_tool 3 "Create Batch File") || exit 1
atspi window "Create Batch File"
close_window "$dialog"

step "Options"
dialog=$(open_tool 5 "Options") || exit 1
atspi window "Options"
close_window "$dialog"

step "Create Table, from the Tables folder's pop-up menu"
dialog=$(open_create_table "$main") || fail "no create-table dialog"
atspi window "Create Table"

step "the Execute SQL window of the table's OK"
activate "$dialog"
keys alt+t
type_text "notes"
# "+" adds a column; its name and type typed into the first two cells.
click "$dialog" 609 86
click "$dialog" 88 109
for text in body TEXT; do
  keys F2
  sleep 0.2
  type_text "$text"
  keys Tab
done
click "$dialog" 519 367
execute=$(wait_window "Execute SQL" 5) || fail "no Execute SQL window"
atspi window "Execute SQL" "SQL"
# Escape in the SQL editor, where the focus starts, closes the window.
activate "$execute"
keys Escape
wait_gone "$execute" 5 || fail "the Execute SQL window stayed open"
close_window "$dialog"

# help_entry UPS TITLE: the entry UPS steps up from the end of the Help menu.
help_entry() {
  activate "$main"
  menu_entry h Up "$1"
  wait_window "$2" 10 || fail "no window $2"
}

for entry in "1 About" "2 Check Update" "3 Log"; do
  ups=${entry%% *}
  title=${entry#* }
  step "Help: $title"
  dialog=$(help_entry "$ups" "$title") || exit 1
  atspi window "$title"
  close_window "$dialog"
done
