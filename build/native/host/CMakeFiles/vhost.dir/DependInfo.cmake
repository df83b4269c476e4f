
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/host/filter_instance.cpp" "host/CMakeFiles/vhost.dir/filter_instance.cpp.o" "gcc" "host/CMakeFiles/vhost.dir/filter_instance.cpp.o.d"
  "/work/main/host/host_bitmap.cpp" "host/CMakeFiles/vhost.dir/host_bitmap.cpp.o" "gcc" "host/CMakeFiles/vhost.dir/host_bitmap.cpp.o.d"
  "/work/main/host/library_loader.cpp" "host/CMakeFiles/vhost.dir/library_loader.cpp.o" "gcc" "host/CMakeFiles/vhost.dir/library_loader.cpp.o.d"
  "/work/main/host/loaded_module.cpp" "host/CMakeFiles/vhost.dir/loaded_module.cpp.o" "gcc" "host/CMakeFiles/vhost.dir/loaded_module.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
