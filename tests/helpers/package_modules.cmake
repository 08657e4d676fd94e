# The package's UI resource modules, which the resource-string tests install
# into the driver folder of a test world.
add_dependencies(driver_tests ui_res_us ui_res_jp)
