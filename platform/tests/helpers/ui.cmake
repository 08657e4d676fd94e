# The resource module of the window-system tests.
tplx_add_resource_module(ui_test_dialogs ${CMAKE_CURRENT_LIST_DIR}/ui_dialogs.rcs UIDIALOG.DLL)
add_dependencies(platform_tests ui_test_dialogs)
