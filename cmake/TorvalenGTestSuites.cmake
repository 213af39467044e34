# Registers the cases of a GoogleTest program with CTest, one test per suite
# (cmake -P, run after each link of the program; see torvalen_add_test).
#
# Starting a test program of the sanitizer build costs most of a processor
# second (the sanitizers and the big shared libraries), whatever it runs; one
# process per suite rather than per case keeps that cost to a few hundred
# starts. The suite's test is named <program>/<suite> and runs
# `<program> --gtest_filter=<suite>.*`; its output names every case that ran,
# passed, failed or was skipped. The suites in FRESH_SUITES run one process
# per case (<program>/<suite>.<case>): their cases must not share a process.
# The suites in LONG_SUITES (cases of many minutes) get the label "long",
# which `make test` leaves out; `ctest -L long` runs them.
#
# Variables: TEST_TARGET, TEST_EXECUTABLE, TEST_EMULATOR (a list, may be
# empty), TEST_WORKING_DIR, TEST_TIMEOUT (seconds per case), FRESH_SUITES
# and LONG_SUITES (comma-separated), TEST_LABELS (comma-separated CTest labels
# of every test of the program, may be empty), TEST_COST (CTest's COST of
# every test of the program, may be empty), TEST_TWO_MACHINES (a regular
# expression: the tests whose names match run one at a time, may be empty),
# CTEST_FILE.

cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" FRESH_SUITES "${FRESH_SUITES}")
string(REPLACE "," ";" LONG_SUITES "${LONG_SUITES}")
string(REPLACE "," ";" TEST_LABELS "${TEST_LABELS}")

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT 300
  OUTPUT_VARIABLE _output
  ERROR_VARIABLE _errors
  RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${_result}):\n${_output}\n${_errors}")
endif()

# One line per element; semicolons (in parameter descriptions) kept apart.
string(REPLACE ";" "<semicolon>" _output "${_output}")
string(REPLACE "\n" ";" _lines "${_output}")

set(_suites "")
set(_suite "")
foreach(_line IN LISTS _lines)
  # "Suite.", "Typed/0.  # TypeParam = int"
  if(_line MATCHES "^([^ ]+)\\.(  #.*)?$")
    set(_suite "${CMAKE_MATCH_1}")
    list(APPEND _suites "${_suite}")
    set(_cases_${_suite} "")
  # "  Case", "  Case/0  # GetParam() = 1"
  elseif(_suite AND _line MATCHES "^  (.+)$")
    string(REGEX REPLACE "  # .*$" "" _case "${CMAKE_MATCH_1}")
    list(APPEND _cases_${_suite} "${_case}")
  endif()
endforeach()

function(_quote out text)
  set(_eq "=")
  while(text MATCHES "]${_eq}]")
    string(APPEND _eq "=")
  endwhile()
  set(${out} "[${_eq}[${text}]${_eq}]" PARENT_SCOPE)
endfunction()

set(_command "")
foreach(_word IN LISTS TEST_EMULATOR ITEMS "${TEST_EXECUTABLE}")
  _quote(_q "${_word}")
  string(APPEND _command " ${_q}")
endforeach()
_quote(_dir "${TEST_WORKING_DIR}")
set(_cost "")
if(TEST_COST)
  set(_cost " COST ${TEST_COST}")
endif()

set(_script "")
macro(_add_test name filter count long)
  set(_test_labels ${TEST_LABELS})
  if(${long})
    list(APPEND _test_labels long)
  endif()
  set(_labels "")
  if(_test_labels)
    _quote(_labels_quoted "${_test_labels}")
    set(_labels " LABELS ${_labels_quoted}")
  endif()
  _quote(_name "${name}")
  _quote(_filter "--gtest_filter=${filter}")
  math(EXPR _timeout "${TEST_TIMEOUT} * ${count}")
  set(_lock "")
  if(TEST_TWO_MACHINES AND "${name}" MATCHES "${TEST_TWO_MACHINES}")
    set(_lock " RESOURCE_LOCK two_machines")
  endif()
  string(APPEND _script
    "add_test(${_name}${_command} ${_filter})\n"
    "set_tests_properties(${_name} PROPERTIES WORKING_DIRECTORY ${_dir} TIMEOUT ${_timeout} SKIP_RETURN_CODE 77${_labels}${_cost}${_lock})\n")
endmacro()

foreach(_suite IN LISTS _suites)
  # Cases GoogleTest does not run unless asked (DISABLED_) are left out.
  set(_cases "")
  if(NOT _suite MATCHES "(^|/)DISABLED_")
    foreach(_case IN LISTS _cases_${_suite})
      if(NOT _case MATCHES "^DISABLED_")
        list(APPEND _cases "${_case}")
      endif()
    endforeach()
  endif()
  list(LENGTH _cases _count)
  if(_count EQUAL 0)
    continue()
  endif()
  string(REPLACE "<semicolon>" ";" _shown "${_suite}")
  set(_long FALSE)
  if(_suite IN_LIST LONG_SUITES)
    set(_long TRUE)
  endif()
  if(_suite IN_LIST FRESH_SUITES)
    foreach(_case IN LISTS _cases)
      string(REPLACE "<semicolon>" ";" _case "${_case}")
      _add_test("${TEST_TARGET}/${_shown}.${_case}" "${_shown}.${_case}" 1 ${_long})
    endforeach()
  else()
    _add_test("${TEST_TARGET}/${_shown}" "${_shown}.*" ${_count} ${_long})
  endif()
endforeach()

file(WRITE "${CTEST_FILE}.new" "${_script}")
file(RENAME "${CTEST_FILE}.new" "${CTEST_FILE}")
