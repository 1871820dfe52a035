# uchardet, the character-set detector of the tools' input decoding: Debian's
# libuchardet-dev on the host. The Windows build links it statically, so the
# tools need no DLL for it, from a build of Debian's source package of the
# same version, which scripts/setup fetches into third_party/sources/uchardet; the
# build is made at build time, once, in the build tree.
#
# Provides the target zamo_uchardet (headers and library) on both builds.
if(NOT WIN32)
  find_path(ZAMO_UCHARDET_INCLUDE_DIR uchardet/uchardet.h)
  find_library(ZAMO_UCHARDET_LIBRARY uchardet)
  if(NOT ZAMO_UCHARDET_INCLUDE_DIR OR NOT ZAMO_UCHARDET_LIBRARY)
    message(FATAL_ERROR "uchardet not found (Debian package libuchardet-dev; run scripts/setup)")
  endif()
  add_library(zamo_uchardet INTERFACE)
  target_include_directories(zamo_uchardet SYSTEM INTERFACE ${ZAMO_UCHARDET_INCLUDE_DIR})
  target_link_libraries(zamo_uchardet INTERFACE ${ZAMO_UCHARDET_LIBRARY})
  return()
endif()

include(ExternalProject)

set(ZAMO_SOURCES_DIR ${PROJECT_SOURCE_DIR}/third_party/sources CACHE PATH
    "Where scripts/setup puts the Debian source packages that the Windows build compiles")
set(uchardet_source ${ZAMO_SOURCES_DIR}/uchardet)
set(uchardet_dir ${CMAKE_BINARY_DIR}/uchardet)

# The source must be the host's version; reading dpkg's database changes nothing.
execute_process(COMMAND dpkg-query -W -f=\${source:Version} libuchardet-dev
  OUTPUT_VARIABLE uchardet_host_version RESULT_VARIABLE uchardet_query ERROR_QUIET)
if(EXISTS ${ZAMO_SOURCES_DIR}/uchardet.version)
  file(STRINGS ${ZAMO_SOURCES_DIR}/uchardet.version uchardet_version LIMIT_COUNT 1)
endif()
if(NOT uchardet_query EQUAL 0 OR NOT EXISTS ${uchardet_source}/CMakeLists.txt
   OR NOT "${uchardet_version}" STREQUAL "${uchardet_host_version}")
  message(FATAL_ERROR "uchardet's source ${uchardet_host_version} is not in ${uchardet_source}: run scripts/setup")
endif()

# For the licence notice of what dist/ ships (packaging/CMakeLists.txt).
set(ZAMO_UCHARDET_SOURCE_DIR ${uchardet_source})
set(ZAMO_UCHARDET_DEBIAN_VERSION ${uchardet_host_version})

set(uchardet_library ${uchardet_dir}/stage/lib/libuchardet.a)
# A static library without its command-line program, its floating point in
# SSE2 registers. uchardet weighs the code pages by float confidences and
# takes the first of the highest; in x87 registers (the build's default,
# cmake/mingw-i686.cmake) a confidence keeps more bits than a float while the
# best so far is rounded to one, so two pages of equal confidence on the host
# (x86-64, SSE) come out unequal here and short texts got another page.
# Single-precision SSE2 arithmetic gives the host's bits. Only the tools link
# uchardet; the DLLs and the patcher keep to code without SSE. uchardet's own
# SSE2 switch is left off: it does not take "i686" for x86.
set(uchardet_c_flags "${CMAKE_C_FLAGS} -msse2 -mfpmath=sse")
set(uchardet_cxx_flags "${CMAKE_CXX_FLAGS} -msse2 -mfpmath=sse")
ExternalProject_Add(uchardet_windows
  SOURCE_DIR ${uchardet_source}
  PREFIX ${uchardet_dir}
  BINARY_DIR ${uchardet_dir}/build
  INSTALL_DIR ${uchardet_dir}/stage
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_C_FLAGS=${uchardet_c_flags}
    -DCMAKE_CXX_FLAGS=${uchardet_cxx_flags}
    -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    -DCMAKE_INSTALL_LIBDIR=lib
    -DBUILD_SHARED_LIBS=OFF
    -DBUILD_BINARY=OFF
    -DCHECK_SSE2=OFF
  BUILD_BYPRODUCTS ${uchardet_library}
  LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)
# Built again only when scripts/setup has fetched another version.
ExternalProject_Add_StepDependencies(uchardet_windows configure ${ZAMO_SOURCES_DIR}/uchardet.version)

file(MAKE_DIRECTORY ${uchardet_dir}/stage/include)
add_library(zamo_uchardet INTERFACE)
target_include_directories(zamo_uchardet SYSTEM INTERFACE ${uchardet_dir}/stage/include)
target_link_libraries(zamo_uchardet INTERFACE ${uchardet_library})
add_dependencies(zamo_uchardet uchardet_windows)
