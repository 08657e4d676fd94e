# Fails when a source or header under ROOT includes anything but win/*.h,
# a quoted project header, or a header of the C++ standard library.
set(std_headers
  algorithm array atomic bit bitset cassert cctype cerrno cfloat charconv chrono
  climits cmath compare concepts cstdarg cstddef cstdint cstdio cstdlib cstring
  ctime cwchar cwctype deque exception functional initializer_list iterator
  limits list map memory mutex new numeric optional ratio set shared_mutex span
  stdexcept string string_view system_error thread tuple type_traits
  unordered_map unordered_set utility variant vector)
file(GLOB_RECURSE files ${ROOT}/*.cpp ${ROOT}/*.h)
set(bad "")
foreach(f ${files})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(l ${lines})
    if(l MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      set(h ${CMAKE_MATCH_1})
      if(h MATCHES "^win/" AND NOT h STREQUAL "win/standin_test.h")
        continue()
      endif()
      list(FIND std_headers ${h} idx)
      if(idx EQUAL -1)
        list(APPEND bad "${f}: ${l}")
      endif()
    elseif(l MATCHES "standin_test")
      list(APPEND bad "${f}: ${l}")
    endif()
  endforeach()
endforeach()
if(bad)
  string(REPLACE ";" "\n" msg "${bad}")
  message(FATAL_ERROR "Driver code includes headers outside win/*.h and the standard library:\n${msg}")
endif()
