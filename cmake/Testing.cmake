# Test programs are most of what a full build compiles, and their own code
# gains nothing from optimisation: it is built at -O0 (the code under test
# keeps the preset's flags), with one precompiled header of GoogleTest and
# the standard headers most tests include, made once and used by every test
# program. -fPIC everywhere because the tests that link Qt must have it and a
# precompiled header is only taken by a compile with the same setting.
set(VELMIRA_TEST_CODE_OPTIONS -O0 -fPIC)

if(BUILD_TESTING)
  add_library(unit_test_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/unit_test_pch.cpp)
  target_link_libraries(unit_test_pch PRIVATE GTest::gmock)
  target_compile_options(unit_test_pch PRIVATE ${VELMIRA_TEST_CODE_OPTIONS})
  target_precompile_headers(unit_test_pch PRIVATE
    <gtest/gtest.h>
    <algorithm>
    <cstdint>
    <cstdio>
    <cstring>
    <functional>
    <map>
    <memory>
    <string>
    <vector>)
endif()

# add_unit_test(<name> SOURCES <files...> [LIBS <targets...>]
#               [DEFINITIONS <definitions...>] [DEPENDS <targets...>]
#               [RUNS_TALVOR])
# One gtest executable, run whole as one ctest.
# DEPENDS: programs the tests run or load, built first. RUNS_TALVOR: the
# tests run the talvor program, whose path they get as TALVOR_BINARY.
# Nothing without BUILD_TESTING.
function(add_unit_test name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(T "RUNS_TALVOR" "" "SOURCES;LIBS;DEFINITIONS;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  target_compile_options(${name} PRIVATE ${VELMIRA_TEST_CODE_OPTIONS})
  target_precompile_headers(${name} REUSE_FROM unit_test_pch)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    VELMIRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELMIRA_BINARY_DIR="${CMAKE_BINARY_DIR}"
    ${T_DEFINITIONS})
  if(T_RUNS_TALVOR)
    list(APPEND T_DEPENDS talvor)
    target_compile_definitions(${name} PRIVATE TALVOR_BINARY="$<TARGET_FILE:talvor>")
  endif()
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  # One ctest a program: a case of its own would start a process of its own,
  # which under the sanitizers cost the suite several times the cases' own
  # time. The program's output names a failed case; run it with
  # --gtest_filter to take one case alone.
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
