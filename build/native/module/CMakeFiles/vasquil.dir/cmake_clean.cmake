file(REMOVE_RECURSE
  "../vasquil.pdb"
  "../vasquil.so"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/vasquil.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
