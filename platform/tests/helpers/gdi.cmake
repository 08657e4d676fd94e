# Test module of the display-side tests: a bitmap and an icon as resources.
tplx_add_resource_module(gdi_res_sample ${CMAKE_CURRENT_LIST_DIR}/gdi_sample.rcs GDISAMPL.DLL)
add_dependencies(platform_tests gdi_res_sample)
