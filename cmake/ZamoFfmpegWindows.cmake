# The Windows build's FFmpeg and SDL2, for the movie reader and the preview:
# static libraries built at build time, once, in the build tree, from
# Debian's source packages of the host's versions, which scripts/setup
# fetches into third_party/sources/{ffmpeg,libsdl2,libvpx,opus}. Included by
# ZamoFfmpeg.cmake, in the top directory's scope.
#
# Provides:
#   zamo_ffmpeg   libavformat, libavcodec, libswscale, libswresample and
#                 libavutil, then libvpx and opus (FFmpeg's VP8 and Opus
#                 encoders), then the Windows libraries they call, in link order
#   zamo_ffmpeg_reader  libavformat, libavcodec and libavutil of the reader's
#                 FFmpeg (demuxers, parsers and the decoders of their probe),
#                 then bcrypt
#   zamo_ffmpeg_headers FFmpeg's headers, the same in both
#   zamo_sdl2     SDL2 and its Windows libraries; SDL_MAIN_HANDLED is defined for
#                 its users, so a tool's own wmain stays the entry point (call
#                 SDL_SetMainReady() before SDL_Init)
#   ZAMO_{FFMPEG,SDL2,LIBVPX,OPUS}_SOURCE_DIR       the sources, for the licences
#   ZAMO_{FFMPEG,SDL2,LIBVPX,OPUS}_DEBIAN_VERSION   their Debian versions
#   ZAMO_FFMPEG_CONFIGURE_LINE            FFmpeg's configure arguments, exactly as
#   ZAMO_FFMPEG_READER_CONFIGURE_LINE     avutil_configuration() reports them
#   ZAMO_MOVIE_LIBRARIES_STAGE            where the headers and archives are
#                                         installed (<stage>/usr/{include,lib};
#                                         the reader's in <stage>/reader/usr)
#   ZAMO_MOVIE_LIBRARIES_ARCHIVES         the eight static libraries
#   ZAMO_MOVIE_READER_ARCHIVES            the reader's three
#   ZAMO_FFMPEG_READER_DECODERS           the reader's decoders
#   ZAMO_FFMPEG_FULL_ONLY_SYMBOLS         a symbol of each codec and library
#                                         that only the full FFmpeg links in
#
# Each library is compiled with the toolchain's flags (cmake/mingw-i686.cmake):
# no SSE, x87 floating point, build paths mapped away. None of them needs SSE2
# for its results: nothing of ours compares their output bit for bit with the
# host's. Their own SIMD code is left out (no assembler, no intrinsics, no
# run-time CPU dispatch), so no instruction beyond the i686 is ever reached.
#
# No build path may end up in a shipped binary. FFmpeg and libvpx keep their
# configure arguments in the library (avutil_configuration(),
# vpx_codec_build_config()), so every path they need comes through the
# environment instead: the compiler flags in CFLAGS, the headers and
# libraries of libvpx and opus through pkg-config's PKG_CONFIG_LIBDIR and
# PKG_CONFIG_SYSROOT_DIR. All four install under the prefix /usr into the
# stage folder (DESTDIR), so the prefix, which configure lines and FFmpeg's
# programs (not built) hold, names no build folder.
include(ExternalProject)

set(ZAMO_SOURCES_DIR ${PROJECT_SOURCE_DIR}/third_party/sources CACHE PATH
    "Where scripts/setup puts the Debian source packages that the Windows build compiles")

# zamo_movie_source(<VAR> <name> <host package> <file in the source>): checks
# that third_party/sources/<name> holds the Debian source of the host's
# version of <host package>; sets ZAMO_<VAR>_SOURCE_DIR and
# ZAMO_<VAR>_DEBIAN_VERSION.
# dpkg-query prints a line per installed architecture of a multiarch package;
# they are one version, so the first counts. Reading dpkg's database changes
# nothing.
function(zamo_movie_source var name package marker)
  execute_process(COMMAND dpkg-query -W -f=\${source:Version}\\n ${package}
    OUTPUT_VARIABLE host_version RESULT_VARIABLE query ERROR_QUIET)
  string(REGEX REPLACE "\n.*" "" host_version "${host_version}")
  set(source ${ZAMO_SOURCES_DIR}/${name})
  set(version "")
  if(EXISTS ${ZAMO_SOURCES_DIR}/${name}.version)
    file(STRINGS ${ZAMO_SOURCES_DIR}/${name}.version version LIMIT_COUNT 1)
  endif()
  if(NOT query EQUAL 0 OR NOT EXISTS ${source}/${marker} OR NOT "${version}" STREQUAL "${host_version}")
    message(FATAL_ERROR "${name}'s source ${host_version} (of ${package}) is not in ${source}: run scripts/setup")
  endif()
  set(ZAMO_${var}_SOURCE_DIR ${source} PARENT_SCOPE)
  set(ZAMO_${var}_DEBIAN_VERSION ${host_version} PARENT_SCOPE)
endfunction()
zamo_movie_source(FFMPEG ffmpeg libavformat-dev configure)
zamo_movie_source(SDL2 libsdl2 libsdl2-dev CMakeLists.txt)
zamo_movie_source(LIBVPX libvpx libvpx7 configure)
zamo_movie_source(OPUS opus libopus0 CMakeLists.txt)

set(movie_dir ${CMAKE_BINARY_DIR}/movie-libraries)
set(stage ${movie_dir}/stage)
set(ZAMO_MOVIE_LIBRARIES_STAGE ${stage})
set(stage_lib ${stage}/usr/lib)

# The toolchain's flags, and the sources' real folder mapped as well: setup
# may have made third_party/sources a link, and a build that resolves it
# (make, a configure script's pwd -P) would otherwise see a path the
# toolchain's maps don't cover.
get_filename_component(sources_real ${ZAMO_SOURCES_DIR} REALPATH)
set(movie_c_flags "${CMAKE_C_FLAGS} -ffile-prefix-map=${ZAMO_SOURCES_DIR}=sources")
if(NOT sources_real STREQUAL ZAMO_SOURCES_DIR)
  string(APPEND movie_c_flags " -ffile-prefix-map=${sources_real}=sources")
endif()
# A function to a section, so that a program drops those it never reaches
# (zamo_ffmpeg, zamo_ffmpeg_reader and zamo_sdl2 link with --gc-sections):
# an object file may hold much that its program never calls (a parser's may
# hold its codec's decoder). Not a table to a section too: the linker's
# script places such zeroed tables in .data, where they take room in the
# file. No unwind tables: C needs none, and no C++ exception ever unwinds
# through these libraries: the only C++ they call, the movie reader's and
# writer's file callbacks and the preview's log callback, throws nothing
# (SDL2 calls none of ours: the sound is queued, not pulled).
string(APPEND movie_c_flags " -ffunction-sections -fno-asynchronous-unwind-tables")
string(STRIP "${movie_c_flags}" movie_c_flags)

# A make-based build joins the build's own jobs (GNU make's jobserver).
if(CMAKE_GENERATOR MATCHES "Makefiles")
  set(make "$(MAKE)")
else()
  set(make make)
endif()
# Reuse across build trees, when ZAMO_MOVIE_LIBRARIES_CACHE (a cache
# variable, by default the environment variable of that name) names a
# folder: the installed stage is kept there under a key of all that decides
# its bytes (the four Debian versions, those of MinGW's compiler, binutils
# and headers, the compiler flags without their path maps, this file and the
# toolchain files), and a build tree that finds its key there links that
# stage instead of building the four libraries. Their archives hold no build
# path, so they are the bytes a build in this tree would make; what a reuse
# no longer shows is that they still build here and come out the same.
set(ZAMO_MOVIE_LIBRARIES_CACHE "$ENV{ZAMO_MOVIE_LIBRARIES_CACHE}" CACHE PATH
    "A folder where the Windows build keeps its FFmpeg, SDL2, libvpx and opus for other build trees (empty: none)")
set(movie_cached "")
if(ZAMO_MOVIE_LIBRARIES_CACHE)
  set(key_text "")
  foreach(package gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev)
    execute_process(COMMAND dpkg-query -W -f=\${Version} ${package} OUTPUT_VARIABLE version ERROR_QUIET)
    string(APPEND key_text "${package} ${version}\n")
  endforeach()
  string(REGEX REPLACE "-ffile-prefix-map=[^ ]*" "" flags_without_paths "${movie_c_flags}")
  string(APPEND key_text "${ZAMO_FFMPEG_DEBIAN_VERSION} ${ZAMO_SDL2_DEBIAN_VERSION} ${ZAMO_LIBVPX_DEBIAN_VERSION} "
    "${ZAMO_OPUS_DEBIAN_VERSION}\n${flags_without_paths}\n")
  foreach(file ${CMAKE_CURRENT_LIST_FILE} ${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake
          ${CMAKE_CURRENT_LIST_DIR}/mingw-i686-rules.cmake)
    file(SHA256 ${file} hash)
    string(APPEND key_text "${hash}\n")
  endforeach()
  string(SHA256 key "${key_text}")
  string(SUBSTRING ${key} 0 16 key)
  set(movie_cache_entry ${ZAMO_MOVIE_LIBRARIES_CACHE}/${key})
  if(EXISTS ${movie_cache_entry}/complete)
    set(movie_cached ${movie_cache_entry})
    set(stage ${movie_cached})
    set(ZAMO_MOVIE_LIBRARIES_STAGE ${stage})
    set(stage_lib ${stage}/usr/lib)
    message(STATUS "FFmpeg, SDL2, libvpx and opus: reused from ${movie_cached}")
  endif()
endif()

set(cross ${ZAMO_MINGW_PREFIX}-)
set(install_to_stage ${CMAKE_COMMAND} -E env DESTDIR=${stage} ${CMAKE_COMMAND} --install <BINARY_DIR>)

# FFmpeg, built twice from one source: in full for the preview, which
# decodes and encodes, and as a reader for the programs that only open a
# movie and count its packets. An FFmpeg that opens a demuxer carries every
# codec it was configured with (libavcodec's list of them is one table),
# which the reader would carry for nothing. Both lines begin with the same
# arguments: LGPL only; the formats of the video library's movies and of
# common test movies (MPEG program and transport streams and raw MPEG-4
# among them, with their MPEG audio) and the parsers that read their
# streams' sizes and rates. Kept in lists: packaging quotes each line in the
# licence notice, as avutil_configuration() does; no list is longer than a
# line of that notice.
set(ffmpeg_common_args
  --prefix=/usr
  --enable-cross-compile --target-os=mingw32 --arch=x86 --cpu=i686
  --cross-prefix=${cross} --cc=${ZAMO_MINGW_PREFIX}-gcc-posix --cxx=${ZAMO_MINGW_PREFIX}-g++-posix
  --pkg-config=pkg-config --pkg-config-flags=--static
  --enable-static --disable-shared
  --disable-programs --disable-doc --disable-network --disable-debug
  --disable-asm --enable-w32threads --disable-autodetect
  --disable-avdevice --disable-avfilter --disable-postproc
  --disable-everything
  --enable-protocol=file
  --enable-demuxer=bink,binka,avi,matroska,mov,ogg,wav
  # mp3's content probe is what tells MPEG audio in a program or transport
  # stream whose stream type doesn't: without it the probe reads the whole
  # file (and a zero tail to its guard) before it gives up on that stream.
  --enable-demuxer=mpegps,mpegts,m4v,mp3
  --enable-parser=h264,mpeg4video,vp8,vp9
  --enable-parser=aac,flac,opus,vorbis,mpegaudio)
# The preview's: the decoders of those formats, the encoders and muxers of
# its output. -O2 in place of configure's -O3, whose inlining and unrolling
# cost the download a megabyte of code for no measured gain in the
# preview's speed; the preview's output bytes stay the same.
set(ffmpeg_configure_args ${ffmpeg_common_args}
  --enable-decoder=bink,binkaudio_rdft,binkaudio_dct
  --enable-decoder=ffv1,mpeg4,h264,vp8,vp9,rawvideo
  --enable-decoder=flac,aac,opus,vorbis,mp2,mp3,pcm_s16le,pcm_u8,pcm_f32le
  --enable-encoder=ffv1,flac,libvpx_vp8,libopus,mpeg4,aac
  --enable-muxer=matroska,webm,mp4
  --enable-libvpx --enable-libopus
  --optflags=-O2)
# The reader's: the decoders of its movies' probe alone, and no other
# codec. Without a decoder the stream probe takes a stream's size, rate and
# channels from its headers and parsers, as it does with one (a decoder
# adds the pixel and sample formats, which the reader doesn't read), but
# for these: AAC's parser leaves the sample rate and channels of an AAC
# stream to its decoder, and an MPEG audio stream's probe goes on until its
# decoder gives the frame size, without one through the whole file, zero
# tail and all. tests/windows/movie-reader-table.sh holds the two builds to
# the same facts. No scaler or resampler; built for size rather than speed
# (reading packets goes at the file's pace), which also leaves out the
# formats' and codecs' long names, which the reader doesn't use.
set(ZAMO_FFMPEG_READER_DECODERS aac mp2 mp3)
string(REPLACE ";" "," reader_decoders "${ZAMO_FFMPEG_READER_DECODERS}")
set(ffmpeg_reader_configure_args ${ffmpeg_common_args}
  --enable-decoder=${reader_decoders}
  --disable-swscale --disable-swresample --enable-small)

# zamo_configure_line(<VAR> <argument>...): the line as configure quotes it
# (a value with a character other than A-Z a-z 0-9 _ / . + - in quotes),
# checked to name no build folder.
function(zamo_configure_line var)
  set(line "")
  foreach(arg ${ARGN})
    if(arg MATCHES "^([^=]*=)(.*[^-A-Za-z0-9_/.+].*)$")
      set(arg "${CMAKE_MATCH_1}'${CMAKE_MATCH_2}'")
    endif()
    string(APPEND line " ${arg}")
  endforeach()
  string(STRIP "${line}" line)
  foreach(path ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${sources_real})
    string(FIND "${line}" "${path}" at)
    if(at GREATER_EQUAL 0)
      message(FATAL_ERROR "FFmpeg's configure line, which the library keeps, holds the path ${path}")
    endif()
  endforeach()
  set(${var} "${line}" PARENT_SCOPE)
endfunction()
# What only the full FFmpeg links in, by a symbol of each: the records of
# its codecs that the reader's lacks (ff_<name>_decoder, ff_<name>_encoder),
# the scaler, the resampler and the encoders' libraries. Not MPEG-4's
# decoder: its parser, which gives an MPEG-4 stream's size, shares the
# decoder's object file, so the record comes along, though it is in no
# codec list of the reader's (movie_facts_probe.cpp lists the codecs).
set(ZAMO_FFMPEG_FULL_ONLY_SYMBOLS _sws_scale _swr_convert _vpx_codec_enc_init_ver _opus_encoder_create)
foreach(arg ${ffmpeg_configure_args})
  if(arg MATCHES "^--enable-(decoder|encoder)=(.*)$")
    set(kind ${CMAKE_MATCH_1})
    string(REPLACE "," ";" names "${CMAKE_MATCH_2}")
    foreach(name ${names})
      if(NOT (kind STREQUAL "decoder" AND name IN_LIST ZAMO_FFMPEG_READER_DECODERS) AND
         NOT (kind STREQUAL "decoder" AND name STREQUAL "mpeg4"))
        list(APPEND ZAMO_FFMPEG_FULL_ONLY_SYMBOLS _ff_${name}_${kind})
      endif()
    endforeach()
  endif()
endforeach()
zamo_configure_line(ZAMO_FFMPEG_CONFIGURE_LINE ${ffmpeg_configure_args})
zamo_configure_line(ZAMO_FFMPEG_READER_CONFIGURE_LINE ${ffmpeg_reader_configure_args})

set(opus_library ${stage_lib}/libopus.a)
set(libvpx_library ${stage_lib}/libvpx.a)
set(sdl2_library ${stage_lib}/libSDL2.a)
set(ffmpeg_names avformat avcodec swscale swresample avutil)
set(ffmpeg_libraries "")
foreach(name ${ffmpeg_names})
  list(APPEND ffmpeg_libraries ${stage_lib}/lib${name}.a)
endforeach()
# The reader installs into a stage of its own inside the stage (so that the
# cache keeps both); the same names, other bytes.
set(reader_stage ${stage}/reader)
set(ffmpeg_reader_libraries "")
foreach(name avformat avcodec avutil)
  list(APPEND ffmpeg_reader_libraries ${reader_stage}/usr/lib/lib${name}.a)
endforeach()

if(NOT movie_cached)
  # opus: the library alone, floating point, without its SSE/SSE2/SSE4.1/AVX
  # variants and their run-time dispatch; no stack protector and no
  # _FORTIFY_SOURCE, which its configure adds unless it is defined already:
  # both would need MinGW's libssp. Its autotools build, as its CMake files
  # of this version are incomplete (they include a file the release lacks);
  # maintainer mode off, so make never regenerates anything in the
  # read-only source.
  ExternalProject_Add(opus_windows
    SOURCE_DIR ${ZAMO_OPUS_SOURCE_DIR}
    PREFIX ${movie_dir}/opus
    CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env "CFLAGS=-O2 ${movie_c_flags}" CPPFLAGS=-D_FORTIFY_SOURCE=0
        <SOURCE_DIR>/configure --host=${ZAMO_MINGW_PREFIX} CC=${CMAKE_C_COMPILER} --prefix=/usr
        --disable-shared --enable-static --disable-maintainer-mode --disable-dependency-tracking
        --disable-doc --disable-extra-programs
        --disable-asm --disable-intrinsics --disable-rtcd --disable-stack-protector
    BUILD_COMMAND ${make}
    INSTALL_COMMAND ${make} install DESTDIR=${stage}
    BUILD_BYPRODUCTS ${opus_library}
    LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)

  # libvpx: the VP8 encoder alone (FFmpeg decodes VP8 itself), in C: the
  # generic target has no assembler or SIMD code.
  ExternalProject_Add(libvpx_windows
    SOURCE_DIR ${ZAMO_LIBVPX_SOURCE_DIR}
    PREFIX ${movie_dir}/libvpx
    CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env
        CROSS=${cross} CC=${CMAKE_C_COMPILER} CXX=${CMAKE_CXX_COMPILER} "CFLAGS=${movie_c_flags}"
        <SOURCE_DIR>/configure --target=generic-gnu --prefix=/usr
        --disable-shared --enable-static
        --disable-vp9 --disable-vp8-decoder --enable-vp8-encoder
        --disable-examples --disable-tools --disable-docs --disable-unit-tests
        --disable-install-docs --disable-install-bins --disable-install-srcs
        --disable-webm-io --disable-libyuv --disable-debug --disable-dependency-tracking
    BUILD_COMMAND ${make}
    INSTALL_COMMAND ${make} install DESTDIR=${stage}
    BUILD_BYPRODUCTS ${libvpx_library}
    LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)

  ExternalProject_Add(ffmpeg_windows
    SOURCE_DIR ${ZAMO_FFMPEG_SOURCE_DIR}
    PREFIX ${movie_dir}/ffmpeg
    DEPENDS libvpx_windows opus_windows
    CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env
        "CFLAGS=${movie_c_flags}"
        PKG_CONFIG_LIBDIR=${stage_lib}/pkgconfig PKG_CONFIG_SYSROOT_DIR=${stage} PKG_CONFIG_PATH=
        <SOURCE_DIR>/configure ${ffmpeg_configure_args}
    BUILD_COMMAND ${make}
    INSTALL_COMMAND ${make} install DESTDIR=${stage}
    BUILD_BYPRODUCTS ${ffmpeg_libraries}
    LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)

  # pkg-config finds nothing for it: it links no other library.
  ExternalProject_Add(ffmpeg_reader_windows
    SOURCE_DIR ${ZAMO_FFMPEG_SOURCE_DIR}
    PREFIX ${movie_dir}/ffmpeg-reader
    CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env
        "CFLAGS=${movie_c_flags}"
        PKG_CONFIG_LIBDIR=${reader_stage}/usr/lib/pkgconfig PKG_CONFIG_SYSROOT_DIR=${reader_stage} PKG_CONFIG_PATH=
        <SOURCE_DIR>/configure ${ffmpeg_reader_configure_args}
    BUILD_COMMAND ${make}
    INSTALL_COMMAND ${make} install DESTDIR=${reader_stage}
    BUILD_BYPRODUCTS ${ffmpeg_reader_libraries}
    LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)

  # SDL2: a window with a streaming texture, audio, events and timers, through
  # Windows' own drivers (WASAPI, DirectSound and winmm audio; Windows video; the
  # software and Direct3D renderers). Joysticks, haptics, sensors, OpenGL and
  # Vulkan are left out; so is SDL2main, whose WinMain the tools don't use.
  ExternalProject_Add(sdl2_windows
    SOURCE_DIR ${ZAMO_SDL2_SOURCE_DIR}
    PREFIX ${movie_dir}/sdl2
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_C_FLAGS=${movie_c_flags}
      -DCMAKE_INSTALL_PREFIX=/usr
      -DCMAKE_INSTALL_LIBDIR=lib
      -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
      -DSDL_ASSEMBLY=OFF -DSDL_SSEMATH=OFF -DSDL_CCACHE=OFF
      -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF
      -DSDL_XINPUT=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF
      -DSDL_DISKAUDIO=OFF
    INSTALL_COMMAND ${install_to_stage}
    BUILD_BYPRODUCTS ${sdl2_library}
    LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)

  # Built again only when scripts/setup has fetched another version.
  foreach(name opus libvpx ffmpeg ffmpeg_reader libsdl2)
    set(project ${name}_windows)
    set(source ${name})
    if(name STREQUAL "libsdl2")
      set(project sdl2_windows)
    elseif(name STREQUAL "ffmpeg_reader")
      set(source ffmpeg)
    endif()
    ExternalProject_Add_StepDependencies(${project} configure ${ZAMO_SOURCES_DIR}/${source}.version)
  endforeach()

  # Kept for other build trees once all four are installed.
  if(ZAMO_MOVIE_LIBRARIES_CACHE)
    set(store ${movie_dir}/store-in-cache.cmake)
    file(WRITE ${store} [=[
# Copies the stage to the cache entry, whole or not at all.
if(NOT EXISTS "${to}/complete")
  file(REMOVE_RECURSE "${to}.partial")
  file(COPY "${from}/" DESTINATION "${to}.partial")
  file(TOUCH "${to}.partial/complete")
  file(REMOVE_RECURSE "${to}")
  file(RENAME "${to}.partial" "${to}")
endif()
]=])
    add_custom_target(movie_libraries_in_cache ALL
      COMMAND ${CMAKE_COMMAND} -Dfrom=${stage} -Dto=${movie_cache_entry} -P ${store}
      COMMENT "FFmpeg, SDL2, libvpx and opus kept in ${movie_cache_entry}")
    add_dependencies(movie_libraries_in_cache ffmpeg_windows ffmpeg_reader_windows sdl2_windows)
  endif()
  file(MAKE_DIRECTORY ${stage}/usr/include/SDL2 ${reader_stage}/usr/include)
endif()

# FFmpeg's and opus's archives call KERNEL32 and msvcrt (FFmpeg's w32threads
# and once-initialisation are Windows Vista's calls) and, for
# av_get_random_seed, bcrypt; libvpx's threads are winpthreads', linked in
# statically as the toolchain links the runtime.
add_library(zamo_ffmpeg INTERFACE)
target_include_directories(zamo_ffmpeg SYSTEM INTERFACE ${stage}/usr/include)
target_link_libraries(zamo_ffmpeg INTERFACE ${ffmpeg_libraries} ${libvpx_library} ${opus_library} bcrypt pthread)
target_link_options(zamo_ffmpeg INTERFACE -Wl,--gc-sections)
add_library(zamo_ffmpeg_reader INTERFACE)
target_include_directories(zamo_ffmpeg_reader SYSTEM INTERFACE ${reader_stage}/usr/include)
target_link_libraries(zamo_ffmpeg_reader INTERFACE ${ffmpeg_reader_libraries} bcrypt)
target_link_options(zamo_ffmpeg_reader INTERFACE -Wl,--gc-sections)
# The two install the same headers.
add_library(zamo_ffmpeg_headers INTERFACE)
target_include_directories(zamo_ffmpeg_headers SYSTEM INTERFACE ${reader_stage}/usr/include)
if(NOT movie_cached)
  add_dependencies(zamo_ffmpeg ffmpeg_windows)
  add_dependencies(zamo_ffmpeg_reader ffmpeg_reader_windows)
  add_dependencies(zamo_ffmpeg_headers ffmpeg_reader_windows)
endif()

add_library(zamo_sdl2 INTERFACE)
target_include_directories(zamo_sdl2 SYSTEM INTERFACE ${stage}/usr/include/SDL2)
target_compile_definitions(zamo_sdl2 INTERFACE SDL_MAIN_HANDLED)
target_link_options(zamo_sdl2 INTERFACE -Wl,--gc-sections)
target_link_libraries(zamo_sdl2 INTERFACE ${sdl2_library}
  kernel32 user32 gdi32 winmm imm32 ole32 oleaut32 version uuid advapi32 setupapi shell32)
if(NOT movie_cached)
  add_dependencies(zamo_sdl2 sdl2_windows)
endif()
if(TARGET movie_libraries_in_cache)
  add_dependencies(zamo_ffmpeg movie_libraries_in_cache)
  add_dependencies(zamo_ffmpeg_reader movie_libraries_in_cache)
  add_dependencies(zamo_ffmpeg_headers movie_libraries_in_cache)
  add_dependencies(zamo_sdl2 movie_libraries_in_cache)
endif()

set(ZAMO_MOVIE_LIBRARIES_ARCHIVES ${ffmpeg_libraries} ${libvpx_library} ${opus_library} ${sdl2_library})
set(ZAMO_MOVIE_READER_ARCHIVES ${ffmpeg_reader_libraries})
