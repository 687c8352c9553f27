# Tests run in the locales and with the Japanese font sets of classroom PCs.
#
#   velmora_matrix_test(NAME COMMAND program [args...]
#                       [LOCALES C.UTF-8 ja_JP.UTF-8]   (the default)
#                       [FONTS ipa noto both]           (the default)
#                       [ENVIRONMENT VAR=value ...]
#                       [PROPERTIES prop value ...]
#                       [NEEDS tool...] [MISSING what...]
#                       [NEEDS_FILE path what])
#
# adds one test NAME[locale,fonts] per locale and font set, run through
# tests/desktop/fontsets.sh (see its header): LANG and LC_ALL set to the
# locale, FONTCONFIG_FILE listing only that font set's folders. COMMAND's
# program is not looked up as a target: pass $<TARGET_FILE:target>.
# ENVIRONMENT is the tests' environment (e.g. ${VELMORA_TEST_ENV}, quoted or
# not); PROPERTIES go to set_tests_properties as they are (TIMEOUT 180,
# DEPENDS ..., one value each). NEEDS, MISSING and NEEDS_FILE are as for
# velmora_add_test (cmake/testtools.cmake); a test whose font set or locale
# is missing is reported as skipped too.

include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/testtools.cmake)

function(velmora_matrix_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "COMMAND;LOCALES;FONTS;ENVIRONMENT;PROPERTIES;NEEDS;MISSING;NEEDS_FILE")
    # PARSE_ARGV keeps a quoted list as one value, its semicolons escaped.
    string(REPLACE "\\;" ";" environment "${arg_ENVIRONMENT}")
    if(NOT arg_LOCALES)
        set(arg_LOCALES C.UTF-8 ja_JP.UTF-8)
    endif()
    if(NOT arg_FONTS)
        set(arg_FONTS ipa noto both)
    endif()
    cmake_path(SET fontsets NORMALIZE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tests/desktop/fontsets.sh)
    foreach(locale IN LISTS arg_LOCALES)
        foreach(fonts IN LISTS arg_FONTS)
            set(test "${name}[${locale},${fonts}]")
            velmora_add_test(NAME ${test} NEEDS ${arg_NEEDS} MISSING ${arg_MISSING} NEEDS_FILE ${arg_NEEDS_FILE}
                COMMAND ${fontsets} --dir ${CMAKE_BINARY_DIR}/fontsets ${locale} ${fonts} ${arg_COMMAND})
            set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}" SKIP_RETURN_CODE 77)
            if(arg_PROPERTIES)
                set_tests_properties(${test} PROPERTIES ${arg_PROPERTIES})
            endif()
        endforeach()
    endforeach()
endfunction()
