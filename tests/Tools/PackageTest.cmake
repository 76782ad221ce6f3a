cmake_minimum_required(VERSION 3.25)
# Packs the build with `cpack -G DEB`, unpacks the package as dpkg does, checks that the desktop
# finds everything where it looks (as InstallTest.cmake checks an install), that it depends on
# what the program loads at run time, that the program has no library search path of its own,
# and that lintian finds no error in it. With -DHARDENED=ON (a build with the release preset's
# flags) the program must also carry Debian's hardening: stack protector, fortified functions,
# read-only relocations bound at start.
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<empty folder> -DSOURCE_DIR=<sources> -DVERSION=<x.y.z>
#         [-DHARDENED=ON] -P PackageTest.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
get_filename_component(cmake_bin "${CMAKE_COMMAND}" DIRECTORY)
find_program(CPACK cpack HINTS "${cmake_bin}" REQUIRED)
execute_process(COMMAND "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}"
                RESULT_VARIABLE packed OUTPUT_VARIABLE log ERROR_VARIABLE log)
set(deb "${WORK_DIR}/orzola_${VERSION}_amd64.deb")
if(NOT packed EQUAL 0 OR NOT EXISTS "${deb}")
    message(FATAL_ERROR "cpack made no ${deb}: ${log}")
endif()

find_program(DPKG_DEB dpkg-deb REQUIRED)
execute_process(COMMAND "${DPKG_DEB}" -x "${deb}" "${WORK_DIR}/root" RESULT_VARIABLE unpacked)
if(NOT unpacked EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -x failed: ${unpacked}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -DTREE=${WORK_DIR}/root/usr -DSOURCE_DIR=${SOURCE_DIR}
                        -P "${CMAKE_CURRENT_LIST_DIR}/InstallTest.cmake"
                RESULT_VARIABLE checked OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT checked EQUAL 0)
    message(FATAL_ERROR "The unpacked package is not what the desktop needs: ${report}")
endif()

# Computed from the program (the Qt libraries), and named (what it loads by name).
execute_process(COMMAND "${DPKG_DEB}" --field "${deb}" Depends OUTPUT_VARIABLE depends)
foreach(package libc6 libqt6core6 libqt6quick6 qml6-module-qtquick-controls qml6-module-qtwebengine
        libqt6webenginecore6-bin libqt6svg6 libqt6sql6-sqlite fonts-material-design-icons-iconfont)
    if(NOT depends MATCHES "(^|, )${package}( |,|\n|$)")
        message(FATAL_ERROR "The package does not depend on ${package}: ${depends}")
    endif()
endforeach()

find_program(READELF readelf REQUIRED)
set(program "${WORK_DIR}/root/usr/bin/orzola")
execute_process(COMMAND "${READELF}" --wide --dynamic "${program}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE read)
if(NOT read EQUAL 0)
    message(FATAL_ERROR "readelf cannot read ${program}")
endif()
if(dynamic MATCHES "\\((RPATH|RUNPATH)\\)[^\n]*")
    message(FATAL_ERROR "The packaged program has a library search path of its own: ${CMAKE_MATCH_0}")
endif()
if(HARDENED)
    execute_process(COMMAND "${READELF}" --wide --program-headers "${program}" OUTPUT_VARIABLE segments)
    execute_process(COMMAND "${READELF}" --wide --dyn-syms "${program}" OUTPUT_VARIABLE symbols)
    if(NOT segments MATCHES "GNU_RELRO")
        message(FATAL_ERROR "The packaged program has no read-only relocations (-z relro)")
    endif()
    if(NOT dynamic MATCHES "\\(BIND_NOW\\)" AND NOT dynamic MATCHES "\\(FLAGS_1\\)[^\n]*NOW")
        message(FATAL_ERROR "The packaged program binds its symbols lazily (no -z now)")
    endif()
    if(NOT symbols MATCHES "__stack_chk_fail")
        message(FATAL_ERROR "The packaged program has no stack protector")
    endif()
    if(NOT symbols MATCHES "__[a-z_]+_chk(@| )")
        message(FATAL_ERROR "The packaged program calls no fortified function (_FORTIFY_SOURCE)")
    endif()
endif()

find_program(LINTIAN lintian REQUIRED)
execute_process(COMMAND "${LINTIAN}" --no-cfg --fail-on error "${deb}"
                RESULT_VARIABLE linted OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT linted EQUAL 0 OR report MATCHES "(^|\n)E: ")
    message(FATAL_ERROR "lintian: ${report}")
endif()
message(STATUS "lintian: ${report}")
file(REMOVE_RECURSE "${WORK_DIR}")
