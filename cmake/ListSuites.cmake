# Run after a test program is linked (cmake -P): asks the program for its cases and writes the CTest
# file that registers them. By default one CTest test runs a whole GoogleTest suite (every case and
# both engines) in one process: a process per case costs more in start-up than most cases take.
# With LUMORA_TEST_PER_CASE=1 in ctest's environment each case is a test of its own, as
# `scripts/test.sh -R <pattern>` needs to select a single case by its name.
#
# Input: EXECUTABLE, WORKING_DIRECTORY, ENVIRONMENT (NAME=VALUE pairs parted by spaces), TIMEOUT
# (seconds for the listing), OUTPUT (the CTest file to write).

execute_process(
  COMMAND "${EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  TIMEOUT ${TIMEOUT}
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}")
endif()

# The comments after a parameterised name ("  # GetParam() = ...") print the parameter's value,
# which may hold any character; the names themselves are identifiers joined by '/'.
string(REGEX REPLACE " +#[^\n]*" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suites)
set(cases)
set(suite)
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.$")
    set(suite ${CMAKE_MATCH_1})
    list(APPEND suites ${suite})
    set(count_${suite} 0)
  elseif(line MATCHES "^  ([A-Za-z0-9_/]+)$" AND suite)
    list(APPEND cases "${suite}.${CMAKE_MATCH_1}")
    math(EXPR count_${suite} "${count_${suite}} + 1")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests printed a line that is not a test name: '${line}'")
  endif()
endforeach()

string(REPLACE " " ";" environment "${ENVIRONMENT}")
set(properties "WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] ENVIRONMENT [==[${environment}]==]")
set(text "if(\"\$ENV{LUMORA_TEST_PER_CASE}\")\n")
foreach(case IN LISTS cases)
  string(APPEND text "  add_test([==[${case}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${case}]==])\n"
                     "  set_tests_properties([==[${case}]==] PROPERTIES ${properties} SKIP_RETURN_CODE 77)\n")
endforeach()
string(APPEND text "else()\n")
# The suites with more cases start first, so that a long one does not run alone at the end.
foreach(suite IN LISTS suites)
  string(APPEND text "  add_test([==[${suite}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
                     "  set_tests_properties([==[${suite}]==] PROPERTIES ${properties} SKIP_RETURN_CODE 77 COST ${count_${suite}})\n")
endforeach()
string(APPEND text "endif()\n")
file(WRITE "${OUTPUT}" "${text}")
