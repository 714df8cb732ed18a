# Logs on through an SSH tunnel to a server that accepts the connection and
# never answers: the logon dialog stays alive, says where it connects to and
# offers Cancel; Cancel ends the attempt at once (the server sees the
# connection closed) and the dialog stays open for another try.

step "a server that accepts and stays silent"
command -v python3 >/dev/null || fail "python3 is not installed (scripts/install-deps.sh --tests)"
silent="$WORK/silent"
python3 - "$silent" <<'PY' &
import socket, sys
mark = sys.argv[1]
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(5)
open(mark + ".port", "w").write(str(server.getsockname()[1]))
client, _ = server.accept()
open(mark + ".accepted", "w").close()
while client.recv(4096):
    pass
open(mark + ".closed", "w").close()
PY
SILENT_PID=$!
trap 'kill "$SILENT_PID" 2>/dev/null; cleanup' EXIT
for _ in $(seq 1 300); do [ -s "$silent.port" ] && break; sleep 0.1; done
[ -s "$silent.port" ] || fail "the silent server did not start"
port=$(cat "$silent.port")

db="$WORK/tunnel.db"
make_database "$db" <<'SQL'
create table documents(id integer primary key, name text, body blob);
SQL

step "start; fill in the file and the SSH page"
start_program
wait_window "Quillary" 15 >/dev/null || fail "no main window"
logon=$(wait_window "Logon - SqliteQuillary" 10) || fail "no logon dialog"
activate "$logon"
keys alt+f
type_text "$db"
# The SSH page; the focus goes to its check box.
keys ctrl+Tab space
keys alt+h
type_text "127.0.0.1"
keys alt+o ctrl+a
type_text "$port"
keys alt+u
type_text "tester"
keys alt+w
type_text "not sent"
shot "$logon" logon_ssh_page

step "connect; the dialog stays alive while the server says nothing"
# The Connect button is the default one.
keys Return
for _ in $(seq 1 50); do [ -e "$silent.accepted" ] && break; sleep 0.1; done
[ -e "$silent.accepted" ] || fail "the program did not connect to the SSH server"
sleep 1
window_exists "Logon - SqliteQuillary" || fail "the logon dialog went away"
shot "$logon" logon_ssh_connecting
[ -e "$silent.closed" ] && fail "the connection ended by itself"

step "Cancel ends the attempt at once; the dialog stays"
# Cancel stands in the place of Help, at the right end of the button row.
eval "$(xdotool getwindowgeometry --shell "$logon" | grep -E '^(WIDTH|HEIGHT)=')"
click "$logon" $((WIDTH - 50)) $((HEIGHT - 22))
# At once, as against the 15 s time-out; the wait allows for a busy machine.
for _ in $(seq 1 30); do [ -e "$silent.closed" ] && break; sleep 0.1; done
[ -e "$silent.closed" ] || fail "the connection was still open 3 s after Cancel"
window_exists "Logon - SqliteQuillary" || fail "the logon dialog closed on Cancel"
shot "$logon" logon_ssh_cancelled
kill "$SILENT_PID" 2>/dev/null
