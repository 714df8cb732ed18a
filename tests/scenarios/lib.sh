# Shared helpers of the window scenarios. A scenario is a shell script that
# the runner (run.sh) sources after this file, inside a virtual X server
# with a window manager; it drives the program with these functions.
#
#   start_program            start the program (window mode, fresh config)
#   wait_window TITLE [SEC]  wait until a window titled TITLE (a regular
#                            expression, anchored) shows; prints its id
#   window_exists TITLE      true when such a window is there now
#   activate ID              raise and focus the window
#   keys KEY...              send keys to the focused window (xdotool names)
#   type_text TEXT           type text into the focused window
#   menu ALT_KEY STEPS...    open a menu with Alt+ALT_KEY, then send STEPS
#   menu_entry ALT_KEY KEY N open a menu, press KEY N times, then Return
#   click ID X Y [BUTTON]    click at X,Y inside the window (button 1 unless
#                            given)
#   shot ID NAME             screenshot of the window as $SHOTS/NAME.png
#   wait_gone ID [SEC]       wait until the window has closed
#   fail MESSAGE             end the scenario as failed
#   stop_program             end the program (also done at exit)
#   start_accessibility_bus  a session bus with the accessibility bus, for a
#                            program started afterwards
#   atspi CHECK ARGS...      read the program's windows over that bus
#                            (atspi_check.py says how)
#   start_orca               the screen reader Orca on that bus, for a
#                            program started afterwards; its words go to a
#                            file (no speech)
#   mark                     what Orca says from now on is what hear sees
#   hear TEXT [SEC]          wait until Orca has said TEXT (a fixed string,
#                            within one utterance) since the mark
#
# Variables: $EXE the program, $SHOTS the screenshot folder, $WORK a
# throw-away folder (configuration home, fonts), $PROGRAM_PID.

fail() {
  echo "FAIL: $*" >&2
  # What was on the screen, for the reader of the log.
  echo "windows shown:" >&2
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    echo "  $(xdotool getwindowname "$w" 2>/dev/null)" >&2
  done
  if [ -n "${SHOTS:-}" ] && mkdir -p "$SHOTS" && import -silent -window root "$SHOTS/failure.png" 2>/dev/null; then
    echo "the screen: $SHOTS/failure.png" >&2
  fi
  exit 1
}

step() {
  echo "-- $*"
}

# One font family, one style, one scale: pictures stay the same from run to
# run. Fontconfig sees only DejaVu Sans (and DejaVu Sans Mono for fixed
# pitch), so every family a widget asks for ends there.
pin_look() {
  fonts=/usr/share/fonts/truetype/dejavu
  mkdir -p "$WORK/fontconfig/fonts"
  for f in DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSans-Oblique.ttf DejaVuSans-BoldOblique.ttf \
           DejaVuSansMono.ttf DejaVuSansMono-Bold.ttf; do
    [ -f "$fonts/$f" ] || fail "font $f is missing (fonts-dejavu-core)"
    ln -s "$fonts/$f" "$WORK/fontconfig/fonts/$f"
  done
  cat > "$WORK/fontconfig/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>$WORK/fontconfig/fonts</dir>
  <cachedir>$WORK/fontconfig/cache</cachedir>
  <alias binding="same"><family>Sans Serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
</fontconfig>
CONF
  export FONTCONFIG_FILE="$WORK/fontconfig/fonts.conf"
  export QT_STYLE_OVERRIDE=Fusion
  export QT_SCALE_FACTOR=1
  export QT_FONT_DPI=96
  export QT_QPA_PLATFORM=xcb
  export QT_ENABLE_HIGHDPI_SCALING=0
  export LANG=C.UTF-8
}

# A virtual X server on a display number that the server itself picks
# (-displayfd: free and locked at once, so that parallel runs, ours or other
# programs', never share one); returns when it accepts connections. Sets
# DISPLAY and XVFB_PID; on failure sets START_FAULT and returns 1.
start_display() {
  : > "$WORK/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  # The number is written once the server accepts connections.
  deadline=$(( $(date +%s) + 30 ))
  while ! grep -q '^[0-9][0-9]*$' "$WORK/display"; do
    if ! kill -0 "$XVFB_PID" 2>/dev/null; then
      START_FAULT="the X server ended: $(tail -n 3 "$WORK/xvfb.log" | tr '\n' ' ')"
      return 1
    fi
    if [ "$(date +%s)" -ge "$deadline" ]; then
      START_FAULT="the X server did not report a display in 30 s"
      return 1
    fi
    sleep 0.05
  done
  DISPLAY=":$(cat "$WORK/display")"
  export DISPLAY
  xprop -root >/dev/null 2>&1 || { START_FAULT="display $DISPLAY does not answer"; return 1; }
}

# Starts openbox and returns once it manages the screen: the root window names
# a check window that exists and carries the manager's name. On failure sets
# START_FAULT (with openbox's own words) and returns 1.
start_window_manager() {
  mkdir -p "$WORK/openbox"
  # Its own home: runs side by side share no configuration or cache.
  HOME="$WORK/openbox" XDG_CONFIG_HOME="$WORK/openbox/config" XDG_CACHE_HOME="$WORK/openbox/cache" \
    openbox --sm-disable >"$WORK/openbox/log" 2>&1 &
  WM_PID=$!
  # Under a loaded machine openbox takes seconds; its end is seen at once.
  deadline=$(( $(date +%s) + 30 ))
  while [ "$(date +%s)" -lt "$deadline" ]; do
    check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
    if [ -n "$check" ] && xprop -id "$check" -notype _NET_WM_NAME 2>/dev/null | grep -q '"'; then
      return 0
    fi
    if ! kill -0 "$WM_PID" 2>/dev/null; then
      START_FAULT="the window manager ended: $(tail -n 3 "$WORK/openbox/log" | tr '\n' ' ')"
      WM_PID=""
      return 1
    fi
    sleep 0.1
  done
  START_FAULT="the window manager did not start in 30 s: $(tail -n 3 "$WORK/openbox/log" | tr '\n' ' ')"
  return 1
}

stop_display() {
  [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null && wait "$WM_PID" 2>/dev/null
  WM_PID=""
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
}

# The display and its window manager; a start that fails is said in the log
# and tried once more on a fresh display, a second failure ends the scenario.
start_screen() {
  for attempt in 1 2; do
    START_FAULT=""
    if start_display && start_window_manager; then
      return 0
    fi
    echo "attempt $attempt: $START_FAULT" >&2
    stop_display
  done
  fail "the display and window manager did not start twice: $START_FAULT"
}

# A session bus and the accessibility bus on it, as a desktop has them; the
# program started afterwards reports its windows there. Sets A11Y_PIDS.
start_accessibility_bus() {
  for tool in dbus-daemon dbus-send /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh --tests)"
  done
  : > "$WORK/session-bus"
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$WORK/session-bus" 2>"$WORK/dbus.log" &
  A11Y_PIDS="$!"
  for _ in $(seq 1 100); do
    grep -q . "$WORK/session-bus" && break
    sleep 0.05
  done
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$WORK/session-bus")
  [ -n "$DBUS_SESSION_BUS_ADDRESS" ] || fail "the session bus did not start: $(cat "$WORK/dbus.log")"
  export DBUS_SESSION_BUS_ADDRESS
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$WORK/a11y-bus.log" 2>&1 &
  A11Y_PIDS="$A11Y_PIDS $!"
  for _ in $(seq 1 100); do
    dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null \
      | grep -q 'unix:' && break
    sleep 0.1
  done
  dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null \
    | grep -q 'unix:' || fail "the accessibility bus did not start: $(cat "$WORK/a11y-bus.log")"
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

stop_accessibility_bus() {
  for pid in ${A11Y_PIDS:-}; do
    kill "$pid" 2>/dev/null
  done
  A11Y_PIDS=""
}

# atspi CHECK ARGS...: the bus reader (atspi_check.py) on the program.
atspi() {
  /usr/bin/python3 "$HERE/atspi_check.py" "$@" || fail "the screen reader's view: $1 ${2:-}"
}

# The screen reader Orca reading the programs on the accessibility bus,
# through orca_speech.py: every utterance lands in $WORK/orca.log as it is
# said. Returns once Orca has started.
start_orca() {
  [ -x /usr/bin/orca ] || fail "orca is not installed (scripts/install-deps.sh --tests)"
  mkdir -p "$WORK/orca-prefs" "$WORK/home"
  HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/home/data" \
    /usr/bin/python3 "$HERE/orca_speech.py" "$WORK/orca.log" "$WORK/orca-prefs" >"$WORK/orca.out" 2>&1 &
  A11Y_PIDS="$A11Y_PIDS $!"
  SAID_MARK=0
  hear "Screen reader on" 60
}

# Orca's utterances so far, one a line, without the keys it echoes.
said() {
  [ -f "$WORK/orca.log" ] || return 0
  grep -a "SPEECH OUTPUT: '" "$WORK/orca.log" | grep -av "' {'established" \
    | sed "s/.*SPEECH OUTPUT: '//; s/'{'established.*//"
}

mark() {
  SAID_MARK=$(said | wc -l)
}

hear() {
  tries=$(( ${2:-20} * 10 ))
  for _ in $(seq 1 "$tries"); do
    said | tail -n +$((SAID_MARK + 1)) | grep -qF -- "$1" && return 0
    if [ -n "${PROGRAM_PID:-}" ] && ! kill -0 "$PROGRAM_PID" 2>/dev/null; then
      fail "the program ended while waiting for Orca to say \"$1\""
    fi
    sleep 0.1
  done
  echo "Orca said since the mark:" >&2
  said | tail -n +$((SAID_MARK + 1)) | sed 's/^/  /' >&2
  fail "Orca did not say \"$1\""
}

start_program() {
  mkdir -p "$WORK/home" "$WORK/config"
  HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" "$EXE" >"$WORK/program.log" 2>&1 &
  PROGRAM_PID=$!
}

stop_program() {
  if [ -n "${PROGRAM_PID:-}" ] && kill -0 "$PROGRAM_PID" 2>/dev/null; then
    kill "$PROGRAM_PID" 2>/dev/null
    wait "$PROGRAM_PID" 2>/dev/null
  fi
  PROGRAM_PID=""
}

window_exists() {
  xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1
}

wait_window() {
  title="$1"
  tries=$(( ${2:-10} * 10 ))
  for _ in $(seq 1 "$tries"); do
    id=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    if [ -n "${PROGRAM_PID:-}" ] && ! kill -0 "$PROGRAM_PID" 2>/dev/null; then
      fail "the program ended while waiting for \"$title\""
    fi
    sleep 0.1
  done
  return 1
}

wait_gone() {
  tries=$(( ${2:-10} * 10 ))
  for _ in $(seq 1 "$tries"); do
    xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
    xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable' || return 0
    sleep 0.1
  done
  return 1
}

# Bounded: a window that a modal dialog blocks never becomes active.
activate() {
  timeout 5 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || timeout 5 xdotool windowfocus --sync "$1"
  sleep 0.3
}

keys() {
  for key in "$@"; do
    xdotool key --clearmodifiers "$key"
    sleep 0.15
  done
}

type_text() {
  xdotool type --delay 30 "$1"
}

menu() {
  keys "alt+$1"
  sleep 0.3
  shift
  keys "$@"
}

# menu_entry ALT_KEY KEY COUNT: opens the menu, presses KEY (Down, Up) COUNT
# times and chooses the entry reached with Return.
menu_entry() {
  steps=""
  i=0
  while [ $i -lt "$3" ]; do steps="$steps $2"; i=$((i + 1)); done
  # shellcheck disable=SC2086 # the steps are one key name each
  menu "$1" $steps Return
}

click() {
  xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"
  sleep 0.3
}

# Waits for painting to settle, then takes the window's picture.
shot() {
  sleep 0.7
  mkdir -p "$SHOTS"
  # -frame: with the window manager's title bar, so the caption shows.
  import -silent -frame -window "$1" "$SHOTS/$2.png" || fail "no screenshot of $2"
  echo "screenshot $SHOTS/$2.png"
}

# make_database FILE [PASSWORD] < SQL
# Makes a database file from the SQL read from standard input, with the
# program's own command line; with a password the file is encrypted.
make_database() {
  : > "$1"
  cat > "$WORK/make_database.sql"
  if [ -n "${2:-}" ]; then
    "$EXE" sql="$WORK/make_database.sql" database="$1" password="$2" logfile="$WORK/make_database.log" \
      || fail "the database $1 was not made: $(cat "$WORK/make_database.log")"
  else
    "$EXE" sql="$WORK/make_database.sql" database="$1" logfile="$WORK/make_database.log" \
      || fail "the database $1 was not made: $(cat "$WORK/make_database.log")"
  fi
}

# log_on FILE [PASSWORD]
# Waits for the logon dialog, types the file (and password) and connects;
# returns when the main window's caption names the file. Prints the main
# window's id.
log_on() {
  logon=$(wait_window "Logon - SqliteQuillary" 10) || fail "no logon dialog"
  activate "$logon"
  keys alt+f >&2
  type_text "$1"
  if [ -n "${2:-}" ]; then
    keys alt+p >&2
    type_text "$2"
  fi
  keys Return >&2
  wait_gone "$logon" 10 || fail "the logon dialog stayed open"
  wait_window "SqliteQuillary -- SQLite \\(.*\\)" 10 || fail "the caption does not name the database"
}

# The start-task dialog follows the first logon; close it when it comes.
close_start_task_dialog() {
  if start_task=$(wait_window "Start a task - SqliteQuillary" 3); then
    activate "$start_task"
    keys Escape
    wait_gone "$start_task" 5 || fail "the start-task dialog stayed open"
  fi
}

# Puts the keyboard focus into the object tree (the first control of the
# main window's left panel) by clicking into its empty lower part.
focus_tree() {
  click "$1" 100 500
}

# open_create_table MAIN
# Opens "Create Table" from the pop-up menu of the tree's Tables folder
# (opened with the Menu key); prints the dialog's id.
open_create_table() {
  activate "$1"
  focus_tree "$1"
  keys Home Down Menu
  sleep 0.3
  keys Down Down Return
  wait_window "Create Table" 5
}

# Puts the focus on the first cell of the grid of the SQL page that fills the
# main window's right side.
grid_first_cell() {
  click "$1" 358 310
  keys ctrl+Home
}

# open_first_table_data FILE
# Starts the program, logs on to FILE, opens "View/Edit Data" of its first
# table and puts the focus on the last column of the grid's first row. Sets
# main to the main window's id.
open_first_table_data() {
  start_program
  main=$(log_on "$1") || exit 1
  close_start_task_dialog
  activate "$main"
  focus_tree "$main"
  keys Home Down Down
  menu t Down Return
  grid_first_cell "$main"
  keys End
}
