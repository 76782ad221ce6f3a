# orzola_layer_includes(<target> <folder>...)
# Gives <target> an include root of its own that holds only the given source folders (as links),
# instead of the whole src/. Its users then see its folders and those of what it links, and
# nothing above: an include of a higher layer is not found, so it fails the build.
function(orzola_layer_includes target)
    set(root ${CMAKE_BINARY_DIR}/layers/${target})
    file(MAKE_DIRECTORY ${root})
    foreach(folder IN LISTS ARGN)
        cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
        string(REGEX REPLACE "/$" "" folder "${folder}")
        cmake_path(GET folder FILENAME name)
        file(CREATE_LINK ${folder} ${root}/${name} SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC ${root})
endfunction()
