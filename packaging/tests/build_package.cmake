# SPDX-License-Identifier: GPL-3.0-or-later
# Builds exactly one package (GENERATOR, e.g. DEB) with cpack from the build tree, into a folder of its own.
# Run as: cmake -D GENERATOR=DEB -D CPACK_COMMAND=<cpack> -D CONFIG=<build>/CPackConfig.cmake -D OUTPUT_DIR=<dir>
#   -P build_package.cmake
# The folder is emptied first, so that the test reading the package never sees one left from an earlier run.
foreach(var IN ITEMS GENERATOR CPACK_COMMAND CONFIG OUTPUT_DIR)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "build_package.cmake: ${var} is not set")
    endif()
endforeach()
string(TOLOWER "${GENERATOR}" suffix)

file(REMOVE_RECURSE "${OUTPUT_DIR}")
file(MAKE_DIRECTORY "${OUTPUT_DIR}")

execute_process(
    COMMAND "${CPACK_COMMAND}" -G ${GENERATOR} --config "${CONFIG}" -B "${OUTPUT_DIR}"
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
file(GLOB packages "${OUTPUT_DIR}/*.${suffix}")
list(LENGTH packages count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one .${suffix} in ${OUTPUT_DIR}, found ${count}: ${packages}\n${output}")
endif()
message(STATUS "built ${packages}")
