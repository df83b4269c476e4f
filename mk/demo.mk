# make demo: cleans a real photograph with visible noise added, once as a
# picture and once as a short video, and leaves before, after and side-by-side
# files in demo/, and a zoomed part of the picture where the change shows.
DEMO_DIR := demo
DEMO_PHOTO := /usr/share/backgrounds/mate/nature/LadyBird.jpg
DEMO_TOOL := build/native/vasquil
# The filter blends where neighbours' channel ratios are at most the
# threshold; a high one lets it through the noise.
DEMO_SETTINGS := --threshold 950 --spacing 4
DEMO_FFMPEG := ffmpeg -hide_banner -nostdin -v error -y
# The picture: the photo at 800 pixels wide with strong, even noise. `make docs`
# makes its noisy input the same way.
DEMO_PICTURE_FILTER := scale=800:-2,noise=alls=40:allf=u
# The ladybird and the leaf around it, where the cleaning shows at 4x zoom.
DEMO_ZOOM_CROP := 160x100+480+190

.PHONY: demo

demo: build-native
	@mkdir -p $(DEMO_DIR)
	@echo "photo: $(DEMO_PHOTO) (Charles Barbin, GPL-2+, Debian package mate-backgrounds)"
	$(DEMO_FFMPEG) -i $(DEMO_PHOTO) -vf "$(DEMO_PICTURE_FILTER)" -frames:v 1 \
	  $(DEMO_DIR)/before.png
	$(DEMO_TOOL) -y $(DEMO_DIR)/before.png $(DEMO_DIR)/after.png $(DEMO_SETTINGS) \
	  --side-by-side $(DEMO_DIR)/side-by-side.png
	bash scripts/zoomed-crops.sh $(DEMO_DIR)/zoomed.png $(DEMO_ZOOM_CROP) 4 \
	  $(DEMO_DIR)/before.png "noisy input" $(DEMO_DIR)/after.png "Vasquil, $(DEMO_SETTINGS)"
	@# Four seconds panning across the photo, fresh noise in every frame, and a tone.
	$(DEMO_FFMPEG) -loop 1 -framerate 25 -i $(DEMO_PHOTO) \
	  -f lavfi -i "sine=frequency=220:duration=4,volume=0.2" -t 4 \
	  -vf "scale=960:-2,crop=640:400:x='(iw-ow)*t/4':y='(ih-oh)/2',noise=alls=40:allf=t+u" \
	  -c:v libx264 -pix_fmt yuv420p -crf 18 -c:a aac $(DEMO_DIR)/before.mp4
	$(DEMO_TOOL) -y $(DEMO_DIR)/before.mp4 $(DEMO_DIR)/after.mp4 $(DEMO_SETTINGS) \
	  --side-by-side $(DEMO_DIR)/side-by-side.mp4
	@$(DEMO_TOOL) --describe $(DEMO_SETTINGS)
	@echo
	@echo "The photograph with noise added, cleaned by the module through the host library:"
	@echo "  picture: $(DEMO_DIR)/before.png -> $(DEMO_DIR)/after.png, both: $(DEMO_DIR)/side-by-side.png"
	@echo "           a part of both at 4x zoom: $(DEMO_DIR)/zoomed.png"
	@echo "  video:   $(DEMO_DIR)/before.mp4 -> $(DEMO_DIR)/after.mp4, both: $(DEMO_DIR)/side-by-side.mp4"
