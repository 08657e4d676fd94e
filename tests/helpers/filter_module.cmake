# A filter module (source in gr64/doubles/) that the output-binding tests
# install into a test world as the first module of the filter chain; and
# the test builds of the output module that lack entries.
add_library(tplx_filter_double SHARED ${CMAKE_CURRENT_LIST_DIR}/../gr64/doubles/tplx_filter.cpp)
target_link_libraries(tplx_filter_double PRIVATE standin)
set_target_properties(tplx_filter_double PROPERTIES CXX_VISIBILITY_PRESET hidden)
add_dependencies(driver_tests tplx_filter_double)
if(TARGET ztaec124)
  add_dependencies(driver_tests ztaec124 ztaec124_nostartex ztaec124_nostart ztaec124_nowrite)
  target_link_libraries(driver_tests PRIVATE outputmodule)
endif()
