# FreeType: Debian's libfreetype-dev on the host. The Windows build's FreeType
# (freetype6.dll) is made from Debian's source package by the Windows build.
if(NOT WIN32)
  find_package(Freetype REQUIRED)
endif()
