# Fails when the committed dialog table rows differ from what uigen makes
# of the dialog source now (run: cmake --build <build> --target
# regenerate_dialog_tables, and commit the result).
# Arguments: -DUIGEN=<uigen> -DSOURCE=<dialogs.src> -DCOMMITTED=<file>
# -DOUTPUT=<scratch file>.
execute_process(COMMAND ${UIGEN} tables ${SOURCE} ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "uigen failed on ${SOURCE}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${COMMITTED} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} is not what uigen makes of ${SOURCE}: regenerate it "
                      "(target regenerate_dialog_tables)")
endif()
message(STATUS "the dialog table rows are current")
