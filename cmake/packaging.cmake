# The Debian package (make package): what a school's IT staff install with
# `apt install ./velmora_*.deb`, in the form lintian --pedantic accepts
# (checked by tests/desktop/test_package.sh). Included by the top-level
# CMakeLists.txt after the program's own install rules.

set(VELMORA_MAINTAINER "Quindel <support@quindel.org>")
set(VELMORA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})
set(packaging_dir ${PROJECT_SOURCE_DIR}/resources)
set(generated_dir ${PROJECT_BINARY_DIR}/packaging)

# Gzipped as Debian wants (-9, and -n: no name or time stamp, so that two
# builds give the same package), once when CMake configures; CMake
# configures again when the source changes.
function(velmora_gzip source output)
    get_filename_component(directory ${output} DIRECTORY)
    file(MAKE_DIRECTORY ${directory})
    execute_process(COMMAND gzip -9nc ${source} OUTPUT_FILE ${output} COMMAND_ERROR_IS_FATAL ANY)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()

# The changelog's latest entry is the version being packaged.
file(STRINGS ${packaging_dir}/debian/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^${PROJECT_NAME} \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "resources/debian/changelog: the latest entry is not version ${PROJECT_VERSION}:\n"
                        "  ${changelog_top}")
endif()
velmora_gzip(${packaging_dir}/debian/changelog ${generated_dir}/changelog.gz)
install(FILES ${packaging_dir}/debian/copyright ${generated_dir}/changelog.gz DESTINATION ${VELMORA_DOC_DIR})

# The manual page in English and in Japanese, the version filled in.
foreach(language en ja)
    if(language STREQUAL "en")
        set(source ${packaging_dir}/man/${PROJECT_NAME}.1)
        set(destination ${CMAKE_INSTALL_MANDIR}/man1)
    else()
        set(source ${packaging_dir}/man/${language}/${PROJECT_NAME}.1)
        set(destination ${CMAKE_INSTALL_MANDIR}/${language}/man1)
    endif()
    configure_file(${source} ${generated_dir}/man/${language}/${PROJECT_NAME}.1 @ONLY)
    velmora_gzip(${generated_dir}/man/${language}/${PROJECT_NAME}.1 ${generated_dir}/man/${language}/${PROJECT_NAME}.1.gz)
    install(FILES ${generated_dir}/man/${language}/${PROJECT_NAME}.1.gz DESTINATION ${destination})
endforeach()

# Stripped as Debian strips: besides the symbols, the .comment and .note
# sections (compiler versions) that nothing reads at run time.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${PROJECT_NAME}\"
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()")

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "Quindel")
set(CPACK_PACKAGE_CONTACT "${VELMORA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION [[
Velmora opens one window for teaching direct proportion y = ax with a
projector or an interactive whiteboard. Pupils key the equation on a large
on-screen keypad in the order it is read aloud in Japanese, and the graph
key draws its line on a 20 x 20 grid: blue for a positive slope, red for a
negative one. Lines stay on the grid until the clear key, so several
equations can be compared.

The window, its keys and its texts are in Japanese.]])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-ipafont-gothic | fonts-noto-cjk")
# Wayland sessions: without it Qt warns at every start and falls back to
# XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
