# A resource module of glyph sets (source in gr64/doubles/) that the
# device-font tests install into a test world and load.
add_library(glyph_set_double SHARED ${CMAKE_CURRENT_LIST_DIR}/../gr64/doubles/glyph_sets.cpp)
target_link_libraries(glyph_set_double PRIVATE standin)
set_target_properties(glyph_set_double PROPERTIES CXX_VISIBILITY_PRESET hidden)
add_dependencies(driver_tests glyph_set_double)
