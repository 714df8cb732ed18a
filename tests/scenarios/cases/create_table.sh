# Creates a table from the object tree: "Create Table" on the pop-up menu of
# the Tables folder, three columns typed into the dialog's grid, the SQL
# preview, then OK; the tree shows the new table.

step "prepare a database with one table"
make_database "$WORK/archive.db" <<'SQL'
create table documents(id integer primary key, name varchar(40) not null, body blob);
SQL

step "log on; the Tables folder's pop-up menu offers Create Table"
start_program
main=$(log_on "$WORK/archive.db") || exit 1
close_start_task_dialog
dialog=$(open_create_table "$main") || fail "no create-table dialog"
activate "$dialog"

step "name the table and type its columns"
keys alt+t
type_text "invoices"
# One row per column: "+" adds a row, a click puts the focus into its first
# cell; F2 opens a cell's editor before its text is typed (a first key
# typed into a closed cell could come before its editor), Tab goes on to the
# next cell, Space ticks a box.
row=0
cell_text() {
  if [ -n "$1" ]; then
    keys F2
    sleep 0.2
    type_text "$1"
  fi
  keys Tab
}
add_column() {
  click "$dialog" 609 86
  click "$dialog" 88 $((109 + row * 30))
  cell_text "$1"
  cell_text "$2"
  cell_text "$3"
  [ "$4" = 1 ] && keys space
  keys Tab
  [ "$5" = 1 ] && keys space
  row=$((row + 1))
}
add_column id INTEGER "" 1 1
add_column customer "VARCHAR(60)" "" 1 0
add_column scan BLOB "" 0 0
add_column status "VARCHAR(10)" "open" 1 0
shot "$dialog" create_table

step "View SQL shows the statement"
click "$dialog" 57 367
keys Down Return
shot "$dialog" create_table_sql

step "OK opens the statement in the Execute SQL window; Execute creates the table"
activate "$dialog"
keys Return
execute=$(wait_window "Execute SQL" 5) || fail "no Execute SQL window"
shot "$execute" execute_sql
activate "$execute"
keys alt+e
wait_gone "$execute" 5 || fail "the Execute SQL window stayed open"
created=$(wait_window "Information" 5) || fail "no message after Execute"
shot "$created" table_created
activate "$created"
keys Return
wait_gone "$created" 5 || fail "the message stayed open"
wait_gone "$dialog" 5 || fail "the create-table dialog stayed open"
activate "$main"
shot "$main" tree_after_create

step "the table is in the file once the program has ended"
stop_program
[ "$(sqlite3 "$WORK/archive.db" "select group_concat(name || ':' || type || ':' || pk, ' ')
                                   from pragma_table_info('invoices')")" = \
  "id:INTEGER:1 customer:VARCHAR(60):0 scan:BLOB:0 status:VARCHAR(10):0" ] \
  || fail "the table was not made as asked: $(sqlite3 "$WORK/archive.db" .schema)"
