# The browser build (ONESTROKE_WEB, configured through emcmake with Debian's emscripten): the
# engine, the engine-only back ends (headless, the simulated ad network) and the system, built
# unchanged for WebAssembly, and their unit tests run under node. Included by CMakeLists.txt in
# place of the desktop build.
#
# Emscripten 3.1.6 ships libc++ 13: src/compat/ supplies what it lacks (<coroutine>) and is on
# no other configuration's include path. One thread: no -pthread, so the page needs no special
# headers from its host; tests of worker threads do not run here.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "ONESTROKE_WEB needs emscripten's toolchain: emcmake cmake --preset web")
endif()

# Coroutines hand over to one another by tail call (symmetric transfer): every current browser
# and node 20 run wasm tail calls. Exceptions are WebAssembly's own (every browser with tail
# calls has them): emscripten's JavaScript exceptions route each call that may throw through a
# JavaScript wrapper, which made the module 18 % bigger and its start and frames slower.
add_compile_options(-fwasm-exceptions -mtail-call -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions -mtail-call -sALLOW_MEMORY_GROWTH=1)
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_SOURCE_DIR}/src/compat)

# nlohmann-json is header-only; its folder is linked alone into the build tree, since the host's
# /usr/include must not be on em++'s path (its C library headers would shadow emscripten's).
set(ONESTROKE_WEB_INCLUDE ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${ONESTROKE_WEB_INCLUDE})
file(CREATE_LINK /usr/include/nlohmann ${ONESTROKE_WEB_INCLUDE}/nlohmann SYMBOLIC)
add_library(onestroke_json INTERFACE)
target_include_directories(onestroke_json SYSTEM INTERFACE ${ONESTROKE_WEB_INCLUDE})
add_library(nlohmann_json::nlohmann_json ALIAS onestroke_json)
add_library(Threads::Threads INTERFACE IMPORTED)

onestroke_layers()

# onestroke_web_portable(OUT FILES...): the files that include nothing of the desktop (its back
# ends, SDL, SQLite, libcurl, the desktop's composition and commands, the tests that run the
# desktop binary).
function(onestroke_web_portable out)
  set(kept "")
  foreach(file ${ARGN})
    file(STRINGS ${file} desktop_includes REGEX
         "#include [<\"](backends/(desktop|sdl|sqlite)/|SDL|sqlite3|curl/|desktop_|editor_command|events_command|reminders_command|icon_image_loader|save_data|levelgen/|bot_process|command_run)")
    if(NOT desktop_includes)
      list(APPEND kept ${file})
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# The composition roots and scene builders that serve every host.
file(GLOB app_candidates CONFIGURE_DEPENDS app/*.cpp)
list(REMOVE_ITEM app_candidates ${CMAKE_CURRENT_SOURCE_DIR}/app/main.cpp)
list(FILTER app_candidates EXCLUDE REGEX "/app/web_[^/]*$")  # the page's, below
onestroke_web_portable(app_sources ${app_candidates})
add_library(onestroke_web_app STATIC ${app_sources})
target_include_directories(onestroke_web_app PUBLIC app)
target_link_libraries(onestroke_web_app PUBLIC onestroke_system onestroke_headless onestroke_adsim)
target_compile_definitions(onestroke_web_app PUBLIC ONESTROKE_VERSION="${PROJECT_VERSION}"
  ONESTROKE_APP_ID="${ONESTROKE_APP_ID}" ONESTROKE_ASSETS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/assets")

# The web back end (src/backends/web/: the page's host, Canvas 2D, input, storage, sound, fetch)
# and the game in the page: build/web/dist/ holds everything a static server serves.
onestroke_backend(onestroke_web_backend web onestroke_adsim)  # its service set owns one
file(GLOB web_game_sources CONFIGURE_DEPENDS app/web_*.cpp)
add_executable(onestroke_web ${web_game_sources})
target_link_libraries(onestroke_web PRIVATE onestroke_web_app onestroke_web_backend)
set(ONESTROKE_WEB_DIST ${CMAKE_BINARY_DIR}/dist)
set_target_properties(onestroke_web PROPERTIES OUTPUT_NAME onestroke SUFFIX .js
                      RUNTIME_OUTPUT_DIRECTORY ${ONESTROKE_WEB_DIST})
# The page's module is optimised for size when linked (-Oz after the build type's -O3): less to
# download and compile before the first frame, the stroke frame's p99 unchanged within noise.
# Compiling every file with -Oz as well made the module smaller still but its start slower: the
# browser compiles each function when it is first called, and less inlining meant more of them.
target_link_options(onestroke_web PRIVATE -sENVIRONMENT=web -sFORCE_FILESYSTEM=1
  -Oz -sEXPORTED_FUNCTIONS=_main,_malloc,_free -sEXPORTED_RUNTIME_METHODS=FS
  "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/page.js"
  "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/onestroke_glue.js")
# The page's own script goes into the module's (one script for the page to fetch: a second one
# waited behind the style sheet before its download started).
set_property(TARGET onestroke_web APPEND PROPERTY LINK_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/web/page.js ${CMAKE_CURRENT_SOURCE_DIR}/web/onestroke_glue.js)
# The page, its assets (with their manifest, which the glue reads) and the font beside the module.
find_program(ONESTROKE_NODE node REQUIRED)
add_custom_target(onestroke_web_bundle ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR} -DDIST=${ONESTROKE_WEB_DIST}
          -DNODE=${ONESTROKE_NODE}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web_bundle.cmake
  DEPENDS onestroke_web
  COMMENT "bundling build/web/dist"
  VERBATIM)

# The page benchmarks' peer (bench/web/): an emscripten page that draws one frame, in
# build/web/bench-empty/.
set(ONESTROKE_WEB_EMPTY ${CMAKE_BINARY_DIR}/bench-empty)
add_executable(onestroke_empty_page bench/web/empty_page/main.cpp)
set_target_properties(onestroke_empty_page PROPERTIES OUTPUT_NAME empty SUFFIX .js
                      RUNTIME_OUTPUT_DIRECTORY ${ONESTROKE_WEB_EMPTY})
target_link_options(onestroke_empty_page PRIVATE -sENVIRONMENT=web)
add_custom_command(TARGET onestroke_empty_page POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/bench/web/empty_page/index.html
          ${ONESTROKE_WEB_EMPTY}/index.html
  VERBATIM)

if(ONESTROKE_TESTS)
  enable_testing()
  # GoogleTest from Debian's source package, built for WebAssembly.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  include(GoogleTest)
  # The tests of everything above: every test file that includes nothing of the desktop.
  file(GLOB_RECURSE candidates CONFIGURE_DEPENDS tests/*.cpp)
  onestroke_web_portable(sources ${candidates})
  add_executable(onestroke_web_tests ${sources})
  target_include_directories(onestroke_web_tests PRIVATE tests)
  target_link_libraries(onestroke_web_tests PRIVATE onestroke_web_app onestroke_web_backend gtest gtest_main gmock)
  target_link_options(onestroke_web_tests PRIVATE -sENVIRONMENT=node -sNODERAWFS=1)
  # One CTest test runs the whole binary: a node start per test case would cost more than the
  # tests themselves. Worker threads need -pthread, which this build leaves out.
  add_test(NAME web_unit_tests
           COMMAND node --no-experimental-fetch $<TARGET_FILE:onestroke_web_tests>
                   --gtest_filter=-*Threaded* --gtest_brief=1)
  set_tests_properties(web_unit_tests PROPERTIES TIMEOUT 600)
  # The browser tests: the bundle played in Debian's chromium (web/tests/, node:test with
  # playwright-core), one CTest test per file.
  file(GLOB browser_tests CONFIGURE_DEPENDS web/tests/*.test.mjs)
  foreach(file ${browser_tests})
    get_filename_component(name ${file} NAME_WE)
    add_test(NAME web_browser_${name} COMMAND node --test ${file}
             WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/web)
    set_tests_properties(web_browser_${name} PROPERTIES TIMEOUT 300
      ENVIRONMENT "ONESTROKE_WEB_DIST=${ONESTROKE_WEB_DIST};ONESTROKE_WEB_SHOTS=${CMAKE_BINARY_DIR}/screenshots")
  endforeach()
  # The bot comparison needs the desktop binary (build/debug/onestroke, which scripts/test.sh
  # builds first); without it the test skips itself, saying so.
  if(TEST web_browser_bot_compare)
    set_tests_properties(web_browser_bot_compare PROPERTIES
      SKIP_REGULAR_EXPRESSION "# SKIP no desktop binary")
  endif()
endif()
