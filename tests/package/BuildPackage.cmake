# Builds the Debian package of the build tree with CPack into a fresh OUT folder and checks that
# exactly kesta_<VERSION>_<arch>.deb came out.
# Run as: cmake -DCPACK=<cpack> -DCONFIG=<build>/CPackConfig.cmake -DOUT=... -DVERSION=... -P BuildPackage.cmake
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CPACK} --config ${CONFIG} -G DEB -B ${OUT}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed (${result}):\n${out}")
endif()
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE)
file(GLOB debs ${OUT}/*.deb)
if(NOT debs STREQUAL "${OUT}/kesta_${VERSION}_${arch}.deb")
  message(FATAL_ERROR "expected ${OUT}/kesta_${VERSION}_${arch}.deb, found: ${debs}\n${out}")
endif()
message(STATUS "built ${debs}")
