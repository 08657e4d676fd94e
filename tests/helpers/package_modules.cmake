# The package's UI resource modules, which the resource-string tests install
# into the driver folder of a test world, and a stand-in for the package's
# print-notification DLL ZMPNInf.dll (source in outside/doubles/), which the
# print-notification tests install into the system folder.
add_dependencies(driver_tests ui_res_us ui_res_jp)
tplx_outside_double(zmpninf_double zmpninf.cpp)
