# Tests that need more than Qt and a compiler: an X server, a browser, a
# screen reader, a linter, the browser edition's build. Where one of these
# is missing the test is still listed, and CTest reports it as skipped: a
# stand-in prints "skipped: <tool> is not installed" and exits 77, and the
# test carries the label "missing: <tool>" (shown in CTest's label summary).
# So a plain `cmake -S . -B build && cmake --build build && ctest --test-dir
# build` works on a machine with only Qt, a compiler and CMake. make test
# installs everything first (scripts/install-deps) and fails if any test
# did not run.
#
#   velmora_find_tools(VAR TOOL...)
#       VAR lists the TOOLs (program names) that are not installed; the
#       path of each one found is the cache variable VELMORA_TOOL_<TOOL>.
#   velmora_skipped_test(NAME WHAT...)
#       the stand-in for the test NAME, reported as skipped because WHAT
#       (tools, libraries) is not installed.
#   velmora_add_test(NAME name [NEEDS TOOL...] [MISSING WHAT...]
#                    [NEEDS_FILE PATH WHAT] COMMAND command [args...])
#       add_test, or the stand-in if a TOOL is missing or MISSING names
#       anything (a library the caller did not find). NEEDS_FILE is
#       checked when the test runs (the browser edition is built after this
#       build is configured): without PATH the test is skipped, saying that
#       WHAT is missing.
#
# CTest reports exit status 77 as skipped only for tests with the property
# SKIP_RETURN_CODE 77: the stand-ins, the tests with NEEDS_FILE, and those
# run through tests/desktop/fontsets.sh (cmake/testmatrix.cmake), which
# exits so when a font set or the Japanese locale is missing.

include_guard(GLOBAL)

function(velmora_find_tools missing_var)
    set(missing)
    foreach(tool IN LISTS ARGN)
        # Where Debian keeps the programs that are not on PATH.
        set(hints)
        if(tool STREQUAL "at-spi-bus-launcher")
            set(hints /usr/libexec /usr/lib/at-spi2-core)
        elseif(tool STREQUAL "MiniBrowser")
            set(hints /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/webkit2gtk-4.1
                      /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/webkit2gtk-4.0)
        elseif(tool STREQUAL "python3")
            set(hints /usr/bin)   # Debian's, before any other on PATH
        endif()
        find_program(VELMORA_TOOL_${tool} ${tool} HINTS ${hints} DOC "${tool}, which tests run")
        if(NOT VELMORA_TOOL_${tool})
            list(APPEND missing ${tool})
        endif()
    endforeach()
    set(${missing_var} ${missing} PARENT_SCOPE)
endfunction()

function(velmora_skipped_test name)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/needs.sh --missing ${ARGN})
    list(TRANSFORM ARGN PREPEND "missing: " OUTPUT_VARIABLE labels)
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 LABELS "${labels}")
    # Listed at the end of the configure, a matrix's cells in one line.
    list(JOIN ARGN ", " what)
    string(REGEX REPLACE "\\[.*" "[...]" shown "${name}")
    set_property(GLOBAL APPEND PROPERTY VELMORA_SKIPPED_TESTS "${shown}: ${what}")
endfunction()

function(velmora_add_test)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME" "NEEDS;MISSING;NEEDS_FILE;COMMAND")
    velmora_find_tools(missing ${arg_NEEDS})
    list(PREPEND missing ${arg_MISSING})
    if(missing)
        velmora_skipped_test(${arg_NAME} ${missing})
    elseif(arg_NEEDS_FILE)
        add_test(NAME ${arg_NAME} COMMAND ${CMAKE_SOURCE_DIR}/tests/needs.sh --file ${arg_NEEDS_FILE} -- ${arg_COMMAND})
        set_tests_properties(${arg_NAME} PROPERTIES SKIP_RETURN_CODE 77)
    else()
        add_test(NAME ${arg_NAME} COMMAND ${arg_COMMAND})
    endif()
endfunction()

function(velmora_report_skipped_tests)
    get_property(skipped GLOBAL PROPERTY VELMORA_SKIPPED_TESTS)
    if(skipped)
        list(REMOVE_DUPLICATES skipped)
        list(JOIN skipped "\n     " lines)
        message(STATUS "Tests to be skipped, for want of their tools (scripts/install-deps installs them):\n"
                       "     ${lines}")
    endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL velmora_report_skipped_tests)
