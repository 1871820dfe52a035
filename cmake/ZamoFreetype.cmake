# FreeType: Debian's libfreetype-dev on the host. The Windows build's FreeType
# (freetype6.dll) is made from Debian's source package of the same version by
# scripts/build-freetype-windows, once, into the build tree, where it stays as
# a cache: configuring again finds it and fetches nothing.
if(NOT WIN32)
  find_package(Freetype REQUIRED)
else()
  set(ZAMO_FREETYPE_CACHE_DIR ${CMAKE_BINARY_DIR}/freetype CACHE PATH
      "Where the Windows FreeType build is made and kept")
  # The DLL carries our version resource, with FreeType's version as its
  # FileVersion: the one FreeType's build puts in its static library calls
  # the file "freetype.lib".
  execute_process(COMMAND dpkg-query -W -f=\${source:Version} libfreetype-dev
    OUTPUT_VARIABLE ZAMO_FREETYPE_DEBIAN_VERSION RESULT_VARIABLE freetype_result)
  if(NOT freetype_result EQUAL 0)
    message(FATAL_ERROR "libfreetype-dev is not installed (run scripts/setup)")
  endif()
  string(REGEX REPLACE "^([0-9.]+).*" "\\1" ZAMO_FREETYPE_VERSION "${ZAMO_FREETYPE_DEBIAN_VERSION}")
  set(freetype_rc ${CMAKE_BINARY_DIR}/version/freetype6.dll.rc)
  zamo_version_resource(${freetype_rc} freetype6.dll FILE_VERSION ${ZAMO_FREETYPE_VERSION}
    COPYRIGHT "Copyright (C) The FreeType Project (https://freetype.org). All rights reserved.")
  execute_process(
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/build-freetype-windows ${ZAMO_FREETYPE_CACHE_DIR} ${freetype_rc}
    RESULT_VARIABLE freetype_result)
  if(NOT freetype_result EQUAL 0)
    message(FATAL_ERROR "building freetype6.dll failed (scripts/build-freetype-windows)")
  endif()
  # The DLL that a Windows program of this build needs beside it.
  set(ZAMO_FREETYPE_DLL ${ZAMO_FREETYPE_CACHE_DIR}/bin/freetype6.dll)
  add_library(Freetype::Freetype SHARED IMPORTED GLOBAL)
  set_target_properties(Freetype::Freetype PROPERTIES
    IMPORTED_LOCATION ${ZAMO_FREETYPE_DLL}
    IMPORTED_IMPLIB ${ZAMO_FREETYPE_CACHE_DIR}/lib/libfreetype6.dll.a
    INTERFACE_INCLUDE_DIRECTORIES ${ZAMO_FREETYPE_CACHE_DIR}/include/freetype2)
endif()
