# The Debian package (`cpack -G DEB` in the build folder): what `cmake --install` installs,
# stripped, under /usr. Library dependencies come from the binaries it links; the QML modules are
# loaded at run time, so they are named here.
set(CPACK_PACKAGE_NAME halvory)
set(CPACK_PACKAGE_VENDOR "The Halvory developers")
set(CPACK_PACKAGE_CONTACT "The Halvory developers <developers@halvory.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Multitrack audio editor for podcasts and spoken word")
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Halvory records interviews and voice-overs into tracks, imports WAV and
MP3 files as clips, and lets podcasters arrange, trim, split and fade
them, mark chapters and run every track and the master through effects:
built-in ones and the LV2 and VST3 plugins on the computer. It exports the
episode as an MP3 with chapters or as a WAV.

halvory-cli shows or exports a project from the command line, without a
window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, \
qml6-module-qtquick-layouts, qml6-module-qtquick-window, qml6-module-qtquick-dialogs, \
qml6-module-qt-labs-folderlistmodel, qml6-module-qtqml-workerscript, \
qml6-module-qt5compat-graphicaleffects")
# The desktop's own file chooser, and free plugins to put on the tracks.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-xdgdesktopportal-platformtheme | qt6-gtk-platformtheme, jackd2, swh-lv2, \
lsp-plugins-lv2, x42-plugins")

# What Debian's policy asks of every package: the copyright file and a compressed changelog,
# built with the program so that an install right after building it finds the changelog.
find_program(HALVORY_GZIP gzip REQUIRED)
set(halvory_changelog ${PROJECT_BINARY_DIR}/packaging/changelog)
configure_file(packaging/changelog ${halvory_changelog} COPYONLY)
add_custom_command(
  OUTPUT ${halvory_changelog}.gz
  COMMAND ${HALVORY_GZIP} -9nkf ${halvory_changelog}
  DEPENDS ${halvory_changelog}
  VERBATIM)
add_custom_target(halvory_changelog ALL DEPENDS ${halvory_changelog}.gz)
add_dependencies(Halvory halvory_changelog)
install(FILES packaging/copyright ${halvory_changelog}.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/halvory)
include(CPack)
