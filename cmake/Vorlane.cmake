# Helpers that keep each folder's CMakeLists.txt to one or two lines.

set(VORLANE_SOURCE_ROOT "${PROJECT_SOURCE_DIR}/src")
# Every QML module's qmldir and type information, one tree, so qmllint and
# qmlcachegen resolve one module's imports of another.
set(QT_QML_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/qml")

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

# vorlane_qml_library(<target> URI <Module.Name> [DEPS <libs>...] [QML_DEPS <Module.Name>...])
# An interface folder: one static library from its .cpp/.h files (as
# vorlane_library) that is also the backing target of one QML module holding
# the folder's .qml files. Linking the library brings the module (its static
# plugin imports itself); QML finds it under qrc:/qt/qml. Its qmldir and
# type information go to <build>/qml for qmllint. A module whose QML imports
# another lists that one's library in DEPS; one whose C++ types name another
# module's types lists that module in QML_DEPS, so qmllint resolves them.
function(vorlane_qml_library target)
  cmake_parse_arguments(ARG "" "URI" "DEPS;QML_DEPS" ${ARGN})
  vorlane_library(${target} DEPS Qt6::Qml Qt6::Quick ${ARG_DEPS})
  set_target_properties(${target} PROPERTIES AUTOMOC ON VORLANE_QML_URI ${ARG_URI})
  file(GLOB qml_files CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*.qml")
  # Modules listed in DEPS (made earlier) are dependencies, so their types resolve in this module's.
  set(module_dependencies QtQuick)
  foreach(dep IN LISTS ARG_DEPS)
    if(TARGET ${dep})
      get_target_property(dep_uri ${dep} VORLANE_QML_URI)
      if(dep_uri)
        list(APPEND module_dependencies ${dep_uri})
      endif()
    endif()
  endforeach()
  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION 1.0
    RESOURCE_PREFIX /qt/qml
    DEPENDENCIES ${module_dependencies} ${ARG_QML_DEPS}
    QML_FILES ${qml_files})
  # The plugin is what a program links; the library alone lacks the import.
  target_link_libraries(${target} INTERFACE ${target}plugin)
  foreach(file IN LISTS qml_files)
    set_property(GLOBAL APPEND PROPERTY VORLANE_QML_FILES "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VORLANE_QML_MODULES ${target})
endfunction()

# vorlane_tests(<label> [LIBS <libs>...] [LABELS <more labels>...])
# One GoogleTest executable per *_test.cpp in the calling folder, labelled
# with the folder's label (and LABELS); files named *_slow_test.cpp also get
# "slow".
option(VORLANE_TEST_DEBUG_INFO "Keep debug information in test executables" OFF)

function(vorlane_tests label)
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  file(GLOB helpers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_support.cpp")
  foreach(test_source IN LISTS tests)
    get_filename_component(name "${test_source}" NAME_WE)
    set(exe "${label}_${name}")
    add_executable(${exe} "${test_source}" ${helpers})
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} vorlane_test_support GTest::gtest GTest::gmock GTest::gtest_main)
    # Every test links most libraries; their debug information made a build
    # folder over ten gigabytes. Turn it back on to debug a test.
    if(NOT VORLANE_TEST_DEBUG_INFO)
      target_link_options(${exe} PRIVATE LINKER:--strip-debug)
    endif()
    set(labels ${label} ${ARG_LABELS})
    if(name MATCHES "_slow_test$")
      list(APPEND labels slow)
    endif()
    list(LENGTH labels label_count)
    if(label_count GREATER 1)
      # Listed at configure time so the test carries every label; discovered
      # tests cannot take a label list through gtest_discover_tests.
      gtest_add_tests(TARGET ${exe} SOURCES "${test_source}" TEST_LIST listed_tests)
      if(name MATCHES "_slow_test$")
        set(timeout 900)
      else()
        set(timeout 600)
      endif()
      # The limit is also told to the test, whose watchdog reports a hang before it.
      set_tests_properties(${listed_tests} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout}
                           ENVIRONMENT VORLANE_TEST_TIMEOUT=${timeout})
    else()
      gtest_discover_tests(${exe}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${label} TIMEOUT 600 ENVIRONMENT VORLANE_TEST_TIMEOUT=600)
    endif()
  endforeach()
endfunction()

# vorlane_benchmarks([LIBS <libs>...] [OWN_LIBRARIES <benchmarks>...])
# One Google Benchmark executable per *_bench.cpp in the calling folder.
function(vorlane_benchmarks)
  cmake_parse_arguments(ARG "" "" "LIBS;OWN_LIBRARIES" ${ARGN})
  file(GLOB benches CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_bench.cpp")
  foreach(bench_source IN LISTS benches)
    get_filename_component(name "${bench_source}" NAME_WE)
    add_executable(${name} "${bench_source}")
    # A benchmark named in OWN_LIBRARIES is given its libraries by the caller.
    if(name IN_LIST ARG_OWN_LIBRARIES)
      target_link_libraries(${name} PRIVATE vorlane_test_support benchmark::benchmark benchmark::benchmark_main)
    else()
      target_link_libraries(${name} PRIVATE ${ARG_LIBS} vorlane_test_support benchmark::benchmark benchmark::benchmark_main)
    endif()
    # Each benchmark links every library; without debug information it stays a few megabytes.
    target_link_options(${name} PRIVATE LINKER:--strip-debug)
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

# vorlane_view_tests(<label> [LIBS <libs>...])
# Tests of an interface folder: as vorlane_tests, labelled "ui" as well and
# linked with the view-test fixture (tests/support/view), which runs them on
# an X server (starting its own under xvfb-run when none is set).
function(vorlane_view_tests label)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  vorlane_tests(${label} LIBS ${ARG_LIBS} vorlane_view_test_support LABELS ui)
endfunction()
