# zamopreview's subtitle input and warnings: a library of their own, free of
# the decoder's libraries (they take a plain record of the movie), so they
# build and are tested on every platform. The tool links it.
add_library(zamo_zamopreview_checks STATIC ${CMAKE_CURRENT_LIST_DIR}/subtitle_input.cpp
            ${CMAKE_CURRENT_LIST_DIR}/warnings.cpp)
target_link_libraries(zamo_zamopreview_checks PUBLIC zamo_subconv zamo_subcheck_engine zamo_core)
