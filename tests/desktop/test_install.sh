#!/usr/bin/env bash
# Installs into a scratch prefix and checks what a school's IT staff and
# their software centre expect: every file in its standard place under the
# one application id, and the desktop entry and metainfo valid.
set -euo pipefail
export LC_ALL=C   # the output of identify is read
build=$1
id=$2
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
# What Debian wants beside every program: copyright, changelog, manual pages.
expect share/doc/velmora/copyright
expect share/doc/velmora/changelog.gz
expect share/man/man1/velmora.1.gz
expect share/man/ja/man1/velmora.1.gz

desktop-file-validate "$prefix/share/applications/$id.desktop"
grep -qx 'Categories=Education;Math;' "$prefix/share/applications/$id.desktop"
grep -q '^Name\[ja\]=' "$prefix/share/applications/$id.desktop"
# The window's class, so that docks group the window under the entry.
grep -qx 'StartupWMClass=velmora' "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
