# make docs: the README's "Choosing the threshold" pictures and table, and the
# demo's zoomed side-by-side picture, from the demo photo with the demo's noise.
.PHONY: docs

docs: build-native
	DEMO_PHOTO='$(DEMO_PHOTO)' DEMO_PICTURE_FILTER='$(DEMO_PICTURE_FILTER)' \
	  DEMO_SETTINGS='$(DEMO_SETTINGS)' DEMO_ZOOM_CROP='$(DEMO_ZOOM_CROP)' \
	  bash scripts/threshold-docs.sh
