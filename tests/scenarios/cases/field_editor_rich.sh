# The rich-text view on a document it cannot keep: a stored RTF letter with a
# 2x2 table and a picture opens on the Rich tab read-only, with a note that
# names what it holds and the Text view; typing and Escape leave the stored
# bytes as they were (no "Save Changes?" question). Then Escape typed into
# the XML editor closes the window too.

step "prepare a database with an RTF document holding a table and a picture"
samples="$WORK/samples"
mkdir -p "$samples"
convert -size 48x32 gradient:'#2060a0-#a0d0f0' "$samples/logo.png" || fail "no sample picture"
picture=$(od -An -v -tx1 "$samples/logo.png" | tr -d ' \n')
cat > "$samples/rtf" <<RTF
{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss DejaVu Sans;}}
\f0\fs28{\b Delivery note 2026-0042}\par
\fs22 Items shipped:\par
\trowd\cellx2400\cellx4800
\intbl A1\cell B1\cell\row
\trowd\cellx2400\cellx4800
\intbl A2\cell B2\cell\row
\pard Signed by the driver:\par
{\pict\pngblip\picw48\pich32 $picture}\par
}
RTF
hex() { od -An -v -tx1 "$1" | tr -d ' \n'; }
stored=$(hex "$samples/rtf")
make_database "$WORK/docs.db" <<SQL
create table docs(id integer primary key, doc text);
insert into docs(doc) values(cast(x'$stored' as text));
insert into docs(doc) values('<?xml version="1.0"?><a/>');
SQL

step "log on and open the table's data"
open_first_table_data "$WORK/docs.db"

step "open the editor on the document: the Rich tab, read-only, with its note"
keys space
editor=$(wait_window "Column: doc" 5) || fail "no field editor for the document"
activate "$editor"
sleep 0.5
shot "$editor" field_editor_rich_readonly

step "type into the document and close with Escape: nothing is written"
click "$editor" 340 300
type_text "x"
keys Escape
if save=$(wait_window "Save" 2); then
  activate "$save"
  keys n
  fail "the read-only document asked to save changes"
fi
wait_gone "$editor" 5 || fail "the field editor stayed open"
if command -v sqlite3 >/dev/null 2>&1; then
  now=$(sqlite3 "$WORK/docs.db" "select lower(hex(doc)) from docs where id = 1")
  [ "$now" = "$stored" ] || fail "the stored document changed"
fi

step "Escape in the XML editor closes the window"
activate "$main"
keys Down space
editor=$(wait_window "Column: doc" 5) || fail "no field editor for the XML value"
activate "$editor"
click "$editor" 340 300
keys Escape
wait_gone "$editor" 5 || fail "Escape in the XML editor did not close the field editor"
