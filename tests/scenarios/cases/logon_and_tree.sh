# Logs on to an encrypted database by typing its path and password into the
# logon dialog; the main window then shows the database's tables and views
# in the object tree.

step "prepare an encrypted database with two tables and a view"
db="$WORK/library.db"
make_database "$db" secret <<'SQL'
create table documents(id integer primary key, name text not null, body blob);
create table pictures(id integer primary key, title text, image blob);
create view named_documents as select id, name from documents;
insert into documents(name, body) values('readme', x'48656c6c6f');
SQL

step "start; the logon dialog comes up over the main window"
start_program
main=$(wait_window "Quillary" 15) || fail "no main window"
logon=$(wait_window "Logon - SqliteQuillary" 10) || fail "no logon dialog"
activate "$logon"

step "type the path and the password"
keys alt+f
type_text "$db"
keys alt+p
type_text "secret"
shot "$logon" logon_dialog

step "connect; the dialog closes and the caption names the database"
keys Return
wait_gone "$logon" 10 || fail "the logon dialog stayed open"
main=$(wait_window "SqliteQuillary -- SQLite \\(.*library\\.db.*\\)" 10) || fail "the caption does not name the database"
close_start_task_dialog

step "select the first table in the tree"
activate "$main"
focus_tree "$main"
keys Home Down Down
shot "$main" main_window_tree
