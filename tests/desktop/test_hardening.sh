#!/usr/bin/env bash
# Checks that the built program carries the hardening a school's IT staff
# expect: position independence, full RELRO, stack protector, fortified
# libc calls.
set -euo pipefail
export LC_ALL=C   # readelf's words are translated in other locales
binary=$1
compile_commands=$2
fail() { echo "FAIL: $*"; exit 1; }

header=$(readelf -hW "$binary")
segments=$(readelf -lW "$binary")
dynamic=$(readelf -dW "$binary")
symbols=$(readelf --dyn-syms -W "$binary")
producer=$(readelf --debug-dump=info "$binary" 2>/dev/null | grep DW_AT_producer || true)

grep -q 'Type:.*DYN' <<<"$header" || fail "not a position-independent executable"
grep -q 'GNU_RELRO' <<<"$segments" || fail "no RELRO segment"
grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "RELRO is partial: no BIND_NOW"
grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || fail "no PIE flag"
grep -q '__stack_chk_fail' <<<"$symbols" || fail "no stack protector"
grep -q -- '-fstack-protector-strong' <<<"$producer" || fail "not built with -fstack-protector-strong"

# The program calls nothing glibc fortifies, so no __*_chk import can show
# it; every translation unit must have been compiled with it and optimised.
[ -f "$compile_commands" ] || fail "no $compile_commands"
units=$(grep -c '"command"' "$compile_commands")
fortified=$(grep '"command"' "$compile_commands" | grep -- '-D_FORTIFY_SOURCE=2' | grep -cE -- '-O[12s3]')
[ "$units" -gt 0 ] && [ "$units" = "$fortified" ] || fail "only $fortified of $units units fortified and optimised"
echo "hardened: PIE, full RELRO, stack protector, fortify ($units units)"
