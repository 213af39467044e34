# Optimised game code in the sanitizer build (TORVALEN_SANITIZE_OPT).
#
# The sanitizer build is a Debug build (-O0), and unoptimised code under
# AddressSanitizer and UBSan runs three to four times slower than at -O1: the
# tests that run the game program (level drives, the play-through, the menu
# and network programs) spent most of the test run there. Every library and
# program of the tree is compiled at TORVALEN_SANITIZE_OPT (-O1 unless set;
# AddressSanitizer's own advice for a usable speed); the sanitizers stay on
# and find the same faults. The test programs (and libraries that link
# GoogleTest) stay at -O0: their own code is not where the time goes, and
# they compile faster and step better in a debugger that way. A target with
# an -O option of its own keeps it.
set(TORVALEN_SANITIZE_OPT "-O1" CACHE STRING
    "Optimisation of the game's libraries and programs in the sanitizer build (empty: as the build type)")

# Run once at the end of the top-level CMakeLists.txt, before the precompiled
# headers are chosen (a target's -O level goes into its precompiled header).
function(torvalen_finish_optimise)
  if(NOT TORVALEN_SANITIZE_OPT)
    return()
  endif()
  torvalen_compiled_targets(_targets)
  foreach(_t IN LISTS _targets)
    get_target_property(_test_code ${_t} TORVALEN_TEST_CODE)
    if(_test_code)
      continue()
    endif()
    get_target_property(_links ${_t} LINK_LIBRARIES)
    if("GTest::gtest" IN_LIST _links OR "GTest::gmock" IN_LIST _links)
      continue()
    endif()
    get_target_property(_options ${_t} COMPILE_OPTIONS)
    if(_options)
      list(FILTER _options INCLUDE REGEX "^-O")
      if(_options)
        continue()
      endif()
    endif()
    target_compile_options(${_t} PRIVATE ${TORVALEN_SANITIZE_OPT})
  endforeach()
endfunction()
