# Empty dependencies file for vasquil_core.
# This may be replaced when dependencies are built.
