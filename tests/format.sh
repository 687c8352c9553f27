#!/usr/bin/env bash
# The C++ sources are as .clang-format describes them: fails with the
# places that differ.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
find src tests bench \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 | sort -z |
    xargs -0 clang-format --dry-run --Werror
