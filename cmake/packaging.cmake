# Installing, and the packages that `cmake --build BUILD --target package`
# makes with CPack:
#
#   Windows build          a .zip: kaloscope.exe and kaloscope-preview.exe
#                          at the top, README.txt and LICENSE.txt with CR LF
#                          line ends, stats.schema.json, the pictures
#                          README.txt shows, the demo board in demo\
#   KALOSCOPE_PACKAGE=ON   a .deb (programs linked dynamically, Debian's
#                          changelog and copyright, manual pages compressed,
#                          Depends from dpkg-shlibdeps)
#   otherwise              a .tar.gz of the installed files
include(GNUInstallDirs)

set(KALOSCOPE_MAINTAINER "The Kaloscope developers <kaloscope@example.org>"
    CACHE STRING "Maintainer named in the .deb (set your own when you build packages for others)")

# The manual pages are committed; their version must be the project's.
foreach(page kaloscope.1 kaloscope-preview.1)
  file(STRINGS ${PROJECT_SOURCE_DIR}/docs/${page} heading REGEX "^\\.TH ")
  if(NOT heading MATCHES "\"Kaloscope ${PROJECT_VERSION}\"")
    message(FATAL_ERROR "docs/${page}: its .TH line must name \"Kaloscope ${PROJECT_VERSION}\", "
                        "the version of project()")
  endif()
endforeach()

# The files the README links to (its pictures) go beside it in every
# package, at the same relative places, so that the packaged README links
# nothing missing. kalo_readme_links(DESTINATION) installs them.
file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
# (A link's "](" becomes "LINK(" first: a bracket in a list item would
# join it to the next.)
string(REPLACE "](" " LINK(" readme "${readme}")
string(REGEX MATCHALL "LINK\\([^):#]+\\)" readme_links "${readme}")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
function(kalo_readme_links destination)
  foreach(link ${readme_links})
    string(REGEX REPLACE "^LINK\\(|\\)$" "" path "${link}")
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${path})
      message(FATAL_ERROR "README.md links ${path}, which does not exist")
    endif()
    get_filename_component(folder ${path} DIRECTORY)
    install(FILES ${PROJECT_SOURCE_DIR}/${path} DESTINATION ${destination}/${folder})
  endforeach()
endfunction()

set(CPACK_PACKAGE_NAME kaloscope)
set(CPACK_PACKAGE_VENDOR "The Kaloscope developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "callers-log statistics and bulletins for a Spitfire BBS")
set(CPACK_PACKAGE_DESCRIPTION
    "Kaloscope is run by the system operator of a Spitfire bulletin-board system\n"
    "between calls, from the board's event schedule or cron. Each run reads the\n"
    "callers log, counts the calls not yet counted, keeps the month's totals and\n"
    "rewrites up to twelve statistics bulletins (plain and ANSI colour) that the\n"
    "board shows its callers, and keeps the board's month-by-month history.\n"
    "kaloscope-preview shows the colour bulletins as HTML pages and writes the\n"
    "board's figures as a web page and JSON for its web site.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
  # The zip: the programs at its top, the texts with CR LF line ends for
  # Notepad, the demo board (its files have CR LF already).
  install(TARGETS kaloscope kaloscope-preview RUNTIME DESTINATION .)
  foreach(text README.md:README.txt LICENSE:LICENSE.txt)
    string(REPLACE ":" ";" pair ${text})
    list(GET pair 0 from)
    list(GET pair 1 to)
    file(READ ${PROJECT_SOURCE_DIR}/${from} content)
    string(REPLACE "\r\n" "\n" content "${content}")
    string(REPLACE "\n" "\r\n" content "${content}")
    file(WRITE ${PROJECT_BINARY_DIR}/zip/${to} "${content}")
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${from})
    install(FILES ${PROJECT_BINARY_DIR}/zip/${to} DESTINATION .)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/docs/stats.schema.json DESTINATION .)
  kalo_readme_links(.)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/demo/ DESTINATION demo)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_PACKAGE_FILE_NAME kaloscope-${PROJECT_VERSION}-windows)
  include(CPack)
  return()
endif()

install(TARGETS kaloscope kaloscope-preview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages and Debian's changelog, compressed as Debian wants them
# (gzip -9n: best, and no name or time stamp, so that builds are the same).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(compressed)
foreach(source docs/kaloscope.1 docs/kaloscope-preview.1 packaging/debian/changelog)
  get_filename_component(name ${source} NAME)
  if(name STREQUAL "changelog")
    set(name changelog.Debian)
  endif()
  set(out ${PROJECT_BINARY_DIR}/compressed/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/compressed
    COMMAND ${GZIP_PROGRAM} -9nc ${PROJECT_SOURCE_DIR}/${source} > ${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    VERBATIM)
  list(APPEND compressed ${out})
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed})
install(FILES ${PROJECT_BINARY_DIR}/compressed/kaloscope.1.gz ${PROJECT_BINARY_DIR}/compressed/kaloscope-preview.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES README.md docs/stats.schema.json DESTINATION ${CMAKE_INSTALL_DOCDIR})
kalo_readme_links(${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY demo/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/demo)
install(PROGRAMS contrib/kaloscope-watch DESTINATION ${CMAKE_INSTALL_DATADIR}/kaloscope/contrib)
install(FILES contrib/dosbox/KALOEVNT.BAT DESTINATION ${CMAKE_INSTALL_DATADIR}/kaloscope/contrib/dosbox)

if(KALOSCOPE_PACKAGE)
  # Debian keeps the license in the copyright file.
  install(FILES packaging/debian/copyright ${PROJECT_BINARY_DIR}/compressed/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Each override in it says why.
  install(FILES packaging/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME kaloscope)
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KALOSCOPE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION comm)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
else()
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR TGZ)
endif()
include(CPack)
