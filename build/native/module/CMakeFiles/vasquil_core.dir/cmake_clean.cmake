file(REMOVE_RECURSE
  "libvasquil_core.a"
  "libvasquil_core.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/vasquil_core.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
