# Helpers that give every target of the project the same warnings, sanitizers and
# test environment. Use these instead of raw add_library/add_executable.
#
#   sayvane_library(<name> SHARED|STATIC SOURCES <files...> [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
#   sayvane_executable(<name> SOURCES <files...> [DEPS <targets...>])
#   sayvane_test(<name> SOURCES <files...> [DEPS <targets...>] [GUI])
#   sayvane_fuzzer(<name> SOURCES <files...> [DEPS <targets...>] [MAX_LEN <bytes>])   (only with SAYVANE_FUZZ)
#   sayvane_benchmark(<name> SOURCES <files...> [DEPS <targets...>])

include_guard(GLOBAL)

set(SAYVANE_WARNINGS -Wall -Wextra)
# GCC 12's optimiser reports overlapping copies inside std::basic_string that cannot
# happen (GCC bug 105329); the warning says nothing about our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND SAYVANE_WARNINGS -Wno-restrict)
  # The same optimiser takes the copies inside std::basic_string (operator+, a copy of a
  # short string) for accesses out of bounds or past the largest object (GCC bugs 105651
  # and 106199), in optimised builds only: again nothing about our code.
  foreach(warning array-bounds stringop-overflow stringop-overread)
    list(APPEND SAYVANE_WARNINGS $<$<NOT:$<CONFIG:Debug>>:-Wno-${warning}>)
  endforeach()
endif()

# Our shared libraries are never interposed: let GCC inline and call directly within a
# library in optimised builds (clang already does), which the node model's many small
# accessors need.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-fno-semantic-interposition>)
endif()

if(SAYVANE_SANITIZE)
  set(SAYVANE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${SAYVANE_SANITIZER_FLAGS})
  add_link_options(${SAYVANE_SANITIZER_FLAGS})
endif()

if(SAYVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SAYVANE_FUZZ needs clang++ (libFuzzer)")
  endif()
  # Instrument every library; only fuzz targets link the libFuzzer driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(fuzzers)
endif()

function(_sayvane_common target)
  target_compile_options(${target} PRIVATE ${SAYVANE_WARNINGS})
endfunction()

function(sayvane_library name kind)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} ${kind} ${ARG_SOURCES})
  _sayvane_common(${name})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
  if(ARG_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
endfunction()

function(sayvane_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  _sayvane_common(${name})
  if(ARG_DEPS)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  endif()
endfunction()

find_package(GTest CONFIG QUIET)
if(NOT GTest_FOUND)
  find_package(GTest QUIET)
endif()

# Most of a test file's compile time goes into GoogleTest's and the standard library's
# headers, instrumented by the sanitizers: every test program takes them from one
# precompiled header. Test code is built position independent, as the header is.
set(SAYVANE_TEST_PCH_HEADERS
  <gtest/gtest.h> <gmock/gmock.h>
  <algorithm> <array> <cstdint> <cstdlib> <cstring> <filesystem> <fstream> <functional> <map>
  <memory> <optional> <set> <sstream> <string> <string_view> <utility> <vector>)
if(NOT SAYVANE_FUZZ AND TARGET GTest::gtest AND TARGET GTest::gmock)
  set(_sayvane_test_pch_source "${CMAKE_BINARY_DIR}/generated/sayvane_test_pch.cpp")
  file(CONFIGURE OUTPUT "${_sayvane_test_pch_source}" CONTENT "// The precompiled header of the test programs.\n")
  add_library(sayvane_test_pch OBJECT "${_sayvane_test_pch_source}")
  _sayvane_common(sayvane_test_pch)
  target_compile_options(sayvane_test_pch PRIVATE -fPIC)
  target_link_libraries(sayvane_test_pch PRIVATE GTest::gmock GTest::gtest)
  target_precompile_headers(sayvane_test_pch PRIVATE ${SAYVANE_TEST_PCH_HEADERS})
endif()

# ccache caches compiles that use a precompiled header only when told to.
function(_sayvane_pch_launcher target)
  if(CCACHE_PROGRAM)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;${CCACHE_PROGRAM}")
  endif()
endfunction()
if(TARGET sayvane_test_pch)
  _sayvane_pch_launcher(sayvane_test_pch)
endif()

# One test executable is one ctest test. Tests never see the user's own settings:
# each has a home of its own in the build tree (tests running side by side would
# otherwise race on one settings file), and Qt draws offscreen.
function(sayvane_test name)
  if(SAYVANE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  _sayvane_common(${name})
  if(TARGET sayvane_test_pch)
    target_compile_options(${name} PRIVATE -fPIC)
    target_precompile_headers(${name} REUSE_FROM sayvane_test_pch)
    _sayvane_pch_launcher(${name})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    SAYVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SAYVANE_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    SAYVANE_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/${name}/config;HOME=${CMAKE_BINARY_DIR}/test-home/${name};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1")
  if(ARG_GUI)
    set_tests_properties(${name} PROPERTIES LABELS gui)
  endif()
endfunction()

# A fuzz target runs in ctest for a bounded few seconds, starting from the seed inputs
# in tests/fuzz/corpus/<name>/ (if any); new inputs it finds go into the build tree.
# Inputs may grow to MAX_LEN bytes (default SAYVANE_FUZZ_MAX_LEN): documents with a
# head, a DOCTYPE and entities do not fit libFuzzer's own default of 4096.
set(SAYVANE_FUZZ_SECONDS 5 CACHE STRING "Seconds each fuzz target runs under ctest")
set(SAYVANE_FUZZ_MAX_LEN 65536 CACHE STRING "Largest input of a fuzz target, in bytes")
function(sayvane_fuzzer name)
  if(NOT SAYVANE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "MAX_LEN" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_MAX_LEN)
    set(ARG_MAX_LEN ${SAYVANE_FUZZ_MAX_LEN})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  add_dependencies(fuzzers ${name})
  set(corpus "${CMAKE_BINARY_DIR}/fuzz-corpus/${name}")
  file(MAKE_DIRECTORY "${corpus}")
  set(seeds "${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name}")
  # A fixed seed makes the short run of the test suite the same every time: a longer
  # run by hand finds what it can, and what it finds is added to the seeds.
  set(args -seed=1 -max_total_time=${SAYVANE_FUZZ_SECONDS} -max_len=${ARG_MAX_LEN} -rss_limit_mb=2048 -timeout=10
      -print_final_stats=1 "${corpus}")
  if(EXISTS "${seeds}")
    list(APPEND args "${seeds}")
  endif()
  add_test(NAME ${name} COMMAND ${name} ${args} WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 300 LABELS fuzz
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/${name}/config;HOME=${CMAKE_BINARY_DIR}/test-home/${name};ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
endfunction()

find_package(benchmark QUIET)
function(sayvane_benchmark name)
  if(NOT SAYVANE_BENCH OR NOT benchmark_FOUND OR SAYVANE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  _sayvane_common(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
