/*
 * Stands in for the system object while a test runs cursor code. Each recorded call is added to
 * one list as text, in the order made, and the bytes of cursor images, masks and cursor palettes
 * are copied beside it. The test sets up features, screen and game palette first, runs the code,
 * then compares the recordings. The object is its own palette manager, through a private base that
 * getPaletteManager hands out. Game palette calls and getScreenFormat leave no line. The
 * recordings have no lock, so they expect calls from one thread.
 */
#ifndef TEST_SUPPORT_RECORDING_SYSTEM_H
#define TEST_SUPPORT_RECORDING_SYSTEM_H

// A test system that records every cursor call as a line of text, answers the features a
// test switches on, and offers a screen and a game palette that the test fills. It is
// g_system for its lifetime:
//   TestSupport::RecordingSystem sys;
//   sys.setFeature(OSystem::kFeatureCursorPalette, true);
//   CursorMan.pushCursor(...);
//   EXPECT_THAT(sys.calls(), ElementsAre("hasFeature(5)", ...));

#include "backends/graphics/graphics.h"
#include "common/events.h"
#include "common/timer.h"
#include "support/test_system.h"

#include "graphics/surface.h"

#include <set>
#include <string>
#include <vector>

namespace TestSupport {

class RecordingSystem : public TestSystem, private PaletteManager {
public:
	// What one setMouseCursor call handed over, copied.
	struct CursorCall {
		// Empty for a null image, though w and h still hold what was passed.
		std::vector<byte> pixels;
		std::vector<byte> mask; // empty for a null mask
		bool hasMask = false;
		uint w = 0, h = 0;
		int hotspotX = 0, hotspotY = 0;
		uint32 keyColor = 0;
		bool hasFormat = false;
		Graphics::PixelFormat format;
	};

	// Nested systems must end in the reverse order of their creation, as each puts back the
	// g_system it found.
	RecordingSystem() : _previous(g_system), _screenLocked(false), _screenGiven(true), _mouseShown(false) {
		g_system = this;
		_palette.assign(256 * 3, 0);
	}
	~RecordingSystem() override {
		g_system = _previous;
		// The test creates the screen's pixels but this object frees them, so a surface from
		// lockScreen must not be used after it.
		_screen.free();
	}

	// The system object deletes it, as it deletes a backend's.
	void adoptTimerManager(Common::TimerManager *timer) {
		// The manager held before is deleted first, so pointers to it end here.
		delete _timerManager;
		_timerManager = timer;
	}

	void adoptEventManager(Common::EventManager *events) {
		delete _eventManager;
		_eventManager = events;
	}

	void setFeature(Feature f, bool on) {
		if (on)
			_features.insert(f);
		else
			_features.erase(f);
	}

	bool hasFeature(Feature f) override {
		record("hasFeature(" + std::to_string((int)f) + ")");
		return _features.count(f) != 0;
	}
	// Only recorded: what hasFeature answers changes through setFeature alone.
	void setFeatureState(Feature f, bool enable) override {
		record("setFeatureState(" + std::to_string((int)f) + ", " + (enable ? "true" : "false") + ")");
	}

	void setMouseCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor,
	                    const Graphics::PixelFormat *format = nullptr, const byte *mask = nullptr,
	                    frac_t scaleX = 1 << 16, frac_t scaleY = 1 << 16) override {
		CursorCall c;
		c.w = w;
		c.h = h;
		c.hotspotX = hotspotX;
		c.hotspotY = hotspotY;
		c.keyColor = keycolor;
		c.hasFormat = format != nullptr;
		// Without a format a pixel is one byte: a 16x16 cursor copies 256 bytes, or 512 with two
		// bytes per pixel. The mask has one byte per pixel either way.
		const uint bpp = format ? format->bytesPerPixel : 1;
		if (format)
			c.format = *format;
		if (buf)
			c.pixels.assign((const byte *)buf, (const byte *)buf + (size_t)w * h * bpp);
		c.hasMask = mask != nullptr;
		if (mask)
			c.mask.assign(mask, mask + (size_t)w * h);
		_cursorCalls.push_back(c);
		// The scales are kept only in this text, as raw fixed-point numbers: the default 1 << 16
		// prints as 65536.
		record("setMouseCursor(" + std::string(buf ? "pixels" : "null") + ", " + std::to_string(w) + "x" +
		       std::to_string(h) + ", hotspot " + std::to_string(hotspotX) + "," + std::to_string(hotspotY) + ", key " +
		       std::to_string(keycolor) + ", " +
		       (format ? std::to_string(format->bytesPerPixel) + "bpp" : std::string("no format")) + ", " +
		       (mask ? "mask" : "no mask") + ", scale " + std::to_string(scaleX) + "," + std::to_string(scaleY) + ")");
	}
	bool showMouse(bool visible) override {
		record(std::string("showMouse(") + (visible ? "true" : "false") + ")");
		// The answer is the state before this call, so that the caller can restore it.
		const bool was = _mouseShown;
		_mouseShown = visible;
		return was;
	}
	void setCursorPalette(const byte *colors, uint start, uint num) override {
		// Three bytes a colour; the start index is kept only in the text line.
		_paletteCalls.emplace_back(colors, colors + num * 3);
		record("setCursorPalette(" + std::to_string(start) + ", " + std::to_string(num) + ")");
	}

	// The screen: the test creates it; lockScreen answers null after giveScreen(false).
	Graphics::Surface &screen() { return _screen; }
	void giveScreen(bool give) { _screenGiven = give; }
	Graphics::Surface *lockScreen() override {
		// Recorded before the refusal, so a lock that fails shows in the calls too.
		record("lockScreen");
		if (!_screenGiven)
			return nullptr;
		_screenLocked = true;
		return &_screen;
	}
	void unlockScreen() override {
		record("unlockScreen");
		_screenLocked = false;
	}
	bool screenLocked() const { return _screenLocked; }
	Graphics::PixelFormat getScreenFormat() const override { return _screen.format; }

	// The game palette that grabPalette hands out.
	std::vector<byte> &gamePalette() { return _palette; }
	::PaletteManager *getPaletteManager() override { return this; }

	const std::vector<std::string> &calls() const { return _calls; }
	const std::vector<CursorCall> &cursorCalls() const { return _cursorCalls; }
	const std::vector<std::vector<byte>> &paletteCalls() const { return _paletteCalls; }
	// Drops the recordings only. Features, screen, palette and mouse state stay, so a test can
	// discard the calls of its setup.
	void clearCalls() {
		_calls.clear();
		_cursorCalls.clear();
		_paletteCalls.clear();
	}

private:
	void setPalette(const byte *colors, uint start, uint num) override {
		for (uint i = 0; i < num * 3 && start * 3 + i < _palette.size(); i++)
			_palette[start * 3 + i] = colors[i];
	}
	void grabPalette(byte *colors, uint start, uint num) const override {
		// Stops at the palette's 768 bytes: start 250 with 10 colours copies 18 bytes, colours 250
		// to 255, and leaves the rest of the caller's buffer as it was.
		for (uint i = 0; i < num * 3 && start * 3 + i < _palette.size(); i++)
			colors[i] = _palette[start * 3 + i];
	}
	void record(const std::string &call) { _calls.push_back(call); }

	OSystem *_previous;
	std::set<int> _features;
	std::vector<std::string> _calls;
	std::vector<CursorCall> _cursorCalls;
	std::vector<std::vector<byte>> _paletteCalls;
	Graphics::Surface _screen;
	std::vector<byte> _palette;
	bool _screenLocked, _screenGiven, _mouseShown;
};

} // namespace TestSupport

#endif
