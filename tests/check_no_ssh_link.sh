#!/bin/sh
# Fails when the program's executable names libssh among the libraries the
# dynamic loader maps at start: libssh is opened only for an SSH tunnel.
# Usage: check_no_ssh_link.sh EXECUTABLE
set -eu
needed=$(readelf -d "$1" | grep '(NEEDED)') || { echo "no NEEDED entries read from $1"; exit 1; }
if echo "$needed" | grep -i 'libssh'; then
    echo "the executable is linked against libssh"
    exit 1
fi
echo "no libssh among the executable's needed libraries"
