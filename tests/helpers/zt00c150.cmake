# Stand-ins for the package's ZT00C150.dll, installed into a test world's
# driver folder by the terminal-server tests: one that exports the
# terminal-server entry (its answer taken from ZT00C150_ANSWER), and one
# without that export.
add_library(zt00c150_probe SHARED ${CMAKE_CURRENT_LIST_DIR}/zt00c150.cpp)
target_link_libraries(zt00c150_probe PRIVATE standin)
set_target_properties(zt00c150_probe PROPERTIES CXX_VISIBILITY_PRESET hidden)
target_compile_definitions(zt00c150_probe PRIVATE ZT00C150_WITH_ENTRY=1)

add_library(zt00c150_noentry SHARED ${CMAKE_CURRENT_LIST_DIR}/zt00c150.cpp)
target_link_libraries(zt00c150_noentry PRIVATE standin)
set_target_properties(zt00c150_noentry PROPERTIES CXX_VISIBILITY_PRESET hidden)
target_compile_definitions(zt00c150_noentry PRIVATE ZT00C150_WITH_ENTRY=0)

add_dependencies(driver_tests zt00c150_probe zt00c150_noentry)
