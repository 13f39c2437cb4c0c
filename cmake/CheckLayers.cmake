# Fails when a source file includes a folder of a higher layer. Run as
#   cmake -DSOURCE_DIR=<top of the tree> -P CheckLayers.cmake
# Layers, lowest first; a file may include its own layer and those below it. The subsystems are
# one layer in this order, so that the calls their screens make to each other run one way.
set(layers
  platform
  core/filestore
  core
  media
  filemanager
  downloads
  transfer
  browser
  shell
  app)

# The layer of a path inside the tree, or "" when it lies in none.
function(layer_of path out)
  set(found "")
  foreach(layer IN LISTS layers)
    string(LENGTH "${layer}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    # The longest matching layer wins (core/filestore before core).
    if(head STREQUAL "${layer}/")
      string(LENGTH "${found}" found_length)
      string(LENGTH "${layer}" layer_length)
      if(layer_length GREATER found_length)
        set(found "${layer}")
      endif()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(violations "")
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  foreach(file IN LISTS files)
    layer_of("${file}" own)
    if(NOT own STREQUAL layer)
      continue()  # found again under the longer layer's own pass
    endif()
    list(FIND layers "${own}" own_rank)
    file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" target "${line}")
      if(target MATCHES "^(tests|bench)/")
        string(APPEND violations "${file}: includes ${target} (test code)\n")
        continue()
      endif()
      layer_of("${target}" theirs)
      if(theirs STREQUAL "")
        continue()
      endif()
      list(FIND layers "${theirs}" their_rank)
      if(their_rank GREATER own_rank)
        string(APPEND violations "${file}: includes ${target} (${theirs} lies above ${own})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes that reach up a layer:\n${violations}")
endif()
