# The rich-text view on a document it cannot keep: a stored RTF letter with a
# 2x2 table and a picture opens on the Rich tab read-only, with a note that
# names what it holds and the Text view; typing and Escape leave the stored
# bytes as they were (no "Save Changes?" question). Then Escape typed into
# the XML editor closes the window too. Last an indented, spaced document
# (headings, a quote, a bullet list with tab stops, as a converter writes
# them) opens editable with its indents shown; a typed character is saved and
# the stored document keeps its indents, spacing and tab stops.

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
cat > "$samples/indented" <<'RTF'
{\rtf1\ansi\deff0{\fonttbl{\f0 \fswiss DejaVu Sans;}{\f1 \fmodern DejaVu Sans Mono;}}
\widowctrl\hyphauto
{\pard \ql \f0 \sb240 \sa180 \li0 \fi0 \outlinelevel0 \b \fs32 Release notes\par}
{\pard \ql \f0 \sa180 \sl360 \slmult1 \li0 \fi0 This paragraph has one and a half lines of spacing, so that its lines stand apart from each other when it wraps.\par}
{\pard \ql \f0 \sa0 \li720 \fi-360 \bullet \tx720\tab First item, indented with a hanging bullet.\par}
{\pard \ql \f0 \sa180 \li720 \fi-360 \bullet \tx720\tab Second item, with space after it.\par}
{\pard \ql \f0 \sa180 \li1440 \ri1440 \fi0 \i A quoted remark, indented from both sides.\par}
{\pard \ql \f1 \sa180 \li720 \fi0 \fs20 make install\par}
{\pard \ql \f0 \sa180 \li0 \fi0 Water is H{\sub 2}O and the area is 5 m{\super 2}.\par}
}
RTF
hex() { od -An -v -tx1 "$1" | tr -d ' \n'; }
stored=$(hex "$samples/rtf")
indented=$(hex "$samples/indented")
make_database "$WORK/docs.db" <<SQL
create table docs(id integer primary key, doc text);
insert into docs(doc) values(cast(x'$stored' as text));
insert into docs(doc) values('<?xml version="1.0"?><a/>');
insert into docs(doc) values(cast(x'$indented' as text));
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
command -v sqlite3 >/dev/null 2>&1 || fail "sqlite3 is missing (scripts/install-deps.sh --tests installs it)"
now=$(sqlite3 "$WORK/docs.db" "select lower(hex(doc)) from docs where id = 1")
[ "$now" = "$stored" ] || fail "the stored document changed"

step "Escape in the XML editor closes the window"
activate "$main"
keys Down space
editor=$(wait_window "Column: doc" 5) || fail "no field editor for the XML value"
activate "$editor"
click "$editor" 340 300
keys Escape
wait_gone "$editor" 5 || fail "Escape in the XML editor did not close the field editor"

step "open the indented document: editable, its indents and spacing shown"
activate "$main"
keys Down space
editor=$(wait_window "Column: doc" 5) || fail "no field editor for the indented document"
activate "$editor"
sleep 0.5
shot "$editor" field_editor_rich_indents

step "type a character and save: the stored document keeps its indents and spacing"
click "$editor" 340 300
type_text "Z"
keys Escape
save=$(wait_window "Save" 5) || fail "typing into the indented document asked nothing on closing"
activate "$save"
keys Return
wait_gone "$editor" 5 || fail "the field editor stayed open"
command -v sqlite3 >/dev/null 2>&1 || fail "sqlite3 is missing (scripts/install-deps.sh --tests installs it)"
now=$(sqlite3 "$WORK/docs.db" "select doc from docs where id = 3")
case "$now" in *Z*) ;; *) fail "the typed character was not stored" ;; esac
for kept in '\li720\fi-360' '\li1440\ri1440' '\sb240\sa180' '\sl360\slmult1' '\tx720' '\outlinelevel0' \
            '\sub' '\super' '\widowctrl\hyphauto' 'DejaVu Sans Mono;'; do
  case "$now" in *"$kept"*) ;; *) fail "the stored document lost $kept" ;; esac
done
