# The golden documents of tests/golden/: their page scripts printed through
# the built rendering DLL and compared with the checked-in listings and
# digests (scripts/golden_print.sh --write rewrites them). A program of its
# own, so that rewriting the goldens builds and runs only it.
if(TARGET tplxprint AND TARGET tplxstream AND TARGET ztaee100)
  add_executable(golden_documents_tests ${CMAKE_SOURCE_DIR}/tests/golden/golden_documents.cpp)
  target_include_directories(golden_documents_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(golden_documents_tests PRIVATE tplxprint tplxstream settings standin GTest::gtest
                        GTest::gtest_main pthread)
  target_compile_definitions(golden_documents_tests PRIVATE
    TPLX_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TPLX_BIN_DIR="${TPLX_BIN_DIR}")
  add_dependencies(golden_documents_tests ztaee100 ztaec124 tplx_filter_double)
  gtest_discover_tests(golden_documents_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  # Each document's world sets its own code page and language: a caller's
  # Japanese machine settings change nothing in the streams.
  add_test(NAME golden_documents_caller_in_japanese COMMAND golden_documents_tests)
  set_tests_properties(golden_documents_caller_in_japanese PROPERTIES TIMEOUT 900
                       ENVIRONMENT "STANDIN_ACP=932;STANDIN_LCID=1041")
endif()
