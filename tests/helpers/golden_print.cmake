# The sample document's print stream against its golden listing and
# SHA-256 in tests/golden/ (the golden documents and the image page run as
# driver tests of their own; scripts/golden_print.sh --write rewrites them
# all).
add_test(NAME golden_print_stream COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/golden_print.sh --sample ${TPLX_BIN_DIR})
set_tests_properties(golden_print_stream PROPERTIES TIMEOUT 300)
# The same under a caller whose machine settings are Japanese: the sample
# documents' world keeps its own code page and language.
add_test(NAME golden_print_stream_caller_in_japanese
         COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/golden_print.sh --sample ${TPLX_BIN_DIR})
set_tests_properties(golden_print_stream_caller_in_japanese PROPERTIES TIMEOUT 300
                     ENVIRONMENT "STANDIN_ACP=932;STANDIN_LCID=1041")
