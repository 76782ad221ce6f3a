# Warnings apply to the project's own targets only; Qt's and QCoro's headers are system headers.
# Keywords and implicit string conversions hide the encoding and clash with other libraries,
# so the project spells them out: QStringLiteral, QString::fromUtf8, Q_SIGNALS, Q_EMIT.
function(orzola_target_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(ORZOLA_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    target_compile_definitions(${target} PRIVATE
        QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING QT_NO_CAST_FROM_BYTEARRAY)
    # A unity build includes sources into one file, and GCC then judges each like a header: a
    # coroutine frame holding a type from the file's anonymous namespace is reported, wrongly here.
    if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

option(ORZOLA_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
