# The golden documents printed both ways (vector records and raster bands),
# each page drawn by the page renderer and the two pictures compared pixel
# by pixel.
if(TARGET tplxprint AND TARGET tplxrender AND TARGET ztaee100)
  add_executable(vector_raster_tests ${CMAKE_SOURCE_DIR}/tests/golden/vector_raster.cpp)
  target_include_directories(vector_raster_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(vector_raster_tests PRIVATE tplxprint tplxrender tplxstream settings standin GTest::gtest
                        GTest::gtest_main pthread)
  target_compile_definitions(vector_raster_tests PRIVATE
    TPLX_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TPLX_BIN_DIR="${TPLX_BIN_DIR}")
  add_dependencies(vector_raster_tests ztaee100 ztaec124)
  gtest_discover_tests(vector_raster_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endif()
