# A stand-in printer interface DLL for the spooler tests: it answers the
# spooler's DrvConvertDevMode, DrvPrinterEvent, DrvDocumentProperties and
# DrvDeviceCapabilities calls and keeps a log the tests read.
add_library(spooler_driver_probe SHARED ${CMAKE_CURRENT_LIST_DIR}/spooler_driver_probe.cpp)
target_link_libraries(spooler_driver_probe PRIVATE standin)
set_target_properties(spooler_driver_probe PROPERTIES CXX_VISIBILITY_PRESET hidden)
add_dependencies(platform_tests spooler_driver_probe)
