file(REMOVE_RECURSE
  "libvasquil_core.a"
)
