#!/bin/sh
# Records what LibreOffice reads in the Rich view's documents made with
# LibreOffice: its text export of each such document, and of what the view
# saved after the key RichView.WhatItSavesWordProcessorsReadWithTheTypedKey
# types into it. Needs LibreOffice (Debian's libreoffice-writer-nogui), which
# the set-up does not install: the tests only read the recorded files.
#
# Usage: record.sh BUILD_DIR   (a build of the tests)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tests=$(cd "$1" && pwd)/tests
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/saved" "$work/original"
QUILLARY_RTF_SAVED_DIR="$work/saved" QT_QPA_PLATFORM=offscreen \
    "$tests/ui_tests" --gtest_filter='RichView.WhatItSavesWordProcessorsReadWithTheTypedKey' >/dev/null 2>&1 || true
for saved in "$work"/saved/*.rtf; do
    stem=$(basename "$saved" | cut -d. -f1)
    cp "$here/../$stem.rtf" "$work/original/"
done
# LibreOffice's text export: UTF-8, LF line ends.
soffice -env:UserInstallation="file://$work/profile" --headless \
    --convert-to 'txt:Text (encoded):UTF8,LF,,' --outdir "$here" "$work"/original/*.rtf "$work"/saved/*.rtf >/dev/null
