# The Debian package, built by `make package`: the two programs in /usr/bin, their
# manual pages and documents where Debian keeps them, the dependencies read
# off the binary by dpkg-shlibdeps.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR ZANTO_BUILD_TESTS OR ZANTO_SANITIZE)
  message(FATAL_ERROR "The Debian package is built from a Release build without tests "
                      "(-DCMAKE_BUILD_TYPE=Release -DZANTO_BUILD_TESTS=OFF); `make package` does so")
endif()

set(ZANTO_DEBIAN_REVISION 1 CACHE STRING "The Debian revision of the package's version")
set(ZANTO_MAINTAINER
    "ZANTO Lite maintainers <maintainers@users.noreply.c-seed-15182b67.example>"
    CACHE STRING "The Maintainer field of the Debian package")

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/zanto-lite)
set(debian_version ${PROJECT_VERSION}-${ZANTO_DEBIAN_REVISION})

# gzip -9n: no file name or time in the header, so the same sources give
# the same package.
set(gzipped ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${gzipped}/changelog.Debian @ONLY)
add_custom_command(
  OUTPUT ${gzipped}/zanto-lite.1.gz ${gzipped}/zanto-table.1.gz ${gzipped}/changelog.Debian.gz
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/doc/zanto-lite.1 > ${gzipped}/zanto-lite.1.gz
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/doc/zanto-table.1 > ${gzipped}/zanto-table.1.gz
  COMMAND gzip -9n -c ${gzipped}/changelog.Debian > ${gzipped}/changelog.Debian.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/doc/zanto-lite.1 ${CMAKE_SOURCE_DIR}/doc/zanto-table.1
          ${gzipped}/changelog.Debian)
add_custom_target(debian_documents ALL DEPENDS ${gzipped}/zanto-lite.1.gz
                                               ${gzipped}/zanto-table.1.gz
                                               ${gzipped}/changelog.Debian.gz)

install(FILES ${gzipped}/zanto-lite.1.gz ${gzipped}/zanto-table.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# What the plain strip leaves and a package has no use for.
foreach(program zanto-lite zanto-table)
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")")
endforeach()
# Built for installing from the file, not for Debian's archive: no bug to close.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zanto-lite)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_CURRENT_LIST_DIR}/copyright
              ${gzipped}/changelog.Debian.gz
        DESTINATION ${doc_dir})
# The README's pages and its picture, where its links find them.
file(GLOB doc_pages ${CMAKE_SOURCE_DIR}/doc/*.md)
install(FILES ${doc_pages} ${CMAKE_SOURCE_DIR}/doc/screen.svg DESTINATION ${doc_dir}/doc)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zanto-lite)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_CONTACT "${ZANTO_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZANTO_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZANTO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Only the Print command needs the spooler's library.
if(TARGET zanto_cups)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libcups2)
endif()
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "small-arms exterior ballistics calculator for a text terminal
ZANTO Lite takes a load (an identifier, the ballistic coefficient and the
bullet weight), the atmosphere (standard, or temperature, pressure and gun
altitude), the length of the table and the muzzle velocity. It integrates the
bullet's flight under the Ingalls drag law and shows a table of eleven rows:
range, remaining velocity, energy, maximum height, drop, deflection in a
10 mph crosswind and time of flight, with the path of the bullet for a chosen
zero range below it. The table can be sent to a printer.
.
It runs full screen in a terminal of at least 80 columns and 24 rows.
.
zanto-table writes the same tables from a command line, for one load or a
CSV file of many, as text, CSV, JSON Lines or an SVG plot of the path.")

include(CPack)
