# SPDX-License-Identifier: GPL-3.0-or-later
# Builds exactly one Debian package with cpack from the build tree, into a folder of its own.
# Run as: cmake -D CPACK_COMMAND=<cpack> -D CONFIG=<build>/CPackConfig.cmake -D OUTPUT_DIR=<dir> -P build_deb.cmake
# The folder is emptied first, so that the test reading the package never sees one left from an earlier run.
foreach(var IN ITEMS CPACK_COMMAND CONFIG OUTPUT_DIR)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "build_deb.cmake: ${var} is not set")
    endif()
endforeach()

file(REMOVE_RECURSE "${OUTPUT_DIR}")
file(MAKE_DIRECTORY "${OUTPUT_DIR}")

execute_process(
    COMMAND "${CPACK_COMMAND}" -G DEB --config "${CONFIG}" -B "${OUTPUT_DIR}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cpack failed (${result}):\n${output}")
endif()
# dpkg-shlibdeps warns about libraries it cannot map to a package; such a dependency would be missing.
if(output MATCHES "dpkg-shlibdeps: warning|CPack Warning")
    message(FATAL_ERROR "cpack warned:\n${output}")
endif()

file(GLOB debs "${OUTPUT_DIR}/*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one .deb in ${OUTPUT_DIR}, found ${count}: ${debs}\n${output}")
endif()
message(STATUS "built ${debs}")
