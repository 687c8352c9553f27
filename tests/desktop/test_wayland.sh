#!/usr/bin/env bash
# The real program under a Wayland compositor, as in a Wayland session on a
# school PC: a headless weston (desktop shell) with its own runtime folder
# and socket, and no X display at all.
#   test_wayland.sh PROGRAM WESTON_MODULE ENTRY_DIR
# WESTON_MODULE is westonrequests.so (the compositor's resize and close
# requests, see westonrequests.c); ENTRY_DIR holds the desktop entry as it
# is installed (the build folder).
# What the program asks of the compositor is read from weston's protocol
# log. For each case of the table below the window must:
# - come up on the wayland platform with nothing at all on stderr,
# - be titled 「Velmora」　（Quindel）, with the app id that names its
#   desktop entry,
# - be fixed at 735 x 485 (minimum = maximum) and keep its size when the
#   compositor proposes another one, its buffers at the output's scale,
# - close on the compositor's close request with exit status 0.
# Every wait is for a line in the log or for the process, with a deadline.
set -euo pipefail
program=$1 module=$2 entries=$3
title='「Velmora」　（Quindel）'
width=735 height=485

#     output scale  how the program is started
cases=(
    "1  QT_QPA_PLATFORM=wayland"
    "2  QT_QPA_PLATFORM=wayland"
    "1  XDG_SESSION_TYPE=wayland"   # a session's choice, as on KDE or weston
)

runtime=$(mktemp -d)   # mode 0700, as weston and Qt want it
weston_pid= app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$runtime"
}
trap cleanup EXIT
fail() { echo "FAIL [$case]: $*"; [ -s "$runtime/log" ] && grep -v '\[proto\]' "$runtime/log" | tail -n 20; exit 1; }

# Waits until CONDITION (a shell command) holds, for at most 30 s.
wait_until() {
    local what=$1 deadline=$((SECONDS + 30)); shift
    until "$@"; do
        [ $SECONDS -lt $deadline ] || fail "timed out waiting for $what"
        [ -z "$app_pid" ] || kill -0 "$app_pid" 2>/dev/null || fail "the program ended while waiting for $what"
        kill -0 "$weston_pid" 2>/dev/null || fail "weston ended while waiting for $what"
        sleep 0.05
    done
}

# The program's own protocol lines, copied to $runtime/lines: its client
# is the one with a toplevel.
read_lines() {
    local client
    client=$(grep -oE 'client 0x[0-9a-f]+ rq xdg_surface@[0-9]+\.get_toplevel' "$runtime/log" | sed -n 1p | cut -d' ' -f2)
    [ -n "$client" ] || { : >"$runtime/lines"; return; }
    grep -F "client $client " "$runtime/log" | sed -E 's/.*client 0x[0-9a-f]+ //' >"$runtime/lines"
}
has_line() { read_lines; grep -qE "$1" "$runtime/lines"; }

for case in "${cases[@]}"; do
    read -r scale launch <<<"$case"
    rm -f "$runtime"/*
    LC_ALL=C XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket=wayland-test \
        --no-config --idle-time=0 --scale="$scale" --modules="$module" \
        --logger-scopes=log,proto --log="$runtime/log" >/dev/null 2>&1 &
    weston_pid=$!
    wait_until "weston's socket" test -S "$runtime/wayland-test"

    env -u DISPLAY -u QT_QPA_PLATFORM -u QT_SCALE_FACTOR -u XDG_CURRENT_DESKTOP -u XDG_SESSION_DESKTOP XDG_RUNTIME_DIR="$runtime" \
        WAYLAND_DISPLAY=wayland-test "$launch" "$program" >"$runtime/stdout" 2>"$runtime/stderr" &
    app_pid=$!

    # Mapped: a buffer attached to the toplevel's surface and committed.
    wait_until "the window" has_line '^rq wl_surface@[0-9]+\.attach\(wl_buffer@'
    surface=$(grep -oE 'get_xdg_surface\(new id xdg_surface@[0-9]+, wl_surface@[0-9]+' "$runtime/lines" | sed -n 1p | grep -oE 'wl_surface@[0-9]+$')
    wait_until "the first frame" has_line "^rq $surface\.commit\(\)"
    first_geometry=$(grep -oE 'set_window_geometry\([^)]*\)' "$runtime/lines" | tail -n 1)

    # The compositor proposes its whole output; the window answers (acks)
    # and commits, keeping its size.
    kill -USR2 "$weston_pid"
    wait_until "the size proposal" grep -q 'westonrequests: proposing' "$runtime/log"
    proposal=$(grep -oE 'westonrequests: proposing [0-9]+x[0-9]+' "$runtime/log" | grep -oE '[0-9]+x[0-9]+' | sed 's/x/, /')
    wait_until "the size proposal" has_line "^ev xdg_toplevel@[0-9]+\\.configure\\($proposal, "
    # Its serial is on the xdg_surface.configure that follows.
    serial=$(grep -A1 -E "^ev xdg_toplevel@[0-9]+\\.configure\\($proposal, " "$runtime/lines" |
             grep -oE '^ev xdg_surface@[0-9]+\.configure\([0-9]+\)' | sed -n 1p | grep -oE '[0-9]+\)$' | tr -d ')')
    wait_until "the answer to the proposal" has_line "^rq xdg_surface@[0-9]+\.ack_configure\($serial\)"
    commits_after_ack() { read_lines; sed -n "/ack_configure($serial)/,\$p" "$runtime/lines" | grep -E "^rq $surface\.commit\(\)" >/dev/null; }
    wait_until "a frame after the proposal" commits_after_ack

    kill -USR1 "$weston_pid"
    wait_until "the program to end" eval '! kill -0 "$app_pid" 2>/dev/null'
    status=0; wait "$app_pid" || status=$?
    app_pid=
    kill "$weston_pid"; wait "$weston_pid" 2>/dev/null || true
    weston_pid=

    read_lines
    lines=$(cat "$runtime/lines")
    [ "$status" -eq 0 ] || fail "exit status $status (stderr: $(cat "$runtime/stderr"))"
    [ ! -s "$runtime/stderr" ] || fail "stderr is not empty: $(cat "$runtime/stderr")"
    grep -qF "rq xdg_toplevel@" <<<"$lines" || fail "no Wayland toplevel: not on the wayland platform"
    grep -qF "ev xdg_toplevel@" <<<"$lines" && grep -qE '^ev xdg_toplevel@[0-9]+\.close\(\)' <<<"$lines" ||
        fail "the close request never reached the window"

    titles=$(grep -oE 'set_title\(".*"\)' <<<"$lines" | sort -u)
    [ "$titles" = "set_title(\"$title\")" ] || fail "titles: $titles"
    app_ids=$(grep -oE 'set_app_id\("[^"]*"\)' <<<"$lines" | sort -u)
    app_id=$(sed -E 's/set_app_id\("(.*)"\)/\1/' <<<"$app_ids")
    [ "$(wc -l <<<"$app_ids")" -eq 1 ] && [ -n "$app_id" ] || fail "app ids: $app_ids"
    [ -f "$entries/$app_id.desktop" ] || fail "the app id $app_id names no desktop entry in $entries"

    sizes=$(grep -oE 'set_(min|max)_size\([0-9]+, [0-9]+\)' <<<"$lines" | sed -E 's/set_(min|max)_size//' | sort -u)
    [ "$sizes" = "($width, $height)" ] || fail "minimum and maximum sizes: $(tr '\n' ' ' <<<"$sizes")"

    # The window geometry (the client area and the decoration Qt draws)
    # never changes, and every buffer has that size at the output's scale.
    geometries=$(grep -oE 'set_window_geometry\([^)]*\)' <<<"$lines" | sort -u)
    [ "$geometries" = "$first_geometry" ] || fail "the window geometry changed: $(tr '\n' ' ' <<<"$geometries")"
    read -r _ _ gw gh <<<"$(grep -oE '[0-9]+' <<<"$first_geometry" | tr '\n' ' ')"
    [ "$gw" -ge "$width" ] && [ "$gw" -le $((width + 40)) ] && [ "$gh" -ge "$height" ] && [ "$gh" -le $((height + 60)) ] ||
        fail "window geometry $first_geometry is not the client area and a decoration"
    buffers=$(grep -oE 'create_buffer\(new id wl_buffer@[0-9]+, [0-9]+, [0-9]+, [0-9]+' <<<"$lines" |
              awk -F', ' '{ print $3 "x" $4 }' | sort -u)
    [ "$buffers" = "$((gw * scale))x$((gh * scale))" ] || fail "buffer sizes $(tr '\n' ' ' <<<"$buffers") at scale $scale"
    grep -qE "^rq $surface\.set_buffer_scale\($scale\)" <<<"$lines" || fail "buffer scale is not $scale"

    echo "ok [$case]: title, app id $app_id, fixed ${width}x${height} (window $gw x $gh, buffers $buffers; ${proposal/, /x} proposed, kept), closed with status 0"
done
