# The warnings every target of ours is built with. Warnings as errors is the
# developer's choice, not the code's: the presets set it
# (CMAKE_COMPILE_WARNING_AS_ERROR), so a build with another compiler outside
# them still finishes.
add_library(vasquil_warnings INTERFACE)
target_compile_options(vasquil_warnings INTERFACE -Wall -Wextra -Wpedantic)
