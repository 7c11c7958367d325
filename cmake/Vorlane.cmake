# Helpers that keep each folder's CMakeLists.txt to one or two lines.

set(VORLANE_SOURCE_ROOT "${PROJECT_SOURCE_DIR}/src")

# vorlane_library(<target> [RECURSIVE] [DEPS <libs>...])
# One static library from every .cpp/.h in the calling folder (and its
# subfolders with RECURSIVE). Headers are included as "folder/file.h"
# relative to src/.
function(vorlane_library target)
  cmake_parse_arguments(ARG "RECURSIVE" "" "DEPS" ${ARGN})
  if(ARG_RECURSIVE)
    set(glob_kind GLOB_RECURSE)
  else()
    set(glob_kind GLOB)
  endif()
  file(${glob_kind} sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC "${VORLANE_SOURCE_ROOT}")
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY VORLANE_LIBRARIES ${target})
endfunction()

# vorlane_tests(<label> [LIBS <libs>...])
# One GoogleTest executable per *_test.cpp in the calling folder, labelled
# with the folder's label; files named *_slow_test.cpp also get "slow".
function(vorlane_tests label)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  file(GLOB helpers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_support.cpp")
  foreach(test_source IN LISTS tests)
    get_filename_component(name "${test_source}" NAME_WE)
    set(exe "${label}_${name}")
    add_executable(${exe} "${test_source}" ${helpers})
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} vorlane_test_support GTest::gtest GTest::gmock GTest::gtest_main)
    if(name MATCHES "_slow_test$")
      # Listed at configure time so the test carries both labels; discovered
      # tests cannot take a label list through gtest_discover_tests.
      gtest_add_tests(TARGET ${exe} SOURCES "${test_source}" TEST_LIST slow_tests)
      set_tests_properties(${slow_tests} PROPERTIES LABELS "${label};slow" TIMEOUT 900)
    else()
      gtest_discover_tests(${exe}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${label} TIMEOUT 600)
    endif()
  endforeach()
endfunction()

# vorlane_benchmarks([LIBS <libs>...])
# One Google Benchmark executable per *_bench.cpp in the calling folder.
function(vorlane_benchmarks)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB benches CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_bench.cpp")
  foreach(bench_source IN LISTS benches)
    get_filename_component(name "${bench_source}" NAME_WE)
    add_executable(${name} "${bench_source}")
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vorlane_test_support benchmark::benchmark benchmark::benchmark_main)
  endforeach()
endfunction()

# Adds every folder below `dir` that has a CMakeLists.txt, so a new subsystem
# only needs its own file.
function(vorlane_add_subfolders dir)
  file(GLOB children LIST_DIRECTORIES true "${dir}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()
