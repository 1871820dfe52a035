# FreeType: Debian's libfreetype-dev on the host. The Windows build makes its
# FreeType, freetype6.dll, at build time from Debian's source package of the
# same version, which scripts/setup fetches into third_party/sources/freetype; once
# built it stays in the build tree, and a rebuild neither fetches nor builds it
# again.
#
# Left in ZAMO_FREETYPE_CACHE_DIR:
#   include/freetype2/      the headers of this build (its own ftoption.h)
#   lib/libfreetype6.dll.a  import library naming freetype6.dll
#   bin/freetype6.dll       the DLL: imports only KERNEL32 and msvcrt
#   FTL.TXT                 FreeType's licence, which ships with the DLL
#   VERSION                 the Debian version it was built from
#
# FreeType's own CMake build makes a static library of the default modules,
# without zlib, bzip2, PNG, HarfBuzz or Brotli, compiled with DLL_EXPORT so
# that exactly the public FT_EXPORT functions carry an export directive. The
# DLL is then linked from that library by a step of ours, because only then do
# we choose its file name (FreeType's build would call it libfreetype.dll) and
# link the compiler's runtime statically (a plain MinGW build imports
# libgcc_s_dw2-1.dll). It gets our version resource, with FreeType's version
# as its FileVersion, in place of the one FreeType's build puts in its static
# library, which calls the file "freetype.lib".
#
# Reproducible like the rest of the build: FreeType is compiled with this
# project's C flags, which the toolchain file gives (no SSE, no build paths),
# its archive is made with the toolchain's deterministic archiver rules, and
# the DLL is linked without a time stamp under its name relative to the
# build tree, because the linker derives a DLL's image base from the output
# name as given.
if(NOT WIN32)
  find_package(Freetype REQUIRED)
  return()
endif()

include(ExternalProject)

set(ZAMO_SOURCES_DIR ${PROJECT_SOURCE_DIR}/third_party/sources CACHE PATH
    "Where scripts/setup puts the Debian source packages that the Windows build compiles")
set(ZAMO_FREETYPE_CACHE_DIR ${CMAKE_BINARY_DIR}/freetype CACHE PATH
    "Where the Windows FreeType build is made and kept")
set(freetype_source ${ZAMO_SOURCES_DIR}/freetype)
set(freetype_dir ${ZAMO_FREETYPE_CACHE_DIR})

# The source must be the host's version; reading dpkg's database changes nothing.
execute_process(COMMAND dpkg-query -W -f=\${source:Version} libfreetype-dev
  OUTPUT_VARIABLE freetype_host_version RESULT_VARIABLE freetype_query ERROR_QUIET)
if(EXISTS ${ZAMO_SOURCES_DIR}/freetype.version)
  file(STRINGS ${ZAMO_SOURCES_DIR}/freetype.version freetype_version LIMIT_COUNT 1)
endif()
if(NOT freetype_query EQUAL 0 OR NOT EXISTS ${freetype_source}/CMakeLists.txt
   OR NOT "${freetype_version}" STREQUAL "${freetype_host_version}")
  message(FATAL_ERROR "FreeType's source ${freetype_host_version} is not in ${freetype_source}: run scripts/setup")
endif()

set(ZAMO_FREETYPE_SOURCE_DIR ${freetype_source})
set(ZAMO_FREETYPE_DEBIAN_VERSION ${freetype_host_version})
string(REGEX REPLACE "^([0-9.]+).*" "\\1" ZAMO_FREETYPE_VERSION "${freetype_host_version}")
set(freetype_rc ${CMAKE_BINARY_DIR}/version/freetype6.dll.rc)
zamo_version_resource(${freetype_rc} freetype6.dll FILE_VERSION ${ZAMO_FREETYPE_VERSION}
  COPYRIGHT "Copyright (C) The FreeType Project (https://freetype.org). All rights reserved.")

# The toolchain's flags, as every Windows binary of ours is compiled and
# linked with them (no SSE or SSE2: the DLL runs on any i686 CPU; see
# cmake/mingw-i686.cmake).
set(freetype_c_flags "${CMAKE_C_FLAGS} -DDLL_EXPORT")
separate_arguments(freetype_link_flags UNIX_COMMAND "${CMAKE_C_FLAGS}")
set(freetype_stage ${freetype_dir}/stage)
set(ZAMO_FREETYPE_DLL ${freetype_dir}/bin/freetype6.dll)
set(freetype_import ${freetype_dir}/lib/libfreetype6.dll.a)

ExternalProject_Add(freetype_windows
  SOURCE_DIR ${freetype_source}
  PREFIX ${freetype_dir}
  BINARY_DIR ${freetype_dir}/build
  INSTALL_DIR ${freetype_stage}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_C_FLAGS=${freetype_c_flags}
    -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    -DBUILD_SHARED_LIBS=OFF
    -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE
    -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE
  LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)
# Built again only when scripts/setup has fetched another version.
ExternalProject_Add_StepDependencies(freetype_windows configure ${ZAMO_SOURCES_DIR}/freetype.version)

set(freetype_objects ${freetype_dir}/build/libfreetype-objects.a)
set(freetype_resource ${freetype_dir}/build/freetype6-version.o)
ExternalProject_Add_Step(freetype_windows dll
  COMMENT "Linking freetype6.dll"
  DEPENDEES install
  DEPENDS ${freetype_rc}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${freetype_dir}/bin ${freetype_dir}/lib
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${freetype_stage}/include ${freetype_dir}/include
  COMMAND ${CMAKE_COMMAND} -E copy ${freetype_stage}/lib/libfreetype.a ${freetype_objects}
  COMMAND ${CMAKE_AR} dD ${freetype_objects} ftver.rc.res
  COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${freetype_rc} -o ${freetype_resource}
  COMMAND ${CMAKE_C_COMPILER} -shared ${freetype_link_flags} -s -static-libgcc -static -Wl,--no-insert-timestamp
    -o bin/freetype6.dll ${freetype_resource}
    -Wl,--whole-archive ${freetype_objects} -Wl,--no-whole-archive
    -Wl,--out-implib,lib/libfreetype6.dll.a
  COMMAND ${CMAKE_COMMAND} -E copy ${freetype_source}/docs/FTL.TXT ${freetype_dir}/FTL.TXT
  COMMAND ${CMAKE_COMMAND} -E copy ${ZAMO_SOURCES_DIR}/freetype.version ${freetype_dir}/VERSION
  BYPRODUCTS ${ZAMO_FREETYPE_DLL} ${freetype_import}
  WORKING_DIRECTORY ${freetype_dir}
  LOG ON)

# What the rest of the build links: the import library and the headers, made
# by the step above before anything that links them is built.
add_library(zamo_freetype INTERFACE)
target_include_directories(zamo_freetype INTERFACE ${freetype_dir}/include/freetype2)
target_link_libraries(zamo_freetype INTERFACE ${freetype_import})
add_dependencies(zamo_freetype freetype_windows)
add_library(Freetype::Freetype ALIAS zamo_freetype)

# zamo_freetype_dll_beside(<target> <folder>): a target, built by default,
# that copies freetype6.dll into <folder> for the Windows programs there.
function(zamo_freetype_dll_beside target folder)
  add_custom_command(OUTPUT ${folder}/freetype6.dll
    COMMAND ${CMAKE_COMMAND} -E copy ${ZAMO_FREETYPE_DLL} ${folder}/freetype6.dll
    DEPENDS freetype_windows ${ZAMO_FREETYPE_DLL})
  add_custom_target(${target} ALL DEPENDS ${folder}/freetype6.dll)
endfunction()
