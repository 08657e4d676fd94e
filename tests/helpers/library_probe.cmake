# libraryprobe: a second process that takes the library's named mutex
# through the settings library, for the cross-process mutex tests; and
# worldprobe, whose mutex subcommands watch the object from outside.
add_executable(libraryprobe ${CMAKE_CURRENT_LIST_DIR}/library_probe.cpp)
target_link_libraries(libraryprobe PRIVATE settings standin)
add_dependencies(driver_tests libraryprobe worldprobe)
