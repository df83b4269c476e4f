file(REMOVE_RECURSE
  "CMakeFiles/vhost.dir/filter_instance.cpp.o"
  "CMakeFiles/vhost.dir/filter_instance.cpp.o.d"
  "CMakeFiles/vhost.dir/host_bitmap.cpp.o"
  "CMakeFiles/vhost.dir/host_bitmap.cpp.o.d"
  "CMakeFiles/vhost.dir/library_loader.cpp.o"
  "CMakeFiles/vhost.dir/library_loader.cpp.o.d"
  "CMakeFiles/vhost.dir/loaded_module.cpp.o"
  "CMakeFiles/vhost.dir/loaded_module.cpp.o.d"
  "libvhost.a"
  "libvhost.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/vhost.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
