#!/usr/bin/env bash
# Builds the Debian package into a scratch folder, as `make package` does,
# and checks it as a school's IT staff and Debian's own tools would:
# lintian with its pedantic checks reports no error and no warning (every
# tag it finds is shown), and the control fields name a real maintainer and
# recommend the Wayland platform plugin.
#   test_package.sh BUILD_DIR
set -euo pipefail
export LC_ALL=C   # the output of dpkg-deb and lintian is read
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack -G DEB -B "$out" --config "$build/CPackConfig.cmake" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log"; fail "cpack could not build the package"; }
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}

# lintian refuses nothing as root but says so on stderr; the tags go to stdout.
tags=$(lintian --pedantic --info --fail-on error,warning "$deb" 2>"$out/lintian.err") ||
    { echo "$tags"; cat "$out/lintian.err"; fail "lintian found errors or warnings"; }
[ -z "$tags" ] || echo "$tags"

field() { dpkg-deb --field "$deb" "$1"; }
maintainer=$(field Maintainer)
[[ $maintainer =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is not a name and an address: $maintainer"
[[ $maintainer != *.invalid\> && $maintainer != *.example\> ]] || fail "Maintainer has no real address: $maintainer"
[[ ", $(field Recommends)," == *", qt6-wayland,"* ]] || fail "Recommends: $(field Recommends) has no qt6-wayland"

echo "$(basename "$deb"): lintian --pedantic finds no error and no warning; Maintainer $maintainer"
