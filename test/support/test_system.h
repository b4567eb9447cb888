#ifndef TEST_SUPPORT_TEST_SYSTEM_H
#define TEST_SUPPORT_TEST_SYSTEM_H

// A system object for tests: a clock the test sets, captured log lines (also echoed to
// stdout/stderr like the real backend) and message boxes, and recursive mutexes. The
// screen, overlay, cursor and mixer operations do nothing: a 320x200 8-bit screen and a
// hidden 640x480 overlay that hold no pixels, no palette manager, no mixer. The test main installs one as
// g_system for the whole run; LogCapture installs a fresh one for a scope.

#include "common/system.h"
#include "graphics/pixelformat.h"

#include <mutex>
#include <string>
#include <vector>

namespace TestSupport {

// A recursive lock for the systems of tests and fuzz targets; the caller owns it.
Common::MutexInternal *newRecursiveMutex();

struct LogLine {
	LogMessageType::Type type;
	std::string text;
};

class TestSystem : public OSystem {
public:
	TestSystem();
	~TestSystem() override;

	// Clock: starts at 0 and moves only when the test (or delayMillis) moves it.
	uint32 getMillis(bool skipRecord = false) override;
	void delayMillis(uint msecs) override;
	void setMillis(uint32 millis);
	void advanceMillis(uint32 millis);

	void getTimeAndDate(TimeDate &td, bool skipRecord = false) const override;
	void setTimeAndDate(const TimeDate &td);

	// A test system stands for a backend that is up; a test may make it one still starting.
	void setBackendInitialized(bool initialized) { _isInitialized = initialized; }

	Common::MutexInternal *createMutex() override;

	Graphics::PixelFormat getScreenFormat() const override;
	Common::List<Graphics::PixelFormat> getSupportedFormats() const override;
	void initSize(uint width, uint height, const Graphics::PixelFormat *format = nullptr) override;
	int16 getHeight() override { return _height; }
	int16 getWidth() override { return _width; }
	PaletteManager *getPaletteManager() override { return nullptr; }
	void copyRectToScreen(const void *, int, int, int, int, int) override {}
	Graphics::Surface *lockScreen() override { return nullptr; }
	void unlockScreen() override {}
	void fillScreen(uint32) override {}
	void fillScreen(const Common::Rect &, uint32) override {}
	void updateScreen() override {}
	void setShakePos(int, int) override {}

	void showOverlay(bool = true) override { _overlayVisible = true; }
	void hideOverlay() override { _overlayVisible = false; }
	bool isOverlayVisible() const override { return _overlayVisible; }
	Graphics::PixelFormat getOverlayFormat() const override;
	void clearOverlay() override {}
	void grabOverlay(Graphics::Surface &) override {}
	void copyRectToOverlay(const void *, int, int, int, int, int) override {}
	int16 getOverlayHeight() override { return 480; }
	int16 getOverlayWidth() override { return 640; }

	bool showMouse(bool visible) override;
	void setMouseCursor(const void *, uint, uint, int, int, uint32, const Graphics::PixelFormat * = nullptr,
	                    const byte * = nullptr, frac_t = 1 << 16, frac_t = 1 << 16) override {}
	void warpMouse(int, int) override {}

	Audio::Mixer *getMixer() override { return nullptr; }
	void displayMessageOnOSD(const Common::U32String &) override {}
	void displayActivityIconOnOSD(const Graphics::Surface *) override {}

	// Records the request; a test cannot end the process here.
	void quit() override;
	int quitCount() const;

	// The default settings file. Test programs that run side by side share the folder they
	// start in, so a default that would land there stays in this object instead, and never
	// reaches that folder. A test that means to write it sets keepSettingsInMemory; for any other
	// the report below is made, which the test main turns into a test failure.
	Common::SeekableReadStream *createConfigReadStream() override;
	Common::WriteStream *createConfigWriteStream() override;
	bool keepSettingsInMemory = false;
	// The settings last written to this object; empty when none were.
	std::string settingsInMemory() const;
	void storeSettings(const std::string &text);
	// Told, with a message that names the file, when a system that did not ask would use the
	// shared one; null (fuzz targets, benchmarks): nothing is told.
	static void (*reportSharedSettings)(const std::string &message);

	void logMessage(LogMessageType::Type type, const char *message) override;
	void messageBox(LogMessageType::Type type, const char *message) override;

	std::vector<LogLine> logLines() const;
	std::vector<LogLine> messageBoxes() const;
	void clearLog();

private:
	mutable std::mutex _lock; // log lines may come from other threads
	uint32 _millis;
	int16 _width, _height;
	bool _overlayVisible, _mouseVisible;
	TimeDate _timeDate;
	int _quitCount;
	std::vector<LogLine> _log;
	std::vector<LogLine> _boxes;
	bool _hasSettings = false;
	std::string _settings;

	// Whether the default settings file is in the folder the program started in; reports the
	// use when the system did not ask to keep it.
	bool defaultSettingsShared(const char *use);
};

} // namespace TestSupport

#endif
