# Logs on to an encrypted database with its password, logs off, then logs on
# to a new file name with the password box empty and agrees to create it:
# the new file is a plain SQLite file and the logon succeeds.

step "prepare an encrypted database"
secret="$WORK/secret.db"
make_database "$secret" "old secret" <<'SQL'
create table notes(id integer primary key, body text);
SQL

step "log on with the password"
start_program
main=$(log_on "$secret" "old secret") || exit 1
close_start_task_dialog

step "Database > Log Off"
activate "$main"
menu d Up Return
wait_window "SqliteQuillary -- Not Logged On" 5 >/dev/null || fail "the logoff did not happen"

step "Database > Log On; a new file name, the password box empty"
activate "$main"
menu d Down Return
logon=$(wait_window "Logon - SqliteQuillary" 10) || fail "no logon dialog"
activate "$logon"
fresh="$WORK/fresh.db"
keys alt+f
type_text "$fresh"
keys alt+p ctrl+a BackSpace
keys Return

step "the question names the file; Yes creates it"
question=$(wait_window "Confirm" 5) || fail "no question about the new file"
activate "$question"
shot "$question" new_file_question
keys alt+y
wait_gone "$logon" 10 || fail "the logon dialog stayed open"
wait_window "SqliteQuillary -- SQLite \\(.*fresh\\.db.*\\)" 10 >/dev/null || fail "the caption does not name the new file"
window_exists "Database Error" && fail "the logon reported an error"

step "the new file is a plain SQLite file"
[ -f "$fresh" ] || fail "no file $fresh"
printf 'SQLite format 3\000' > "$WORK/plain_header"
cmp -s -n 16 "$fresh" "$WORK/plain_header" || fail "the new file is not a plain SQLite file: $(head -c 16 "$fresh" | od -c | head -n 2)"
