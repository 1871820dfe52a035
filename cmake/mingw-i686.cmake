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

set(CMAKE_C_FLAGS_INIT "-march=i686 -mfpmath=387")
set(CMAKE_CXX_FLAGS_INIT "-march=i686 -mfpmath=387")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")

set(CMAKE_FIND_ROOT_PATH /usr/${ZAMO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
