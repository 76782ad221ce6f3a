# Warnings apply to the project's own targets only; Qt's and QCoro's headers are system headers.
function(orzola_target_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(ORZOLA_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

option(ORZOLA_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
