# Helpers that keep the per-folder CMake files to a list of sources.

# zo_engine_module(<target> <sources>...): one OBJECT library per engine folder.
function(zo_engine_module target)
  if(NOT ARGN)
    return()
  endif()
  add_library(${target} OBJECT ${ARGN})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY ZO_ENGINE_OBJECTS ${target})
endfunction()

# Gathers every engine OBJECT library into the static library zo_engine.
function(zo_finish_engine)
  get_property(objs GLOBAL PROPERTY ZO_ENGINE_OBJECTS)
  set(srcs "")
  foreach(o IN LISTS objs)
    list(APPEND srcs $<TARGET_OBJECTS:${o}>)
  endforeach()
  if(NOT srcs)
    set(empty ${CMAKE_BINARY_DIR}/zo_engine_empty.cpp)
    file(WRITE ${empty} "// no engine module yet\n")
    set(srcs ${empty})
  endif()
  add_library(zo_engine STATIC ${srcs})
  target_include_directories(zo_engine PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(zo_engine PUBLIC zo_lowdriver zo_sdk)
  get_target_property(kind zo_lowdriver TYPE)
  if(kind STREQUAL "STATIC_LIBRARY")
    # the low driver calls the engine back (3D core, console)
    target_link_libraries(zo_lowdriver PUBLIC zo_engine)
  endif()
endfunction()

# zo_test_sources(<program> <sources>...): adds sources to a subsystem's test
# program (test_kernel, test_data, ...). Several folders may feed one program.
function(zo_test_sources program)
  set(list "")
  foreach(s IN LISTS ARGN)
    get_filename_component(abs ${s} ABSOLUTE)
    list(APPEND list ${abs})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY ZO_TEST_PROGRAMS ${program})
  set_property(GLOBAL APPEND PROPERTY ZO_TEST_SOURCES_${program} ${list})
endfunction()

# zo_test_links(<program> <libraries>...), zo_test_depends(<program> <targets>...):
# what a subsystem's test program links beyond the engine, and what must be built
# before it (generated content its tests read).
function(zo_test_links program)
  set_property(GLOBAL APPEND PROPERTY ZO_TEST_LINKS_${program} ${ARGN})
endfunction()
function(zo_test_depends program)
  set_property(GLOBAL APPEND PROPERTY ZO_TEST_DEPENDS_${program} ${ARGN})
endfunction()
# zo_test_timeout(<program> <seconds>): the longest one test case of the program may run
# (300 s unless set), for programs whose tests play the game for minutes; their suites
# also start first in a run.
function(zo_test_timeout program seconds)
  set_property(GLOBAL PROPERTY ZO_TEST_TIMEOUT_${program} ${seconds})
endfunction()

# zo_folder(<kind> <target> <test program>): the usual folder: every *.cpp of the
# folder forms its library (kind ENGINE: an engine OBJECT library; STATIC: a
# static library), every tests/*.cpp joins the subsystem's test program.
function(zo_folder kind target program)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(kind STREQUAL "ENGINE")
    zo_engine_module(${target} ${srcs})
  elseif(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  else()
    add_library(${target} INTERFACE)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    zo_test_sources(${program} ${tests})
  endif()
endfunction()

# Test sources compile in batches: each batch is one generated source that includes up to
# ZO_TEST_BATCH sources of one folder, so that GoogleTest's and the standard library's
# headers are read, and their templates instantiated and instrumented, once per batch rather
# than once per source (in the sanitizer build, most of a test source's compile time). Each
# source's own definitions (its COMPILE_DEFINITIONS property) are defined around its include
# and undefined after it; a source with options of its own (COMPILE_OPTIONS, COMPILE_FLAGS)
# or named by zo_test_alone compiles alone. A folder's sources are cut into batches by their
# place in the folder, so that a source compiled alone leaves the other batches as they
# were. The sources keep their names in every message, report and debugger.
# -DZO_TEST_BATCH=1 compiles every source alone, as other compilers than GCC do by default:
# the clang check of the files with instruction-set attributes (scripts/isa-check.sh) reads
# each source's own compile command.
set(zo_test_batch 1)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(zo_test_batch 8)
endif()
set(ZO_TEST_BATCH ${zo_test_batch} CACHE STRING "Test sources compiled together in one batch (1: each alone)")

# zo_test_alone(<sources>...): test sources that compile alone, outside the batches: they
# define helpers of their own under names that another source of their folder defines too.
function(zo_test_alone)
  foreach(s IN LISTS ARGN)
    get_filename_component(abs ${s} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY ZO_TEST_ALONE ${abs})
  endforeach()
endfunction()

# zo_test_batches(<program> <out var> <sources>...): the sources to compile for <program>:
# the generated batches, and the sources that compile alone.
function(zo_test_batches program out)
  get_property(alone_list GLOBAL PROPERTY ZO_TEST_ALONE)
  set(result "")
  set(keys "")
  set(index 0)
  set(last_dir "")
  # each source goes alone or into the batch <folder>_<place / ZO_TEST_BATCH>
  foreach(src IN LISTS ARGN)
    get_filename_component(dir ${src} DIRECTORY)
    if(NOT dir STREQUAL last_dir)
      set(index 0)
      set(last_dir ${dir})
    endif()
    math(EXPR place "${index} / ${ZO_TEST_BATCH}")
    math(EXPR index "${index} + 1")
    get_source_file_property(options ${src} DIRECTORY ${CMAKE_SOURCE_DIR} COMPILE_OPTIONS)
    get_source_file_property(flags ${src} DIRECTORY ${CMAKE_SOURCE_DIR} COMPILE_FLAGS)
    if(ZO_TEST_BATCH LESS_EQUAL 1 OR options OR flags OR src IN_LIST alone_list)
      list(APPEND result ${src})
      continue()
    endif()
    file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${dir})
    string(MAKE_C_IDENTIFIER "${name}_${place}" key)
    if(NOT key IN_LIST keys)
      list(APPEND keys ${key})
      set(text_${key} "")
      set(srcs_${key} "")
    endif()
    get_source_file_property(defs ${src} DIRECTORY ${CMAKE_SOURCE_DIR} COMPILE_DEFINITIONS)
    set(before "")
    set(after "")
    if(defs)
      foreach(def IN LISTS defs)
        if(def MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(.*)$")
          string(APPEND before "#define ${CMAKE_MATCH_1} ${CMAKE_MATCH_2}\n")
          string(APPEND after "#undef ${CMAKE_MATCH_1}\n")
        else()
          string(APPEND before "#define ${def} 1\n")
          string(APPEND after "#undef ${def}\n")
        endif()
      endforeach()
    endif()
    string(APPEND text_${key} "${before}#include \"${src}\"\n${after}")
    list(APPEND srcs_${key} ${src})
  endforeach()
  foreach(key IN LISTS keys)
    list(LENGTH srcs_${key} count)
    if(count EQUAL 1)
      # a batch of one is the source itself
      list(APPEND result ${srcs_${key}})
      continue()
    endif()
    # named after the folder and the place, so that a batch keeps its name (and its
    # compiler cache entry) when other sources change
    set(file ${CMAKE_BINARY_DIR}/zo_testbatches/${program}/${key}.cpp)
    file(GENERATE OUTPUT ${file} CONTENT "${text_${key}}")
    # The sources are not headers, though a batch includes them: GCC's warning about
    # types of an unnamed namespace in a header's classes does not apply.
    set_source_files_properties(${file} DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTIES COMPILE_OPTIONS
                                "$<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>")
    # the batch's sources stay in the program for an IDE, not compiled on their own
    set_source_files_properties(${srcs_${key}} DIRECTORY ${CMAKE_SOURCE_DIR}
                                PROPERTIES HEADER_FILE_ONLY ON)
    list(APPEND result ${file} ${srcs_${key}})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Creates each test program once all folders have named their sources.
function(zo_finish_tests)
  get_property(programs GLOBAL PROPERTY ZO_TEST_PROGRAMS)
  if(programs)
    list(REMOVE_DUPLICATES programs)
  endif()
  include(${CMAKE_SOURCE_DIR}/cmake/ZoTestAlone.cmake)
  foreach(p IN LISTS programs)
    get_property(srcs GLOBAL PROPERTY ZO_TEST_SOURCES_${p})
    zo_test_batches(${p} srcs ${srcs})
    add_executable(${p} ${srcs})
    # zlib serves as an independent oracle (CRC, deflate) in tests
    target_link_libraries(${p} PRIVATE zo_test_support zo_engine GTest::gtest GTest::gtest_main
                                      ZLIB::ZLIB)
    if(TARGET zo_builtin)
      # the engine's built-in disk, as the programs carry it
      target_link_libraries(${p} PRIVATE zo_builtin)
    endif()
    if(TARGET zo_vubheader)
      # the standard precompiled script header, as the programs carry it
      target_link_libraries(${p} PRIVATE zo_vubheader)
    endif()
    # A test program starts once for every test case. Linked at a fixed address, it has no
    # relocations for the loader to apply (the sanitizers' data holds over a million), which
    # halves that start.
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
      target_link_options(${p} PRIVATE -no-pie)
    endif()
    # The checks need no optimisation, only the code under test: in the test build they compile
    # at -O0, which takes a third of the time of -O1 with the sanitizers on.
    target_compile_options(${p} PRIVATE $<$<CONFIG:Debug>:-O0>)
    get_property(links GLOBAL PROPERTY ZO_TEST_LINKS_${p})
    if(links)
      target_link_libraries(${p} PRIVATE ${links})
    endif()
    get_property(depends GLOBAL PROPERTY ZO_TEST_DEPENDS_${p})
    if(depends)
      add_dependencies(${p} ${depends})
    endif()
    get_property(timeout GLOBAL PROPERTY ZO_TEST_TIMEOUT_${p})
    # The tests of a program given a longer limit play the game for minutes. A suite's cost
    # (the order of a run: CTest starts the costliest first, until it has measured times of
    # its own) is its time measured in cmake/ZoTestCosts.txt; one not measured yet is given
    # 4 s a case in such a program, so that it starts before the short suites of the
    # others, and none in the others.
    set(cost 0)
    if(timeout)
      set(cost 4)
    else()
      set(timeout 300)
    endif()
    # one test per suite (see ZoTestSuites.cmake)
    set(include ${CMAKE_CURRENT_BINARY_DIR}/${p}_suites_include.cmake)
    file(GENERATE OUTPUT ${include} CONTENT
         "include([==[${CMAKE_SOURCE_DIR}/cmake/ZoTestSuites.cmake]==])\n\
zo_suite_tests([==[$<TARGET_FILE:${p}>]==] [==[${CMAKE_CURRENT_BINARY_DIR}]==] ${timeout} ${cost} \
[==[${CMAKE_CURRENT_BINARY_DIR}/${p}_suites.cmake]==])\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
  endforeach()
endfunction()

# zo_bench(<name> <sources>...): a Google Benchmark program, never part of the tests.
function(zo_bench name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE zo_engine benchmark::benchmark ZLIB::ZLIB)
endfunction()

# zo_fuzz(<name> <sources>...): a libFuzzer target; its seeds live in fuzz/corpus/<name>/.
function(zo_fuzz name)
  add_executable(${name} ${ARGN})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE zo_engine)
endfunction()
