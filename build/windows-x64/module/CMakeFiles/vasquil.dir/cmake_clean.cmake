file(REMOVE_RECURSE
  "../vasquil.pdb"
  "../vasquil.vdf"
  "libvasquil.dll.a"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/vasquil.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
