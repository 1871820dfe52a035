# The Windows build's FFmpeg and SDL2: not built yet; the targets are empty,
# and nothing of the Windows build links them.
add_library(zamo_ffmpeg INTERFACE)
add_library(zamo_sdl2 INTERFACE)
