# Helpers that turn a folder of sources into a library or an executable with the
# project's warning flags. Sources are globbed, so adding a file needs no CMake edit.
# lexicarta_layers turns the game's layer file into one library per folder.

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

# lexicarta_layers(<source dir> <layer file>) builds the library lexicarta_<folder> for every
# folder of the layer file, lowest line first. Each compiles the .cpp files of its folder
# (less those matching the regular expression exclude_<folder>), shows its own folder and no
# other to whoever links it, and links the libraries of every line above PRIVATE: a file that
# includes a folder of its own line or of a line below finds no such header. The outside
# libraries of a folder come from outside_<folder>, with their PUBLIC or PRIVATE keyword.
# Sets LEXICARTA_LAYERS to the folders in order.
function(lexicarta_layers source_dir layer_file)
  file(STRINGS ${layer_file} lines REGEX "^[a-z]")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${layer_file})
  set(below)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(REGEX REPLACE "[ \t]+" ";" tier "${line}")
    foreach(folder IN LISTS tier)
      lexicarta_glob(sources ${source_dir}/${folder})
      if(DEFINED exclude_${folder})
        list(FILTER sources EXCLUDE REGEX "${exclude_${folder}}")
      endif()
      # The folder's own view: a directory holding just a link named after the folder.
      set(view ${CMAKE_BINARY_DIR}/layers/${folder})
      file(MAKE_DIRECTORY ${view})
      file(CREATE_LINK ${source_dir}/${folder} ${view}/${folder} SYMBOLIC)
      list(TRANSFORM below PREPEND lexicarta_ OUTPUT_VARIABLE lower)
      add_library(lexicarta_${folder} STATIC ${sources})
      target_include_directories(lexicarta_${folder} PUBLIC ${view})
      target_link_libraries(lexicarta_${folder} PRIVATE ${lower} ${outside_${folder}})
      lexicarta_warnings(lexicarta_${folder})
    endforeach()
    list(APPEND below ${tier})
  endforeach()
  set(LEXICARTA_LAYERS ${below} PARENT_SCOPE)
endfunction()
