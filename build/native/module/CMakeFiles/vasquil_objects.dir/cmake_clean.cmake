file(REMOVE_RECURSE
  "CMakeFiles/vasquil_objects.dir/binding/filter_descriptor.cpp.o"
  "CMakeFiles/vasquil_objects.dir/binding/filter_descriptor.cpp.o.d"
  "CMakeFiles/vasquil_objects.dir/binding/module_entry.cpp.o"
  "CMakeFiles/vasquil_objects.dir/binding/module_entry.cpp.o.d"
  "CMakeFiles/vasquil_objects.dir/engine/clean_frame.cpp.o"
  "CMakeFiles/vasquil_objects.dir/engine/clean_frame.cpp.o.d"
  "CMakeFiles/vasquil_objects.dir/engine/filter_run.cpp.o"
  "CMakeFiles/vasquil_objects.dir/engine/filter_run.cpp.o.d"
  "CMakeFiles/vasquil_objects.dir/engine/plain_centre_pass.cpp.o"
  "CMakeFiles/vasquil_objects.dir/engine/plain_centre_pass.cpp.o.d"
  "CMakeFiles/vasquil_objects.dir/engine/plain_edge_pass.cpp.o"
  "CMakeFiles/vasquil_objects.dir/engine/plain_edge_pass.cpp.o.d"
  "CMakeFiles/vasquil_objects.dir/engine/plain_engine.cpp.o"
  "CMakeFiles/vasquil_objects.dir/engine/plain_engine.cpp.o.d"
  "CMakeFiles/vasquil_objects.dir/platform/floating_point_state.cpp.o"
  "CMakeFiles/vasquil_objects.dir/platform/floating_point_state.cpp.o.d"
  "CMakeFiles/vasquil_objects.dir/settings/config_dialog.cpp.o"
  "CMakeFiles/vasquil_objects.dir/settings/config_dialog.cpp.o.d"
  "CMakeFiles/vasquil_objects.dir/settings/dialog_standin.cpp.o"
  "CMakeFiles/vasquil_objects.dir/settings/dialog_standin.cpp.o.d"
  "CMakeFiles/vasquil_objects.dir/settings/four_decimals.cpp.o"
  "CMakeFiles/vasquil_objects.dir/settings/four_decimals.cpp.o.d"
  "CMakeFiles/vasquil_objects.dir/settings/settings_text.cpp.o"
  "CMakeFiles/vasquil_objects.dir/settings/settings_text.cpp.o.d"
  "CMakeFiles/vasquil_objects.dir/settings/threshold_conversion.cpp.o"
  "CMakeFiles/vasquil_objects.dir/settings/threshold_conversion.cpp.o.d"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/vasquil_objects.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
