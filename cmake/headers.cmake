# zorbo_headers(TARGET DIR [HEADERS header...] [PRIVATE header...])
#
# A library hands its users its own headers and nothing else, each included as "DIR/Name.h".
# Every header is linked into ${CMAKE_BINARY_DIR}/include/TARGET/DIR, and that folder is the only
# one the library puts on its users' include path: a header of a library it was not given (a
# layer above, a sibling, a folder nested in its own) is "No such file" there.
#
# HEADERS lists them when several libraries share a folder; by default every .h beside the
# calling CMakeLists.txt. PRIVATE headers are for the library's own sources: they go into
# ${CMAKE_BINARY_DIR}/include-private/TARGET/DIR, seen by the library only, and by a test that
# asks for them with zorbo_private_headers.
function(zorbo_headers target dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "HEADERS;PRIVATE")
  if(NOT arg_HEADERS)
    file(GLOB arg_HEADERS CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(arg_PRIVATE)
      list(REMOVE_ITEM arg_HEADERS ${arg_PRIVATE})
    endif()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  else()
    set(scope PUBLIC)
  endif()
  set(public ${CMAKE_BINARY_DIR}/include/${target})
  _zorbo_link_headers(${public}/${dir} ${arg_HEADERS})
  target_include_directories(${target} ${scope} ${public})
  if(arg_PRIVATE)
    set(private ${CMAKE_BINARY_DIR}/include-private/${target})
    _zorbo_link_headers(${private}/${dir} ${arg_PRIVATE})
    target_include_directories(${target} PRIVATE ${private})
    set_target_properties(${target} PROPERTIES ZORBO_PRIVATE_HEADERS ${private})
  endif()
endfunction()

# zorbo_private_headers(TEST LIBRARY...): a test that checks a library from inside reads the
# headers the library keeps to itself.
function(zorbo_private_headers test)
  foreach(library IN LISTS ARGN)
    get_target_property(private ${library} ZORBO_PRIVATE_HEADERS)
    if(NOT private)
      message(FATAL_ERROR "${library} keeps no headers to itself")
    endif()
    target_include_directories(${test} PRIVATE ${private})
  endforeach()
endfunction()

# Links made anew at each configure, so that a header removed or made private leaves none behind.
function(_zorbo_link_headers folder)
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
  foreach(header IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${header})
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${header} does not exist")
    endif()
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${folder}/${header} SYMBOLIC)
  endforeach()
endfunction()
