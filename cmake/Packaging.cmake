# Installation and the Debian package (scripts/package runs cpack on a Release build).
# The package's dependencies are computed from the program's libraries by
# dpkg-shlibdeps; what the program loads at run time without linking to it is named by
# hand: the X11/Wayland platform plugins (without them it does not start), Qt's Chinese
# button texts, Qt's SQLite driver, the SVG icon engine for the window icon, and a
# font with Chinese characters. Qt's libraries only recommend the first two, and
# "apt install --no-install-recommends" leaves them out.
include(GNUInstallDirs)
set(_doc "${CMAKE_INSTALL_DATADIR}/doc/instrument-download")

install(TARGETS instrument-download RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/instrument-download.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/instrument-download.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES packaging/instrument-download.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME invalid.instrument_download.InstrumentDownload.metainfo.xml)
install(FILES packaging/copyright packaging/README.Debian DESTINATION ${_doc})

# Bitmap icons drawn from the SVG at build time.
set(_icons "${CMAKE_BINARY_DIR}/packaging/icons")
set(_iconSizes 16 22 24 32 48 64 128 256)
set(_iconFiles "")
foreach(_size ${_iconSizes})
  list(APPEND _iconFiles "${_icons}/${_size}x${_size}/apps/instrument-download.png")
endforeach()
add_custom_command(
  OUTPUT ${_iconFiles}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:app-icons> "${_icons}"
          ${_iconSizes}
  DEPENDS app-icons packaging/instrument-download.svg
  COMMENT "Drawing the application icon in bitmap sizes")
add_custom_target(package-icons ALL DEPENDS ${_iconFiles})
install(DIRECTORY "${_icons}/" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
if(WITH_MANUAL)
  install(FILES "${CMAKE_BINARY_DIR}/src/仪器数据下载软件使用说明书.pdf" DESTINATION ${_doc})
  # Registers the manual with the desktop's documentation browsers.
  install(FILES packaging/doc-base DESTINATION ${CMAKE_INSTALL_DATADIR}/doc-base
          RENAME instrument-download)
endif()

# Debian wants the changelog and the manual page compressed, without a time stamp.
find_program(GZIP gzip REQUIRED)
set(_gz "${CMAKE_BINARY_DIR}/packaging")
add_custom_command(
  OUTPUT "${_gz}/changelog.gz" "${_gz}/instrument-download.1.gz"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${_gz}"
  COMMAND ${GZIP} -9nc "${CMAKE_SOURCE_DIR}/packaging/changelog" > "${_gz}/changelog.gz"
  COMMAND ${GZIP} -9nc "${CMAKE_SOURCE_DIR}/packaging/instrument-download.1"
          > "${_gz}/instrument-download.1.gz"
  DEPENDS packaging/changelog packaging/instrument-download.1)
add_custom_target(package-files ALL DEPENDS "${_gz}/changelog.gz" "${_gz}/instrument-download.1.gz")
install(FILES "${_gz}/changelog.gz" DESTINATION ${_doc})
install(FILES "${_gz}/instrument-download.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME instrument-download)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}.0")
set(CPACK_PACKAGE_VENDOR "岩土工程监测仪器研发部")
# Placeholders until the project has a real address and home page (see the README).
set(CPACK_PACKAGE_CONTACT "Instrument Software Team <software@instrument-download.invalid>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://instrument-download.invalid/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-translations-l10n, libqt6sql6-sqlite, libqt6sql6-psql, libqt6svg6, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pdf-viewer, libreoffice-calc")
# The summary line, then the long description; CPack indents the long lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "geotechnical instrument data download software
Reads the vibrating-wire comprehensive tester, the digital comprehensive
inclinometer and the signal automatic recording box over a serial line, keeps
every reading in a local SQLite database, turns inclinometer 0/180 degree
passes into displacement profiles, plots sensor curves and exports tables to
a spreadsheet. The user interface and the manual are in Simplified Chinese.")
include(CPack)
