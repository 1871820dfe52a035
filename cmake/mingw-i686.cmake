# Toolchain of the shipping build: Debian's MinGW-w64 for 32-bit Windows.
#
#   cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
#
# The binaries run inside other people's processes on any i686 CPU and on
# Windows without any file of ours but the ones we ship, hence:
#   -march=i686 -mfpmath=387   no SSE or SSE2 instruction is ever required
#   -static*                   the MinGW runtime (libgcc, libstdc++) is linked
#                              in; only the platform's own DLLs are imported
# Debian ships the compiler in two thread models. We take "posix": the
# "win32" one has no std::mutex, which GoogleTest needs, and with -static the
# posix model's libwinpthread is linked in like the rest of the runtime (the
# test of the shipped files checks that no runtime DLL is imported).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(ZAMO_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${ZAMO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZAMO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ZAMO_MINGW_PREFIX}-windres)
set(CMAKE_DLLTOOL ${ZAMO_MINGW_PREFIX}-dlltool)
set(CMAKE_OBJDUMP ${ZAMO_MINGW_PREFIX}-objdump)

# Two builds of one commit, in different directories and at different times,
# give the same bytes:
#   -ffile-prefix-map          no build path in any object (__FILE__, debug
#                              information): the source tree reads as ".",
#                              a build tree outside it as "build"
#   --no-insert-timestamp      the linker writes 0 for the PE time stamps; the
#                              shipped files get theirs from SOURCE_DATE_EPOCH
#                              when they are stripped into dist/
#   ar and ranlib with D       zero dates, owners and modes in static archives
#                              (mingw-i686-rules.cmake)
# A project built with this file gets these flags through CMAKE_C_FLAGS_INIT,
# which a CMAKE_C_FLAGS given on its command line replaces: an ExternalProject
# that needs flags of its own (FreeType's) is given this project's
# CMAKE_C_FLAGS with them appended.
get_filename_component(ZAMO_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(ZAMO_PATH_FLAGS "-ffile-prefix-map=${ZAMO_SOURCE_ROOT}=.")
if(CMAKE_BINARY_DIR)
  string(APPEND ZAMO_PATH_FLAGS " -ffile-prefix-map=${CMAKE_BINARY_DIR}=build")
endif()
set(ZAMO_CPU_FLAGS "-march=i686 -mfpmath=387")
set(ZAMO_LINK_FLAGS "-static-libgcc -static-libstdc++ -static -Wl,--no-insert-timestamp")

set(CMAKE_C_FLAGS_INIT "${ZAMO_CPU_FLAGS} ${ZAMO_PATH_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${ZAMO_CPU_FLAGS} ${ZAMO_PATH_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${ZAMO_LINK_FLAGS}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${ZAMO_LINK_FLAGS}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${ZAMO_LINK_FLAGS}")
# CMake's rules for MinGW set the archiver's commands after this file is
# read; the rules override file comes after them.
set(CMAKE_USER_MAKE_RULES_OVERRIDE ${CMAKE_CURRENT_LIST_DIR}/mingw-i686-rules.cmake)

set(CMAKE_FIND_ROOT_PATH /usr/${ZAMO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
