#!/usr/bin/env bash
# Installs into a scratch prefix and checks what a school's IT staff and
# their software centre expect: every file in its standard place under the
# one application id, and the desktop entry and metainfo valid.
set -euo pipefail
export LC_ALL=C   # the output of identify is read
build=$1
id=org.quindel.velmora
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

expect() { [ -f "$prefix/$1" ] || { echo "missing: $1"; exit 1; }; }
expect bin/velmora
expect share/applications/$id.desktop
expect share/metainfo/$id.metainfo.xml
expect share/icons/hicolor/scalable/apps/$id.svg
for size in 16 22 24 32 48 64 128 256; do
    expect share/icons/hicolor/${size}x${size}/apps/$id.png
    actual=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png")
    [ "$actual" = "${size}x${size}" ] || { echo "icon ${size}: is $actual"; exit 1; }
done
[ -x "$prefix/bin/velmora" ] || { echo "bin/velmora is not executable"; exit 1; }

desktop-file-validate "$prefix/share/applications/$id.desktop"
grep -qx 'Categories=Education;Math;' "$prefix/share/applications/$id.desktop"
grep -q '^Name\[ja\]=' "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
