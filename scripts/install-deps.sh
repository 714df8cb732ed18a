#!/bin/sh
# Installs from Debian 12 what the project needs and does nothing when all of
# it is there. Runs as root, or through sudo when that is available.
#   install-deps.sh           what building and running the program needs
#   install-deps.sh --tests   that, and what the tests and benchmarks need
# No service is started or left enabled: an SSH server installed here for the
# tunnel tests (which start their own sshd on a free port) is marked not to run.
set -eu

# Building and running the program. libssh-4 is named on its own: the program
# opens it at run time, for an SSH tunnel.
PROGRAM="build-essential cmake ninja-build pkg-config npm
qt6-base-dev libgl-dev libqscintilla2-qt6-dev libssh-dev libssh-4 libssl-dev zlib1g-dev
qt6-image-formats-plugins libqt6svg6"

# The tests: GoogleTest, an SSH server and client for the tunnel tests, the
# virtual display with its window manager, keyboard driver and screenshots, the
# accessibility bus and the screen reader for the window scenarios, and the
# sqlite3 shell and timing tools of the benchmarks.
TESTS="libgtest-dev libgmock-dev openssh-server openssh-client xvfb xauth x11-utils
openbox xdotool imagemagick fonts-dejavu-core fonts-dejavu-extra
sqlite3 time python3
at-spi2-core dbus-daemon dbus-bin python3-gi gir1.2-atspi-2.0 orca"

case "${1:-}" in
  "") PACKAGES="$PROGRAM" ;;
  --tests) PACKAGES="$PROGRAM $TESTS" ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
# npm may come with Node.js from elsewhere; only ask Debian for it when absent.
case " $missing " in
  *" npm "*) command -v npm >/dev/null 2>&1 && missing=$(echo "$missing" | sed 's/ npm / /; s/ npm$//') ;;
esac
[ -z "$(echo "$missing" | tr -d ' ')" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi

# Debian's SSH server neither starts nor starts at boot while this file exists
# (its service and init script check it); set it only when the server is new
# here, so an SSH server the machine already runs stays as it is.
case " $missing " in
  *" openssh-server "*)
    $SUDO mkdir -p /etc/ssh
    $SUDO touch /etc/ssh/sshd_not_to_be_run ;;
esac

# No package starts a service while it is installed here.
policy=/usr/sbin/policy-rc.d
own_policy=0
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
  $SUDO chmod 755 "$policy"
  own_policy=1
fi
cleanup() { if [ "$own_policy" = 1 ]; then $SUDO rm -f "$policy"; fi; }
trap cleanup EXIT

echo "Installing:$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null

# The SSH server's service is not left enabled either.
case " $missing " in
  *" openssh-server "*)
    if command -v deb-systemd-helper >/dev/null 2>&1; then
      $SUDO deb-systemd-helper disable ssh.service ssh.socket >/dev/null 2>&1 || true
    fi
    if command -v update-rc.d >/dev/null 2>&1; then
      $SUDO update-rc.d ssh disable >/dev/null 2>&1 || true
    fi ;;
esac
