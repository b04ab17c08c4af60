# What the browser tests need before they run: build-web, built with the `web` preset, and the
# npm packages of package-lock.json in tests/web/node_modules.
#   cmake -DSOURCE=<source dir> -DNPM=<npm> -P Setup.cmake
foreach(step "--preset;web" "--build;--preset;web")
  execute_process(COMMAND ${CMAKE_COMMAND} ${step} WORKING_DIRECTORY ${SOURCE}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake ${step} failed:\n${out}")
  endif()
endforeach()

set(web ${SOURCE}/tests/web)
if(NOT EXISTS ${web}/node_modules/.package-lock.json OR
   ${web}/package-lock.json IS_NEWER_THAN ${web}/node_modules/.package-lock.json)
  if(NOT NPM)
    message(FATAL_ERROR "npm is not installed (scripts/deps.sh installs it)")
  endif()
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund WORKING_DIRECTORY ${web}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "npm ci failed:\n${out}")
  endif()
endif()
