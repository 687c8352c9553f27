# Tests run in the locales and with the Japanese font sets of classroom PCs.
#
#   velmora_matrix_test(NAME COMMAND program [args...]
#                       [LOCALES C.UTF-8 ja_JP.UTF-8]   (the default)
#                       [FONTS ipa noto both]           (the default)
#                       [ENVIRONMENT VAR=value ...]
#                       [PROPERTIES prop value ...])
#
# adds one test NAME[locale,fonts] per locale and font set, run through
# tests/desktop/fontsets.sh (see its header): LANG and LC_ALL set to the
# locale, FONTCONFIG_FILE listing only that font set's folders. COMMAND's
# program is not looked up as a target: pass $<TARGET_FILE:target>.
# ENVIRONMENT is the tests' environment (e.g. ${VELMORA_TEST_ENV}, quoted or
# not); PROPERTIES go to set_tests_properties as they are (TIMEOUT 180,
# DEPENDS ..., one value each).

include_guard(GLOBAL)

function(velmora_matrix_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "COMMAND;LOCALES;FONTS;ENVIRONMENT;PROPERTIES")
    # PARSE_ARGV keeps a quoted list as one value, its semicolons escaped.
    string(REPLACE "\\;" ";" environment "${arg_ENVIRONMENT}")
    if(NOT arg_LOCALES)
        set(arg_LOCALES C.UTF-8 ja_JP.UTF-8)
    endif()
    if(NOT arg_FONTS)
        set(arg_FONTS ipa noto both)
    endif()
    foreach(locale IN LISTS arg_LOCALES)
        foreach(fonts IN LISTS arg_FONTS)
            set(test "${name}[${locale},${fonts}]")
            add_test(NAME ${test}
                     COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tests/desktop/fontsets.sh --dir ${CMAKE_BINARY_DIR}/fontsets ${locale} ${fonts}
                             ${arg_COMMAND})
            set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}")
            if(arg_PROPERTIES)
                set_tests_properties(${test} PROPERTIES ${arg_PROPERTIES})
            endif()
        endforeach()
    endforeach()
endfunction()
