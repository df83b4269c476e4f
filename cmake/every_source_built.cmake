# vasquil_require_every_source_built(FOLDER): every .cpp file below FOLDER
# belongs to a target of FOLDER or of a folder below it, or is named by
# vasquil_not_built_here() as one that this configuration leaves out. The libraries list
# their files one by one, so a file added to a folder without its line in
# that folder's CMakeLists.txt stops the configure here, naming the file,
# instead of failing the link later with a missing symbol.
function(vasquil_sources_of_folder folder out)
  set(found)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(target_folder ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source ${sources})
      if(NOT source MATCHES "^\\$<")
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${target_folder} NORMALIZE)
        list(APPEND found ${source})
      endif()
    endforeach()
  endforeach()
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder ${subfolders})
    vasquil_sources_of_folder(${subfolder} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# vasquil_not_built_here(FILE...): sources of the calling folder that this
# configuration builds nothing of (another system's, another preset's).
function(vasquil_not_built_here)
  foreach(source ${ARGN})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    set_property(GLOBAL APPEND PROPERTY VASQUIL_NOT_BUILT ${source})
  endforeach()
endfunction()

function(vasquil_require_every_source_built folder)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${folder}/*.cpp)
  vasquil_sources_of_folder(${folder} built)
  get_property(left_out GLOBAL PROPERTY VASQUIL_NOT_BUILT)
  if(built OR left_out)
    list(REMOVE_ITEM files ${built} ${left_out})
  endif()
  if(files)
    list(TRANSFORM files REPLACE "^${PROJECT_SOURCE_DIR}/" "")
    list(JOIN files "\n  " unbuilt)
    message(FATAL_ERROR "In no library (add each to its folder's CMakeLists.txt):\n  ${unbuilt}")
  endif()
endfunction()
