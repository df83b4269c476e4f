# make package: the Debian package (vasquil_VERSION_amd64.deb) and the
# Windows zip (vasquil-VERSION-windows.zip), both with CPack, in build/package/.
# Its test step builds them, runs lintian, unpacks both and runs what is in
# them, and packs them once more to see the same bytes come out.
PACKAGE_DIR := build/package

# Every time stamp in the packages (file times, the DLLs' header after
# stripping) is the last commit's, so the same build gives the same bytes.
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null || stat -c %Y packaging/changelog)

.PHONY: package test-package

# package-into,FOLDER: both packages into FOLDER.
define package-into
SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH) cpack --config build/native/CPackConfig.cmake -B $(1)
SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH) cpack --config build/windows-x64/CPackWindowsZip.cmake -B $(1)
endef

package: build-native build-windows-x86 build-windows-x64
	$(call package-into,$(PACKAGE_DIR))

test-package: package
	bash tests/packaging/check-packages.sh $(PACKAGE_DIR)
	rm -rf $(PACKAGE_DIR)-again
	$(call package-into,$(PACKAGE_DIR)-again)
	bash tests/packaging/check-same-packages.sh $(PACKAGE_DIR) $(PACKAGE_DIR)-again

EXTRA_TESTS += test-package
