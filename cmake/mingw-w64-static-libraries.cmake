# Read by CMake after its Windows-GNU platform file (see mingw-w64-x86_64.cmake), which puts
# import libraries first: find_library takes static archives only, or the .exe would import
# zlib1.dll through mingw-w64's libz.dll.a.
set(CMAKE_FIND_LIBRARY_PREFIXES lib "")
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
