# The --play window (play.h): SDL2's window and sound around a PlaySource.
add_library(zamo_zamopreview_play STATIC ${CMAKE_CURRENT_LIST_DIR}/play.cpp)
target_include_directories(zamo_zamopreview_play PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zamo_zamopreview_play PUBLIC zamo_io zamo_sdl2)
