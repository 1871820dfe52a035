# FFmpeg's libraries (libavformat, libavcodec, libswscale, libswresample,
# libavutil) and SDL2, for the movie reader and the preview: Debian's -dev
# packages on the host, found with pkg-config. The Windows build links them
# statically from builds of Debian's source packages of the same versions,
# which scripts/setup fetches into third_party/sources/ (ZamoFfmpegWindows.cmake).
#
# Provides the targets zamo_ffmpeg (the five libraries) and zamo_sdl2 on
# both builds.
if(WIN32)
  include(ZamoFfmpegWindows)
  return()
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(ZAMO_FFMPEG REQUIRED IMPORTED_TARGET
  libavformat libavcodec libswscale libswresample libavutil)
pkg_check_modules(ZAMO_SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_library(zamo_ffmpeg INTERFACE)
target_link_libraries(zamo_ffmpeg INTERFACE PkgConfig::ZAMO_FFMPEG)
add_library(zamo_sdl2 INTERFACE)
target_link_libraries(zamo_sdl2 INTERFACE PkgConfig::ZAMO_SDL2)
