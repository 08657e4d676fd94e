# The UI resource modules of the package, one per language. Their Windows
# names are the description's UI resource DLL name with the language code
# in place of the two characters before the extension.
tplx_add_resource_module(ui_res_us ${CMAKE_CURRENT_LIST_DIR}/ui_us.rcs ZTAEC1US.DLL)
tplx_add_resource_module(ui_res_jp ${CMAKE_CURRENT_LIST_DIR}/ui_jp.rcs ZTAEC1JP.DLL)
