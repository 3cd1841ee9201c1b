# What the Windows cross build takes from the build machine rather than from the prefix of
# scripts/windows-deps: toml++, a header-only library, from Debian's own package. Only its folder
# is put on the include path (through a link in the build tree), never /usr/include itself.
set(_toml_headers /usr/include/toml++)
if(NOT EXISTS ${_toml_headers}/toml.h)
  message(FATAL_ERROR "toml++ is not installed (${_toml_headers}): run scripts/setup")
endif()
set(_toml_include ${CMAKE_BINARY_DIR}/toml-include)
file(MAKE_DIRECTORY ${_toml_include})
file(CREATE_LINK ${_toml_headers} ${_toml_include}/toml++ SYMBOLIC)
add_library(tomlplusplus_tomlplusplus INTERFACE)
target_include_directories(tomlplusplus_tomlplusplus SYSTEM INTERFACE ${_toml_include})
target_compile_definitions(tomlplusplus_tomlplusplus INTERFACE TOML_HEADER_ONLY=1)
add_library(tomlplusplus::tomlplusplus ALIAS tomlplusplus_tomlplusplus)

# Every program lands in bin/, beside the dialog's font and the effect project, as in the
# portable folder: a Windows program looks for both beside itself.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
  set(_font /usr/share/fonts/truetype/dejavu/${font})
  if(NOT EXISTS ${_font})
    message(FATAL_ERROR "${_font} is missing: run scripts/setup (fonts-dejavu-core)")
  endif()
  configure_file(${_font} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${font} COPYONLY)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/zorbo.tvp ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/zorbo.tvp COPYONLY)

# SDL's pkg-config files ask for SDL2main, which renames main and brings its own WinMain, and for
# the windows subsystem: our programs keep their own main (a console program where it is one),
# so both are taken out of a pkg-config target that carries them.
function(zorbo_without_sdl_main target)
  foreach(property INTERFACE_LINK_LIBRARIES INTERFACE_LINK_OPTIONS INTERFACE_COMPILE_OPTIONS INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(values ${target} ${property})
    if(values)
      list(FILTER values EXCLUDE REGEX "SDL2main|^-mwindows$|main=SDL_main")
      set_target_properties(${target} PROPERTIES ${property} "${values}")
    endif()
  endforeach()
endfunction()
