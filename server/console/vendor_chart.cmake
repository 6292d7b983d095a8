# Fetches the charting library the console draws with from the npm registry (a pinned version,
# checked against the SHA-512 of its published integrity value) and unpacks its browser build and licence into
# DIR. Nothing of it is loaded from outside the server at run time.
set(package "chart.js-${VERSION}.tgz")
if(NOT EXISTS "${DIR}/chart.umd.js" OR NOT EXISTS "${DIR}/chart.js-LICENSE.md")
  file(MAKE_DIRECTORY "${DIR}")
  execute_process(COMMAND npm pack "chart.js@${VERSION}" --silent --pack-destination "${DIR}"
                  WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE packed OUTPUT_QUIET)
  if(NOT packed EQUAL 0 OR NOT EXISTS "${DIR}/${package}")
    message(FATAL_ERROR "cannot fetch chart.js ${VERSION} with npm (scripts/setup installs npm)")
  endif()
  file(SHA512 "${DIR}/${package}" digest)
  if(NOT digest STREQUAL "${SHA512}")
    file(REMOVE "${DIR}/${package}")
    message(FATAL_ERROR "chart.js ${VERSION} from npm does not match its integrity hash: refused")
  endif()
  file(ARCHIVE_EXTRACT INPUT "${DIR}/${package}" DESTINATION "${DIR}/unpacked"
       PATTERNS package/dist/chart.umd.js package/LICENSE.md)
  file(COPY_FILE "${DIR}/unpacked/package/dist/chart.umd.js" "${DIR}/chart.umd.js")
  file(COPY_FILE "${DIR}/unpacked/package/LICENSE.md" "${DIR}/chart.js-LICENSE.md")
endif()
