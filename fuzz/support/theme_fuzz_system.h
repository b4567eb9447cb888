#ifndef FUZZ_SUPPORT_THEME_FUZZ_SYSTEM_H
#define FUZZ_SUPPORT_THEME_FUZZ_SYSTEM_H

// The system object of the theme engine's targets: a small 16-bit overlay the engine draws to,
// the POSIX file system for theme folders and zips, and a log emptied after every input.

#include "backends/fs/posix/posix-fs-factory.h"
#include "support/graphics/vector_test_kit.h"

class ThemeFuzzSystem : public TestSupport::FakeOverlaySystem {
public:
	ThemeFuzzSystem() : FakeOverlaySystem(Graphics::PixelFormat::createFormatRGB565(), 320, 200) {
		_fsFactory = new POSIXFilesystemFactory();
	}
	// What each input logged, forgotten so that a long run does not grow.
	void endInput() {
		clearLog();
		clearCopies();
	}
};

#endif
