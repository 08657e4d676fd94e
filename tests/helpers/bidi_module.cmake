# The stand-in bidirectional-communication DLL of tools/bidimodule, which
# the bidi tests install into a test world's driver folder.
if(TARGET zt4man64)
  add_dependencies(driver_tests zt4man64 zt4man64_noentry)
endif()
