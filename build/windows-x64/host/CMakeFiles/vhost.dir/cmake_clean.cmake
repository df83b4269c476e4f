file(REMOVE_RECURSE
  "CMakeFiles/vhost.dir/filter_instance.cpp.obj"
  "CMakeFiles/vhost.dir/filter_instance.cpp.obj.d"
  "CMakeFiles/vhost.dir/host_bitmap.cpp.obj"
  "CMakeFiles/vhost.dir/host_bitmap.cpp.obj.d"
  "CMakeFiles/vhost.dir/library_loader.cpp.obj"
  "CMakeFiles/vhost.dir/library_loader.cpp.obj.d"
  "CMakeFiles/vhost.dir/loaded_module.cpp.obj"
  "CMakeFiles/vhost.dir/loaded_module.cpp.obj.d"
  "libvhost.a"
  "libvhost.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/vhost.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
