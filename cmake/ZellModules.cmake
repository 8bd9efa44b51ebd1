# zell_no_relink_for_shared(TARGET): a program or library that links the project's shared libraries picks up their
# new build when it is loaded, so a library's change does not relink it. The content tools keep relinking: their
# output is made again when they change.
function(zell_no_relink_for_shared target)
  if(ZELL_SHARED_LIBS)
    set_target_properties(${target} PROPERTIES LINK_DEPENDS_NO_SHARED ON)
  endif()
endfunction()

# zell_library_kind(VAR): SHARED with ZELL_SHARED_LIBS, else STATIC.
function(zell_library_kind var)
  if(ZELL_SHARED_LIBS)
    set(${var} SHARED PARENT_SCOPE)
  else()
    set(${var} STATIC PARENT_SCOPE)
  endif()
endfunction()

# zell_paths(TARGET KEY VALUE [KEY VALUE ...]): build paths the target's code names as KEY (declared in
# cmake/BuildPaths.h, which the target's compiles and its dependents' include). They are defined in one source of the target that the build
# makes, not on every compile line, so no other object depends on where the checkout and the build folder are
# (ccache then serves a fresh clone elsewhere on the machine). VALUE may hold generator expressions.
function(zell_paths target)
  get_target_property(source ${target} ZELL_PATHS_SOURCE)
  if(NOT source)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/zell_paths/${target}.cpp)
    file(GENERATE OUTPUT ${source} CONTENT
         "// Build paths of ${target}, made by the build.\n$<JOIN:$<GENEX_EVAL:$<TARGET_PROPERTY:${target},ZELL_PATH_DEFINITIONS>>,$<SEMICOLON>\n>$<SEMICOLON>\n")
    target_sources(${target} PRIVATE ${source})
    target_compile_options(${target} PUBLIC "SHELL:-include ${CMAKE_SOURCE_DIR}/cmake/BuildPaths.h")
    set_target_properties(${target} PROPERTIES ZELL_PATHS_SOURCE ${source})
  endif()
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args key value)
    set_property(TARGET ${target} APPEND PROPERTY ZELL_PATH_DEFINITIONS "extern const char ${key}[] = \"${value}\"")
  endwhile()
endfunction()

# zell_module(NAME DIR [RECURSE] [FOLDERS DIR...] [EXCLUDE FILE...] [DEPS ...])
# A library of the .cpp files in DIR (its own folder, or the whole tree with RECURSE) and in the trees of FOLDERS,
# but EXCLUDE (paths from the checkout): static, or shared with ZELL_SHARED_LIBS, its sources compiled several to a
# unit (zell_unity).
# A folder with no sources yet becomes an interface library, so its dependents still link.
function(zell_module name dir)
  cmake_parse_arguments(ARG "RECURSE" "" "FOLDERS;EXCLUDE;DEPS" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  endif()
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB_RECURSE more CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${more})
  endforeach()
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${excluded})
  endforeach()
  if(sources)
    zell_library_kind(kind)
    add_library(${name} ${kind} ${sources})
    list(LENGTH sources count)
    if(count GREATER_EQUAL 4 AND ZELL_PRECOMPILE)
      zell_precompile(${name} ${ZELL_PRECOMPILED_STD})
    endif()
    zell_unity(${name} ${sources})
    zell_no_relink_for_shared(${name})
    target_compile_options(${name} PRIVATE ${ZELL_LIBRARY_OPTIONS})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Precompiled headers name the checkout's folder, so ccache cannot serve them to another checkout: the test build
# turns them off when it compiles through ccache.
option(ZELL_PRECOMPILE "Precompiled headers for the libraries and the test programs" ON)

# Unity units: most of a compile is the headers and the code their templates make, the same in every source of a
# library or a test program, so compiling many sources as one unit does that work once per unit. A unit includes
# its sources by their paths in the checkout, so ccache serves it to another checkout. A unit sees its sources one
# after the other: the sources of a target keep their file-local names distinct and hold no using-directive at
# namespace scope, which the test unity_safety checks over each target's sources whatever the boundaries.
option(ZELL_UNITY "Compile the sources of each library and test program several to a unit" ON)
set(ZELL_UNITY_BATCH 24 CACHE STRING "Most sources in one unity unit")

# zell_unity(TARGET SOURCE...): TARGET compiles SOURCE... in unity units of up to ZELL_UNITY_BATCH sources, made
# at the end of the calling folder, so that properties set there afterwards are seen: a source with its own
# compile definitions or options, or with SKIP_UNITY_BUILD_INCLUSION, is compiled alone.
function(zell_unity target)
  if(ZELL_UNITY)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL zell_unity_units [[${target}]] [[${ARGN}]])")
  endif()
endfunction()

function(zell_unity_units target sources)
  set(members "")
  list(SORT sources)
  foreach(source IN LISTS sources)
    get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(definitions ${source} COMPILE_DEFINITIONS)
    get_source_file_property(options ${source} COMPILE_OPTIONS)
    if(NOT (skip OR definitions OR options))
      list(APPEND members ${source})
    endif()
  endforeach()
  list(LENGTH members count)
  if(count LESS 2)
    # No unit: a list left from when the target had more sources would name files that are gone.
    file(REMOVE ${CMAKE_BINARY_DIR}/zell_unity_members/${target}.txt)
    return()
  endif()
  # The target's unit members, for the check that they keep apart whatever the boundaries (tests/UnitySafety.py).
  string(JOIN "\n" listed ${members})
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/zell_unity_members/${target}.txt CONTENT "${listed}\n")
  set(units "")
  set(content "")
  set(index 0)
  foreach(source IN LISTS members)
    file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${source})
    string(APPEND content "#include \"${path}\"\n")
    math(EXPR index "${index} + 1")
    if(index EQUAL ZELL_UNITY_BATCH OR index EQUAL count)
      list(LENGTH units unit_index)
      set(unit ${CMAKE_CURRENT_BINARY_DIR}/zell_unity/${target}_${unit_index}.cpp)
      file(GENERATE OUTPUT ${unit} CONTENT "${content}")
      list(APPEND units ${unit})
      set(content "")
      math(EXPR count "${count} - ${index}")
      set(index 0)
    endif()
  endforeach()
  set_source_files_properties(${members} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${units})
endfunction()

# The standard headers the project's sources include most: each library of a few sources and the test programs
# parse them once, as a precompiled header.
set(ZELL_PRECOMPILED_STD <algorithm> <any> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
    <filesystem> <fstream> <functional> <limits> <map> <memory> <mutex> <optional> <set> <sstream> <string>
    <unordered_map> <utility> <vector>)

# zell_precompile(TARGET HEADER...): TARGET's sources compile with a precompiled header of HEADER...
function(zell_precompile target)
  target_precompile_headers(${target} PRIVATE ${ARGN})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # No header times in the precompiled header, so ccache can serve it and the compiles that use it.
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

# zell_test_precompiled_headers(TARGET): the test program TARGET compiles with the tests' one precompiled header
# (GoogleTest and the standard headers), made once for all of them by zell_test_pch, a program compiled with the
# same options as a test program. A clang precompiled header must agree with its user on -pthread (which some
# libraries' pkg-config flags bring), so every test program compiles with it.
function(zell_test_precompiled_headers target)
  if(NOT ZELL_PRECOMPILE)
    return()
  endif()
  if(NOT TARGET zell_test_pch)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/zell_test_pch/main.cpp CONTENT "int main() { return 0; }\n")
    add_executable(zell_test_pch ${CMAKE_BINARY_DIR}/zell_test_pch/main.cpp)
    target_link_libraries(zell_test_pch PRIVATE GTest::gtest GTest::gmock)
    target_compile_options(zell_test_pch PRIVATE -pthread)
    zell_precompile(zell_test_pch <gtest/gtest.h> ${ZELL_PRECOMPILED_STD})
  endif()
  target_compile_options(${target} PRIVATE -pthread)
  target_precompile_headers(${target} REUSE_FROM zell_test_pch)
endfunction()

# Options for the test programs', benchmarks' and tools' own sources. The test build compiles them at -O0: their
# code is thin over the libraries, which keep the build's optimisation, and at -O0 a test source compiles in half
# the time.
set(ZELL_TEST_PROGRAM_OPTIONS "" CACHE STRING "Compile options of the test programs', benchmarks' and tools' own sources")

# zell_test(NAME LABEL [COST N] [SHARDS N] [DEPS ...])
# One GoogleTest executable of the .cpp files in the calling folder, registered with CTest under LABEL as one test
# that runs the whole program in one process, as a developer runs it (a test that passes only alone in a process
# fails here). SHARDS splits a long program into that many CTest tests, each running its share of the tests in one
# process (GoogleTest's sharding), so they can run side by side. COST puts long programs early in ctest's order
# (until ctest has timings of its own), so they overlap the short ones.
function(zell_test name label)
  cmake_parse_arguments(ARG "" "COST;SHARDS" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  zell_test_precompiled_headers(${name})
  zell_unity(${name} ${sources})
  target_compile_options(${name} PRIVATE ${ZELL_TEST_PROGRAM_OPTIONS})
  zell_no_relink_for_shared(${name})
  zell_paths(${name} ZELL_SOURCE_DIR ${CMAKE_SOURCE_DIR} ZELL_FIXTURES_DIR ${CMAKE_SOURCE_DIR}/tests/fixtures
             ZELL_GENERATED_CONTENT ${ZELL_GENERATED_CONTENT})
  # Tests read the fonts, sounds and images the build makes.
  if(TARGET bundle_content)
    add_dependencies(${name} bundle_content)
  endif()
  set(environment ${ZELL_TEST_ENVIRONMENT} "UBSAN_OPTIONS=print_stacktrace=1")
  set(shards 1)
  if(ARG_SHARDS)
    set(shards ${ARG_SHARDS})
  endif()
  foreach(shard RANGE 1 ${shards})
    set(test ${name})
    set(test_environment ${environment})
    if(shards GREATER 1)
      set(test ${name}_${shard}_of_${shards})
      math(EXPR index "${shard} - 1")
      list(APPEND test_environment GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${index})
    endif()
    add_test(NAME ${test} COMMAND ${name})
    set_tests_properties(${test} PROPERTIES LABELS ${label} TIMEOUT 3000 ENVIRONMENT "${test_environment}")
    if(ARG_COST)
      set_tests_properties(${test} PROPERTIES COST ${ARG_COST})
    endif()
    zell_release_test(${test} ${name} ${label} "${test_environment}" ${ARG_COST})
  endforeach()
endfunction()

# The players' build (CMAKE_BUILD_TYPE=Release, the default compiler: what scripts/run makes in build/) runs the
# test programs of the platform stand-ins and the layers below the game as well: theirs build and run in minutes,
# where the game's start whole games, which take the most of the suite's time. Any build lists them for the target
# release_test_programs; a build given ZELL_RELEASE_BUILD (scripts/test gives the test build build/) registers
# each as release_<test> (label release), the release build's program run in its own folder there.
set(ZELL_RELEASE_LABELS platform physics engine scene framework sdk)
set(ZELL_RELEASE_BUILD "" CACHE PATH "A release build of this checkout whose test programs run here too (label release)")

# zell_release_test(TEST PROGRAM LABEL ENVIRONMENT [COST]): PROGRAM, whose test TEST runs in this build, as
# release_TEST when LABEL is one of ZELL_RELEASE_LABELS. The two never run at once, so that files a test names
# are its own.
function(zell_release_test test program label environment)
  if(NOT label IN_LIST ZELL_RELEASE_LABELS)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY ZELL_RELEASE_TEST_PROGRAMS ${program})
  if(NOT ZELL_RELEASE_BUILD)
    return()
  endif()
  file(RELATIVE_PATH folder ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  set(dir ${ZELL_RELEASE_BUILD}/${folder})
  add_test(NAME release_${test} COMMAND ${dir}/${program} WORKING_DIRECTORY ${dir})
  set_tests_properties(release_${test} PROPERTIES LABELS release TIMEOUT 3000 ENVIRONMENT "${environment}")
  set_tests_properties(${test} release_${test} PROPERTIES RESOURCE_LOCK ${test})
  if(ARGN)
    set_tests_properties(release_${test} PROPERTIES COST ${ARGN})
  endif()
endfunction()

# zell_window_test(NAME TARGET LABEL TIMEOUT [COST N]): registers a program that opens real windows as a CTest
# test run under its own Xvfb server (xvfb-run); without xvfb-run it runs with no display and skips its tests.
# The server is kept from resetting when its last client leaves, so a repeated run finds it again.
function(zell_window_test name target label timeout)
  cmake_parse_arguments(ARG "" "COST" "" ${ARGN})
  find_program(ZELL_XVFB_RUN xvfb-run)
  set(environment ${ZELL_TEST_ENVIRONMENT})
  if(ZELL_XVFB_RUN)
    add_test(NAME ${name} COMMAND ${ZELL_XVFB_RUN} -a -s "-screen 0 1280x1024x24 -noreset" $<TARGET_FILE:${target}>)
  else()
    add_test(NAME ${name} COMMAND $<TARGET_FILE:${target}>)
    list(APPEND environment "DISPLAY=")
  endif()
  set_tests_properties(${name} PROPERTIES LABELS ${label} TIMEOUT ${timeout} ENVIRONMENT "${environment}")
  if(ARG_COST)
    set_tests_properties(${name} PROPERTIES COST ${ARG_COST})
  endif()
endfunction()

# zell_bench(NAME [DEPS ...]): one Google Benchmark executable of the .cpp files in the calling folder, run by the
# benchmarks' shared main (bench/common), part of the target benchmarks.
function(zell_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark zell_bench_main)
  add_dependencies(benchmarks ${name})
  zell_unity(${name} ${sources})
  target_compile_options(${name} PRIVATE ${ZELL_TEST_PROGRAM_OPTIONS})
  zell_no_relink_for_shared(${name})
  zell_paths(${name} ZELL_SOURCE_DIR ${CMAKE_SOURCE_DIR} ZELL_GENERATED_CONTENT ${ZELL_GENERATED_CONTENT})
endfunction()

# Adds every immediate subfolder of the calling folder that has a CMakeLists.txt.
function(zell_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
