# add_fuzz_target(<name> SOURCES <files...> [LIBS <targets...>] [RUNS <n>])
#
# One fuzz target, <name>_fuzzer, whose entry point is LLVMFuzzerTestOneInput
# and whose seed corpus is testdata/fuzz/<name>/.
# - Default builds (g++, the release and asan presets): linked against our
#   own driver and registered with ctest as fuzz.<name>: the corpus, then
#   RUNS deterministic mutations of it (fixed seed, a few seconds at most).
# - The fuzz preset (clang, VELMIRA_FUZZ): a libFuzzer binary for long runs
#   through tools/fuzz; ctest replays its corpus.
# Nothing without BUILD_TESTING.

option(VELMIRA_FUZZ "Build the fuzz targets as libFuzzer binaries (clang only)" OFF)

set(VELMIRA_FUZZ_SECONDS 8 CACHE STRING "Time limit of each fuzz target's ctest run")

if(VELMIRA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VELMIRA_FUZZ needs clang; use the fuzz preset")
  endif()
  # Everything the targets reach is instrumented; only the targets link the
  # libFuzzer main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(BUILD_TESTING)
  add_library(fuzz_driver STATIC ${CMAKE_CURRENT_LIST_DIR}/../tools/fuzzing/fuzz_driver.cpp)
endif()

function(add_fuzz_target name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(F "" "RUNS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_RUNS)
    set(F_RUNS 20000)
  endif()
  set(target ${name}_fuzzer)
  set(corpus ${PROJECT_SOURCE_DIR}/testdata/fuzz/${name})
  add_executable(${target} ${F_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${F_LIBS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  if(VELMIRA_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    # Files only: given a folder, libFuzzer would add its finds to it.
    file(GLOB seeds ${corpus}/*)
    add_test(NAME fuzz.${name} COMMAND ${target} -rss_limit_mb=256 -malloc_limit_mb=256 ${seeds}
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  else()
    target_link_libraries(${target} PRIVATE fuzz_driver)
    add_test(NAME fuzz.${name}
             COMMAND ${target} -runs=${F_RUNS} -seed=1 -max_total_time=${VELMIRA_FUZZ_SECONDS}
                     -timeout=10 ${corpus}
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    # The sanitizer build reports a huge allocation as an error of its own.
    set_tests_properties(fuzz.${name} PROPERTIES
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:max_allocation_size_mb=256;QT_QPA_PLATFORM=offscreen"
      LABELS fuzz)
  endif()
endfunction()
