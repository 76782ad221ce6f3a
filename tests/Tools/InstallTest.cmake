cmake_minimum_required(VERSION 3.25)
# Installs the build into a fresh prefix and checks what the desktop needs of it: the program,
# its icon and a desktop entry that desktop-file-validate accepts.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<empty folder> -P InstallTest.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()
foreach(path bin/orzola share/icons/hicolor/scalable/apps/orzola.svg share/applications/orzola.desktop)
    if(NOT EXISTS "${PREFIX}/${path}")
        message(FATAL_ERROR "Not installed: ${path}")
    endif()
endforeach()
find_program(VALIDATE desktop-file-validate REQUIRED)
execute_process(COMMAND "${VALIDATE}" "${PREFIX}/share/applications/orzola.desktop"
                RESULT_VARIABLE valid OUTPUT_VARIABLE report ERROR_VARIABLE report)
# The validator also prints hints and warnings with a zero status: only a clean report passes.
if(NOT valid EQUAL 0 OR NOT report STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: ${report}")
endif()
file(STRINGS "${PREFIX}/share/applications/orzola.desktop" entry)
foreach(line "Exec=orzola %u" "MimeType=x-scheme-handler/orzola;")
    if(NOT line IN_LIST entry)
        message(FATAL_ERROR "The desktop entry lacks \"${line}\"")
    endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
