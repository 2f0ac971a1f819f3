# Where `cmake --install` puts the game and the server, in the places a Debian system looks for
# them (GNUInstallDirs): the game's programs in games/, the server in sbin/, its tools in bin/,
# the menu entry, icons, AppStream metadata and manuals under share/, the server's units,
# sysusers.d and tmpfiles.d entries under lib/. Two components: "game" and "server".
# The programs find nothing at run time by a path: the texts are built in, the font comes from
# fontconfig and the save lives in the player's data folder.
include(GNUInstallDirs)

set(VALMORE_APP_ID "org.valmore.Valmore" CACHE STRING
  "The game's desktop and AppStream ID (its menu entry, icon and metadata are named after it)")
set(VALMORE_HOMEPAGE "https://valmore.example.org/" CACHE STRING "The game's home page")
set(VALMORE_SCREENSHOTS_URL "${VALMORE_HOMEPAGE}screenshots/" CACHE STRING
  "Where software centres fetch the screenshots of docs/screenshots")
set(VALMORE_MAINTAINER "Valmore developers <valmore@example.org>" CACHE STRING
  "Who maintains the packages, as the changelogs and the packages name them")
set(VALMORE_GAMES_DIR "games" CACHE PATH "Where the game's programs go, below the prefix")

set(VALMORE_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${VALMORE_PACKAGING_DIR})

# The releases, newest first, from CHANGELOG.md: "## VERSION (YYYY-MM-DD)" and its "- " items.
# They become the AppStream releases and the packages' changelog, and the newest must be the
# project's version, so the version lives in CMakeLists.txt and its story in one file.
# Its semicolons stand aside while CMake's lists hold its lines.
file(READ ${CMAKE_SOURCE_DIR}/CHANGELOG.md valmore_changelog)
string(ASCII 1 valmore_semicolon)
string(REPLACE ";" "${valmore_semicolon}" valmore_changelog "${valmore_changelog}")
string(REPLACE "\n" ";" valmore_changelog_lines "${valmore_changelog}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md)
set(valmore_releases "")
set(valmore_versions "")
foreach(line IN LISTS valmore_changelog_lines)
  if(line MATCHES "^## ([0-9.]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
    list(APPEND valmore_releases "${CMAKE_MATCH_1}")
    set(valmore_release_${CMAKE_MATCH_1}_date "${CMAKE_MATCH_2}")
    set(valmore_release_${CMAKE_MATCH_1}_items "")
    set(valmore_release ${CMAKE_MATCH_1})
  elseif(valmore_release AND line MATCHES "^- (.*)$")
    list(APPEND valmore_release_${valmore_release}_items "${CMAKE_MATCH_1}")
  elseif(valmore_release AND line MATCHES "^  +(.*)$")
    list(POP_BACK valmore_release_${valmore_release}_items item)
    list(APPEND valmore_release_${valmore_release}_items "${item}\n${CMAKE_MATCH_1}")
  endif()
endforeach()
list(GET valmore_releases 0 valmore_newest)
if(NOT valmore_newest STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "CHANGELOG.md's newest release is ${valmore_newest}, "
    "the project's version ${PROJECT_VERSION}: give the release its changes")
endif()
set(VALMORE_RELEASE_DATE ${valmore_release_${PROJECT_VERSION}_date})
set(VALMORE_RELEASES "")
set(valmore_debian_changelog "")
foreach(version IN LISTS valmore_releases)
  set(date ${valmore_release_${version}_date})
  string(APPEND VALMORE_RELEASES "    <release version=\"${version}\" date=\"${date}\">\n"
    "      <description>\n        <ul>\n")
  # Debian's changelog dates its entries in RFC 5322 form.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -R -d "${date} 12:00"
    OUTPUT_VARIABLE rfc_date OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(APPEND valmore_debian_changelog "@PACKAGE@ (${version}) unstable; urgency=medium\n\n")
  foreach(item IN LISTS valmore_release_${version}_items)
    # The items keep their lines in the packages' changelog and run on in the metadata.
    string(REPLACE "`" "" plain "${item}")
    string(REPLACE "${valmore_semicolon}" ";" plain "${plain}")
    string(REPLACE "\n" " " xml "${plain}")
    string(REPLACE "&" "&amp;" xml "${xml}")
    string(REPLACE "<" "&lt;" xml "${xml}")
    string(APPEND VALMORE_RELEASES "          <li>${xml}</li>\n")
    string(REPLACE "\n" "\n    " plain "${plain}")
    string(APPEND valmore_debian_changelog "  * ${plain}\n")
  endforeach()
  string(APPEND VALMORE_RELEASES "        </ul>\n      </description>\n    </release>\n")
  string(APPEND valmore_debian_changelog "\n -- ${VALMORE_MAINTAINER}  ${rfc_date}\n\n")
endforeach()
string(REGEX REPLACE "\n+$" "\n" valmore_debian_changelog "${valmore_debian_changelog}")
string(REGEX REPLACE "\n+$" "" VALMORE_RELEASES "${VALMORE_RELEASES}")

# Text made from templates, and what is compressed or drawn from it when the build runs.
configure_file(packaging/valmore.desktop.in ${VALMORE_PACKAGING_DIR}/${VALMORE_APP_ID}.desktop @ONLY)
configure_file(packaging/valmore.metainfo.xml.in
  ${VALMORE_PACKAGING_DIR}/${VALMORE_APP_ID}.metainfo.xml @ONLY)
find_program(GZIP gzip REQUIRED)
set(valmore_built_files "")
# A file compressed as Debian wants it: at the highest level, with no name or time inside.
function(valmore_gzip source output)
  add_custom_command(OUTPUT ${output} COMMAND ${GZIP} -9nc ${source} > ${output}
    DEPENDS ${source} VERBATIM)
  set(valmore_built_files ${valmore_built_files} ${output} PARENT_SCOPE)
endfunction()
set(VALMORE_MANUALS valmore.6 valmore-shot.6 valmore-sim.6 valmore-server.8 valmore-load.8)
foreach(page IN LISTS VALMORE_MANUALS)
  configure_file(packaging/man/${page}.in ${VALMORE_PACKAGING_DIR}/man/${page} @ONLY)
  valmore_gzip(${VALMORE_PACKAGING_DIR}/man/${page} ${VALMORE_PACKAGING_DIR}/man/${page}.gz)
endforeach()
foreach(package valmore valmore-server)
  string(REPLACE "@PACKAGE@" ${package} text "${valmore_debian_changelog}")
  set(changelog ${VALMORE_PACKAGING_DIR}/${package}/changelog)
  set(old "")
  if(EXISTS ${changelog})
    file(READ ${changelog} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${changelog} "${text}")
  endif()
  valmore_gzip(${changelog} ${changelog}.gz)
endforeach()
# The icon at every size the menus ask for, drawn from the one picture (librsvg's tool).
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(VALMORE_ICON_SIZES 16 32 48 64 128 256)
foreach(size IN LISTS VALMORE_ICON_SIZES)
  set(png ${VALMORE_PACKAGING_DIR}/icons/${size}/${VALMORE_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VALMORE_PACKAGING_DIR}/icons/${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${CMAKE_SOURCE_DIR}/packaging/valmore.svg
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/valmore.svg VERBATIM)
  list(APPEND valmore_built_files ${png})
endforeach()
add_custom_target(valmore_install_files ALL DEPENDS ${valmore_built_files})

# The game: its programs, menu entry, icons, metadata and manuals.
set(valmore_game_programs valmore-shot valmore-sim)
if(VALMORE_SHELL)
  list(PREPEND valmore_game_programs valmore)
endif()
install(TARGETS ${valmore_game_programs} DESTINATION ${VALMORE_GAMES_DIR} COMPONENT game)
install(FILES ${VALMORE_PACKAGING_DIR}/${VALMORE_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${VALMORE_PACKAGING_DIR}/${VALMORE_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
foreach(size IN LISTS VALMORE_ICON_SIZES)
  install(FILES ${VALMORE_PACKAGING_DIR}/icons/${size}/${VALMORE_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT game)
endforeach()
install(FILES packaging/valmore.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${VALMORE_APP_ID}.svg COMPONENT game)
install(FILES ${VALMORE_PACKAGING_DIR}/man/valmore.6.gz ${VALMORE_PACKAGING_DIR}/man/valmore-shot.6.gz
  ${VALMORE_PACKAGING_DIR}/man/valmore-sim.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6
  COMPONENT game)
install(FILES packaging/copyright ${VALMORE_PACKAGING_DIR}/valmore/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/valmore COMPONENT game)

# The server: its programs and manuals, the service's user, folders and units, the log's
# rotation, and the nginx and PostgreSQL files as examples to adapt.
if(VALMORE_SERVER)
  install(TARGETS valmore-server DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT server)
  install(TARGETS valmore-load DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
  install(FILES ${VALMORE_PACKAGING_DIR}/man/valmore-server.8.gz
    ${VALMORE_PACKAGING_DIR}/man/valmore-load.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8
    COMPONENT server)
  install(FILES deploy/sysusers.d/valmore.conf DESTINATION lib/sysusers.d COMPONENT server)
  install(FILES packaging/tmpfiles.conf DESTINATION lib/tmpfiles.d RENAME valmore-server.conf
    COMPONENT server)
  # The units name the server where this installation puts it, which is known only once the
  # installation runs (a package installs below another prefix than the build's).
  set(valmore_units valmore-server.service valmore-server@.service valmore-backup.service
    valmore-backup.timer)
  foreach(unit IN LISTS valmore_units)
    install(CODE "
      file(READ \"${CMAKE_SOURCE_DIR}/deploy/systemd/${unit}\" text)
      string(REPLACE \"/usr/sbin/valmore-server\"
        \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_SBINDIR}/valmore-server\" text \"\${text}\")
      file(WRITE \"${VALMORE_PACKAGING_DIR}/units/${unit}\" \"\${text}\")"
      COMPONENT server)
    install(FILES ${VALMORE_PACKAGING_DIR}/units/${unit} DESTINATION lib/systemd/system
      COMPONENT server)
  endforeach()
  # logrotate reads /etc/logrotate.d alone, so a system-wide installation puts the file there.
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr" OR CMAKE_INSTALL_PREFIX STREQUAL "/usr/local")
    set(valmore_logrotate_dir /etc/logrotate.d)
  else()
    set(valmore_logrotate_dir ${CMAKE_INSTALL_SYSCONFDIR}/logrotate.d)
  endif()
  install(FILES deploy/logrotate/valmore-server DESTINATION ${valmore_logrotate_dir}
    COMPONENT server)
  install(FILES packaging/copyright ${VALMORE_PACKAGING_DIR}/valmore-server/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/valmore-server COMPONENT server)
  install(DIRECTORY deploy/nginx deploy/postgresql
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/valmore-server/examples COMPONENT server)
endif()
