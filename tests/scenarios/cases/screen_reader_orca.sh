# Journeys by keyboard alone, heard by the screen reader Orca: the logon and
# its error window, a password typed, the focus after the logon and after
# dialogs, the log, the tree's menu, a table's data with a cell's value, a
# large object in the field editor, the SQL window's messages after an error
# and after a stop, a record inserted and posted from the navigator, a
# picture, an import with its fields and result, export, merge, and a table
# created with its SQL window. Each step waits until Orca has said what a
# user must hear (its debug output, no speech); a step that is not heard
# fails with what was said.

step "a database with a table of large objects, a file that is none, files to import"
make_database "$WORK/lobs.db" <<'SQL'
create table docs(id integer primary key, data blob, tag varchar(20), name text);
insert into docs(data, tag, name) values(x'00ff414243', 'red', 'first');
insert into docs(data, tag, name) values(cast('<html><body><h1>Minutes</h1><p>The meeting began at noon.</p></body></html>' as blob), 'blue', 'second');
create table files(id integer primary key, name varchar(200), data blob);
create table pics(id integer primary key, data blob);
insert into pics(data) values(x'89504e470d0a1a0a0000000d4948445200000003000000020103000000a7baf45900000003504c5445ff000019e209370000000c4944415408d7636060600000000400012734270a0000000049454e44ae426082');
create table t(x);
create view endless as
  with recursive c(x) as (select 1 union all select x + 1 from c where x < 2000000000) select count(*) from c;
SQL
printf 'Minutes of the meeting, not a database.\n' > "$WORK/minutes.db"
mkdir -p "$WORK/in"
for n in 1 2 3 4 5; do printf 'file %s\n' "$n" > "$WORK/in/f$n.txt"; done

# Alt and a key, held as a user holds them: Orca's reading slows the keys,
# and a quick Alt+key can reach the program without its Alt.
# chord MODIFIER KEY: the key pressed while the modifier is held.
chord() {
  xdotool keydown "$1"
  sleep 0.2
  xdotool key "$2"
  sleep 0.2
  xdotool keyup "$1"
  sleep 0.2
}

step "the logon dialog opens on its file field"
start_accessibility_bus
start_orca
mark
start_program
logon=$(wait_window "Logon - SqliteQuillary" 15) || fail "no logon dialog"
activate "$logon"
hear "Logon - SqliteQuillary dialog"
hear "Sqlite File"

step "a file that is no database: the error window says why as it opens"
mark
type_text "$WORK/minutes.db"
keys Return
report=$(wait_window "Error Message" 15) || fail "no error window"
hear "Database Error" 15
hear "file is not a database" 15
activate "$report"
# No report server is set: "Report error and search the solution" does
# nothing, and Tab passes it by to the first check box; no link is heard.
mark
keys Tab
hear "Include Screenshot"
if said | tail -n +$((SAID_MARK + 1)) | grep -qi "link"; then
  fail "the error window offers a link that does nothing"
fi
mark
keys Escape
wait_gone "$report" 5 || fail "the error window stayed open"

step "a password typed: Orca hears that characters were typed, never which"
# The focus is back in the file field.
hear "Sqlite File"
mark
chord alt p
hear "Password password text"
# Every utterance from here on, the echo of typed characters included.
spoken_mark=$(grep -ac "SPEECH OUTPUT: '" "$WORK/orca.log")
secret="Qz7Secret"
type_text "$secret"
mark
keys ctrl+a
hear "9 black circle characters"
mark
keys BackSpace
hear "Selection deleted"
spoken=$(grep -a "SPEECH OUTPUT: '" "$WORK/orca.log" | tail -n +$((spoken_mark + 1)) \
  | sed "s/.*SPEECH OUTPUT: '//; s/'.*//")
if printf '%s\n' "$spoken" | grep -q -e "Qz7" -e "ecre"; then
  fail "Orca spoke the password: $(printf '%s' "$spoken" | tr '\n' '|')"
fi
if printf '%s\n' "$spoken" | grep -qx "[$secret]"; then
  fail "Orca spoke a character of the password: $(printf '%s' "$spoken" | tr '\n' '|')"
fi

step "the logon to the database: the focus goes to the tree"
mark
chord alt f
hear "Sqlite File"
keys ctrl+a BackSpace
type_text "$WORK/lobs.db"
keys Return
wait_gone "$logon" 15 || fail "the logon dialog stayed open"
main=$(wait_window "SqliteQuillary -- SQLite \\(.*\\)" 15) || fail "no main window"
# The start-task dialog follows; Escape from it leaves the focus on the
# tree, a control with a name, not on the empty pager of SQL windows.
hear "Start a task" 15
mark
close_start_task_dialog
hear "Database objects tree"

step "Options, closed with Escape: the focus is back on the tree"
mark
chord alt o
hear "Import LOB"
keys Up
hear "Options"
mark
keys Return
hear "Options dialog"
mark
keys Escape
hear "Database objects tree"

step "the log read line by line"
mark
chord alt h
hear "Content"
keys Down Down Down
hear "Show Log"
mark
keys Return
hear "Log read only text"
# The newest entry first; from the first line, Down and Up read the lines.
keys ctrl+Home Down
mark
keys Up
hear "Start SqliteQuillary"
mark
keys Escape
hear "Database objects tree"

step "the tree and its menu"
# The focus is on the tree still.
mark
keys Home Down Down
hear "docs"
mark
keys Menu Down
hear "Refresh"
# Up from the first entry goes round to the last ones.
keys Up
hear "Export LOB"
keys Up Up
hear "View/Edit Data"

step "a table's data: from the SQL text to the grid and a cell's value"
mark
keys Return
hear "SQL text" 15
mark
chord ctrl Tab
hear "Result rows"
hear "table with 2 rows 4 columns"
mark
keys Right Right
hear "red"
mark
chord ctrl+shift Tab
hear "SQL text"

step "a large object in the field editor: every view heard, closed without a question"
mark
chord ctrl Tab
hear "Result rows"
keys Left
hear "(BLOB)"
mark
keys Return
editor=$(wait_window "Column: .*" 10) || fail "no field editor"
hear "Column: data"
hear "Load push button"
# Save to file, the next row's button, then the page tabs.
mark
keys Tab Tab Tab
hear "Hex page tab"
mark
keys Tab
hear "00000000  00 FF 41 42 43"
mark
keys shift+Tab
hear "Hex page tab"
# Each page tab to the left, with its note (this value shows no text in the
# Html view, and no note: it is shown whole).
for entry in "Image:The value is not a picture in a format the Image view reads" \
             "JSON:The value holds NUL bytes: the JSON view shows it read-only" \
             "Html:" \
             "Xml:The value holds NUL bytes: the Xml view shows it read-only" \
             "Rich:The value is no rich text: shown as plain text, read-only" \
             "Text:The value holds NUL bytes: the Text view shows it read-only"; do
  page=${entry%%:*}
  note=${entry#*:}
  mark
  keys Left
  hear "$page page tab"
  [ -z "$note" ] || hear "notification $note"
done
mark
keys Escape
wait_gone "$editor" 5 || fail "the field editor stayed open (a question?)"
sleep 1
if said | tail -n +$((SAID_MARK + 1)) | grep -q "Save Changes"; then
  fail "closing the field editor asked to save a value that was not changed"
fi

step "an Html value read line by line in the Html view"
# The focus is back in the grid's cell; the next row holds a page.
mark
keys Down
hear "(BLOB)"
mark
keys Return
editor=$(wait_window "Column: .*" 10) || fail "no field editor"
# The editor opens again on the page tabs, where its focus was left, at the
# page the value is shown in; the last value's note is not told again.
hear "Hex page tab"
if said | tail -n +$((SAID_MARK + 1)) | grep -q "NUL bytes"; then
  fail "the field editor told the note of the value shown before"
fi
mark
keys Left Left Left
hear "Html page tab"
# The page's text is laid out as it comes up: Tab once it is in place.
sleep 0.5
mark
keys Tab
hear "Html read only text"
hear "Minutes"
mark
keys Down
hear "The meeting began at noon."
mark
keys Escape
wait_gone "$editor" 5 || fail "the field editor stayed open (a question?)"

step "the SQL window after an error: the error is told, the messages read"
mark
chord ctrl+shift Tab
hear "SQL text"
keys ctrl+a BackSpace
type_text "select * from nosuch"
mark
keys F5
hear "notification data-access: no such table: nosuch"
mark
chord ctrl Tab
hear "Messages read only text"
hear "no such table: nosuch"

step "the SQL window after a stopped script: \"Stopped.\" is told, the messages read from the stop"
mark
chord ctrl+shift Tab
hear "SQL text"
keys ctrl+a BackSpace
# Two statements: a single one stopped reports as a statement, not as a
# script's statement 1.
type_text "insert into t values(1); insert into t select * from endless"
# To the messages and back: once Orca says so it has caught up with what was
# typed (it echoes each key), and hears the run's end.
mark
chord ctrl Tab
hear "Messages" 60
mark
chord ctrl+shift Tab
hear "SQL text" 60
mark
keys F5 Escape
hear "notification Stopped."
mark
chord ctrl Tab
hear "Messages read only text"
hear "Statement 2 was stopped after"
# Down reads the next line: the rest of the stop's line when it wraps, then
# the line after it.
mark
keys Down
hear ""
if ! said | tail -n +$((SAID_MARK + 1)) | grep -qF "The statements before it ran"; then
  mark
  keys Down
fi
hear "The statements before it ran; it and the statements after it did not."

step "the navigator: Insert and Post give the focus back to the grid's row and say the result"
mark
chord ctrl+shift Tab
hear "SQL text"
keys ctrl+a BackSpace
type_text "select * from docs"
mark
keys F5
hear "notification 2 records"
mark
chord ctrl Tab
hear "Result rows"
# Back from the grid: Refresh, Edit, Delete, then Insert.
mark
keys shift+Tab shift+Tab shift+Tab shift+Tab
hear "Insert record push button"
mark
keys space
hear "notification New record."
hear "Result rows"
# The new row's tag, typed into its cell; Post is back before Refresh and
# Cancel.
keys End Left
type_text "green"
keys Return
mark
keys shift+Tab shift+Tab shift+Tab
hear "Post edit push button"
mark
keys space
hear "notification Record posted."
hear "Result rows"
stored=$(sqlite3 "$WORK/lobs.db" "select count(*) from docs where tag = 'green'" 2>/dev/null)
[ "$stored" = 1 ] || fail "the new record was not posted"

step "a picture in the Image view: its format and size are told"
activate "$main"
mark
focus_tree "$main"
keys Home Down Down Down Down
hear "pics"
mark
keys Menu Down Up Up Up
hear "View/Edit Data"
mark
keys Return
hear "notification 1 records" 15
mark
chord ctrl Tab
hear "Result rows"
keys Right
mark
keys Return
editor=$(wait_window "Column: .*" 10) || fail "no field editor"
hear "Load push button"
# Save to file (the one row leaves Prior and Next off), the page tabs.
mark
keys Tab Tab
hear "Image page tab"
# The tool bar's five buttons, then the picture.
mark
keys Tab Tab Tab Tab Tab Tab
hear "Image"
hear "PNG picture, 3 by 2 pixels"
mark
keys Escape
wait_gone "$editor" 5 || fail "the field editor stayed open (a question?)"

# choose_on_files_table KEYS ENTRY: the pop-up menu of the tree's "files"
# table, moved by KEYS to ENTRY, each step heard.
choose_on_files_table() {
  activate "$main"
  mark
  focus_tree "$main"
  keys Home Down Down Down
  hear "files"
  mark
  keys Menu $1
  hear "$2"
}

step "Import: every field's label and value, and the result"
choose_on_files_table "Down Up Up" "Import LOB"
mark
keys Return
dialog=$(wait_window "Import Lob" 10) || fail "no import dialog"
hear "Import Lob dialog"
hear "Schema combo box"
mark
keys Tab
hear "Table combo box"
hear "files"
mark
keys Tab
hear "LOB Field"
hear "data"
keys Tab
type_text "$WORK/in"
# Back to the folder's field by the keyboard: its label is heard, then its
# text, selected as it takes the focus (without its last letter: Qt's line
# edit reports its text attributes in runs of no length, and Orca 43 ends
# the text it says where the runs end).
mark
keys shift+Tab
hear "LOB Field"
mark
keys Tab
hear "Load From text"
hear "$WORK/i"
mark
# The browse button, Recursive Folders, then the file name's column.
keys Tab Tab Tab
hear "Filename Field"
hear "id"
mark
keys Down
hear "name"
mark
keys Return
hear "5 records, Elapsed" 30
mark
keys Escape
# The changed task may be saved: not now.
if question=$(wait_window "Confirm" 5); then
  activate "$question"
  keys n
fi
wait_gone "$dialog" 10 || fail "the import dialog stayed open"
hear "SqliteQuillary -- SQLite"
# "No" to saving the task: the focus is back on the tree.
hear "Database objects tree"

step "Export: the fields and the result"
choose_on_files_table "Down Up" "Export LOB"
mark
keys Return
dialog=$(wait_window "Export Lob" 10) || fail "no export dialog"
hear "Export Lob dialog"
mark
chord alt t
hear "Table"
hear "files"
mark
chord alt l
hear "LOB Field"
hear "data"
mark
chord alt o
hear "Save To text"
mkdir -p "$WORK/out"
type_text "$WORK/out"
mark
keys Return
hear "5 records, Elapsed" 30
keys Escape
if question=$(wait_window "Confirm" 5); then
  activate "$question"
  keys n
fi
wait_gone "$dialog" 10 || fail "the export dialog stayed open"

step "Merge: the fields and the result"
activate "$main"
mark
chord alt o
hear "Import LOB"
keys Down Down
hear "Merge"
mark
keys Return
dialog=$(wait_window "Merge LOBs to a file" 10) || fail "no merge dialog"
hear "Merge LOBs to a file dialog"
mark
chord alt o
hear "Save to file text"
type_text "$WORK/merged.bin"
mark
keys Return
hear "records, Elapsed" 30
keys Escape
wait_gone "$dialog" 10 || fail "the merge dialog stayed open"

step "Create Table: Insert Column gives the new cell the keyboard; the SQL window lets Tab, Ctrl+Tab and F6 leave"
activate "$main"
mark
focus_tree "$main"
keys Home Down
hear "Tables"
mark
keys Menu Down Down
hear "Create Table"
mark
keys Return
dialog=$(wait_window "Create Table" 10) || fail "no create-table dialog"
hear "Table Name"
type_text "notes"
mark
keys Tab Tab Tab Tab
hear "Insert Column push button"
mark
keys space
hear "Columns"
# The keys go into the new row's first cell.
keys F2
type_text "title"
keys Return
mark
chord alt f
hear "Field Type"
keys Down
mark
keys Return
execute=$(wait_window "Execute SQL" 10) || fail "no Execute SQL window"
hear "Execute SQL dialog"
hear "create table [notes]"
mark
keys Down
hear "title"
for entry in "Tab:Execute push button" "shift+Tab:SQL text" "ctrl+Tab:Execute push button" \
             "shift+Tab:SQL text" "F6:Execute push button" "shift+Tab:SQL text" \
             "shift+F6:Cancel push button"; do
  key=${entry%%:*}
  mark
  case "$key" in
    ctrl+Tab) chord ctrl Tab ;;
    *) keys "$key" ;;
  esac
  hear "${entry#*:}"
done
mark
keys Escape
wait_gone "$execute" 5 || fail "the Execute SQL window stayed open"
hear "Create Table dialog"
mark
keys Escape
wait_gone "$dialog" 5 || fail "the create-table dialog stayed open"
hear "Database objects tree"
