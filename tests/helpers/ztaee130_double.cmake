# A double of the printer's interface DLL ZTAEE130, installed into a test
# world's driver folder by the constraint DLL's tests so that the stand-in
# spooler's DocumentPropertiesW forwarding has a DLL to reach.
add_library(ztaee130_double SHARED ${CMAKE_CURRENT_LIST_DIR}/ztaee130_double.cpp)
target_link_libraries(ztaee130_double PRIVATE standin)
set_target_properties(ztaee130_double PROPERTIES CXX_VISIBILITY_PRESET hidden)
