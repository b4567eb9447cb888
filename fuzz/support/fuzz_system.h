#ifndef FUZZ_SUPPORT_FUZZ_SYSTEM_H
#define FUZZ_SUPPORT_FUZZ_SYSTEM_H

// A system object for fuzz targets whose readers reach the system: the POSIX file system
// (the translation manager looks for its file through it), a clock standing at 0, and no
// screen, sound or log output.

#include "backends/fs/posix/posix-fs-factory.h"
#include "common/system.h"
#include "graphics/pixelformat.h"
#include "support/test_system.h"

class FuzzSystem : public OSystem {
public:
	FuzzSystem() { _fsFactory = new POSIXFilesystemFactory(); }

	Graphics::PixelFormat getScreenFormat() const override { return Graphics::PixelFormat::createFormatCLUT8(); }
	Common::List<Graphics::PixelFormat> getSupportedFormats() const override {
		return Common::List<Graphics::PixelFormat>();
	}
	void initSize(uint, uint, const Graphics::PixelFormat * = nullptr) override {}
	int16 getHeight() override { return 200; }
	int16 getWidth() override { return 320; }
	PaletteManager *getPaletteManager() override { return nullptr; }
	void copyRectToScreen(const void *, int, int, int, int, int) override {}
	Graphics::Surface *lockScreen() override { return nullptr; }
	void unlockScreen() override {}
	void fillScreen(uint32) override {}
	void fillScreen(const Common::Rect &, uint32) override {}
	void updateScreen() override {}
	void setShakePos(int, int) override {}
	void showOverlay(bool = true) override {}
	void hideOverlay() override {}
	bool isOverlayVisible() const override { return false; }
	Graphics::PixelFormat getOverlayFormat() const override { return Graphics::PixelFormat::createFormatCLUT8(); }
	void clearOverlay() override {}
	void grabOverlay(Graphics::Surface &) override {}
	void copyRectToOverlay(const void *, int, int, int, int, int) override {}
	int16 getOverlayHeight() override { return 480; }
	int16 getOverlayWidth() override { return 640; }
	bool showMouse(bool) override { return false; }
	void setMouseCursor(const void *, uint, uint, int, int, uint32, const Graphics::PixelFormat * = nullptr,
	                    const byte * = nullptr, frac_t = 1 << 16, frac_t = 1 << 16) override {}
	void warpMouse(int, int) override {}
	uint32 getMillis(bool = false) override { return 0; }
	void delayMillis(uint) override {}
	void getTimeAndDate(TimeDate &td, bool = false) const override { td = TimeDate(); }
	// For the drivers that guard their state with a lock.
	Common::MutexInternal *createMutex() override { return TestSupport::newRecursiveMutex(); }
	Audio::Mixer *getMixer() override { return nullptr; }
	void quit() override {}
	void displayMessageOnOSD(const Common::U32String &) override {}
	void displayActivityIconOnOSD(const Graphics::Surface *) override {}
	void logMessage(LogMessageType::Type, const char *) override {}

	// Installs one system for the whole run, on the first call.
	static void install() {
		static FuzzSystem *system = nullptr;
		if (!system) {
			system = new FuzzSystem();
			g_system = system;
		}
	}
};

#endif
