# make install-user: the frei0r plugin for this user alone, where ffmpeg, MLT
# (melt, Kdenlive, Shotcut) and GStreamer find it without FREI0R_PATH, with
# Kdenlive's effect file and Shotcut's filter controls. SHOTCUT=FOLDER names
# an unpacked Shotcut other than the one on PATH. No file a package owns is
# written over.
.PHONY: install-user

# Refused as root before anything is built, so that no file of the build
# becomes root's.
install-user:
	@bash module/frei0r/install-user.sh --before-build
	@$(MAKE) --no-print-directory build-native
	bash module/frei0r/install-user.sh build/native/frei0r/vasquil.so $(SHOTCUT)
