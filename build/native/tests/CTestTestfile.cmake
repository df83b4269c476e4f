# CMake generated Testfile for 
# Source directory: /work/main/tests
# Build directory: /work/main/build/native/tests
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test([=[engine_primitives_test]=] "/work/main/build/native/engine_primitives_test")
set_tests_properties([=[engine_primitives_test]=] PROPERTIES  WORKING_DIRECTORY "/work/main/build/native" _BACKTRACE_TRIPLES "/work/main/tests/CMakeLists.txt;32;add_test;/work/main/tests/CMakeLists.txt;35;vasquil_test;/work/main/tests/CMakeLists.txt;0;")
add_test([=[engine_passes_test]=] "/work/main/build/native/engine_passes_test")
set_tests_properties([=[engine_passes_test]=] PROPERTIES  WORKING_DIRECTORY "/work/main/build/native" _BACKTRACE_TRIPLES "/work/main/tests/CMakeLists.txt;32;add_test;/work/main/tests/CMakeLists.txt;36;vasquil_test;/work/main/tests/CMakeLists.txt;0;")
add_test([=[filter_run_test]=] "/work/main/build/native/filter_run_test")
set_tests_properties([=[filter_run_test]=] PROPERTIES  WORKING_DIRECTORY "/work/main/build/native" _BACKTRACE_TRIPLES "/work/main/tests/CMakeLists.txt;32;add_test;/work/main/tests/CMakeLists.txt;37;vasquil_test;/work/main/tests/CMakeLists.txt;0;")
add_test([=[module_binding_test]=] "/work/main/build/native/module_binding_test")
set_tests_properties([=[module_binding_test]=] PROPERTIES  WORKING_DIRECTORY "/work/main/build/native" _BACKTRACE_TRIPLES "/work/main/tests/CMakeLists.txt;32;add_test;/work/main/tests/CMakeLists.txt;38;vasquil_test;/work/main/tests/CMakeLists.txt;0;")
