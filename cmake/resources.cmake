# Resource modules: shared objects that carry a resource table (strings and
# binary blobs) built from a resource script. The script format is
# described at the top of tools/rcgen/rcgen.cpp.
#
# tplx_resource_source(<script> <name> <out-var>)
#   Runs rcgen on <script> (relative to the calling folder, or absolute) at
#   build time into the source <name>_resources.cpp of the calling build
#   folder, whose path it sets in <out-var>: the resource table, exported
#   as StandinResources by the module it is compiled into.
#
# tplx_add_resource_module(<target> <script> <windows-file-name>)
#   Builds the shared object <windows-file-name> in the bin folder from
#   the source of <script>, linked to standin, exporting only
#   StandinResources. Built under its Windows name, it is copied into the
#   world as it stands (the package install takes it from the bin folder).
function(tplx_resource_source script name out_var)
  get_filename_component(script_path "${script}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(generated "${CMAKE_CURRENT_BINARY_DIR}/${name}_resources.cpp")
  add_custom_command(
    OUTPUT "${generated}"
    COMMAND rcgen "${script_path}" "${generated}" "${generated}.d"
    DEPENDS rcgen "${script_path}"
    DEPFILE "${generated}.d"
    COMMENT "Generating the resource table of ${name}"
    VERBATIM)
  set(${out_var} "${generated}" PARENT_SCOPE)
endfunction()

function(tplx_add_resource_module target script windows_name)
  tplx_resource_source("${script}" ${target} generated)
  add_library(${target} SHARED "${generated}")
  target_link_libraries(${target} PRIVATE standin)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    PREFIX ""
    SUFFIX ""
    OUTPUT_NAME "${windows_name}")
endfunction()

# The package's own resource modules.
include(${CMAKE_SOURCE_DIR}/data/resources/modules.cmake)
