#!/bin/sh
# Runs a test when what it needs is there; otherwise says what is missing
# and exits 77, which CTest reports as skipped (cmake/testtools.cmake).
#
#   needs.sh --missing WHAT...
#       stands in for a test whose tools are not installed.
#   needs.sh --file PATH WHAT -- COMMAND [ARGS...]
#       runs COMMAND if PATH exists.
set -eu
if [ "${1:-}" = --missing ]; then
    shift
    verb=is
    [ $# -eq 1 ] || verb=are
    what=$(printf '%s, ' "$@")
    echo "skipped: ${what%, } $verb not installed (scripts/install-deps installs every test's tools)"
    exit 77
fi
[ "${1:-}" = --file ] && [ $# -ge 5 ] && [ "$4" = -- ] || { sed -n '2,/^set -eu/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2; }
path=$2 what=$3
shift 4
if [ ! -e "$path" ]; then
    echo "skipped: $what is missing: no $path"
    exit 77
fi
exec "$@"
