# Cross-builds for 64-bit Windows with Debian's mingw-w64, against the static libraries that
# scripts/windows-deps installs. The posix thread model is the one with std::thread and
# std::mutex. The .exe links libgcc, libstdc++ and winpthread statically, so it needs no DLL
# beside it:
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake [-DZORBO_WINDOWS_DEPS=PREFIX]
# ctest runs the test programs under Wine through cmake/wine-run (WINEPREFIX from the
# environment).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZORBO_WINDOWS_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZORBO_WINDOWS_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZORBO_WINDOWS_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${ZORBO_WINDOWS_HOST}-windres)
set(CMAKE_AR ${ZORBO_WINDOWS_HOST}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ZORBO_WINDOWS_HOST}-gcc-ranlib-posix CACHE FILEPATH "")

# The toolchain file lives in <source>/cmake; try_compile projects read it again from their
# own folders, so the default is taken from here and an explicit value is passed on to them.
get_filename_component(_zorbo_default_deps "${CMAKE_CURRENT_LIST_DIR}/../build-deps/windows-x64" ABSOLUTE)
set(ZORBO_WINDOWS_DEPS "${_zorbo_default_deps}" CACHE PATH
    "Prefix of the libraries cross-built by scripts/windows-deps")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZORBO_WINDOWS_DEPS)
if(NOT IS_DIRECTORY "${ZORBO_WINDOWS_DEPS}/lib")
  message(WARNING "No Windows libraries in ${ZORBO_WINDOWS_DEPS}: run scripts/windows-deps first")
endif()

# Headers, libraries and CMake packages from the prefix and from mingw-w64 itself (zlib comes
# from Debian's libz-mingw-w64-dev there); programs from the build machine.
set(CMAKE_FIND_ROOT_PATH "${ZORBO_WINDOWS_DEPS}" /usr/${ZORBO_WINDOWS_HOST})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives only: find_library would otherwise take an import library such as
# libz.dll.a, and the .exe would want zlib1.dll. Set where it outlasts the platform file.
set(CMAKE_USER_MAKE_RULES_OVERRIDE "${CMAKE_CURRENT_LIST_DIR}/mingw-w64-static-libraries.cmake")

# pkg-config sees the prefix's .pc files and nothing of the build machine's, and answers for a
# static link, so an IMPORTED_TARGET carries the private dependencies (SDL2_ttf needs harfbuzz,
# freetype, libpng, zlib and SDL2's Windows libraries).
set(ENV{PKG_CONFIG_LIBDIR} "${ZORBO_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
unset(ENV{PKG_CONFIG_SYSROOT_DIR})
set(PKG_CONFIG_ARGN --static CACHE STRING "")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run")
