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

# torvalen_add_test(<name> [XVFB] SOURCES ... LIBS ... [WORKING_DIRECTORY dir])
# Builds a GoogleTest program into the common bin folder and registers its
# cases with CTest. XVFB runs the program under a virtual X server of its own
# (tools/testing/with-xvfb) when Xvfb is installed, so windowed cases work
# without a display and parallel runs never share one.
function(torvalen_add_test name)
  if(NOT TORVALEN_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "XVFB" "WORKING_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(T_XVFB)
    find_program(TORVALEN_XVFB Xvfb)
    if(TORVALEN_XVFB)
      set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
        "${CMAKE_SOURCE_DIR}/tools/testing/with-xvfb")
    endif()
  endif()
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${T_WORKING_DIRECTORY}
    DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# torvalen_add_fuzzer(<name> SOURCES ... LIBS ...)
# libFuzzer target, only with clang and TORVALEN_FUZZ. Also registered as a
# short CTest run over a fixed number of inputs.
function(torvalen_add_fuzzer name)
  if(NOT TORVALEN_FUZZ OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;CORPUS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  # libFuzzer writes new inputs into the first corpus folder: give it one in
  # the build tree so the seed corpus in the source tree stays untouched.
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${_out})
  add_test(NAME ${name} COMMAND ${name} -runs=20000 -seed=1 ${_out} ${F_CORPUS})
endfunction()

