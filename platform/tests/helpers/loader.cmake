# Test modules of the loader and resource tests: three builds of one probe
# module (two that attach, one whose DllMain refuses), a resource module
# built from a test script, and a program that exits with modules loaded.
foreach(tag A B FAIL)
  string(TOLOWER ${tag} lower)
  add_library(loader_probe_${lower} SHARED ${CMAKE_CURRENT_LIST_DIR}/loader_probe.cpp)
  target_link_libraries(loader_probe_${lower} PRIVATE standin)
  set_target_properties(loader_probe_${lower} PROPERTIES CXX_VISIBILITY_PRESET hidden)
  if(tag STREQUAL "FAIL")
    target_compile_definitions(loader_probe_${lower} PRIVATE PROBE_TAG="${tag}" PROBE_ATTACH_ANSWER=FALSE)
  else()
    target_compile_definitions(loader_probe_${lower} PRIVATE PROBE_TAG="${tag}" PROBE_ATTACH_ANSWER=TRUE)
  endif()
  add_dependencies(platform_tests loader_probe_${lower})
endforeach()

tplx_add_resource_module(loader_res_sample ${CMAKE_CURRENT_LIST_DIR}/res_sample.rcs RESSAMPL.DLL)
add_dependencies(platform_tests loader_res_sample ui_res_us ui_res_jp rcgen)

add_executable(loader_exit_probe ${CMAKE_CURRENT_LIST_DIR}/loader_exit_probe.cpp)
target_link_libraries(loader_exit_probe PRIVATE standin)
add_dependencies(platform_tests loader_exit_probe)
