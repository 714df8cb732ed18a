#!/bin/sh
# Configures and builds the project in ./build (Release).
#   build.sh           the program alone (no tests, no GoogleTest needed)
#   build.sh --tests   the program, its tests and benchmark tools
set -eu
cd "$(dirname "$0")/.."
case "${1:-}" in
  "") testing=OFF; target="--target SqliteQuillary" ;;
  --tests) testing=ON; target="" ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=$testing >/dev/null
cmake --build build --parallel "$(nproc)" $target
