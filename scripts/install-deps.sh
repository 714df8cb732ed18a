#!/bin/sh
# Installs what the project needs on Debian 12 and does nothing when all of it
# is there. Runs as root, or through sudo when that is available. libssh-4 is
# named on its own: the program opens it at run time, for an SSH tunnel.
set -eu

PACKAGES="build-essential cmake ninja-build pkg-config npm
qt6-base-dev libgl-dev libqscintilla2-qt6-dev libssh-dev libssh-4 libssl-dev
libgtest-dev libgmock-dev openssh-server openssh-client xvfb x11-utils
openbox xdotool imagemagick fonts-dejavu-core
sqlite3 time python3
qt6-image-formats-plugins libqt6svg6
at-spi2-core dbus-daemon dbus-bin python3-gi gir1.2-atspi-2.0 orca"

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
echo "Installing:$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
