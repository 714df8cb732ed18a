#!/bin/sh
# Installs what is missing, builds, and runs every test.
set -eu
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-deps.sh" --tests
"$top/scripts/build.sh" --tests
cd "$top/build"
exec ctest --output-on-failure --parallel "$(nproc)"
