# SPDX-License-Identifier: GPL-3.0-or-later
# The build for 64-bit Windows (scripts/build-windows), against the static Qt of scripts/windows/build-qt.

# Every program one file that needs nothing but Windows: the compiler's runtime (libgcc, libstdc++,
# winpthread) linked in as Qt is. Code and data nobody calls are dropped at the link.
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-static -Wl,--gc-sections -s)

# Each program in the folder of its own sources, as on Linux: being static, no program needs the toolkit's
# DLLs beside it, for which the toolkit's project setup puts every program into one folder.
unset(CMAKE_RUNTIME_OUTPUT_DIRECTORY)

# Tests run under Wine, in a prefix of the build's own, made once by the fixture wine_prefix: programs
# started at once in a prefix that does not exist yet would each begin to make it.
set(KVARN_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH "The Wine prefix the tests run in")
set(KVARN_WINE_RUN "${PROJECT_SOURCE_DIR}/scripts/windows/wine-run")
set(CMAKE_CROSSCOMPILING_EMULATOR "${KVARN_WINE_RUN};${KVARN_WINE_PREFIX}")
if(BUILD_TESTING)
    add_test(NAME windows.wine_prefix COMMAND ${KVARN_WINE_RUN} ${KVARN_WINE_PREFIX} --boot)
    set_tests_properties(windows.wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix LABELS windows TIMEOUT 300)
endif()
