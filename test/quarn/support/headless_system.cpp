/*
 * Stands in for a real backend: events come from queues, the screen is a byte vector, and calls
 * with a visible or audible effect are mostly recorded for a test to read. Pushed and typed events
 * meet in pollEvent, which also updates the mouse, button, modifier and quit state that the
 * getters return. Drawing goes through initSize, which sizes the buffer, then copyRectToScreen,
 * fillScreen or a locked surface; screenRGB turns the result into colours. The mixer is created on
 * request, after construction, and the audio-CD manager is built on top of it.
 */
#include "headless_system.h"

#include "backends/audiocd/default/default-audiocd.h"

#include "backends/fs/posix/posix-fs-factory.h"
#include "common/endian.h"

#include <algorithm>
#include <cstring>

namespace QuarnTest {

// Sees only pushed events still waiting; once polled, a quit shows in shouldQuit instead.
bool ScriptedEventManager::exitRequestPending() {
	for (const Common::Event &event : _queue)
		if (event.type == Common::EVENT_QUIT || event.type == Common::EVENT_RETURN_TO_LAUNCHER)
			return true;
	return false;
}

bool ScriptedEventManager::pollEvent(Common::Event &event) {
	// A gate, when set, decides alone. Without one the first typed event passes at once and the
	// next needs a changed clock: with two keys typed at 100 ms, the second poll at 100 returns
	// false and the key arrives after a sleep.
	const bool open = _typingGate ? _typingGate() : !_typedOnce || g_system->getMillis() != _typedAt;
	if (_queue.empty() && !_typed.empty() && open) {
		_queue.push_back(_typed.front());
		_typed.pop_front();
		_typedOnce = true;
		_typedAt = g_system->getMillis();
	}
	if (_queue.empty())
		return false;
	event = _queue.front();
	_queue.pop_front();
	// State changes on delivery, not on push, so the getters never run ahead of what the engine
	// has polled.
	switch (event.type) {
		case Common::EVENT_QUIT:
			_quit = 1;
			break;
		case Common::EVENT_RETURN_TO_LAUNCHER:
			_returnToLauncher = 1;
			break;
		case Common::EVENT_MOUSEMOVE:
			_mouse = event.mouse;
			break;
		case Common::EVENT_LBUTTONDOWN:
			_mouse = event.mouse;
			// Bit 1 is the left button and bit 2 the right, so both held give 3.
			_buttons |= 1;
			break;
		case Common::EVENT_LBUTTONUP:
			_buttons &= ~1;
			break;
		case Common::EVENT_RBUTTONDOWN:
			_mouse = event.mouse;
			_buttons |= 2;
			break;
		case Common::EVENT_RBUTTONUP:
			_buttons &= ~2;
			break;
		case Common::EVENT_KEYDOWN:
		case Common::EVENT_KEYUP:
			_modifiers = event.kbd.flags;
			break;
		default:
			break;
	}
	return true;
}

// Relies on the mouse events being contiguous in the enum, from EVENT_MOUSEMOVE to
// EVENT_WHEELDOWN. The other events keep their order.
void ScriptedEventManager::purgeMouseEvents() {
	std::deque<Common::Event> kept;
	for (const Common::Event &event : _queue)
		if (event.type < Common::EVENT_MOUSEMOVE || event.type > Common::EVENT_WHEELDOWN)
			kept.push_back(event);
	_queue.swap(kept);
}

// Typed events not yet moved into the queue survive this.
void ScriptedEventManager::purgeKeyboardEvents() {
	std::deque<Common::Event> kept;
	for (const Common::Event &event : _queue)
		if (event.type != Common::EVENT_KEYDOWN && event.type != Common::EVENT_KEYUP)
			kept.push_back(event);
	_queue.swap(kept);
}

bool HarnessSaveFileManager::renameSavefile(const Common::String &oldName, const Common::String &newName,
                                            bool compress) {
	// Recorded before the failure check, so refused renames are listed too.
	renames.push_back(std::string(oldName.c_str()) + ">" + newName.c_str());
	if (failRenameOf.count(oldName.c_str()))
		return false;
	return MemorySaveFileManager::renameSavefile(oldName, newName, compress);
}

HeadlessSystem::HeadlessSystem() {
	// events() and saves() cast the base pointers to exactly these two types.
	_eventManager = new ScriptedEventManager();
	_savefileManager = new HarnessSaveFileManager();
	// Translations and the search path look for files.
	_fsFactory = new POSIXFilesystemFactory();
	// The engine saves its options as the program does.
	keepSettingsInMemory = true;
}

HeadlessSystem::~HeadlessSystem() {
	// The manager stops its channel on the mixer.
	delete _audiocdManager;
	// Cleared so that the base destructor, which runs later, finds no dangling pointer.
	_audiocdManager = nullptr;
	delete _mixer;
	// The base does not delete the save manager yet.
	delete _savefileManager;
	_savefileManager = nullptr;
}

void HeadlessSystem::createMixer() {
	if (_mixer)
		return;
	// Silent: nothing ever asks it for samples.
	_mixer = new Audio::MixerImpl(44100, true, 1024);
	_mixer->setReady(true);
}

void HeadlessSystem::installAudioCD() {
	createMixer();
	if (!_audiocdManager)
		_audiocdManager = new DefaultAudioCDManager(_mixer);
}

void HeadlessSystem::initSize(uint width, uint height, const Graphics::PixelFormat *format) {
	TestSystem::initSize(width, height, format);
	_screenWidth = width;
	_screenHeight = height;
	_bytesPerPixel = format ? format->bytesPerPixel : 1;
	_format = format ? *format : Graphics::PixelFormat::createFormatCLUT8();
	// Every call blanks the screen, even at an unchanged size. 320x200 at 2 bytes a pixel gives
	// 128000 bytes.
	_screen.assign((size_t)width * height * _bytesPerPixel, 0);
}

void HeadlessPalette::setPalette(const byte *colors, uint start, uint num) {
	if (start >= 256)
		return;
	// The check above keeps 256 - start from wrapping. Start 250 with 10 colours is cut to 6,
	// which is 18 bytes from offset 750.
	num = std::min(num, 256 - start);
	memcpy(colours + 3 * start, colors, 3 * num);
	++setCount;
}

void HeadlessPalette::grabPalette(byte *colors, uint start, uint num) const {
	if (start >= 256)
		return;
	num = std::min(num, 256 - start);
	memcpy(colors, colours + 3 * start, 3 * num);
}

std::vector<byte> HeadlessSystem::screenRGB() const {
	std::vector<byte> rgb;
	if (_bytesPerPixel == 2 && _format.bytesPerPixel == 2) {
		rgb.reserve(_screen.size() / 2 * 3);
		for (size_t at = 0; at + 1 < _screen.size(); at += 2) {
			byte c[3];
			_format.colorToRGB(READ_UINT16(&_screen[at]), c[0], c[1], c[2]);
			rgb.insert(rgb.end(), c, c + 3);
		}
		return rgb;
	}
	// Depths other than 1 or 2 bytes give an empty result.
	if (_bytesPerPixel != 1)
		return rgb;
	rgb.reserve(_screen.size() * 3);
	for (byte p : _screen)
		rgb.insert(rgb.end(), palette.colours + 3 * p, palette.colours + 3 * p + 3);
	return rgb;
}

void HeadlessSystem::copyRectToScreen(const void *buf, int pitch, int x, int y, int w, int h) {
	if (!copyToScreen)
		return;
	// Recorded before the bounds check, so rectangles that are then dropped appear as well.
	// Nothing is clipped: on a 320-wide screen, x 316 with width 8 copies no pixels.
	copies.push_back(Common::Rect((int16)x, (int16)y, (int16)(x + w), (int16)(y + h)));
	if (x < 0 || y < 0 || w <= 0 || h <= 0 || (uint)(x + w) > _screenWidth || (uint)(y + h) > _screenHeight)
		return;
	const byte *src = (const byte *)buf;
	for (int row = 0; row < h; ++row)
		memcpy(&_screen[((size_t)(y + row) * _screenWidth + x) * _bytesPerPixel], src + (size_t)row * pitch,
		       (size_t)w * _bytesPerPixel);
}

void HeadlessSystem::fillScreen(uint32 col) {
	if (_bytesPerPixel == 1)
		std::fill(_screen.begin(), _screen.end(), (byte)col);
	else
		for (size_t i = 0; i + 1 < _screen.size(); i += 2) {
			// Stored in native byte order, as screenRGB reads it back.
			const uint16 c = (uint16)col;
			memcpy(&_screen[i], &c, 2);
		}
}

void HeadlessSystem::updateScreen() {
	++updateCount;
	// Runs before the clock moves, so the callback sees the time at which the update was asked
	// for.
	if (onUpdate)
		onUpdate();
	if (updateScreenCost)
		advanceMillis(updateScreenCost);
}

void HeadlessSystem::delayMillis(uint msecs) {
	if (msecs > maxDelay)
		maxDelay = msecs;
	TestSystem::delayMillis(msecs);
}

void HeadlessSystem::setMouseCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor,
                                    const Graphics::PixelFormat *format, const byte *, frac_t scaleX, frac_t scaleY) {
	const int bpp = format ? format->bytesPerPixel : 1;
	// A null buffer empties the picture, yet the other fields and the count are still updated.
	if (buf)
		cursor.pixels.assign((const byte *)buf, (const byte *)buf + (size_t)w * h * bpp);
	else
		cursor.pixels.clear();
	cursor.w = w;
	cursor.h = h;
	cursor.hotspotX = hotspotX;
	cursor.hotspotY = hotspotY;
	cursor.keyColor = keycolor;
	cursor.bytesPerPixel = bpp;
	cursor.scaleX = scaleX;
	cursor.scaleY = scaleY;
	++cursorCount;
}

// Only noted; the screen bytes stay where they are.
void HeadlessSystem::setShakePos(int shakeXOffset, int shakeYOffset) {
	shakes.push_back(Common::Point((int16)shakeXOffset, (int16)shakeYOffset));
}

Graphics::Surface *HeadlessSystem::lockScreen() {
	if (!lendScreen || _screen.empty())
		return nullptr;
	const Graphics::PixelFormat format =
	    _bytesPerPixel != 2 || _format.bytesPerPixel == 2 ? _format : Graphics::PixelFormat(2, 5, 6, 5, 0, 11, 5, 0, 0);
	// The surface borrows the screen's own memory, so writes land at once and unlocking has
	// nothing to copy. A later initSize may move that memory, so lock again after it. The pitch is
	// in bytes: 640 for 320 pixels of 2 bytes.
	_locked.init((int16)_screenWidth, (int16)_screenHeight, (int16)(_screenWidth * _bytesPerPixel), _screen.data(),
	             format);
	return &_locked;
}

// Returns the former state so that a caller can restore it.
bool HeadlessSystem::showMouse(bool visible) {
	const bool previous = mouseVisible;
	mouseVisible = visible;
	return previous;
}

} // namespace QuarnTest
