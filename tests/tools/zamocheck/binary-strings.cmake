# cmake -DBINARY=<file> -DSTRINGS=<a;b;...> -DEXPECT=absent|present -P binary-strings.cmake
# Whether a built program holds texts of another part of the code: each of
# STRINGS must be absent from the printable strings of BINARY (or present,
# for the check that the same search finds them where they belong).
if(NOT EXISTS "${BINARY}")
  message(FATAL_ERROR "${BINARY} does not exist")
endif()
file(STRINGS "${BINARY}" printable)
foreach(wanted IN LISTS STRINGS)
  set(found FALSE)
  foreach(line IN LISTS printable)
    string(FIND "${line}" "${wanted}" at)
    if(NOT at EQUAL -1)
      set(found TRUE)
      break()
    endif()
  endforeach()
  if(EXPECT STREQUAL "absent" AND found)
    message(FATAL_ERROR "${BINARY} holds \"${wanted}\"")
  elseif(EXPECT STREQUAL "present" AND NOT found)
    message(FATAL_ERROR "${BINARY} does not hold \"${wanted}\"")
  endif()
endforeach()
