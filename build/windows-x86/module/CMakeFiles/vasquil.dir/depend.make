# Empty dependencies file for vasquil.
# This may be replaced when dependencies are built.
