file(REMOVE_RECURSE
  "libvhost.a"
)
