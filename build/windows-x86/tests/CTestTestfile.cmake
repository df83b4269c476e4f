# CMake generated Testfile for 
# Source directory: /work/main/tests
# Build directory: /work/main/build/windows-x86/tests
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test([=[engine_primitives_test]=] "/work/main/cmake/../scripts/wine-run.sh" "/work/main/build/windows-x86/engine_primitives_test.exe")
set_tests_properties([=[engine_primitives_test]=] PROPERTIES  WORKING_DIRECTORY "/work/main/build/windows-x86" _BACKTRACE_TRIPLES "/work/main/tests/CMakeLists.txt;32;add_test;/work/main/tests/CMakeLists.txt;35;vasquil_test;/work/main/tests/CMakeLists.txt;0;")
add_test([=[engine_passes_test]=] "/work/main/cmake/../scripts/wine-run.sh" "/work/main/build/windows-x86/engine_passes_test.exe")
set_tests_properties([=[engine_passes_test]=] PROPERTIES  WORKING_DIRECTORY "/work/main/build/windows-x86" _BACKTRACE_TRIPLES "/work/main/tests/CMakeLists.txt;32;add_test;/work/main/tests/CMakeLists.txt;36;vasquil_test;/work/main/tests/CMakeLists.txt;0;")
add_test([=[filter_run_test]=] "/work/main/cmake/../scripts/wine-run.sh" "/work/main/build/windows-x86/filter_run_test.exe")
set_tests_properties([=[filter_run_test]=] PROPERTIES  WORKING_DIRECTORY "/work/main/build/windows-x86" _BACKTRACE_TRIPLES "/work/main/tests/CMakeLists.txt;32;add_test;/work/main/tests/CMakeLists.txt;37;vasquil_test;/work/main/tests/CMakeLists.txt;0;")
add_test([=[module_binding_test]=] "/work/main/cmake/../scripts/wine-run.sh" "/work/main/build/windows-x86/module_binding_test.exe")
set_tests_properties([=[module_binding_test]=] PROPERTIES  WORKING_DIRECTORY "/work/main/build/windows-x86" _BACKTRACE_TRIPLES "/work/main/tests/CMakeLists.txt;32;add_test;/work/main/tests/CMakeLists.txt;38;vasquil_test;/work/main/tests/CMakeLists.txt;0;")
add_test([=[dll_imports_test]=] "/work/main/tests/check_dll_imports.sh" "/usr/bin/objdump" "/work/main/build/windows-x86/vasquil.vdf")
set_tests_properties([=[dll_imports_test]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/main/tests/CMakeLists.txt;42;add_test;/work/main/tests/CMakeLists.txt;0;")
subdirs("../googletest")
