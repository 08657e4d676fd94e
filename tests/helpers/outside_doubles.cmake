# Stand-ins for the package's outside components that the binding tests
# install into a test world (sources in tests/outside/doubles/): the
# job-control DLL ZANJC64.DLL, scripted per test, and a build of it without
# JCDisposeInterface.
set(OUTSIDE_DOUBLES_DIR ${CMAKE_CURRENT_LIST_DIR}/../outside/doubles)

function(tplx_outside_double name source)
  add_library(${name} SHARED ${OUTSIDE_DOUBLES_DIR}/${source})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden)
  target_compile_definitions(${name} PRIVATE ${ARGN})
  add_dependencies(driver_tests ${name})
endfunction()

tplx_outside_double(zanjc64_double zanjc64.cpp JCDISPOSE_ENTRY=1)
tplx_outside_double(zanjc64_nodispose zanjc64.cpp JCDISPOSE_ENTRY=0)

