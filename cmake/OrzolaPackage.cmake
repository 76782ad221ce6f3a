# The Debian package: `cpack -G DEB` in a build folder packs what `cmake --install` puts in place
# into orzola_<version>_amd64.deb, installed under /usr. Its dependencies are those of the
# program's libraries (dpkg-shlibdeps) and what it loads at run time: the QML modules it
# imports, the web view's helper process, the SVG and SQLite plugins and the icon font.
set(ORZOLA_PACKAGE_MAINTAINER "Orzola developers <packages@orzola.invalid>"
    CACHE STRING "Maintainer of the Debian package, as \"Name <address>\"")

set(CPACK_PACKAGE_NAME orzola)
set(CPACK_PACKAGE_VENDOR "The Orzola developers")
# As the metainfo's release names it.
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Recipe discovery for the Linux desktop")
set(CPACK_PACKAGE_DESCRIPTION
    "Orzola finds recipes by name, ingredient, course, cuisine, diet and allergy,\n"
    "shows a home feed of dishes picked for your tastes, scales any recipe to the\n"
    "number of servings you cook in metric or imperial measures, shows the\n"
    "nutrition of every serving and keeps recipes in collections of your own.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORZOLA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(_runtime
    qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
    qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-controls
    qml6-module-qtquick-templates qml6-module-qtquick-layouts qml6-module-qtquick-shapes
    qml6-module-qt-labs-qmlmodels qml6-module-qtwebengine libqt6webenginecore6-bin
    libqt6svg6 libqt6sql6-sqlite fonts-material-design-icons-iconfont)
list(JOIN _runtime ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Links open in the desktop's browser; the position comes from GeoClue where it runs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, libqt6positioning6-plugins, qt6-wayland")

# What Debian asks of every package: its copyright and its changelog, compressed as gzip -9n does.
include(GNUInstallDirs)
set(_doc ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
install(FILES ${CMAKE_SOURCE_DIR}/resources/debian/copyright DESTINATION ${_doc})
configure_file(${CMAKE_SOURCE_DIR}/resources/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
    COMMAND ${GZIP} -9nkf ${CMAKE_BINARY_DIR}/debian/changelog
    DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog
    COMMENT "Compressing the package's changelog"
    VERBATIM)
add_custom_target(orzola_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
add_dependencies(orzola orzola_changelog)
install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.gz DESTINATION ${_doc})

include(CPack)
