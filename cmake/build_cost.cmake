# What keeps a cold build cheap: test programs are compiled in unity
# batches with GoogleTest, the standard headers and the platform's win/*.h
# precompiled once per program; the platform, host and benchmark programs
# get the precompiled headers too. The top folder applies these helpers to
# every target once all folders are added (tplx_apply_build_cost), so a
# folder that adds a test program or a library needs no line for it.
#
# TPLX_UNITY=OFF compiles every file on its own (to find a file that only
# compiles because a batch mate included what it forgot).
option(TPLX_UNITY "Compile test programs in unity batches" ON)
# Files a batch: large enough that GoogleTest's templates and the shared
# fixtures are compiled a few times rather than once a file, small enough
# that two cores still share the batches of one program.
set(TPLX_UNITY_BATCH 8 CACHE STRING "Source files in one unity batch of a test program")

# The standard headers most host and test files include, precompiled once
# per program; test programs add GoogleTest.
set(TPLX_HOST_PCH_HEADERS
  <algorithm> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <fstream> <functional> <map> <memory>
  <mutex> <set> <sstream> <string> <string_view> <utility> <vector>)
set(TPLX_TEST_PCH_HEADERS <gtest/gtest.h> ${TPLX_HOST_PCH_HEADERS} <thread>)

# Test files compiled each on its own, by file name (wherever the file
# lies): each defines at file scope a name that another file of its program
# defines too (in both files' anonymous namespaces, which a batch merges),
# or a using-directive that makes a batch mate's call ambiguous. Every
# other test file shares batches with any other, in any order: a new test
# file that does not compile in a batch joins this list or renames its
# helper (`cmake -DTPLX_UNITY_BATCH=1000` puts a program's files in one
# batch to show every clash at once).
set(TPLX_UNITY_ALONE
  bidi_requests_test.cpp blits_test.cpp caps_frame_test.cpp caps_handlers_test.cpp
  caps_stored_lists_test.cpp chapters_test.cpp clip_cache_test.cpp condition_eval_test.cpp
  default_presets_test.cpp default_settings_test.cpp
  description_loader_test.cpp description_papers_test.cpp description_query_test.cpp
  description_reader_test.cpp description_writer_test.cpp device_reset_test.cpp
  devmode_merge_test.cpp draw_state_test.cpp escapes_test.cpp exc_interface_test.cpp
  exc_values_test.cpp exports_test.cpp file_conditions_test.cpp file_names_test.cpp
  glyph_compress_test.cpp glyph_download_test.cpp icm_test.cpp images_test.cpp
  item_defaults_test.cpp items_test.cpp job_control_test.cpp merge_completion_test.cpp
  paper_geometry_test.cpp paper_rules_test.cpp pdev_test.cpp preset_list_test.cpp registry_test.cpp
  resolution_fit_test.cpp resources_test.cpp rule_actions_test.cpp settings_migration_test.cpp
  settings_state_test.cpp snapshots_test.cpp status_effects_test.cpp status_get_test.cpp
  status_job_test.cpp status_layout_test.cpp status_paper_test.cpp status_records_test.cpp
  status_set_test.cpp status_values_test.cpp tray_config_test.cpp ui_plugins_test.cpp
  user_code_defaults_test.cpp value_validation_test.cpp)

# Batches of the files above that compile together (none defines a name
# another defines), each the word BATCH and its file names: a batch is a
# unity source of its own, apart from its program's other files. A file of
# TPLX_UNITY_ALONE in no batch here compiles on its own; a file that comes
# to clash with a batch mate leaves its batch.
set(TPLX_UNITY_ALONE_BATCHES
  # platform_tests
  BATCH registry_test.cpp resources_test.cpp
  # driver_tests
  BATCH default_presets_test.cpp bidi_requests_test.cpp description_loader_test.cpp
    description_papers_test.cpp description_reader_test.cpp description_writer_test.cpp
    default_settings_test.cpp devmode_merge_test.cpp
  BATCH file_conditions_test.cpp item_defaults_test.cpp merge_completion_test.cpp paper_geometry_test.cpp
    resolution_fit_test.cpp settings_state_test.cpp pdev_test.cpp blits_test.cpp
  BATCH preset_list_test.cpp snapshots_test.cpp value_validation_test.cpp clip_cache_test.cpp icm_test.cpp
    items_test.cpp ui_plugins_test.cpp
  BATCH settings_migration_test.cpp images_test.cpp paper_rules_test.cpp file_names_test.cpp
  BATCH user_code_defaults_test.cpp device_reset_test.cpp tray_config_test.cpp
  BATCH escapes_test.cpp chapters_test.cpp
  # exclude_tests
  BATCH caps_frame_test.cpp caps_stored_lists_test.cpp exc_interface_test.cpp status_job_test.cpp
  BATCH caps_handlers_test.cpp exports_test.cpp status_effects_test.cpp status_paper_test.cpp
  BATCH status_get_test.cpp status_set_test.cpp
  BATCH status_records_test.cpp status_values_test.cpp
  BATCH exc_values_test.cpp status_layout_test.cpp)

# tplx_test_program(<target> [NO_PCH])
#   Compiles the test program <target> in unity batches of TPLX_UNITY_BATCH
#   files and precompiles GoogleTest, the standard headers above and, when
#   the program links the platform, win/windows.h (every win/*.h) for it.
#   The files named in TPLX_UNITY_ALONE are kept out of those batches: the
#   ones that TPLX_UNITY_ALONE_BATCHES puts together share a batch of their
#   own, the rest compile on their own.
function(tplx_test_program target)
  cmake_parse_arguments(arg "NO_PCH" "" "" ${ARGN})
  if(TPLX_UNITY)
    # Every batch is named (UNITY_GROUP): the program's other files in
    # order, TPLX_UNITY_BATCH a batch, and the batches of kept-apart files.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    set(index 0)
    foreach(name ${TPLX_UNITY_ALONE_BATCHES})
      if(name STREQUAL "BATCH")
        math(EXPR index "${index} + 1")
      else()
        set(apart_${name} apart_${index})
      endif()
    endforeach()
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    set(count 0)
    foreach(source ${sources})
      if(NOT source MATCHES "\\.(cpp|cc|cxx)$" OR source MATCHES "^\\$<")
        continue()
      endif()
      get_filename_component(name "${source}" NAME)
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${folder}")
      if(name IN_LIST TPLX_UNITY_ALONE)
        if(DEFINED apart_${name})
          set(group ${apart_${name}})
        else()
          continue()
        endif()
      else()
        math(EXPR group "${count} / ${TPLX_UNITY_BATCH}")
        set(group batch_${group})
        math(EXPR count "${count} + 1")
      endif()
      set_source_files_properties("${path}" TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${group})
    endforeach()
  endif()
  # In the sanitizer build a test program's own files compile without
  # optimisation, still instrumented: GoogleTest's assertions make large
  # functions whose optimisation was a third of the build, and the time a
  # test runs is spent in the libraries and the platform, which keep -O1.
  if(TPLX_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  if(NOT arg_NO_PCH)
    set(headers ${TPLX_TEST_PCH_HEADERS})
    get_target_property(libs ${target} LINK_LIBRARIES)
    if("standin" IN_LIST libs)
      list(APPEND headers <win/windows.h>)
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
endfunction()

# tplx_host_program(<target>)
#   Precompiles the standard headers above and, when the target links the
#   platform, win/windows.h for a library or program of the platform, the
#   host programs or the benchmarks. Driver code (code64/) is left alone:
#   its files include little beyond <cstdint> and win/types.h, and each
#   must keep naming what it uses.
function(tplx_host_program target)
  set(headers ${TPLX_HOST_PCH_HEADERS})
  get_target_property(libs ${target} LINK_LIBRARIES)
  if(target STREQUAL "standin" OR (libs AND ("standin" IN_LIST libs OR "settings" IN_LIST libs)))
    list(APPEND headers <win/windows.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# tplx_apply_build_cost(<folder>)
#   Gives every test program (an executable that links GoogleTest) added in
#   <folder> and below the treatment of tplx_test_program, and every other
#   library or program of three sources or more outside code64/ that of
#   tplx_host_program, so that a folder that adds one needs no line of its
#   own for it.
function(tplx_apply_build_cost folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    get_target_property(sources ${t} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    list(LENGTH sources n)
    if(n LESS 3)
      continue()
    endif()
    if(libs AND ("GTest::gtest" IN_LIST libs OR "GTest::gtest_main" IN_LIST libs))
      tplx_test_program(${t})
    elseif(NOT folder MATCHES "^${CMAKE_SOURCE_DIR}/code64(/|$)")
      tplx_host_program(${t})
    endif()
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(f ${folders})
    tplx_apply_build_cost(${f})
  endforeach()
endfunction()
