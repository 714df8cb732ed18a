# "View/Edit Data" on a table with large objects: the grid with its cell
# buttons, a text cell edited and posted, then a faulty statement whose
# error shows red in the information memo, then Ctrl+End on a long result,
# and on a long result in falling key order, whose last rows are checked,
# then a long statement stopped with Esc while the window answers a screen
# reader's walk of its tree over the accessibility bus, which is on
# throughout, as on a desktop where an assistive tool runs.

step "prepare a database with a table of documents"
rows=""
for i in $(seq 1 12); do
  name=$(printf 'report-%02d.pdf' "$i")
  rows="$rows insert into documents(name, size, body, note) values('$name', $((i * 4096)), zeroblob($((i * 4096))), null);"
done
make_database "$WORK/documents.db" <<SQL
create table documents(id integer primary key, name varchar(40) not null, size integer, body blob, note text);
$rows
update documents set body = null, size = 0 where id = 5;
create table many(id integer primary key, name varchar(40), data blob);
with recursive k(i) as (select 1 union all select i + 1 from k where i < 300000)
insert into many select i, 'file-' || i || '.bin', randomblob(64) from k;
create table seen(v text);
SQL

step "log on and open the table's data"
start_accessibility_bus
start_program
main=$(log_on "$WORK/documents.db") || exit 1
close_start_task_dialog
activate "$main"
focus_tree "$main"
keys Home Down Down
menu t Down Return
grid_first_cell "$main"
shot "$main" grid

step "edit the name of the third row and post it by moving on"
keys Down Down Right
type_text "annual-report-2026.pdf"
keys Return
shot "$main" grid_edited
keys Down
# The post is one event away; a busy machine may take a while to get there.
stored=""
for _ in $(seq 50); do
  stored=$(sqlite3 "$WORK/documents.db" "select name from documents where id = 3" 2>/dev/null)
  [ "$stored" = "annual-report-2026.pdf" ] && break
  sleep 0.2
done
[ "$stored" = "annual-report-2026.pdf" ] || fail "the edited name was not stored"
shot "$main" grid_posted

step "run a statement with a mistake; the error shows in the information memo"
click "$main" 600 160
keys ctrl+a
type_text "select name, lenght(body) from documents"
keys F8
shot "$main" sql_error

step "a long result: Ctrl+End stands on its last row at once"
click "$main" 600 160
keys ctrl+a
type_text "select * from many"
keys F8
grid_first_cell "$main"
keys ctrl+End
shot "$main" last_row
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended after Ctrl+End"

# copy_cell_to_seen: copies the grid's current cell and stores it in the
# table "seen" through a statement pasted together in the SQL editor.
copy_cell_to_seen() {
  keys ctrl+c
  click "$main" 600 160
  keys ctrl+a
  type_text "insert into seen(v) values('"
  keys ctrl+v
  type_text "')"
  keys F8
}

# seen_value EXPECTED: waits for the last value stored in "seen".
seen_value() {
  got=""
  for _ in $(seq 50); do
    got=$(sqlite3 "$WORK/documents.db" "select v from seen order by rowid desc limit 1" 2>/dev/null)
    [ "$got" = "$1" ] && return 0
    sleep 0.2
  done
  fail "the grid's cell held '$got', not '$1'"
}

step "a long result in falling key order: Ctrl+End shows its own last rows"
for row in 1 2; do
  click "$main" 600 160
  keys ctrl+a
  type_text "select * from many order by id desc"
  keys F8
  grid_first_cell "$main"
  keys ctrl+End Home
  [ "$row" = 2 ] && keys Up
  [ "$row" = 1 ] && shot "$main" falling_last_row
  copy_cell_to_seen
  seen_value "$row"
done

step "a long statement: the window answers while it runs, and Esc stops it"
click "$main" 600 160
keys ctrl+a
type_text "select count(*) from (with recursive c(x) as (select 1 union all select x+1 from c where x<50000000) select x from c)"
# The reader's walk of the idle window, for comparison.
atspi walk "SqliteQuillary -- SQLite \\(.*\\)" 10 Run=on Stop=off
keys F8
sleep 1
# Over the bus while the statement runs: the whole tree within a second,
# Run off, Stop on.
atspi walk "SqliteQuillary -- SQLite \\(.*\\)" 1 Run=off Stop=on
# Painted while the statement runs.
shot "$main" long_statement
keys Escape
sleep 0.5
shot "$main" long_statement_stopped
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended after Stop"
