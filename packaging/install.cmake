# The installed game (included at the end of CMakeLists.txt). `cmake --install build/X
# --prefix P` lays out, under any prefix P:
#   bin/onestroke                                   the game
#   lib/onestroke/                                  every helper it loads or starts (onestroke_helper)
#   share/onestroke/                                the assets
#   share/applications/<app id>.desktop             the menu entry
#   share/icons/hicolor/{scalable,256x256,48x48}/apps/<app id>.{svg,png}
#   share/metainfo/<app id>.metainfo.xml            AppStream data
#   share/man/man6/onestroke.6                      the man page
# The game finds all of it from its own path (src/engine/install_layout.h), so the tree may be
# moved as a whole. In the build tree the helpers sit next to the executable and `assets` there
# links to the checkout's folder. scripts/package.sh makes the Debian package from this.

set(ONESTROKE_INSTALL_BINDIR bin)
set(ONESTROKE_INSTALL_HELPERDIR lib/onestroke)
set(ONESTROKE_INSTALL_DATADIR share/onestroke)
set(ONESTROKE_ICON_PNG_DIR share/icons/hicolor/256x256/apps)

# The paths the game walks from its own directory, derived from the ones above.
file(RELATIVE_PATH helpers_from_bin /p/${ONESTROKE_INSTALL_BINDIR} /p/${ONESTROKE_INSTALL_HELPERDIR})
file(RELATIVE_PATH data_from_bin /p/${ONESTROKE_INSTALL_BINDIR} /p/${ONESTROKE_INSTALL_DATADIR})
file(RELATIVE_PATH icon_from_bin /p/${ONESTROKE_INSTALL_BINDIR}
     /p/${ONESTROKE_ICON_PNG_DIR}/${ONESTROKE_APP_ID}.png)
set_property(SOURCE src/engine/install_layout.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  ONESTROKE_HELPER_DIR_FROM_BIN="${helpers_from_bin}"
  ONESTROKE_DATA_DIR_FROM_BIN="${data_from_bin}"
  ONESTROKE_ICON_FROM_BIN="${icon_from_bin}"
  ONESTROKE_BUILD_TREE_ICON="${ONESTROKE_APP_ID}.png")
set_property(SOURCE app/version.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  ONESTROKE_VERSION="${PROJECT_VERSION}" ONESTROKE_APP_ID="${ONESTROKE_APP_ID}")

# The build tree's way to the assets, beside the executables.
file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/assets SYMBOLIC)

# The icon's PNGs, rendered from its SVG; the 256 px one also serves the build tree's
# notifications (engine::AppIconFile).
add_executable(onestroke-iconpng tools/iconpng/main.cpp)
target_link_libraries(onestroke-iconpng PRIVATE SDL2_image::SDL2_image SDL2::SDL2)
set(icon_svg ${CMAKE_CURRENT_SOURCE_DIR}/packaging/onestroke.svg)
set(icon_png ${CMAKE_BINARY_DIR}/${ONESTROKE_APP_ID}.png)
set(icon_png48 ${CMAKE_BINARY_DIR}/packaging/48/${ONESTROKE_APP_ID}.png)
add_custom_command(OUTPUT ${icon_png} ${icon_png48}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/48
  COMMAND onestroke-iconpng ${icon_svg} ${icon_png} 256
  COMMAND onestroke-iconpng ${icon_svg} ${icon_png48} 48
  DEPENDS onestroke-iconpng ${icon_svg} VERBATIM)
add_custom_target(onestroke_icon ALL DEPENDS ${icon_png} ${icon_png48})
add_dependencies(onestroke onestroke_icon)

# The entry, the AppStream data and the man page carry the one version.
configure_file(packaging/onestroke.desktop.in
               ${CMAKE_BINARY_DIR}/packaging/${ONESTROKE_APP_ID}.desktop @ONLY)
configure_file(packaging/onestroke.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${ONESTROKE_APP_ID}.metainfo.xml @ONLY)
configure_file(packaging/onestroke.6.in ${CMAKE_BINARY_DIR}/packaging/onestroke.6 @ONLY)
# What scripts/package.sh adds for the Debian package (it fills in the %FIELDS%).
foreach(file control changelog vars)
  configure_file(packaging/debian/${file}.in ${CMAKE_BINARY_DIR}/packaging/debian/${file} @ONLY)
endforeach()

install(TARGETS onestroke RUNTIME DESTINATION ${ONESTROKE_INSTALL_BINDIR})
get_property(helpers GLOBAL PROPERTY ONESTROKE_HELPERS)
add_dependencies(onestroke ${helpers})
# (Helper programs, such as the picture decoder, are started by the game: they keep their
# execute bits; modules are only read.)
install(TARGETS ${helpers}
        RUNTIME DESTINATION ${ONESTROKE_INSTALL_HELPERDIR}
          PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                      WORLD_EXECUTE
        LIBRARY DESTINATION ${ONESTROKE_INSTALL_HELPERDIR}
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The helpers' file names, for the package test's list of what the install promises.
set(helper_files "")
foreach(helper ${helpers})
  string(APPEND helper_files "$<TARGET_FILE_NAME:${helper}>\n")
endforeach()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/packaging/helpers.txt CONTENT "${helper_files}")
install(DIRECTORY assets/ DESTINATION ${ONESTROKE_INSTALL_DATADIR})
install(FILES ${CMAKE_BINARY_DIR}/packaging/${ONESTROKE_APP_ID}.desktop
        DESTINATION share/applications)
install(FILES ${icon_svg} DESTINATION share/icons/hicolor/scalable/apps
        RENAME ${ONESTROKE_APP_ID}.svg)
install(FILES ${icon_png} DESTINATION ${ONESTROKE_ICON_PNG_DIR})
install(FILES ${icon_png48} DESTINATION share/icons/hicolor/48x48/apps)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${ONESTROKE_APP_ID}.metainfo.xml
        DESTINATION share/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/packaging/onestroke.6 DESTINATION share/man/man6)

# The package test: scripts/package.sh on this build, then the checks on what it made
# (tests/package/package_test.sh). Not in the sanitizer builds, whose binaries need the
# sanitizer runtimes and are no package's.
if(ONESTROKE_TESTS AND NOT ONESTROKE_SANITIZE AND NOT ONESTROKE_FUZZ)
  add_test(NAME package
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/package/package_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77 RUN_SERIAL FALSE)
endif()
