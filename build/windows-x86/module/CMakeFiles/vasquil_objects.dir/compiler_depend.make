# Empty compiler generated dependencies file for vasquil_objects.
# This may be replaced when dependencies are built.
