#!/bin/sh
# Installs what is missing, builds, and runs every test.
set -eu
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
cd "$top/build"
exec ctest --output-on-failure --parallel "$(nproc)"
