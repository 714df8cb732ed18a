# Opens the field editor on one sample value of each kind (plain text, rich
# text, XML, JSON, HTML, a PNG picture, bytes) through "View/Edit Data" and
# the grid's cell button; the editor picks the tab that fits the value.

step "prepare a database with one sample value of each kind"
samples="$WORK/samples"
mkdir -p "$samples"
cat > "$samples/text" <<'TXT'
Minutes of the planning meeting

1. The archive moves to the new server on Friday.
2. Scanned contracts are kept as PDF, one file per contract.
3. Next meeting: Tuesday, 10:00.
TXT
cat > "$samples/rtf" <<'RTF'
{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss DejaVu Sans;}}{\colortbl;\red192\green0\blue0;\red0\green64\blue160;}
\f0\fs32{\b Quarterly report}\par
\fs22 Sales rose by {\cf1\b 12 %} in the third quarter.\par
{\i Caf\'e9 prices} stay at {\cf2 3,50 \u8364?} a cup.\par
{\ul Underlined}, {\strike struck out} and {\b\i bold italic} text.\par
}
RTF
cat > "$samples/xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<invoice number="2026-0042" date="2026-12-14">
  <customer id="17">Northwind Traders</customer>
  <!-- one line per item -->
  <line sku="A-100" quantity="3" price="12.50"/>
  <line sku="B-220" quantity="1" price="99.00"/>
  <total currency="EUR">136.50</total>
</invoice>
XML
cat > "$samples/json" <<'JSON'
{
  "id": 42,
  "name": "Scanner settings",
  "duplex": true,
  "resolution": [300, 600],
  "profile": { "color": "gray", "compression": null }
}
JSON
cat > "$samples/html" <<'HTML'
<html><body>
<h2 style="color:#20508a">Release notes</h2>
<p>This version <b>imports</b> whole folders and <i>exports</i> to files.</p>
<ul><li>Faster import</li><li>Merged output</li><li>Encrypted databases</li></ul>
<table border="1" cellpadding="4"><tr><th>Files</th><th>Seconds</th></tr><tr><td>2000</td><td>0.4</td></tr></table>
</body></html>
HTML
convert -size 320x200 gradient:'#2060a0-#a0d0f0' -fill '#f0c020' -draw 'circle 240,60 270,60' \
  -fill '#306030' -draw 'polygon 0,200 90,110 170,170 250,120 320,170 320,200' "$samples/png.png" \
  || fail "no sample picture"
# Bytes: the other samples, compressed.
cat "$samples/text" "$samples/rtf" "$samples/xml" "$samples/json" | gzip -9 -n -c > "$samples/binary"
hex() { od -An -v -tx1 "$1" | tr -d ' \n'; }
make_database "$WORK/samples.db" <<SQL
create table samples(id integer primary key, kind varchar(20), doc text, data blob);
insert into samples(kind, doc) values('text', cast(x'$(hex "$samples/text")' as text));
insert into samples(kind, doc) values('rtf', cast(x'$(hex "$samples/rtf")' as text));
insert into samples(kind, doc) values('xml', cast(x'$(hex "$samples/xml")' as text));
insert into samples(kind, doc) values('json', cast(x'$(hex "$samples/json")' as text));
insert into samples(kind, doc) values('html', cast(x'$(hex "$samples/html")' as text));
insert into samples(kind, data) values('png', x'$(hex "$samples/png.png")');
insert into samples(kind, data) values('binary', x'$(hex "$samples/binary")');
SQL

step "log on and open the table's data"
open_first_table_data "$WORK/samples.db"
shot "$main" grid

step "open the editor on each row: the text column for the first five, the"
step "large-object column for the picture and the bytes"
keys Left
for kind in text rtf xml json html png binary; do
  [ "$kind" = png ] && keys End
  keys space
  editor=$(wait_window "Column: (doc|data)" 5) || fail "no field editor for the $kind value"
  shot "$editor" "editor_$kind"
  activate "$editor"
  keys Escape
  wait_gone "$editor" 5 || fail "the field editor stayed open"
  activate "$main"
  keys Down
done
