# The video library's 41 functions as the shipping build's link steps need
# them, all read from the one list in overlay/overlay.h:
#
#   zamo_video_library_names(<var> <word>)
#       <var> := the decorated names "_<word><Fn>@<bytes>", sorted in ascending
#       byte order, which is the order of a PE export name table.
#   zamo_video_library_def(<file> LIBRARY <dll> WORD <word> [ORDINALS] [EXTRA <name>...])
#       Writes a module-definition file (rewritten only when its text changes)
#       that exports or imports the 41 functions under their decorated names.
#       With ORDINALS they get ordinals 1 to 41 in the order of the names.
#       EXTRA names are plain C functions, exported as "_<name>".
#   zamo_import_library(<target> <def file> <dll>)
#       An interface target that links the import library dlltool makes from
#       the .def file, so that the linking module imports the names of the
#       .def from <dll> at load time.
#
# The decorated form cannot come from the compiler alone: MinGW's linker
# exports a standard-call function `_ZamoOpen@8` as "ZamoOpen@8" (the leading
# underscore is the platform's C symbol prefix and is dropped). A .def line
# `ZamoOpen@8 == _ZamoOpen@8` names the symbol on the left and the string
# that stands in the export (or import) table on the right.

include_guard(GLOBAL)

get_filename_component(ZAMO_VIDEO_LIBRARY_HEADER ${CMAKE_CURRENT_LIST_DIR}/../overlay/overlay.h ABSOLUTE)
set(ZAMO_VIDEO_LIBRARY_HEADER ${ZAMO_VIDEO_LIBRARY_HEADER} CACHE INTERNAL "the one list of the 41 functions")
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZAMO_VIDEO_LIBRARY_HEADER})

# The list's entries: every line that begins "X(Name, words)".
function(zamo_video_library_entries out_var)
  # Matched in the whole text: the lines' trailing backslashes would escape
  # CMake's list separators.
  file(READ ${ZAMO_VIDEO_LIBRARY_HEADER} header)
  string(REGEX MATCHALL "\n[ \t]*X\\([A-Za-z0-9]+, *[0-9]+\\)" lines "${header}")
  set(entries "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^\n[ \t]*X\\(([A-Za-z0-9]+), *([0-9]+)\\)$" "\\1;\\2" entry "${line}")
    list(GET entry 0 name)
    list(GET entry 1 words)
    math(EXPR bytes "${words} * 4")
    list(APPEND entries "${name}@${bytes}")
  endforeach()
  list(LENGTH entries count)
  if(NOT count EQUAL 41)
    message(FATAL_ERROR "${ZAMO_VIDEO_LIBRARY_HEADER}: found ${count} functions, expected 41")
  endif()
  set(${out_var} ${entries} PARENT_SCOPE)
endfunction()

function(zamo_video_library_names out_var word)
  zamo_video_library_entries(entries)
  set(names "")
  foreach(entry IN LISTS entries)
    list(APPEND names "_${word}${entry}")
  endforeach()
  # CMake compares strings byte by byte, as the loader's binary search does.
  list(SORT names COMPARE STRING CASE SENSITIVE)
  set(${out_var} ${names} PARENT_SCOPE)
endfunction()

function(zamo_video_library_def file)
  cmake_parse_arguments(ARG "ORDINALS" "LIBRARY;WORD" "EXTRA" ${ARGN})
  zamo_video_library_names(names ${ARG_WORD})
  set(text "LIBRARY ${ARG_LIBRARY}\nEXPORTS\n")
  set(ordinal 0)
  foreach(name IN LISTS names)
    math(EXPR ordinal "${ordinal} + 1")
    string(SUBSTRING "${name}" 1 -1 symbol)
    if(ARG_ORDINALS)
      string(APPEND text "  ${symbol} @${ordinal} == ${name}\n")
    else()
      string(APPEND text "  ${symbol} == ${name}\n")
    endif()
  endforeach()
  # The linker sorts the export name table by symbol, not by exported name,
  # and the loader finds names by binary search in it: so the extra names
  # keep their underscore too, or "StandinReset" would sort after "_Bink...".
  foreach(name IN LISTS ARG_EXTRA)
    string(APPEND text "  ${name} == _${name}\n")
  endforeach()
  if(EXISTS ${file})
    file(READ ${file} old)
  endif()
  if(NOT "${old}" STREQUAL "${text}")
    file(WRITE ${file} "${text}")
  endif()
endfunction()

function(zamo_import_library target def dll)
  get_filename_component(stem ${dll} NAME_WE)
  set(lib ${CMAKE_CURRENT_BINARY_DIR}/lib${stem}.dll.a)
  # dlltool names the library's symbols after the output path it is given:
  # a bare file name keeps the build directory out of every binary that
  # links it.
  add_custom_command(OUTPUT ${lib}
    COMMAND ${CMAKE_DLLTOOL} --deterministic-libraries --input-def ${def} --dllname ${dll}
            --output-lib lib${stem}.dll.a
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DEPENDS ${def}
    COMMENT "Import library for ${dll}")
  add_custom_target(${target}_file DEPENDS ${lib})
  add_library(${target} INTERFACE)
  add_dependencies(${target} ${target}_file)
  target_link_libraries(${target} INTERFACE ${lib})
endfunction()
