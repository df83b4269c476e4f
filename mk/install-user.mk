# make install-user: the frei0r plugin for this user alone, where ffmpeg, MLT
# (melt, Kdenlive, Shotcut) and GStreamer find it without FREI0R_PATH, with
# Kdenlive's effect file and Shotcut's filter controls. SHOTCUT=FOLDER names
# an unpacked Shotcut other than the one on PATH.
.PHONY: install-user

install-user: build-native
	bash module/frei0r/install-user.sh build/native/frei0r/vasquil.so $(SHOTCUT)
