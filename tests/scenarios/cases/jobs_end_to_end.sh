# A folder of 2,000 files through the three job dialogs: imported (stopped
# in the middle, the rows stored before the stop kept, then started again
# until every file is in the table once), exported to a new folder and
# merged into one file; the exported files and the merged file are compared
# byte for byte with the originals.
#
# A job runs on the user-interface thread and lets events through about
# once a second, so Stop, clicked about 1.3 s after the start, takes effect
# at the pass about 2 s in. 2,000 files of a few dozen KiB go into SQLite in
# well under a second, so the table has an insert trigger that does a fixed
# amount of work per row (a count over a 300 x 300 cross join, a few ms):
# the whole import lasts about 8 s on an idle development machine, so Stop lands
# in the middle with room to spare, while the files stay small and the case
# takes about a minute. The trigger also counts the rows really inserted: a
# file stored twice would show there.

db="$WORK/files.db"
src="$WORK/files"
out="$WORK/exported"
merged="$WORK/merged.bin"
total=2000

# sql TEXT: runs a statement on the database with the sqlite3 shell, waiting
# for the program's locks.
sql() {
  sqlite3 -cmd ".timeout 10000" "$db" "$1" || fail "the statement failed: $1"
}

# wait_settled TRIES: waits until the row count stops changing between two
# reads two seconds apart (a running import commits at least once a second)
# and prints it.
wait_settled() {
  last=-1
  for _ in $(seq 1 "$1"); do
    count=$(sql "select count(*) from files")
    if [ "$count" = "$last" ]; then
      echo "$count"
      return 0
    fi
    last=$count
    sleep 2
  done
  return 1
}

# open_tool DOWNS TITLE: the entry of the Tools menu DOWNS steps below the
# first; prints the dialog's id.
open_tool() {
  activate "$main"
  keys alt+o >&2
  sleep 0.3
  i=0
  while [ $i -lt "$1" ]; do keys Down >&2; i=$((i + 1)); done
  keys Return >&2
  wait_window "$2" 5 || fail "no $2 dialog"
}

# slow_program: for about four seconds the program runs only a twentieth of
# the time (stopped and continued in turns), so that an export or merge of a
# fraction of a second can be seen while it runs. It ends continued, also
# when the scenario fails meanwhile.
slow_program() {
  (
    for _ in $(seq 1 20); do
      kill -STOP "$PROGRAM_PID" 2>/dev/null || break
      sleep 0.2
      kill -CONT "$PROGRAM_PID" 2>/dev/null
      sleep 0.01
    done
    kill -CONT "$PROGRAM_PID" 2>/dev/null
  ) &
  SLOW_PID=$!
}

# shot_now ID NAME: the picture at once, without waiting for painting to
# settle: a running job paints its progress as it goes.
shot_now() {
  import -silent -frame -window "$1" "$SHOTS/$2.png" || fail "no screenshot of $2"
  echo "screenshot $SHOTS/$2.png"
}

# close_job_dialog ID: Esc, and No to the question whether to save the task.
close_job_dialog() {
  activate "$1"
  keys Escape
  if confirm=$(wait_window "Confirm" 3); then
    activate "$confirm"
    keys alt+n
  fi
  wait_gone "$1" 5 || fail "the dialog stayed open"
}

step "make $total files: text, CSV and bytes, of sizes from none to about 200 KB"
mkdir -p "$src" "$out"
perl - "$src" "$total" <<'PERL' || fail "the files were not made"
use strict;
use warnings;
my ($dir, $count) = @ARGV;
srand(21);
# One MiB of bytes and 256 KiB of text lines from the fixed seed; each file
# is a first line with its number and a slice of one of them (file 7 is
# empty).
my $bytes = pack("C*", map { int(rand(256)) } 1 .. 1048576);
my @words = qw(alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima);
my $text = "";
$text .= join(" ", map { $words[int(rand(@words))] } 1 .. 1 + int(rand(12))) . "\n" while length($text) < 262144;
for my $i (1 .. $count) {
  my $size = int(rand() ** 2 * 200000);
  my $kind = $i % 4;
  my $ext = ("bin", "txt", "dat", "csv")[$kind];
  my $source = $kind % 2 ? $text : $bytes;
  my $from = int(rand(length($source) - 200000));
  my $data = ($kind == 3 ? "id,file,$i\r\n" : "file $i\n") . substr($source, $from, $size);
  $data =~ tr/ /,/ if $kind == 3;
  $data = "" if $i == 7;
  open(my $fh, ">:raw", sprintf("%s/f%04d.%s", $dir, $i, $ext)) or die "$!";
  print $fh $data;
  close($fh) or die "$!";
}
PERL
[ "$(ls "$src" | wc -l)" -eq "$total" ] || fail "not $total files"

step "a database with a table for the files; a name is stored once"
# A second insert of a stored name is ignored (unique, ON CONFLICT IGNORE):
# the import started again after Stop, in Insert mode, passes over the files
# the stopped run stored and adds the others, each file once in the end.
make_database "$db" <<'SQL'
create table files(id integer primary key, name varchar(100) unique on conflict ignore, ext varchar(10), data blob);
create table pad(n integer);
insert into pad(n) with recursive c(n) as (select 1 union all select n + 1 from c where n < 300) select n from c;
create table intake(name varchar(100), bytes integer, score integer);
create trigger files_intake after insert on files begin
  insert into intake(name, bytes, score)
  values(new.name, length(new.data), (select count(*) from pad a, pad b where (a.n * b.n + length(new.data)) % 7 = 0));
end;
SQL

step "log on and select the table"
start_program
main=$(log_on "$db") || exit 1
close_start_task_dialog
activate "$main"
focus_tree "$main"
keys Home Down Down

step "Tools > Import Lob: the folder, the name field, the extension into its own field"
dialog=$(open_tool 0 "Import Lob") || exit 1
activate "$dialog"
keys alt+f
type_text "$src"
keys alt+n
type_text name
keys alt+m alt+o shift+Tab
type_text ext
shot "$dialog" import_filled

step "Import, a picture while it runs, then Stop"
keys alt+i
sleep 1.2
shot_now "$dialog" import_running
# A click on Stop acts at the next pass; its shortcut Alt+S would animate
# the click and act a pass later.
click "$dialog" 176 482
kept=$(wait_settled 30) || fail "the import did not stop"
[ "$kept" -gt 0 ] && [ "$kept" -lt "$total" ] || fail "not a partial import after Stop: $kept rows"
[ "$(sql "select count(*) from intake")" = "$kept" ] || fail "the rows inserted and the rows kept differ"
shot "$dialog" import_stopped
echo "stopped after $kept files"

step "Import again: the files stored before are passed over, the others added"
activate "$dialog"
keys alt+i
for _ in $(seq 1 120); do
  [ "$(sql "select count(*) from files")" = "$total" ] && break
  sleep 0.5
done
[ "$(wait_settled 5)" = "$total" ] || fail "not every file was imported: $(sql "select count(*) from files")"
[ "$(sql "select count(*) from intake")" = "$total" ] || fail "a file was inserted twice"
[ "$(sql "select count(distinct name) from files")" = "$total" ] || fail "a file name is in the table twice"
shot "$dialog" import_done
close_job_dialog "$dialog"

step "Tools > Export Lob: every row to a new folder, named by name and ext"
dialog=$(open_tool 1 "Export Lob") || exit 1
activate "$dialog"
# File Name and File Extension: "By Field", then the field's combo.
click "$dialog" 55 273
keys Tab
type_text name
click "$dialog" 55 366
keys Tab
type_text ext
keys alt+o
type_text "$out"
shot "$dialog" export_filled
keys alt+e
slow_program
sleep 1
shot_now "$dialog" export_running
wait "$SLOW_PID"
for _ in $(seq 1 120); do
  [ "$(ls "$out" | wc -l)" -ge "$total" ] && break
  sleep 0.5
done
sleep 1.5
shot "$dialog" export_done
diff -r "$src" "$out" >"$WORK/export.diff" || fail "the exported files differ: $(head -n 5 "$WORK/export.diff")"
close_job_dialog "$dialog"

step "Tools > Merge: every value into one file"
dialog=$(open_tool 2 "Merge LOBs to a file") || exit 1
activate "$dialog"
keys alt+o
type_text "$merged"
shot "$dialog" merge_filled
keys alt+s
slow_program
sleep 1
shot_now "$dialog" merge_running
wait "$SLOW_PID"
for _ in $(seq 1 120); do
  [ -f "$merged" ] && break
  sleep 0.5
done
sleep 1.5
shot "$dialog" merge_done
# The merger's query has no order: the rows come in the table's order, each
# value followed by CR LF.
sql "select name || '.' || ext from files order by rowid" |
  perl -e 'my $dir = shift; binmode STDOUT; while (my $f = <STDIN>) { chomp $f;
           open(my $h, "<:raw", "$dir/$f") or die "$f: $!"; local $/; print <$h>, "\r\n"; }' "$src" \
  >"$WORK/expected.bin" || fail "the expected merge was not made"
cmp "$merged" "$WORK/expected.bin" || fail "the merged file is not the files in the table's order"
close_job_dialog "$dialog"
