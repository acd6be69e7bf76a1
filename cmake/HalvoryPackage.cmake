# The Debian package (`cpack -G DEB` in the build folder): what `cmake --install` installs,
# stripped, under /usr. Library dependencies come from the binaries it links; the QML modules are
# loaded at run time, so they are named here.
set(CPACK_PACKAGE_NAME halvory)
set(CPACK_PACKAGE_VENDOR "The Halvory developers")
set(CPACK_PACKAGE_CONTACT "The Halvory developers <developers@halvory.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Multitrack audio editor for podcasts and spoken word")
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
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "jackd2, swh-lv2")
include(CPack)
