#!/bin/sh
# Installs what is missing, builds, and starts the program: window mode
# without arguments, command-line mode with them (e.g. task=... logfile=...).
set -eu
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
exec "$top/build/SqliteQuillary" "$@"
