# The bitmap sizes of the icon, in pixels a side: the installed hicolor icons and the program's
# own renditions (AppIcon::Sizes).
set(ORZOLA_ICON_SIZES 48 64 128 256)

# orzola_render_icon(<size> <output>)
# Renders the application's one SVG icon into a <size> pixel square PNG at <output>, for places
# that take a bitmap: launchers and software centres, and a first frame that must not wait for
# an SVG renderer.
function(orzola_render_icon size output)
    find_program(RSVG_CONVERT rsvg-convert REQUIRED)
    set(icon ${CMAKE_SOURCE_DIR}/src/Views/Assets/orzola.svg)
    cmake_path(GET output PARENT_PATH folder)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --keep-aspect-ratio --output ${output} ${icon}
        DEPENDS ${icon}
        COMMENT "Rendering the ${size} pixel icon"
        VERBATIM)
endfunction()
