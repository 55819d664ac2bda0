# cmake -DSOURCE=<repo> -DDIST=<dist> -P web_bundle.cmake: puts the page beside the module emcc
# wrote into DIST (the page's own script is in it): index.html, its style, the host's
# onestroke.config.json (empty: nothing configured), assets/ (the game's data files, with
# assets/manifest.json listing them for the page's glue, and the same files packed in one
# download) and fonts/DejaVuSans.ttf from Debian's
# fonts-dejavu-core. The folder is then complete: any static server serves it as it is.
set(font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
if(NOT EXISTS ${font})
  message(FATAL_ERROR "${font} is missing: install fonts-dejavu-core")
endif()
file(MAKE_DIRECTORY ${DIST}/fonts)
file(COPY ${SOURCE}/web/index.html ${SOURCE}/web/onestroke.css
     ${SOURCE}/web/onestroke.config.json
     DESTINATION ${DIST})
file(COPY ${font} DESTINATION ${DIST}/fonts)
file(REMOVE_RECURSE ${DIST}/assets)
file(COPY ${SOURCE}/assets DESTINATION ${DIST})
file(GLOB_RECURSE files RELATIVE ${DIST}/assets ${DIST}/assets/*)
list(SORT files)
set(manifest "[")
set(separator "")
foreach(file ${files})
  string(APPEND manifest "${separator}\n  \"${file}\"")
  set(separator ",")
endforeach()
string(APPEND manifest "\n]\n")
file(WRITE ${DIST}/assets/manifest.json "${manifest}")
# The same files in one download (web/pack_assets.mjs): the page fetches pack.bin in place of a
# request per file, which is most of its start on a server of plain HTTP/1.1.
execute_process(COMMAND ${NODE} ${SOURCE}/web/pack_assets.mjs ${DIST}/assets RESULT_VARIABLE packed)
if(NOT packed EQUAL 0)
  message(FATAL_ERROR "web/pack_assets.mjs could not pack ${DIST}/assets")
endif()
