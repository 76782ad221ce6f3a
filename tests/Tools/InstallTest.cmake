cmake_minimum_required(VERSION 3.25)
# Installs the build into a fresh prefix and checks what the desktop needs of it: the program,
# its icons, a desktop entry that desktop-file-validate accepts and that registers the orzola://
# scheme, and AppStream metainfo that appstreamcli accepts, all under the one application id
# that the program also gives as its desktop file name.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<empty folder> -DSOURCE_DIR=<sources> -P InstallTest.cmake
# With -DTREE=<folder> it checks a tree installed already (an unpacked package) instead.
set(APP_ID org.orzola.Orzola)
if(DEFINED TREE)
    set(PREFIX "${TREE}")
else()
    if(NOT DEFINED TREE)
    file(REMOVE_RECURSE "${PREFIX}")
endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                    RESULT_VARIABLE installed OUTPUT_QUIET)
    if(NOT installed EQUAL 0)
        message(FATAL_ERROR "cmake --install failed: ${installed}")
    endif()
endif()
set(icons share/icons/hicolor)
set(entry_file "${PREFIX}/share/applications/${APP_ID}.desktop")
foreach(path bin/orzola ${icons}/scalable/apps/${APP_ID}.svg share/applications/${APP_ID}.desktop
        share/metainfo/${APP_ID}.metainfo.xml)
    if(NOT EXISTS "${PREFIX}/${path}")
        message(FATAL_ERROR "Not installed: ${path}")
    endif()
endforeach()

# Each bitmap is a PNG of the size its folder names.
foreach(size 48 64 128 256)
    set(png "${PREFIX}/${icons}/${size}x${size}/apps/${APP_ID}.png")
    if(NOT EXISTS "${png}")
        message(FATAL_ERROR "Not installed: the ${size} pixel icon")
    endif()
    file(READ "${png}" header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 0 16 signature)
    string(SUBSTRING "${header}" 32 8 width)
    string(SUBSTRING "${header}" 40 8 height)
    math(EXPR width "0x${width}")
    math(EXPR height "0x${height}")
    if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL size OR NOT height EQUAL size)
        message(FATAL_ERROR "The ${size} pixel icon is not a ${size}x${size} PNG (${width}x${height})")
    endif()
endforeach()

# The validators print hints and warnings with a zero status too: only a clean report passes.
# A report may not match the pattern that marks an issue.
function(expect_clean issue_pattern)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE report)
    if(NOT status EQUAL 0 OR report MATCHES "${issue_pattern}")
        message(FATAL_ERROR "${ARGV1}: ${report}")
    endif()
endfunction()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
expect_clean("." "${DESKTOP_FILE_VALIDATE}" "${entry_file}")
find_program(APPSTREAMCLI appstreamcli REQUIRED)
# The whole tree: the metainfo and the desktop entry it launches must agree. Errors, warnings
# and infos are lines "E: ", "W: " and "I: "; pedantic hints are not reported.
expect_clean("(^|\n) *[EWI]: " "${APPSTREAMCLI}" validate-tree --no-net --no-color "${PREFIX}")
# The metainfo alone, pedantic: the one hint allowed is that the id has capitals, as the id is
# what software centres and the desktop already know the application by.
execute_process(COMMAND "${APPSTREAMCLI}" validate --pedantic --no-net --no-color
                        "${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml"
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE report)
string(REGEX REPLACE "P: [^\n]*: cid-contains-uppercase-letter [^\n]*" "" rest "${report}")
if(NOT status EQUAL 0 OR rest MATCHES "(^|\n) *[EWIP]: ")
    message(FATAL_ERROR "appstreamcli validate --pedantic: ${report}")
endif()

file(STRINGS "${entry_file}" entry)
foreach(line "Exec=orzola %u" "MimeType=x-scheme-handler/orzola;" "Icon=${APP_ID}")
    if(NOT line IN_LIST entry)
        message(FATAL_ERROR "The desktop entry lacks \"${line}\"")
    endif()
endforeach()
# The desktop's own index of handlers, built from the installed entries, hands orzola:// to us.
find_program(UPDATE_DESKTOP_DATABASE update-desktop-database REQUIRED)
execute_process(COMMAND "${UPDATE_DESKTOP_DATABASE}" "${PREFIX}/share/applications" RESULT_VARIABLE indexed)
file(STRINGS "${PREFIX}/share/applications/mimeinfo.cache" handlers)
if(NOT indexed EQUAL 0 OR NOT "x-scheme-handler/orzola=${APP_ID}.desktop;" IN_LIST handlers)
    message(FATAL_ERROR "orzola:// is not handed to ${APP_ID}.desktop: ${handlers}")
endif()
file(REMOVE "${PREFIX}/share/applications/mimeinfo.cache")

file(READ "${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml" metainfo)
if(NOT metainfo MATCHES "<id>${APP_ID}</id>" OR
   NOT metainfo MATCHES "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>")
    message(FATAL_ERROR "The metainfo's id or launchable is not ${APP_ID}")
endif()
# The program names the same entry as its desktop file name: the text, as Qt keeps it, in UTF-16.
file(STRINGS "${PREFIX}/bin/orzola" named ENCODING UTF-16LE REGEX "${APP_ID}" LIMIT_COUNT 1)
if(NOT named)
    message(FATAL_ERROR "The program does not name ${APP_ID} as its desktop file name")
endif()

# The metainfo's screenshot is a picture of our own, kept in resources/screenshots.
if(NOT metainfo MATCHES "<image>[^<]*/screenshots/([^</]+\\.png)</image>")
    message(FATAL_ERROR "The metainfo names no screenshot")
endif()
# The match is read only after the test that made it.
set(screenshot "${CMAKE_MATCH_1}")
if(NOT EXISTS "${SOURCE_DIR}/resources/screenshots/${screenshot}")
    message(FATAL_ERROR "The metainfo's screenshot ${screenshot} is not one of resources/screenshots")
endif()
if(NOT DEFINED TREE)
    file(REMOVE_RECURSE "${PREFIX}")
endif()
