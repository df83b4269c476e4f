# GoogleTest for a cross build. Debian ships GoogleTest built for Linux, and
# its source in /usr/src/googletest: the first configure of a cross build
# builds that source with the build's own toolchain file and installs it
# into a prefix inside the build folder, where find_package(GTest) finds it
# as it finds Debian's own on Linux.
set(VASQUIL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source, for cross builds")
set(VASQUIL_GOOGLETEST_PREFIX ${CMAKE_BINARY_DIR}/cross-googletest)

if(NOT EXISTS ${VASQUIL_GOOGLETEST_PREFIX}/lib/cmake/GTest/GTestConfig.cmake)
  message(STATUS "Building GoogleTest from ${VASQUIL_GOOGLETEST_SOURCE} for ${CMAKE_SYSTEM_PROCESSOR}")
  set(log ${VASQUIL_GOOGLETEST_PREFIX}-build.log)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${VASQUIL_GOOGLETEST_SOURCE} -B ${VASQUIL_GOOGLETEST_PREFIX}-build
            -G ${CMAKE_GENERATOR} -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
            -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
            -DCMAKE_INSTALL_PREFIX=${VASQUIL_GOOGLETEST_PREFIX}
    OUTPUT_FILE ${log} ERROR_FILE ${log} RESULT_VARIABLE failed)
  if(NOT failed)
    execute_process(
      COMMAND ${CMAKE_COMMAND} --build ${VASQUIL_GOOGLETEST_PREFIX}-build --target install
      OUTPUT_FILE ${log} ERROR_FILE ${log} RESULT_VARIABLE failed)
  endif()
  if(failed)
    message(FATAL_ERROR "GoogleTest did not build for ${CMAKE_SYSTEM_PROCESSOR}: see ${log}")
  endif()
endif()
list(APPEND CMAKE_PREFIX_PATH ${VASQUIL_GOOGLETEST_PREFIX})
