# Stand-ins for the package's outside components that the binding tests
# install into a test world (sources in tests/outside/doubles/): the
# job-control DLL ZANJC64.DLL, scripted per test, and a build of it without
# JCDisposeInterface; UI control plug-ins that claim the copy guard, the
# watermark or both, refuse version 256, hand out no interface or fail to
# open; the toolbar (ground-pattern) plug-in, which makes a page.
set(OUTSIDE_DOUBLES_DIR ${CMAKE_CURRENT_LIST_DIR}/../outside/doubles)

function(tplx_outside_double name source)
  add_library(${name} SHARED ${OUTSIDE_DOUBLES_DIR}/${source})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden)
  target_compile_definitions(${name} PRIVATE ${ARGN})
  add_dependencies(driver_tests ${name})
endfunction()

tplx_outside_double(zanjc64_double zanjc64.cpp JCDISPOSE_ENTRY=1)
tplx_outside_double(zanjc64_nodispose zanjc64.cpp JCDISPOSE_ENTRY=0)

tplx_outside_double(uictrl_guard uictrl_plugin.cpp PLUGIN_NAME="guard" PLUGIN_CLAIMS=1 PLUGIN_BEHAVIOUR=0)
tplx_outside_double(uictrl_mark uictrl_plugin.cpp PLUGIN_NAME="mark" PLUGIN_CLAIMS=2 PLUGIN_BEHAVIOUR=0)
tplx_outside_double(uictrl_both uictrl_plugin.cpp PLUGIN_NAME="both" PLUGIN_CLAIMS=3 PLUGIN_BEHAVIOUR=0)
tplx_outside_double(uictrl_oldversion uictrl_plugin.cpp PLUGIN_NAME="oldversion" PLUGIN_CLAIMS=3 PLUGIN_BEHAVIOUR=1)
tplx_outside_double(uictrl_nointerface uictrl_plugin.cpp PLUGIN_NAME="nointerface" PLUGIN_CLAIMS=3 PLUGIN_BEHAVIOUR=2)
tplx_outside_double(uictrl_noopen uictrl_plugin.cpp PLUGIN_NAME="noopen" PLUGIN_CLAIMS=3 PLUGIN_BEHAVIOUR=3)

tplx_outside_double(tbui_double tbui_plugin.cpp)
