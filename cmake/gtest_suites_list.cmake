# Writes CTEST_FILE: one add_test per suite of the GoogleTest program
# TEST_EXECUTABLE, running the suite with --gtest_filter=<suite>.*
# (see gtest_suites.cmake). Run after each build of the program:
#   cmake -D TEST_TARGET=... -D TEST_EXECUTABLE=... -D TEST_WORKING_DIR=...
#         -D TEST_TIMEOUT=<s a test, 0: none> -D TEST_PROPERTIES=<name|value|...>
#         -D TEST_EXTRA_ARGS=<args> -D TEST_DISCOVERY_TIMEOUT=<s>
#         -D CTEST_FILE=... -P gtest_suites_list.cmake
cmake_minimum_required(VERSION 3.20)

execute_process(COMMAND ${TEST_EXECUTABLE} --gtest_list_tests
                WORKING_DIRECTORY ${TEST_WORKING_DIR}
                TIMEOUT ${TEST_DISCOVERY_TIMEOUT}
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE errors
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${CTEST_FILE})
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}\n${errors}")
endif()

# The listing: a suite line "Suite." (a parameterised one "Prefix/Suite.",
# a typed one "Suite/0.  # TypeParam = ..."), then its tests indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(count_${suite} 0)
  elseif(suite AND line MATCHES "^  [^ ]")
    math(EXPR count_${suite} "${count_${suite}} + 1")
  endif()
endforeach()

function(quoted out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "$" "\\$" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

set(extra "")
foreach(arg IN LISTS TEST_EXTRA_ARGS)
  quoted(q "${arg}")
  string(APPEND extra " ${q}")
endforeach()
set(properties "")
string(REPLACE "|" ";" pairs "${TEST_PROPERTIES}")
list(FILTER pairs EXCLUDE REGEX "^$")
while(pairs)
  list(POP_FRONT pairs name value)
  quoted(q "${value}")
  string(APPEND properties " ${name} ${q}")
endwhile()

quoted(exe "${TEST_EXECUTABLE}")
quoted(dir "${TEST_WORKING_DIR}")
set(content "# Made by gtest_suites_list.cmake from ${TEST_TARGET}'s list of tests.\n")
foreach(suite IN LISTS suites)
  # Suites of one name in two programs stay two entries.
  quoted(name "${TEST_TARGET}:${suite}")
  quoted(filter "--gtest_filter=${suite}.*")
  string(APPEND content "add_test(${name} ${exe} ${filter}${extra})\n")
  string(APPEND content "set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${dir}")
  if(TEST_TIMEOUT GREATER 0)
    math(EXPR timeout "${TEST_TIMEOUT} * ${count_${suite}}")
    string(APPEND content " TIMEOUT ${timeout}")
  endif()
  string(APPEND content "${properties})\n")
endforeach()
file(WRITE ${CTEST_FILE} "${content}")
