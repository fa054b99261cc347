# Project-wide compiler settings applied through an interface target, so that
# third-party code found by find_package is not affected.
add_library(zeda_options INTERFACE)
target_compile_options(zeda_options INTERFACE
  -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor -Werror)
target_include_directories(zeda_options INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)

# Line tables only (-g1) in the builds that carry debug information: stacks,
# profiles and backtraces keep their files and lines, and the whole build
# compiles about a fifth faster than with full -g. ZEDA_FULL_DEBUG_INFO
# brings variables and types back for a debugger session.
option(ZEDA_FULL_DEBUG_INFO "Full debug information (-g) instead of line tables" OFF)
if(NOT ZEDA_FULL_DEBUG_INFO)
  target_compile_options(zeda_options INTERFACE $<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
endif()

if(ZEDA_SANITIZE)
  # Line tables only (-g1): the reports' stacks keep their files and lines,
  # and the build compiles and links markedly faster than with full -g.
  target_compile_options(zeda_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g1)
  target_link_options(zeda_options INTERFACE -fsanitize=address,undefined)
  target_compile_definitions(zeda_options INTERFACE _GLIBCXX_ASSERTIONS)
endif()
# The core under ThreadSanitizer (no windows: Qt is not instrumented). Line
# tables only: enough for the reports' stacks, and much less to compile.
option(ZEDA_TSAN "Build with ThreadSanitizer" OFF)
if(ZEDA_TSAN)
  target_compile_options(zeda_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer -g1)
  target_link_options(zeda_options INTERFACE -fsanitize=thread)
endif()

# A fuzz build instruments every library for coverage, so libFuzzer sees
# the paths taken inside the code under test, not only in the target file;
# the targets alone link the fuzzer's main (fuzz/CMakeLists.txt).
option(ZEDA_LIBFUZZER "Build fuzz targets with libFuzzer (clang), every library instrumented" OFF)
if(ZEDA_LIBFUZZER)
  target_compile_options(zeda_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
    # The test builds hold the warnings; a fuzzing run is not stopped by one.
    -Wno-error)
  target_link_options(zeda_options INTERFACE -fsanitize=address,undefined)
endif()
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  target_compile_definitions(zeda_options INTERFACE _GLIBCXX_ASSERTIONS)
endif()

# Static library from every source file of a folder. Modules are added by
# dropping a .cpp next to its header.
# A folder without sources yet gives an interface library with the same links.
function(zeda_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC zeda_options ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE zeda_options ${ARGN})
  endif()
endfunction()

# The test frameworks' headers are the bulk of every test file's compile
# time: the first test program compiles them once and the others reuse it.
function(zeda_test_pch target)
  get_property(owner GLOBAL PROPERTY ZEDA_TEST_PCH_OWNER)
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <string> <vector> <memory>
      <functional> <map>)
    set_property(GLOBAL PROPERTY ZEDA_TEST_PCH_OWNER ${target})
  endif()
endfunction()

# Test code is compiled for a short build, not for speed: -Og where the
# build optimises (about a third less compile time per test file). The code
# under test keeps the build's own level.
function(zeda_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-Og>)
endfunction()

# One GoogleTest executable per folder of tests.
function(zeda_test_folder name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  zeda_test_code(${name})
  zeda_test_pch(${name})
  # Under AddressSanitizer starting a process costs more than most unit tests
  # take: one CTest run per program, its failures named in its output. Under
  # ThreadSanitizer each test keeps a process of its own: a std::mutex ends
  # without telling the sanitizer, so one test's object on the stack would
  # meet an earlier test's object at the same address, and the two would be
  # taken for one mutex held in an order that never happened.
  if(ZEDA_SANITIZE)
    add_test(NAME ${name} COMMAND ${name})
    # A whole program is among the longest runs: started first (COST).
    set_tests_properties(${name} PROPERTIES LABELS unit COST 30)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
  endif()
endfunction()
