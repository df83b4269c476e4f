# Empty dependencies file for vhost.
# This may be replaced when dependencies are built.
