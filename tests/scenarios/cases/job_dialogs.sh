# The import, export and merge dialogs opened from the Tools menu on a
# table with a large-object column. (The jobs themselves run in
# jobs_end_to_end.sh, and end to end in the offscreen tests of the dialogs.)

step "prepare a database with a table for files"
make_database "$WORK/files.db" <<'SQL'
create table files(id integer primary key, name varchar(200), data blob);
insert into files(name, data) values('a.txt', x'610a'), ('b.txt', x'620a');
SQL

step "log on and select the table"
start_program
main=$(log_on "$WORK/files.db") || exit 1
close_start_task_dialog
activate "$main"
focus_tree "$main"
keys Home Down Down

for entry in "0 Import Lob import" "1 Export Lob export" "2 Merge LOBs to a file merge"; do
  set -- $entry
  downs=$1
  shift
  name=$(eval echo \${$#})
  title=$(echo "$*" | sed "s/ $name\$//")
  step "Tools > $title"
  activate "$main"
  menu_entry o Down "$downs"
  dialog=$(wait_window "$title" 5) || fail "no $title dialog"
  shot "$dialog" "${name}_dialog"
  activate "$dialog"
  keys Escape
  wait_gone "$dialog" 5 || fail "the $title dialog stayed open"
done
