# FFmpeg's libraries (libavformat, libavcodec, libswscale, libswresample,
# libavutil) and SDL2, for the movie reader and the preview: Debian's -dev
# packages on the host, found with pkg-config. The Windows build links them
# statically from builds of Debian's source packages of the same versions,
# which scripts/setup fetches into third_party/sources/ (ZamoFfmpegWindows.cmake).
#
# Provides the targets zamo_ffmpeg (the five libraries), zamo_ffmpeg_reader
# (libavformat, libavcodec and libavutil: on Windows a build of its own that
# only reads movies), zamo_ffmpeg_headers and zamo_sdl2 on both builds, and
# zamo_ffmpeg_for_movie_reader and zamo_use_full_ffmpeg().
#
# Which FFmpeg a program gets is the program's choice, not its libraries':
# the movie reader (tools/common/movie) is linked into the preview and into
# the tools that only read movies, through libraries both share (subconv's),
# and a program links exactly one FFmpeg. A target that links zamo_ffmpeg
# says so by zamo_use_full_ffmpeg(), as must every target that links it in
# turn; the movie reader in its link then takes the full FFmpeg too. Any
# other target gets the reader's. A target that links the full FFmpeg
# without saying so is refused at generation ("The INTERFACE_ZAMO_FFMPEG
# property of zamo_ffmpeg does not agree..."), so that no program can carry
# both.
if(WIN32)
  include(ZamoFfmpegWindows)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(ZAMO_FFMPEG REQUIRED IMPORTED_TARGET
    libavformat libavcodec libswscale libswresample libavutil)
  pkg_check_modules(ZAMO_FFMPEG_READER REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)
  pkg_check_modules(ZAMO_SDL2 REQUIRED IMPORTED_TARGET sdl2)
  add_library(zamo_ffmpeg INTERFACE)
  target_link_libraries(zamo_ffmpeg INTERFACE PkgConfig::ZAMO_FFMPEG)
  add_library(zamo_ffmpeg_reader INTERFACE)
  target_link_libraries(zamo_ffmpeg_reader INTERFACE PkgConfig::ZAMO_FFMPEG_READER)
  add_library(zamo_ffmpeg_headers INTERFACE)
  target_include_directories(zamo_ffmpeg_headers SYSTEM INTERFACE ${ZAMO_FFMPEG_READER_INCLUDE_DIRS})
  add_library(zamo_sdl2 INTERFACE)
  target_link_libraries(zamo_sdl2 INTERFACE PkgConfig::ZAMO_SDL2)
endif()

set_property(TARGET zamo_ffmpeg PROPERTY INTERFACE_ZAMO_FFMPEG full)
set_property(TARGET zamo_ffmpeg_reader PROPERTY INTERFACE_ZAMO_FFMPEG reader)
set_property(TARGET zamo_ffmpeg zamo_ffmpeg_reader APPEND PROPERTY COMPATIBLE_INTERFACE_STRING ZAMO_FFMPEG)

# For the movie reader to link: the FFmpeg of the target being linked.
add_library(zamo_ffmpeg_for_movie_reader INTERFACE)
target_link_libraries(zamo_ffmpeg_for_movie_reader INTERFACE
  "$<IF:$<STREQUAL:$<TARGET_PROPERTY:ZAMO_FFMPEG>,full>,zamo_ffmpeg,zamo_ffmpeg_reader>")

# zamo_use_full_ffmpeg(<target>...): the targets link the full FFmpeg (the
# caller links zamo_ffmpeg, or a library that does).
function(zamo_use_full_ffmpeg)
  set_property(TARGET ${ARGN} PROPERTY ZAMO_FFMPEG full)
endfunction()
