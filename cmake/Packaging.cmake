# What `cmake --install` puts under the prefix, and the Debian package CPack makes of it
# (`cpack -G DEB` in the build folder). Everything a user or a software centre finds is named
# by the application's id (LUMEKO_APP_ID): the desktop entry, the icons, the metainfo.
include(GNUInstallDirs)

set(LUMEKO_PACKAGE_CONTACT "Ondrilo <lumeko@ondrilo.org>" CACHE STRING
    "The maintainer the Debian package names")

set(desktopDir ${CMAKE_SOURCE_DIR}/resources/desktop)
set(docDir ${CMAKE_INSTALL_DATADIR}/doc/lumeko)

# The metainfo's newest release is the version the build makes.
file(READ ${desktopDir}/${LUMEKO_APP_ID}.metainfo.xml metainfo)
string(REGEX MATCH "<release version=\"([^\"]*)\"" newest "${metainfo}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "${LUMEKO_APP_ID}.metainfo.xml: the newest release is \"${CMAKE_MATCH_1}\", "
          "the project's version ${PROJECT_VERSION}; add the release to <releases>")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${desktopDir}/${LUMEKO_APP_ID}.metainfo.xml)

# The manual pages, with the version filled in and compressed as Debian keeps them.
set(manPages "")
set(VERSION ${PROJECT_VERSION})
foreach(page IN ITEMS lumeko.1 lumeko-inspect.1)
  configure_file(${CMAKE_SOURCE_DIR}/resources/man/${page} ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
                     COMMAND gzip -9nf -k ${CMAKE_BINARY_DIR}/man/${page}
                     DEPENDS ${CMAKE_BINARY_DIR}/man/${page}
                     COMMENT "Compressing the manual page ${page}")
  list(APPEND manPages ${CMAKE_BINARY_DIR}/man/${page}.gz)
endforeach()

# Debian's changelog of the package, from the metainfo's releases, compressed as well.
include(${CMAKE_CURRENT_LIST_DIR}/DebianChangelog.cmake)
lumeko_debian_changelog("${metainfo}" lumeko "${LUMEKO_PACKAGE_CONTACT}" changelog)
file(WRITE ${CMAKE_BINARY_DIR}/changelog.new "${changelog}")
configure_file(${CMAKE_BINARY_DIR}/changelog.new ${CMAKE_BINARY_DIR}/changelog COPYONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
                   COMMAND gzip -9nf -k ${CMAKE_BINARY_DIR}/changelog
                   DEPENDS ${CMAKE_BINARY_DIR}/changelog
                   COMMENT "Compressing the changelog")
add_custom_target(lumeko_package_docs ALL DEPENDS ${manPages} ${CMAKE_BINARY_DIR}/changelog.gz)

# The licence as Debian's machine-readable copyright file: the MIT licence is "Expat" there.
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE licenceLines)
string(CONCAT copyright "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
              "Upstream-Name: Lumeko\nUpstream-Contact: ${LUMEKO_PACKAGE_CONTACT}\n"
              "Source: ${PROJECT_HOMEPAGE_URL}\n\nFiles: *\n")
set(licenceText "")
set(inText OFF)
foreach(line IN LISTS licenceLines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    string(APPEND copyright "Copyright: ${CMAKE_MATCH_1}\nLicense: Expat\n")
  elseif(line MATCHES "^Permission ")
    set(inText ON)
  endif()
  if(inText)
    if(line STREQUAL "")
      string(APPEND licenceText " .\n")
    else()
      string(APPEND licenceText " ${line}\n")
    endif()
  endif()
endforeach()
string(APPEND copyright "${licenceText}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/copyright CONTENT "${copyright}" @ONLY)

if(TARGET lumeko)
  install(TARGETS lumeko RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS lumeko-inspect RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${desktopDir}/${LUMEKO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktopDir}/${LUMEKO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN ITEMS 48 256)
  install(FILES ${desktopDir}/lumeko-${size}.png RENAME ${LUMEKO_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${desktopDir}/lumeko.svg RENAME ${LUMEKO_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${manPages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/resources/completion/lumeko
              ${CMAKE_SOURCE_DIR}/resources/completion/lumeko-inspect
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/help/ DESTINATION ${docDir}/help)
install(FILES ${CMAKE_BINARY_DIR}/copyright ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${docDir})

# The Debian package: lumeko_VERSION_ARCH.deb. dpkg-shlibdeps finds the libraries' packages;
# the fonts of the default styles and the CUPS client that sends the jobs (lp) are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumeko)
set(CPACK_PACKAGE_VENDOR Ondrilo)
set(CPACK_PACKAGE_CONTACT ${LUMEKO_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "print plain-text files with a page layout, after a preview")
# The long description, in lines a terminal shows whole.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Lumeko prints plain-text files, Japanese or single-byte, in UTF-8,\n"
    "Shift-JIS, EUC-JP or JIS, with the page layout of a style: paper, margins,\n"
    "columns, fonts, Japanese line breaking, headers, footers and frames. Each\n"
    "sheet is shown in a preview before it goes to a CUPS printer or to the\n"
    "built-in PDF printer.\n"
    "lumeko /q prints from the command line without a window; lumeko-inspect\n"
    "runs the page engine from the command line.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Qt libraries come from dpkg-shlibdeps; libcups2 is opened when a queue is first used
# (not linked), so it is named here, at the version of the newest functions the program calls.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcups2 (>= 1.7), cups-client, fonts-ipafont-gothic, fonts-ipafont-mincho")
# xdg-open is the default editor; Qt's own translations put its standard dialogs in Japanese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
