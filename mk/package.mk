# make package: the Debian package (vasquil_VERSION_amd64.deb) and the
# Windows zip (vasquil-VERSION-windows.zip), both with CPack, in build/package/.
# Its test step builds them, runs lintian, unpacks both and runs what is in them.
PACKAGE_DIR := build/package

.PHONY: package test-package

package: build-native build-windows-x86 build-windows-x64
	cpack --config build/native/CPackConfig.cmake -B $(PACKAGE_DIR)
	cpack --config build/windows-x64/CPackWindowsZip.cmake -B $(PACKAGE_DIR)

test-package: package
	bash tests/packaging/check-packages.sh $(PACKAGE_DIR)

EXTRA_TESTS += test-package
