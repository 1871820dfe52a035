# What dist/ ships of the Windows build, listed once. Each program's row
# gives its file in dist/ (in a folder of its own for the probe's DLL,
# which has the product's name), the target that builds it (none for freetype6.dll,
# which FreeType's build makes) and the FileDescription of its version
# resource. The list drives the version resources, what the dist target
# builds and strips into dist/ (packaging/CMakeLists.txt), and the test that
# every shipped file carries its resource (tests/windows).
#
#   zamo_version_resource(<rc file> <file> [FILE_VERSION x.y.z] [COPYRIGHT text])
#       Writes the version resource of <file> from packaging/version.rc.in:
#       FileVersion is the project's version unless given, ProductVersion
#       always, ProductName "Zamo", LegalCopyright ours unless given.
#   zamo_dist_fields(<row> <file var> <target var> <description var>)
#       The fields of a row of ZAMO_DIST_PROGRAMS.
#   zamo_dist_program(<file> <target var> <description var>)
#       The row of <file>.
#   zamo_add_version_resources()
#       Adds its version resource to the target of every row that has one;
#       called once every target exists.
#   zamo_link_dist_programs()
#       Links every program (.exe) of the list large-address-aware; called
#       once every target exists.

include_guard(GLOBAL)

set(ZAMO_DIST_PROGRAMS
  "zamow32.dll|zamow32|Zamo subtitle overlay for movies played through binkw32.dll"
  "probe/zamow32.dll|zamow32_probe|Zamo subtitle overlay, probe build: records how the software plays its movies"
  "freetype6.dll||FreeType font renderer"
  "patcher.exe|patcher|Zamo patcher: makes a program load zamow32.dll"
  "subcheck.exe|subcheck|Zamo subtitle file checker"
  "subconv.exe|subconv|Zamo subtitle file converter"
  "subfont.exe|subfont|Zamo font maker for 8-bit code pages"
  "zamocheck.exe|zamocheck|Zamo check of a software directory before patching"
  "zamopreview.exe|zamopreview|Zamo preview of the subtitles over the movie")

# The archive of dist/ (<name>.zip), which unpacks into the folder <name>.
set(ZAMO_DIST_ARCHIVE zamo-${PROJECT_VERSION}-win32)

set(ZAMO_COPYRIGHT "Copyright (c) 2026 the Zamo authors")
set(ZAMO_VERSION_RC_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/../packaging/version.rc.in)

function(zamo_dist_fields row file_var target_var description_var)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 file)
  list(GET fields 1 target)
  list(GET fields 2 description)
  set(${file_var} "${file}" PARENT_SCOPE)
  set(${target_var} "${target}" PARENT_SCOPE)
  set(${description_var} "${description}" PARENT_SCOPE)
endfunction()

function(zamo_dist_program file target_var description_var)
  foreach(row IN LISTS ZAMO_DIST_PROGRAMS)
    zamo_dist_fields("${row}" name target description)
    if(name STREQUAL file)
      set(${target_var} "${target}" PARENT_SCOPE)
      set(${description_var} "${description}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${file} is not in ZAMO_DIST_PROGRAMS (cmake/ZamoDist.cmake)")
endfunction()

# "1.2.3" as the four 16-bit words of a binary version: "1,2,3,0".
function(zamo_version_words version out_var)
  string(REGEX MATCHALL "[0-9]+" numbers "${version}")
  list(APPEND numbers 0 0 0 0)
  list(SUBLIST numbers 0 4 numbers)
  string(REPLACE ";" "," words "${numbers}")
  set(${out_var} "${words}" PARENT_SCOPE)
endfunction()

function(zamo_version_resource rc file)
  cmake_parse_arguments(ARG "" "FILE_VERSION;COPYRIGHT" "" ${ARGN})
  zamo_dist_program(${file} target rc_description)
  # The file's own name, without the folder it has in dist/.
  get_filename_component(rc_file ${file} NAME)
  set(rc_file_version ${PROJECT_VERSION})
  if(ARG_FILE_VERSION)
    set(rc_file_version ${ARG_FILE_VERSION})
  endif()
  set(rc_copyright "${ZAMO_COPYRIGHT}")
  if(ARG_COPYRIGHT)
    set(rc_copyright "${ARG_COPYRIGHT}")
  endif()
  zamo_version_words(${rc_file_version} rc_file_version_words)
  zamo_version_words(${PROJECT_VERSION} rc_product_version_words)
  if(file MATCHES "\\.dll$")
    set(rc_file_type VFT_DLL)
  else()
    set(rc_file_type VFT_APP)
  endif()
  configure_file(${ZAMO_VERSION_RC_TEMPLATE} ${rc} @ONLY)
endfunction()

function(zamo_add_version_resources)
  foreach(row IN LISTS ZAMO_DIST_PROGRAMS)
    zamo_dist_fields("${row}" file target description)
    if(target)
      set(rc ${CMAKE_BINARY_DIR}/version/${file}.rc)
      zamo_version_resource(${rc} ${file})
      target_sources(${target} PRIVATE ${rc})
    endif()
  endforeach()
endfunction()

# A 32-bit program may use 4 GB under 64-bit Windows, 3 GB under a 32-bit
# one booted for it, instead of 2 GB, when its header says it keeps no
# flags in the top bit of a pointer (ours keep none): a long preview or a
# large buffer needs the room. The DLL is loaded into the software's
# process, whose own header decides that, so it is left as it is.
function(zamo_link_dist_programs)
  foreach(row IN LISTS ZAMO_DIST_PROGRAMS)
    zamo_dist_fields("${row}" file target description)
    if(target AND file MATCHES "\\.exe$")
      target_link_options(${target} PRIVATE -Wl,--large-address-aware)
    endif()
  endforeach()
endfunction()
