# make install-user: the plugins for this user alone. The frei0r plugin goes
# where ffmpeg, MLT (melt, Kdenlive, Shotcut) and GStreamer find it without
# FREI0R_PATH, with Kdenlive's effect file and Shotcut's filter controls
# (SHOTCUT=FOLDER names an unpacked Shotcut other than the one on PATH); the
# OBS plugin into OBS Studio's plugin folder in ~/.config/obs-studio. No file
# a package owns is written over.
.PHONY: install-user

# Refused as root before anything is built, so that no file of the build
# becomes root's.
install-user:
	@bash module/frei0r/install-user.sh --before-build
	@$(MAKE) --no-print-directory build-native
	bash module/frei0r/install-user.sh build/native/frei0r/vasquil.so $(SHOTCUT)
	bash module/obs/install-user.sh build/native/obs-plugins/vasquil/bin/64bit/vasquil.so \
	  module/obs/data
