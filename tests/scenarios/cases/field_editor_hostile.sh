# Opens the field editor on an HTML value that names a fifo, a device, a
# local picture and a local style sheet. The window shows the value at once
# without any of them, answers tab changes, and closes; nothing reads the
# fifo.

step "prepare a fifo, a local picture and style sheet, and the hostile value"
fifo="$WORK/hostile.fifo"
mkfifo "$fifo" || fail "no fifo"
# A reader that opens the fifo unblocks this writer, which notes it and
# closes, so that the reader ends instead of hanging; it gives up on its own.
timeout 120 sh -c 'exec 3>"$1"; echo opened > "$2"' sh "$fifo" "$WORK/fifo.opened" &
FIFO_WRITER=$!
convert -size 120x80 xc:'#c02020' "$WORK/local.png" || fail "no local picture"
echo 'p { color: #c02020; font-size: 40pt }' > "$WORK/local.css"
inline=$(convert -size 90x30 xc:'#2060a0' png:- | base64 -w0)
cat > "$WORK/hostile.html" <<HTML
<html><head><link rel="stylesheet" href="$WORK/local.css">
<style>@import url(file://$WORK/local.css);</style></head><body>
<h2>A value from a stranger</h2>
<p>The pictures below name a fifo, a device and a file of this computer; the view shows none of them.</p>
<p>fifo: <img src="$fifo"> device: <img src="/dev/zero"> file: <img src="file://$WORK/local.png">
relative: <img src="local.png"></p>
<p>An inline picture is shown: <img src="data:image/png;base64,$inline"></p>
<p>End of the value.</p>
</body></html>
HTML
hex() { od -An -v -tx1 "$1" | tr -d ' \n'; }
make_database "$WORK/hostile.db" <<SQL
create table pages(id integer primary key, doc text);
insert into pages(doc) values(cast(x'$(hex "$WORK/hostile.html")' as text));
SQL

step "log on and open the table's data"
open_first_table_data "$WORK/hostile.db"

step "open the editor on the value: it shows the Html tab at once"
keys space
editor=$(wait_window "Column: doc" 5) || fail "no field editor for the hostile value"
shot "$editor" editor_html_hostile

step "change tabs and back, then close: each within a few seconds"
activate "$editor"
click "$editor" 30 62
sleep 0.5
shot "$editor" editor_text_after
click "$editor" 170 62
sleep 0.5
activate "$editor"
keys Escape
wait_gone "$editor" 5 || fail "the field editor did not close"
[ -e "$WORK/fifo.opened" ] && fail "the fifo named by the value was opened"
kill "$FIFO_WRITER" 2>/dev/null
wait "$FIFO_WRITER" 2>/dev/null
true
