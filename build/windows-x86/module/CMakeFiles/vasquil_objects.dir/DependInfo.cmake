
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/module/binding/filter_descriptor.cpp" "module/CMakeFiles/vasquil_objects.dir/binding/filter_descriptor.cpp.obj" "gcc" "module/CMakeFiles/vasquil_objects.dir/binding/filter_descriptor.cpp.obj.d"
  "/work/main/module/binding/module_entry.cpp" "module/CMakeFiles/vasquil_objects.dir/binding/module_entry.cpp.obj" "gcc" "module/CMakeFiles/vasquil_objects.dir/binding/module_entry.cpp.obj.d"
  "/work/main/module/engine/clean_frame.cpp" "module/CMakeFiles/vasquil_objects.dir/engine/clean_frame.cpp.obj" "gcc" "module/CMakeFiles/vasquil_objects.dir/engine/clean_frame.cpp.obj.d"
  "/work/main/module/engine/filter_run.cpp" "module/CMakeFiles/vasquil_objects.dir/engine/filter_run.cpp.obj" "gcc" "module/CMakeFiles/vasquil_objects.dir/engine/filter_run.cpp.obj.d"
  "/work/main/module/engine/plain_centre_pass.cpp" "module/CMakeFiles/vasquil_objects.dir/engine/plain_centre_pass.cpp.obj" "gcc" "module/CMakeFiles/vasquil_objects.dir/engine/plain_centre_pass.cpp.obj.d"
  "/work/main/module/engine/plain_edge_pass.cpp" "module/CMakeFiles/vasquil_objects.dir/engine/plain_edge_pass.cpp.obj" "gcc" "module/CMakeFiles/vasquil_objects.dir/engine/plain_edge_pass.cpp.obj.d"
  "/work/main/module/engine/plain_engine.cpp" "module/CMakeFiles/vasquil_objects.dir/engine/plain_engine.cpp.obj" "gcc" "module/CMakeFiles/vasquil_objects.dir/engine/plain_engine.cpp.obj.d"
  "/work/main/module/platform/floating_point_state.cpp" "module/CMakeFiles/vasquil_objects.dir/platform/floating_point_state.cpp.obj" "gcc" "module/CMakeFiles/vasquil_objects.dir/platform/floating_point_state.cpp.obj.d"
  "/work/main/module/settings/config_dialog.cpp" "module/CMakeFiles/vasquil_objects.dir/settings/config_dialog.cpp.obj" "gcc" "module/CMakeFiles/vasquil_objects.dir/settings/config_dialog.cpp.obj.d"
  "/work/main/module/settings/four_decimals.cpp" "module/CMakeFiles/vasquil_objects.dir/settings/four_decimals.cpp.obj" "gcc" "module/CMakeFiles/vasquil_objects.dir/settings/four_decimals.cpp.obj.d"
  "/work/main/module/settings/settings_text.cpp" "module/CMakeFiles/vasquil_objects.dir/settings/settings_text.cpp.obj" "gcc" "module/CMakeFiles/vasquil_objects.dir/settings/settings_text.cpp.obj.d"
  "/work/main/module/settings/threshold_conversion.cpp" "module/CMakeFiles/vasquil_objects.dir/settings/threshold_conversion.cpp.obj" "gcc" "module/CMakeFiles/vasquil_objects.dir/settings/threshold_conversion.cpp.obj.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
