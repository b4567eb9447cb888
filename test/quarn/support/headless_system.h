#ifndef TEST_QUARN_SUPPORT_HEADLESS_SYSTEM_H
#define TEST_QUARN_SUPPORT_HEADLESS_SYSTEM_H

// The system object of the engine harness: the test system's clock, which moves only when
// the engine sleeps (or when a test makes the screen update cost time), a fixed date, a
// silent mixer that no thread drives, an event queue the harness fills at frame boundaries,
// saves kept in memory, and the game screen kept as bytes so that frames can be hashed.

#include "audio/mixer.h"
#include "backends/graphics/graphics.h"
#include "common/events.h"
#include "common/rect.h"
#include "graphics/surface.h"
#include "support/memory_savefile_manager.h"
#include "support/test_system.h"

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace QuarnTest {

// Events wait in a queue; a polled quit or return-to-launcher is remembered as the real
// event manager does.
class ScriptedEventManager : public Common::EventManager {
public:
	bool pollEvent(Common::Event &event) override;
	void pushEvent(const Common::Event &event) override { _queue.push_back(event); }
	// An event delivered as a user types, one key at a time while the engine waits: after the
	// queue's, and only while the gate says the last one was taken (without a gate: no two at
	// the same moment of the clock).
	void pushTyped(const Common::Event &event) { _typed.push_back(event); }
	void setTypingGate(std::function<bool()> gate) { _typingGate = std::move(gate); }
	void purgeMouseEvents() override;
	void purgeKeyboardEvents() override;
	Common::Point getMousePos() const override { return _mouse; }
	int getButtonState() const override { return _buttons; }
	int getModifierState() const override { return _modifiers; }
	int shouldQuit() const override { return _quit; }
	int shouldReturnToLauncher() const override { return _returnToLauncher; }
	void resetReturnToLauncher() override { _returnToLauncher = 0; }
	void resetQuit() override { _quit = 0; }
	bool exitRequestPending() override;
	Common::Keymapper *getKeymapper() override { return nullptr; }
	Common::Keymap *getGlobalKeymap() override { return nullptr; }

	// Quits at once, as if a quit event had just been handled.
	void requestQuit() { _quit = 1; }
	void requestReturnToLauncher() { _returnToLauncher = 1; }
	size_t pending() const { return _queue.size(); }
	size_t typedPending() const { return _typed.size(); }
	void clear() {
		_queue.clear();
		_typed.clear();
	}

private:
	std::deque<Common::Event> _queue, _typed;
	bool _typedOnce = false;
	uint32 _typedAt = 0;
	std::function<bool()> _typingGate;
	Common::Point _mouse;
	int _buttons = 0;
	int _modifiers = 0;
	int _quit = 0;
	int _returnToLauncher = 0;
};

// Saves in memory; a test can make the rename of chosen names fail.
class HarnessSaveFileManager : public TestSupport::MemorySaveFileManager {
public:
	bool renameSavefile(const Common::String &oldName, const Common::String &newName, bool compress = true) override;

	std::set<std::string> failRenameOf; // old names whose rename fails
	std::vector<std::string> renames;   // "old>new" of every rename asked for
};

// The game palette the engine sets, kept for the screen captures.
class HeadlessPalette : public PaletteManager {
public:
	void setPalette(const byte *colors, uint start, uint num) override;
	void grabPalette(byte *colors, uint start, uint num) const override;
	byte colours[3 * 256] = {};
	int setCount = 0;
};

class HeadlessSystem : public TestSupport::TestSystem {
public:
	HeadlessSystem();
	~HeadlessSystem() override;

	// The mixer needs this system as g_system for its mutex: made once that holds.
	void createMixer();
	Audio::Mixer *getMixer() override { return _mixer; }
	// The audio-CD manager that plays ripped tracks through the mixer; none until asked for.
	void installAudioCD();
	// A timer manager the test drives (borrowed; it must outlive the engine); none by default.
	Common::TimerManager *timer = nullptr;
	Common::TimerManager *getTimerManager() override { return timer; }

	void initSize(uint width, uint height, const Graphics::PixelFormat *format = nullptr) override;
	// The format the screen was made in: a 16-bit game's output is what it asked for.
	Graphics::PixelFormat getScreenFormat() const override { return _format; }
	int16 getWidth() override { return (int16)_screenWidth; }
	int16 getHeight() override { return (int16)_screenHeight; }
	PaletteManager *getPaletteManager() override { return &palette; }
	void copyRectToScreen(const void *buf, int pitch, int x, int y, int w, int h) override;
	void fillScreen(uint32 col) override;
	void updateScreen() override;
	void delayMillis(uint msecs) override;
	bool showMouse(bool visible) override;
	void warpMouse(int x, int y) override { _mouseWarps.push_back(Common::Point((int16)x, (int16)y)); }
	void displayMessageOnOSD(const Common::U32String &msg) override { _osdMessages.push_back(msg.encode().c_str()); }
	// Where the cursor was moved, and the on-screen messages, in order.
	const std::vector<Common::Point> &mouseWarps() const { return _mouseWarps; }
	const std::vector<std::string> &osdMessages() const { return _osdMessages; }
	void setMouseCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor,
	                    const Graphics::PixelFormat *format = nullptr, const byte *mask = nullptr,
	                    frac_t scaleX = 1 << 16, frac_t scaleY = 1 << 16) override;
	void setShakePos(int shakeXOffset, int shakeYOffset) override;
	// The screen's bytes as a surface, for the effects that move its pixels, while lendScreen is
	// on; null otherwise, as a backend that cannot lend it answers.
	Graphics::Surface *lockScreen() override;
	void unlockScreen() override {}

	ScriptedEventManager &events() { return *static_cast<ScriptedEventManager *>(_eventManager); }
	HarnessSaveFileManager &saves() { return *static_cast<HarnessSaveFileManager *>(_savefileManager); }
	const std::vector<byte> &screen() const { return _screen; }
	uint screenWidth() const { return _screenWidth; }
	uint screenHeight() const { return _screenHeight; }
	// The screen through the palette: 3 bytes a pixel, row by row (8-bit screens).
	std::vector<byte> screenRGB() const;

	HeadlessPalette palette;
	// Every rectangle copied to the screen, in order (left, top, right, bottom).
	std::vector<Common::Rect> copies;
	// Off: copies are neither kept nor recorded, so that a benchmark measures the engine alone.
	bool copyToScreen = true;

	// Milliseconds that each screen update takes, to make frames late.
	uint32 updateScreenCost = 0;
	int updateCount = 0;
	// Called at each screen update, to look at the screen as it is shown.
	std::function<void()> onUpdate;
	uint maxDelay = 0; // the longest single sleep asked for
	bool mouseVisible = false;
	// The last cursor the system was given, and how many it was given.
	struct CursorPicture {
		std::vector<byte> pixels;
		uint w = 0, h = 0;
		int hotspotX = 0, hotspotY = 0;
		uint32 keyColor = 0;
		int bytesPerPixel = 1;
		frac_t scaleX = 0, scaleY = 0;
	} cursor;
	int cursorCount = 0;
	bool lendScreen = false;
	// Every shake position asked for, in order.
	std::vector<Common::Point> shakes;

private:
	Audio::MixerImpl *_mixer = nullptr;
	std::vector<byte> _screen;
	std::vector<Common::Point> _mouseWarps;
	std::vector<std::string> _osdMessages;
	Graphics::Surface _locked;
	uint _screenWidth = 0, _screenHeight = 0, _bytesPerPixel = 1;
	Graphics::PixelFormat _format = Graphics::PixelFormat::createFormatCLUT8();
};

} // namespace QuarnTest

#endif
