# Helpers that turn a folder of sources into a library or an executable with the
# project's warning flags. Sources are globbed, so adding a file needs no CMake edit.

function(lexicarta_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(LEXICARTA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# lexicarta_glob(<out-var> <dir>...) collects the .cpp files under the folders.
function(lexicarta_glob out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# lexicarta_library(<name> SOURCES <files> [DEPS <targets>] [INCLUDE <dirs>])
function(lexicarta_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;INCLUDE" ${ARGN})
  if(NOT ARG_SOURCES)
    # A subsystem with no sources yet still gives a target that others can link.
    set(ARG_SOURCES "${CMAKE_BINARY_DIR}/empty.cpp")
    file(WRITE "${CMAKE_BINARY_DIR}/empty.cpp" "")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${ARG_INCLUDE})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  lexicarta_warnings(${name})
endfunction()
