# Small helpers shared by every folder of the tree.

# Adds a source folder when it has a CMakeLists.txt and is selected by
# TORVALEN_ONLY (or TORVALEN_ONLY is empty).
function(torvalen_add_folder dir)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    return()
  endif()
  if(TORVALEN_ONLY)
    list(FIND TORVALEN_ONLY ${dir} idx)
    if(idx EQUAL -1)
      return()
    endif()
  endif()
  add_subdirectory(${dir})
endfunction()

# Sets `out` to every target defined in `dir` and the folders below it (for
# the steps that go over all targets at the end of the configuration).
function(torvalen_collect_targets dir out)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subdirs)
    torvalen_collect_targets(${_sub} _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# Sets `out` to the targets of the tree that compile code (programs and
# libraries of every kind).
function(torvalen_compiled_targets out)
  torvalen_collect_targets(${CMAKE_SOURCE_DIR} _all)
  set(_compiled "")
  foreach(_t IN LISTS _all)
    get_target_property(_type ${_t} TYPE)
    if(_type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      list(APPEND _compiled ${_t})
    endif()
  endforeach()
  set(${out} ${_compiled} PARENT_SCOPE)
endfunction()

# torvalen_add_test(<name> [XVFB] SOURCES ... LIBS ... [WORKING_DIRECTORY dir] [TIMEOUT s]
#                   [FRESH_SUITES suite...] [LONG_SUITES suite...] [LABELS label...]
#                   [COST seconds])
# Builds a GoogleTest program into the common bin folder and registers its
# cases with CTest, one test per suite (cmake/TorvalenGTestSuites.cmake):
# <name>/<suite> runs the suite's cases in one process. The suites named in
# FRESH_SUITES, whose cases must not share a process, get one test per case,
# <name>/<suite>.<case>. The suites named in LONG_SUITES, whose cases take
# many minutes, get the label "long": `make test` leaves them out, `ctest -L
# long` runs them. XVFB runs the program under a virtual X server of its
# own (tools/testing/with-xvfb) when Xvfb is installed, so windowed cases work
# without a display and parallel runs never share one. TIMEOUT (1200 s unless
# given) is CTest's last resort against a case that hangs, per case (a suite
# gets it once for each of its cases): far above what a case takes on a busy
# two-core machine (a program run of a level takes up to about 400 s there),
# since every case's own waits count frames or follow the other process's
# progress, and a loaded machine only makes it slower, not wrong. A run whose cases were all skipped is
# reported as skipped (tools/testing/gtest_main.cpp). LABELS are CTest labels
# given to every test of the program (ctest -L / -LE select by them). COST is
# the rough processor time of one of its tests: CTest starts the costliest
# tests first (until it has timings of its own), so a parallel run does not
# end waiting on a long test that started last. TWO_MACHINES is a regular
# expression over the test names: the tests it matches start a second game
# process of their own, and such tests (of every program) run one at a time, so
# that two of them never starve each other's network answers on a small machine.
function(torvalen_add_test name)
  if(NOT TORVALEN_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "XVFB" "WORKING_DIRECTORY;TIMEOUT;COST;TWO_MACHINES" "SOURCES;LIBS;FRESH_SUITES;LONG_SUITES;LABELS"
                        ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 1200)
  endif()
  if(NOT TARGET torvalen_gtest_main)
    # The test programs' main function, compiled once for all of them.
    add_library(torvalen_gtest_main STATIC ${CMAKE_SOURCE_DIR}/tools/testing/gtest_main.cpp)
    target_link_libraries(torvalen_gtest_main PUBLIC GTest::gtest)
    set_target_properties(torvalen_gtest_main PROPERTIES TORVALEN_NO_PCH ON TORVALEN_TEST_CODE ON)
  endif()
  _torvalen_leak_suppressions()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES TORVALEN_TEST_CODE ON)
  target_link_libraries(${name} PRIVATE ${T_LIBS} torvalen_gtest_main torvalen_leak_suppressions GTest::gtest
                                        GTest::gmock)
  set(_emulator "")
  if(T_XVFB)
    find_program(TORVALEN_XVFB Xvfb)
    if(TORVALEN_XVFB)
      set(_emulator "${CMAKE_SOURCE_DIR}/tools/testing/with-xvfb")
    endif()
  endif()
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  endif()
  set(_ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  string(REPLACE ";" "," _fresh "${T_FRESH_SUITES}")
  string(REPLACE ";" "," _long "${T_LONG_SUITES}")
  string(REPLACE ";" "," _labels "${T_LABELS}")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -DTEST_TARGET=${name}
      -DTEST_EXECUTABLE=$<TARGET_FILE:${name}>
      -DTEST_EMULATOR=${_emulator}
      -DTEST_WORKING_DIR=${T_WORKING_DIRECTORY}
      -DTEST_TIMEOUT=${T_TIMEOUT}
      -DFRESH_SUITES=${_fresh}
      -DLONG_SUITES=${_long}
      -DTEST_LABELS=${_labels}
      -DTEST_COST=${T_COST}
      -DTEST_TWO_MACHINES=${T_TWO_MACHINES}
      -DCTEST_FILE=${_ctest_file}
      -P ${TORVALEN_GTEST_SUITES_SCRIPT}
    BYPRODUCTS ${_ctest_file}
    VERBATIM)
  set(_include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${_include_file}
    "if(EXISTS \"${_ctest_file}\")\n"
    "  include(\"${_ctest_file}\")\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include_file})
endfunction()
set(TORVALEN_GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TorvalenGTestSuites.cmake)

# What the leak checker passes over in the test programs and fuzz targets
# (tools/testing/LeakSuppressions.cpp): an object linked into each of them,
# so that it holds however the program is started.
function(_torvalen_leak_suppressions)
  if(NOT TARGET torvalen_leak_suppressions)
    add_library(torvalen_leak_suppressions OBJECT ${CMAKE_SOURCE_DIR}/tools/testing/LeakSuppressions.cpp)
    set_target_properties(torvalen_leak_suppressions PROPERTIES TORVALEN_NO_PCH ON TORVALEN_TEST_CODE ON)
  endif()
endfunction()

# torvalen_add_fuzzer(<name> SOURCES ... [LIBS ...] [CORPUS dir...]
#                     [MIN_EDGES n] [RUNS n])
# libFuzzer target, only with clang and TORVALEN_FUZZ. One line per target:
#  - its corpus is CORPUS, or else the folder corpus/<name> beside the
#    CMakeLists.txt; the folders in the source tree are only read by tests,
#    and `make fuzz` adds what it finds to the first of them (or to
#    corpus/<name>);
#  - every library it links, directly or through other libraries, is built
#    with coverage instrumentation (-fsanitize=fuzzer-no-link), so the fuzzer
#    sees the code it tests and not only its harness;
#  - two CTest runs: <name>_corpus replays the corpus and fails when the
#    program has fewer than MIN_EDGES instrumented edges (default
#    TORVALEN_FUZZ_MIN_EDGES, for a target whose reader is in a library of the
#    tree; a target that compiles its reader's sources itself gives the size
#    of those): a reader built without instrumentation leaves only the few
#    hundred edges of the harness;
#    <name>_fresh tries RUNS new inputs (default TORVALEN_FUZZ_RUNS) with a
#    fixed seed and address randomisation off, so a rerun of the same commit
#    tries the same inputs.
set(TORVALEN_FUZZ_MIN_EDGES 2000)
set(TORVALEN_FUZZ_RUNS 5000)
set(TORVALEN_FUZZ_RUNNER ${CMAKE_CURRENT_LIST_DIR}/fuzz/run-fuzz-test)

function(torvalen_add_fuzzer name)
  if(NOT TORVALEN_FUZZ OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  cmake_parse_arguments(F "" "MIN_EDGES;RUNS" "SOURCES;LIBS;CORPUS" ${ARGN})
  _torvalen_leak_suppressions()
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS} torvalen_leak_suppressions)
  if(NOT F_CORPUS)
    set(F_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  endif()
  if(NOT F_MIN_EDGES)
    set(F_MIN_EDGES ${TORVALEN_FUZZ_MIN_EDGES})
  endif()
  if(NOT F_RUNS)
    set(F_RUNS ${TORVALEN_FUZZ_RUNS})
  endif()
  list(GET F_CORPUS 0 _grow)
  string(REPLACE ";" "," _dirs "${F_CORPUS}")
  set_property(GLOBAL APPEND PROPERTY TORVALEN_FUZZ_MANIFEST
    "${name}|$<TARGET_FILE:${name}>|${_grow}|${_dirs}")
  set_property(GLOBAL APPEND PROPERTY TORVALEN_FUZZ_TARGETS ${name})
  if(TORVALEN_TESTS)
    add_test(NAME ${name}_corpus
      COMMAND ${TORVALEN_FUZZ_RUNNER} corpus $<TARGET_FILE:${name}> ${F_MIN_EDGES} -- ${F_CORPUS})
    add_test(NAME ${name}_fresh
      COMMAND ${TORVALEN_FUZZ_RUNNER} fresh $<TARGET_FILE:${name}> ${F_RUNS} -- ${F_CORPUS})
    # Both runs are bounded by the work they do (the corpus, RUNS inputs), not
    # by time: the timeout only catches a hang, far above what a loaded
    # machine needs (a fresh run costs up to about 100 s of processor time).
    set_tests_properties(${name}_corpus ${name}_fresh PROPERTIES TIMEOUT 3600 LABELS fuzz)
    # A fresh run takes tens of seconds: started before the short tests.
    set_tests_properties(${name}_fresh PROPERTIES COST 30)
    set_tests_properties(${name}_fresh PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endfunction()

# Adds -fsanitize=fuzzer-no-link to every library of the tree that `target`
# links, following the links of those libraries too.
function(_torvalen_instrument_links target)
  get_property(_seen GLOBAL PROPERTY TORVALEN_FUZZ_INSTRUMENTED)
  get_target_property(_links ${target} LINK_LIBRARIES)
  get_target_property(_iface ${target} INTERFACE_LINK_LIBRARIES)
  foreach(_lib IN LISTS _links _iface)
    # $<LINK_ONLY:x> and similar wrappers name the library inside.
    string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" _lib "${_lib}")
    if(NOT TARGET "${_lib}")
      continue()
    endif()
    get_target_property(_alias ${_lib} ALIASED_TARGET)
    if(_alias)
      set(_lib ${_alias})
    endif()
    get_target_property(_imported ${_lib} IMPORTED)
    get_target_property(_type ${_lib} TYPE)
    if(_imported OR NOT _type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$")
      continue()
    endif()
    list(FIND _seen ${_lib} _idx)
    if(NOT _idx EQUAL -1)
      continue()
    endif()
    list(APPEND _seen ${_lib})
    set_property(GLOBAL PROPERTY TORVALEN_FUZZ_INSTRUMENTED ${_seen})
    target_compile_options(${_lib} PRIVATE -fsanitize=fuzzer-no-link)
    _torvalen_instrument_links(${_lib})
    get_property(_seen GLOBAL PROPERTY TORVALEN_FUZZ_INSTRUMENTED)
  endforeach()
endfunction()

# Run once at the end of the top-level CMakeLists.txt (every library and its
# links are known by then): instruments what the fuzz targets link and writes
# the list of targets that `make fuzz` runs.
function(torvalen_finish_fuzzers)
  get_property(_targets GLOBAL PROPERTY TORVALEN_FUZZ_TARGETS)
  # Programs that are not fuzz targets (the tests) link the instrumented
  # libraries too; the sanitizer runtime gives them the coverage hooks.
  if(NOT TORVALEN_SANITIZE)
    message(WARNING "TORVALEN_FUZZ without TORVALEN_SANITIZE: the libraries are not instrumented")
    set(_targets "")
  endif()
  foreach(_t IN LISTS _targets)
    _torvalen_instrument_links(${_t})
  endforeach()
  get_property(_manifest GLOBAL PROPERTY TORVALEN_FUZZ_MANIFEST)
  string(REPLACE ";" "\n" _manifest "${_manifest}")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz/targets.txt CONTENT "${_manifest}\n")
endfunction()
if(TORVALEN_FUZZ)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL torvalen_finish_fuzzers)
endif()

# torvalen_export_plugins(<args-var> <deps-var>)
# The plug-ins torvalen-export loads for their classes and export handlers:
# those of TORVALEN_EXPORT_PLUGINS that are part of this build. Sets
# <args-var> to their --plugin arguments and <deps-var> to their targets.
set(TORVALEN_EXPORT_PLUGINS "TorvalenEnginePlugin;ReplicaBridgePlugin" CACHE STRING
    "Plug-ins the exports load when they are part of the build")
function(torvalen_export_plugins args_var deps_var)
  set(_args)
  set(_deps)
  foreach(_plugin ${TORVALEN_EXPORT_PLUGINS})
    if(TARGET ${_plugin})
      list(APPEND _args --plugin ${_plugin})
      list(APPEND _deps ${_plugin})
    endif()
  endforeach()
  set(${args_var} ${_args} PARENT_SCOPE)
  set(${deps_var} ${_deps} PARENT_SCOPE)
endfunction()

# torvalen_add_exports(<outputs-var> SOURCES xml... NAMES name... OUTPUT_DIR dir
#                      [ARGS arg...] [DEPENDS dep...] [BATCH n] COMMENT text)
# Exports each XML source to its name (same place in the two lists) below
# OUTPUT_DIR with torvalen-export, BATCH sources per run of the tool (16
# unless given): starting the tool and loading the plug-ins costs more than
# exporting one prefab, most of all under the sanitizers. A batch is exported
# again when one of its sources changes. ARGS are the tool's options
# (--plugin, --data-dir, --output-dir); DEPENDS what every export needs
# first. The exported files are appended to <outputs-var>.
function(torvalen_add_exports out_var)
  cmake_parse_arguments(E "" "OUTPUT_DIR;BATCH;COMMENT" "SOURCES;NAMES;ARGS;DEPENDS" ${ARGN})
  if(NOT E_BATCH)
    set(E_BATCH 16)
  endif()
  list(LENGTH E_SOURCES _count)
  list(LENGTH E_NAMES _names)
  if(NOT _count EQUAL _names)
    message(FATAL_ERROR "torvalen_add_exports: ${_count} sources but ${_names} names")
  endif()
  set(_all ${${out_var}})
  set(_first 0)
  while(_first LESS _count)
    math(EXPR _end "${_first} + ${E_BATCH}")
    if(_end GREATER _count)
      set(_end ${_count})
    endif()
    math(EXPR _last "${_end} - 1")
    set(_pairs)
    set(_outputs)
    set(_sources)
    foreach(_i RANGE ${_first} ${_last})
      list(GET E_SOURCES ${_i} _source)
      list(GET E_NAMES ${_i} _name)
      list(APPEND _pairs ${_source} ${_name})
      list(APPEND _outputs ${E_OUTPUT_DIR}/${_name})
      list(APPEND _sources ${_source})
    endforeach()
    math(EXPR _size "${_end} - ${_first}")
    if(_size EQUAL 1)
      set(_what "${E_COMMENT} ${_name}")
    else()
      list(GET E_NAMES ${_first} _from)
      math(EXPR _more "${_size} - 1")
      set(_what "${E_COMMENT} ${_from} and ${_more} more")
    endif()
    add_custom_command(
      OUTPUT ${_outputs}
      COMMAND torvalen-export ${E_ARGS} ${_pairs}
      DEPENDS torvalen-export ${E_DEPENDS} ${_sources}
      COMMENT "${_what}"
      VERBATIM)
    list(APPEND _all ${_outputs})
    set(_first ${_end})
  endwhile()
  set(${out_var} ${_all} PARENT_SCOPE)
endfunction()

# torvalen_plain_tool(<target>)
# A build-time tool whose own code runs over every pixel or sample it makes
# and that links no library of the tree: compiled at -O2 and, in the
# sanitizer build, without the sanitizers (nor their runtime) and without a
# precompiled header. Its checks are the tests of what it makes; running it
# under the sanitizers at every build cost more than the rest of the content.
function(torvalen_plain_tool target)
  get_target_property(_options ${target} COMPILE_OPTIONS)
  if(NOT _options)
    set(_options "")
  endif()
  list(FILTER _options EXCLUDE REGEX "^-f(no-)?sanitize")
  list(APPEND _options -O2)
  set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS ${_options})
  get_target_property(_link ${target} LINK_OPTIONS)
  if(_link)
    list(FILTER _link EXCLUDE REGEX "^-f(no-)?sanitize")
    set_property(TARGET ${target} PROPERTY LINK_OPTIONS ${_link})
  endif()
  set_property(TARGET ${target} PROPERTY TORVALEN_NO_PCH ON)
endfunction()
