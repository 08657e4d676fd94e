# One ctest entry per GoogleTest suite instead of one per test.
#
# A test program's start is the dear part of a short test under the
# sanitizers (the runtime's shadow memory, the program's and the stand-in's
# relocations, the leak scan at exit), and a suite's tests share their
# fixtures' setup code anyway: each suite runs in one process of its own
# (--gtest_filter=Suite.*), its tests one after another as GoogleTest runs
# them, each in its own fixture and world. Suites still run side by side.
#
# This file redefines gtest_discover_tests (after include(GoogleTest)), so
# every folder's call registers suites without a change of its own.
# TPLX_TEST_PER_SUITE=OFF gives back CMake's own one entry per test (to
# see each test's time, or to run one with ctest -R).
option(TPLX_TEST_PER_SUITE "Register one ctest entry per GoogleTest suite" ON)

set(TPLX_GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/gtest_suites_list.cmake)

# gtest_discover_tests(<target> [DISCOVERY_TIMEOUT <s>] [PROPERTIES <name> <value>...]
#                      [WORKING_DIRECTORY <dir>] [EXTRA_ARGS <arg>...])
#   After each build of <target>, lists its tests and writes one ctest entry
#   per suite, named <target>:<suite>, that runs the suite's tests in one
#   process. A TIMEOUT property is each test's: a suite gets it once per
#   test it holds. Other properties apply to every suite as given.
function(gtest_discover_tests target)
  if(NOT TPLX_TEST_PER_SUITE)
    _gtest_discover_tests(${target} ${ARGN})
    return()
  endif()
  cmake_parse_arguments(arg "" "DISCOVERY_TIMEOUT;WORKING_DIRECTORY" "PROPERTIES;EXTRA_ARGS" ${ARGN})
  if(NOT arg_DISCOVERY_TIMEOUT)
    set(arg_DISCOVERY_TIMEOUT 60)
  endif()
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  # The per-test timeout comes out of the properties; the rest are written
  # as they are, one "name;value" pair after another, joined by "|".
  set(timeout 0)
  set(properties "")
  set(rest ${arg_PROPERTIES})
  while(rest)
    list(POP_FRONT rest name value)
    if(name STREQUAL "TIMEOUT")
      set(timeout ${value})
    else()
      string(APPEND properties "${name}|${value}|")
    endif()
  endwhile()
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS ${ctest_file}
    COMMAND ${CMAKE_COMMAND}
            -D TEST_TARGET=${target}
            -D TEST_EXECUTABLE=$<TARGET_FILE:${target}>
            -D TEST_WORKING_DIR=${arg_WORKING_DIRECTORY}
            -D TEST_TIMEOUT=${timeout}
            "-D TEST_PROPERTIES=${properties}"
            "-D TEST_EXTRA_ARGS=${arg_EXTRA_ARGS}"
            -D TEST_DISCOVERY_TIMEOUT=${arg_DISCOVERY_TIMEOUT}
            -D CTEST_FILE=${ctest_file}
            -P ${TPLX_GTEST_SUITES_SCRIPT}
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS \"${ctest_file}\")\n"
    "  include(\"${ctest_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
