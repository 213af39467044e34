# Precompiled headers for the clang sanitizer build (TORVALEN_PCH).
#
# Most of the time of compiling one file goes into parsing the standard
# library and GoogleTest headers. Every C++ target of the tree is given one of
# a few precompiled headers with the most used of them, chosen by what its
# compiler flags must agree on (position-independent code for libraries or
# executables, the fuzzer's instrumentation) and by whether it is a test:
#
#   libraries  <std headers>                  -fPIC
#   programs   <std headers>                  -fPIE
#   tests      <std headers> <gtest/gtest.h>  -fPIE
#   ... each also with -fsanitize=fuzzer-no-link (libraries a fuzz target
#   links) or -fsanitize=fuzzer (the fuzz targets) where the targets have it.
#
# The headers are included into every file of a target as if it began with
# them (clang's -include-pch); a file still includes what it uses, the dev
# build (g++, no precompiled headers) checks that. A target's own -O level
# goes into its precompiled header (the optimised game code and the -O0 tests
# get one each); a target whose own options change the language otherwise
# keeps compiling without one, and so does one with the property
# TORVALEN_NO_PCH (a single file would pay for a precompiled header of its
# own).
#
# The header each precompiled header is built from lives at a path that
# depends only on its contents and flags (TORVALEN_PCH_DIR/<key>/pch.hxx), and
# it is compiled with that folder as the working folder: the file is then the
# same byte for byte in every build folder of the machine, and ccache (told to
# accept precompiled headers) shares the objects compiled with it between
# checkouts as it did without.

set(TORVALEN_PCH_STD_HEADERS
  algorithm array atomic chrono cmath cstddef cstdint cstdio cstdlib cstring deque filesystem fstream
  functional limits map memory mutex optional set sstream string string_view thread unordered_map utility
  vector)
set(TORVALEN_PCH_TEST_HEADERS gtest/gtest.h)

if(DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "")
  set(_torvalen_pch_default_dir "$ENV{HOME}/.cache/torvalen/pch")
else()
  set(_torvalen_pch_default_dir "${CMAKE_BINARY_DIR}/pch-headers")
endif()
set(TORVALEN_PCH_DIR "${_torvalen_pch_default_dir}" CACHE PATH
    "Folder of the headers the precompiled headers are built from (shared by the build folders of a user)")

# The flags of the build type and the language standard, as a list.
function(_torvalen_pch_common_flags out)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" _config)
  separate_arguments(_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_config}}")
  list(APPEND _flags ${CMAKE_CXX${CMAKE_CXX_STANDARD}_STANDARD_COMPILE_OPTION})
  set(${out} ${_flags} PARENT_SCOPE)
endfunction()

# Creates (once) the precompiled header of a group and gives its file.
function(_torvalen_pch_group group headers flags out)
  set(_pch ${CMAKE_BINARY_DIR}/pch/${group}.pch)
  if(NOT TARGET torvalen_pch_${group})
    set(_text "// Precompiled for the build's ${group} files.\n")
    foreach(_h IN LISTS headers)
      string(APPEND _text "#include <${_h}>\n")
    endforeach()
    string(MD5 _key "${CMAKE_CXX_COMPILER};${CMAKE_CXX_COMPILER_VERSION};${flags};${_text}")
    set(_dir ${TORVALEN_PCH_DIR}/${_key})
    set(_header ${_dir}/pch.hxx)
    if(NOT EXISTS ${_header})
      # Written under a name of this build folder's own and renamed: builds
      # that configure at the same time never see half a file.
      string(MD5 _mine "${CMAKE_BINARY_DIR}")
      file(WRITE ${_header}.${_mine} "${_text}")
      file(RENAME ${_header}.${_mine} ${_header})
    endif()
    string(MD5 _mine "${CMAKE_BINARY_DIR}")
    set(_built ${_dir}/pch.${_mine}.tmp)
    add_custom_command(
      OUTPUT ${_pch}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/pch
      COMMAND ${CMAKE_CXX_COMPILER} ${flags} -Xclang -fno-pch-timestamp -x c++-header ${_header} -o ${_built}
              -MD -MT ${_pch} -MF ${CMAKE_BINARY_DIR}/pch/${group}.d
      COMMAND ${CMAKE_COMMAND} -E rename ${_built} ${_pch}
      DEPENDS ${_header}
      DEPFILE ${CMAKE_BINARY_DIR}/pch/${group}.d
      WORKING_DIRECTORY ${_dir}
      COMMENT "Precompiling the ${group} headers"
      VERBATIM)
    add_custom_target(torvalen_pch_${group} DEPENDS ${_pch})
  endif()
  set(${out} ${_pch} PARENT_SCOPE)
endfunction()

# Run once at the end of the top-level CMakeLists.txt, after the fuzz targets
# have instrumented what they link.
function(torvalen_finish_pch)
  _torvalen_pch_common_flags(_common)
  torvalen_compiled_targets(_targets)
  foreach(_t IN LISTS _targets)
    get_target_property(_type ${_t} TYPE)
    get_target_property(_no_pch ${_t} TORVALEN_NO_PCH)
    if(_no_pch)
      continue()
    endif()
    get_target_property(_sources ${_t} SOURCES)
    list(FILTER _sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    if(NOT _sources)
      continue()
    endif()
    # The target's own options (the folders' ones included, an -O level too)
    # go into its precompiled header; one that changes the language otherwise
    # (the standard, code models) keeps the target without one.
    get_target_property(_options ${_t} COMPILE_OPTIONS)
    if(NOT _options)
      set(_options "")
    endif()
    list(REMOVE_DUPLICATES _options)
    set(_fuzz "")
    set(_usable TRUE)
    foreach(_o IN LISTS _options)
      if(_o STREQUAL "-fsanitize=fuzzer-no-link" OR _o STREQUAL "-fsanitize=fuzzer")
        set(_fuzz ${_o})
      elseif(_o MATCHES "^-(std|m|f(no-)?(exceptions|rtti|pic|PIC|pie|PIE))" OR _o MATCHES "\\$<")
        set(_usable FALSE)
      endif()
    endforeach()
    if(NOT _usable)
      continue()
    endif()
    get_target_property(_pic ${_t} POSITION_INDEPENDENT_CODE)
    set(_flags ${_common} ${_options})
    if(_type STREQUAL "EXECUTABLE")
      set(_group program)
      if(_pic)
        list(APPEND _flags ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
      endif()
    else()
      set(_group library)
      if(_pic OR _type MATCHES "^(SHARED|MODULE)_LIBRARY$")
        list(APPEND _flags ${CMAKE_CXX_COMPILE_OPTIONS_PIC})
      endif()
    endif()
    if(NOT _pic AND NOT _type MATCHES "^(SHARED|MODULE)_LIBRARY$")
      string(APPEND _group "-nopic")
    endif()
    set(_headers ${TORVALEN_PCH_STD_HEADERS})
    get_target_property(_links ${_t} LINK_LIBRARIES)
    if("GTest::gtest" IN_LIST _links)
      set(_group test)
      list(APPEND _headers ${TORVALEN_PCH_TEST_HEADERS})
      get_target_property(_gtest_options GTest::gtest INTERFACE_COMPILE_OPTIONS)
      get_target_property(_gtest_defs GTest::gtest INTERFACE_COMPILE_DEFINITIONS)
      if(_gtest_options)
        list(APPEND _flags ${_gtest_options})
      endif()
      if(_gtest_defs)
        foreach(_d IN LISTS _gtest_defs)
          list(APPEND _flags -D${_d})
        endforeach()
      endif()
    endif()
    if(_fuzz STREQUAL "-fsanitize=fuzzer")
      string(APPEND _group "-fuzzer")
    elseif(_fuzz)
      string(APPEND _group "-coverage")
    endif()
    # Targets with other options of their own get a header of their own.
    string(MD5 _flags_key "${_flags}")
    string(SUBSTRING ${_flags_key} 0 8 _flags_key)
    string(APPEND _group "-${_flags_key}")
    _torvalen_pch_group(${_group} "${_headers}" "${_flags}" _pch)
    target_compile_options(${_t} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include-pch ${_pch}>")
    add_dependencies(${_t} torvalen_pch_${_group})
  endforeach()
endfunction()
