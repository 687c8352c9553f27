#!/usr/bin/env bash
# Runs a command in one locale with one set of fonts, as on a classroom PC
# that has only those fonts installed:
#
#   tests/desktop/fontsets.sh [--dir DIR] LOCALE FONTS COMMAND [ARGS...]
#
# LOCALE   any locale, e.g. C.UTF-8 or ja_JP.UTF-8: set as LANG and LC_ALL.
#          Where the system has no ja_JP.UTF-8 (no root to generate it), a
#          private copy is compiled once with localedef into DIR/locale and
#          LOCPATH points there; the package `locales` provides its source.
# FONTS    font folders joined by "+": ipa (fonts-ipafont-gothic), noto
#          (fonts-noto-cjk), dejavu (fonts-dejavu-core); "both" is ipa+noto.
#          A private fontconfig file listing only those folders is written
#          to DIR and named in FONTCONFIG_FILE; the system's rules
#          (/etc/fonts/conf.d: aliases, hinting) still apply.
# DIR      where the fontconfig files and the private locale are kept
#          (default: ./fontsets). Runs in parallel share it safely.
#
# Without the font set's folders, or a locale it cannot compile, it runs
# nothing and exits 77, which CTest reports as skipped (see
# cmake/testtools.cmake; make test counts it as a failure).
#
# From CMake, one test per locale and font set, e.g. in tests/CMakeLists.txt
# (or with velmora_matrix_test() from cmake/testmatrix.cmake):
#
#   foreach(locale C.UTF-8 ja_JP.UTF-8)
#       foreach(fonts ipa noto both)
#           add_test(NAME test_window[${locale},${fonts}]
#                    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/desktop/fontsets.sh
#                            --dir ${CMAKE_BINARY_DIR}/fontsets ${locale} ${fonts}
#                            $<TARGET_FILE:test_window>)
#       endforeach()
#   endforeach()
#
# By hand: tests/desktop/fontsets.sh ja_JP.UTF-8 noto build/velmora
set -euo pipefail

dir=$PWD/fontsets
if [ "${1:-}" = "--dir" ]; then dir=$2; shift 2; fi
[ $# -ge 3 ] || { sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2; }
locale=$1 fonts=$2
shift 2
mkdir -p "$dir"

# Writes a file by renaming a finished temporary one, so parallel runs
# never read a half-written file.
publish() {  # publish TARGET < content
    local tmp; tmp=$(mktemp "$1.XXXXXX")
    cat >"$tmp"
    mv -f "$tmp" "$1"
}

# --- fonts
folders=()
for name in ${fonts//+/ }; do
    case $name in
        ipa)    folders+=(/usr/share/fonts/opentype/ipafont-gothic) ;;
        noto)   folders+=(/usr/share/fonts/opentype/noto) ;;
        dejavu) folders+=(/usr/share/fonts/truetype/dejavu) ;;
        both)   folders+=(/usr/share/fonts/opentype/ipafont-gothic /usr/share/fonts/opentype/noto) ;;
        *) echo "fontsets.sh: unknown font set \"$name\" (ipa, noto, dejavu, both)" >&2; exit 2 ;;
    esac
done
for folder in "${folders[@]}"; do
    [ -d "$folder" ] || { echo "fontsets.sh: $folder is missing (scripts/install-deps installs it)" >&2; exit 77; }
done
conf=$dir/fonts-${fonts}.conf
mkdir -p "$dir/fontcache"
{
    echo '<?xml version="1.0"?>'
    echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
    echo '<fontconfig>'
    printf '  <dir>%s</dir>\n' "${folders[@]}"
    echo '  <cachedir>/var/cache/fontconfig</cachedir>'
    echo "  <cachedir>$dir/fontcache</cachedir>"
    echo '  <include ignore_missing="yes">/etc/fonts/conf.d</include>'
    echo '</fontconfig>'
} | publish "$conf"
export FONTCONFIG_FILE=$conf

# --- locale
unset LANGUAGE LOCPATH
case $locale in
    C | POSIX | C.UTF-8 | C.utf8) ;;
    *)
        # glibc names "ja_JP.UTF-8" as "ja_JP.utf8" in `locale -a`.
        normal=$(sed -E 's/\.UTF-?8$/.utf8/I' <<<"$locale")
        if ! LC_ALL=C locale -a 2>/dev/null | grep -qixF "$normal"; then
            if [ ! -d "$dir/locale/$locale" ]; then
                source_name=${locale%%.*}
                tmp=$(mktemp -d "$dir/locale.XXXXXX")
                # localedef exits 1 on mere warnings; the result is checked below.
                LC_ALL=C localedef -i "$source_name" -f UTF-8 "$tmp/$locale" >/dev/null 2>&1 || true
                [ -f "$tmp/$locale/LC_CTYPE" ] || {
                    echo "fontsets.sh: cannot compile the locale $locale (needs the package locales)" >&2
                    rm -rf "$tmp"; exit 77; }
                mkdir -p "$dir/locale"
                mv -T "$tmp/$locale" "$dir/locale/$locale" 2>/dev/null || true   # another run may have won
                rm -rf "$tmp"
            fi
            export LOCPATH=$dir/locale
        fi
        ;;
esac
# Set for the command only: this shell need not know the locale.
exec env LANG="$locale" LC_ALL="$locale" "$@"
