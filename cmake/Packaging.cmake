# The two Debian packages, made by CPack from the installation's two components: `valmore`, the
# game for players, and `valmore-server`, the ranking server with nothing that draws. CPack
# packs what `cmake --install` puts in place, so the packages and an installation from source
# never differ, and a build tree of any kind (the test tree too) can be packed without a build
# of its own. dpkg-shlibdeps names the libraries each program links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME valmore)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VALMORE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game)
if(VALMORE_SERVER)
  list(APPEND CPACK_COMPONENTS_ALL server)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VALMORE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VALMORE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME valmore)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# The game draws its text with the IPA Gothic font, which it finds through fontconfig.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-ipafont-gothic")
set(CPACK_COMPONENT_GAME_DESCRIPTION "railway and city game
Buy land, lay track with junctions, build stations, buy trains and set a
half-hourly timetable for every junction and station; the trains then run by
themselves, passengers ride and pay fares, and the city grows around busy
stations. A game lasts ten in-game years.

The game speaks English or Japanese, is played with the keyboard or the mouse
on a 2D map or in a 3D view, and saves itself at least once a minute. Final
scores can be sent to an online ranking served by valmore-server.

This package also holds valmore-shot, which draws any screen of the game as a
PNG picture, and valmore-sim, which plays a scenario script without a window.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME valmore-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
# Its service user is made by systemd-sysusers, or by adduser where systemd is not installed.
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "nginx, postgresql")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "ranking and saved-game server for the Valmore game
The web service the Valmore game talks to: players register, send their final
scores to its ranking and move a saved game between machines. It keeps its
data in SQLite or in a PostgreSQL database that several server processes
share, and listens on the loopback address behind nginx.

This package holds the server with its systemd units (the service, a service
per port for several processes, and a daily backup), its user and folders,
the log's rotation, valmore-load to measure a server, and the nginx and
PostgreSQL files as examples. It needs no graphics, font or sound library.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/packaging/debian/valmore-server/postinst
  ${CMAKE_SOURCE_DIR}/packaging/debian/valmore-server/prerm
  ${CMAKE_SOURCE_DIR}/packaging/debian/valmore-server/postrm
  ${CMAKE_SOURCE_DIR}/packaging/debian/valmore-server/conffiles)
include(CPack)

# The packages of this build tree, made into a folder of the tree and checked as a distribution
# would; then installed, run in place and purged (as root only). A test tree's packages carry
# the sanitizers' runtime libraries among their dependencies.
if(VALMORE_TESTS AND VALMORE_SHELL AND VALMORE_SERVER)
  set(VALMORE_TEST_PACKAGES ${CMAKE_BINARY_DIR}/packages-test)
  add_test(NAME packages_build
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/packaging/packages_build.sh ${CMAKE_BINARY_DIR}
            ${CMAKE_SOURCE_DIR} ${VALMORE_TEST_PACKAGES})
  set_tests_properties(packages_build PROPERTIES FIXTURES_SETUP valmore_packages TIMEOUT 300
    ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
  add_test(NAME packages_install
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/packaging/packages_install.sh ${CMAKE_SOURCE_DIR}
            ${VALMORE_TEST_PACKAGES})
  set_tests_properties(packages_install PROPERTIES FIXTURES_REQUIRED valmore_packages
    SKIP_RETURN_CODE 77 TIMEOUT 300 ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
endif()
