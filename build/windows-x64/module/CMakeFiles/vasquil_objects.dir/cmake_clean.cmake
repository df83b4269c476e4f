file(REMOVE_RECURSE
  "CMakeFiles/vasquil_objects.dir/binding/filter_descriptor.cpp.obj"
  "CMakeFiles/vasquil_objects.dir/binding/filter_descriptor.cpp.obj.d"
  "CMakeFiles/vasquil_objects.dir/binding/module_entry.cpp.obj"
  "CMakeFiles/vasquil_objects.dir/binding/module_entry.cpp.obj.d"
  "CMakeFiles/vasquil_objects.dir/engine/clean_frame.cpp.obj"
  "CMakeFiles/vasquil_objects.dir/engine/clean_frame.cpp.obj.d"
  "CMakeFiles/vasquil_objects.dir/engine/filter_run.cpp.obj"
  "CMakeFiles/vasquil_objects.dir/engine/filter_run.cpp.obj.d"
  "CMakeFiles/vasquil_objects.dir/engine/plain_centre_pass.cpp.obj"
  "CMakeFiles/vasquil_objects.dir/engine/plain_centre_pass.cpp.obj.d"
  "CMakeFiles/vasquil_objects.dir/engine/plain_edge_pass.cpp.obj"
  "CMakeFiles/vasquil_objects.dir/engine/plain_edge_pass.cpp.obj.d"
  "CMakeFiles/vasquil_objects.dir/engine/plain_engine.cpp.obj"
  "CMakeFiles/vasquil_objects.dir/engine/plain_engine.cpp.obj.d"
  "CMakeFiles/vasquil_objects.dir/platform/floating_point_state.cpp.obj"
  "CMakeFiles/vasquil_objects.dir/platform/floating_point_state.cpp.obj.d"
  "CMakeFiles/vasquil_objects.dir/settings/config_dialog.cpp.obj"
  "CMakeFiles/vasquil_objects.dir/settings/config_dialog.cpp.obj.d"
  "CMakeFiles/vasquil_objects.dir/settings/four_decimals.cpp.obj"
  "CMakeFiles/vasquil_objects.dir/settings/four_decimals.cpp.obj.d"
  "CMakeFiles/vasquil_objects.dir/settings/settings_text.cpp.obj"
  "CMakeFiles/vasquil_objects.dir/settings/settings_text.cpp.obj.d"
  "CMakeFiles/vasquil_objects.dir/settings/threshold_conversion.cpp.obj"
  "CMakeFiles/vasquil_objects.dir/settings/threshold_conversion.cpp.obj.d"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/vasquil_objects.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
