# Warnings apply to the project's own targets only; Qt's and QCoro's headers are system headers.
function(orzola_target_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(ORZOLA_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    orzola_target_strict_qt(${target})
endfunction()

# Keywords and implicit string conversions hide the encoding and clash with other libraries,
# so the project spells them out: QStringLiteral, QString::fromUtf8, Q_SIGNALS, Q_EMIT.
# Until every target is clean, only the targets and folders listed here get the defines.
set(ORZOLA_STRICT_QT_TARGETS orzola_platform orzola_mvvm orzola_viewmodels orzola_views orzola_agents)
set(ORZOLA_STRICT_QT_FOLDERS tools bench)

function(orzola_target_strict_qt target)
    get_target_property(folder ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${folder})
    string(REGEX REPLACE "/.*" "" folder "${folder}")
    if(NOT target IN_LIST ORZOLA_STRICT_QT_TARGETS AND NOT folder IN_LIST ORZOLA_STRICT_QT_FOLDERS)
        return()
    endif()
    target_compile_definitions(${target} PRIVATE
        QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING QT_NO_CAST_FROM_BYTEARRAY)
endfunction()

option(ORZOLA_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
