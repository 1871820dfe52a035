# Rules of the shipping build that CMake's own rules for MinGW would set
# otherwise, read after them (CMAKE_USER_MAKE_RULES_OVERRIDE of
# mingw-i686.cmake): static archives with zero dates, owners and modes,
# whatever the archiver's default.
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
endforeach()
