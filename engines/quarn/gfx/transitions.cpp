// Room transitions (block-line wipes, dissolves, scrolls), the screen shake and the
// flashlight of dark rooms. All of them work on the room area and block the main thread,
// waiting through the frame wait between their steps.

#include "common/endian.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace Quarn {

namespace {

// A wipe: how many steps, then four lines of (left, top, right, bottom) in blocks of 8 x 8,
// each with its deltas per step. A start of 24 is the last block row, 255 a line off screen.
struct TransitionRow {
	byte iterations;
	int8 deltas[16];
	byte start[16];
};

const TransitionRow kTransitionTable[6] = {
    // 0: a box closing in from the edges
    {13,
     {1, 1, -1, 1, -1, 1, -1, -1, 1, -1, -1, -1, 1, 1, 1, -1},
     {0, 0, 39, 0, 39, 0, 39, 24, 0, 24, 39, 24, 0, 0, 0, 24}},
    // 1: from the top down
    {25, {0, 1, 2, 1, 2, 0, 2, 1, 2, 0, 2, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 255, 0, 0, 0}},
    // 2: from the bottom up
    {25,
     {-2, -1, 0, -1, -2, -1, -2, 0, -2, -1, -2, 0, 0, 0, 0, 0},
     {39, 24, 39, 24, 39, 24, 39, 24, 38, 24, 38, 24, 255, 0, 0, 0}},
    // 3: from the bottom up, the other way
    {25,
     {0, -1, -2, -1, -2, 0, -2, -1, -2, 0, -2, -1, 0, 0, 0, 0},
     {0, 24, 39, 24, 39, 0, 39, 24, 38, 0, 38, 24, 255, 0, 0, 0}},
    // 4: a box opening from the centre
    {9, {-1, -1, 1, -1, -1, 1, 1, 1, -1, -1, -1, 1, 1, -1, 1, 1}, {7, 7, 32, 7, 7, 8, 32, 8, 7, 8, 7, 8, 32, 7, 32, 8}},
    // 5: vertical lines from the left
    {16, {2, 0, 2, 0, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 15, 1, 0, 1, 15, 255, 0, 0, 0, 255, 0, 0, 0}},
};

// The shake's vertical offsets, one step every 8 timer ticks.
const byte kShakeOffsets[8] = {0, 1, 2, 1, 0, 2, 3, 1};

// The pixels cleared from the outer edge in each row of a flashlight corner.
const byte kCorner16Bit[8] = {8, 6, 4, 3, 2, 2, 1, 1};
const byte kCornerTowns[8] = {7, 5, 4, 3, 2, 1, 1, 0};
const byte kCornerV1[8] = {8, 6, 4, 4, 2, 2, 2, 0};
const byte kCornerOther[8] = {8, 5, 4, 3, 2, 1, 1, 0};

// The effects that showing and clearing the room area share; false for any other number.
bool sharedEffect(QuarnEngine &vm, int effect) {
	switch (effect) {
		case 1:
		case 2:
		case 3:
		case 4:
		case 5:
		case 6:
			vm.transitionEffect(effect - 1);
			return true;
		case 128:
			vm.unkindEffect();
			return true;
		// 134 dissolves single pixels, 135 columns one pixel wide and as high as the room area.
		case 134:
		case 135:
			// The Macintosh screen has no dissolve.
			if (!vm._macScreen)
				vm.dissolveEffect(1, effect == 134 ? 1 : vm._virtscr[kRoomScreen].h);
			return true;
		default:
			return false;
	}
}

} // namespace

// The delay for waitForTimer between two steps. A script variable overrides the platform defaults
// when its number is not 0xFF and lies within the allocated variables, except for Zak's wipes on
// the Amiga, which return before it is read.
int QuarnEngine::effectDelay(bool scroll) const {
	const bool amiga = _game.platform == Common::kPlatformAmiga;
	if (!scroll && amiga && _game.id == GID_ZAK)
		return 4;
	int v;
	if (VAR_FADE_DELAY != 0xFF && _quarnVars && VAR_FADE_DELAY < _numVariables)
		v = _quarnVars[VAR_FADE_DELAY];
	else if (scroll)
		v = 4;
	else if (_game.platform == Common::kPlatformC64)
		v = 6;
	else
		v = _game.version >= 2 ? 4 : 0;
	// Integer division rounds up to whole groups of four, each worth 10: a delay of 4 gives 10, a
	// delay of 6 gives 20, and 0 stays 0.
	if (amiga)
		v = (v + 3) / 4 * 10;
	return v;
}

void QuarnEngine::fadeIn(int effect) {
	if (_game.id == GID_MANIAC && _game.platform == Common::kPlatformAmiga) {
		_screenEffectDue = false;
		_screenEffectFlag = true;
		return;
	}
	// The effect draws layer 0 where the scroll will have left it.
	towns_awaitScrollPosition(0, 0);
	// The colours have to be in place before the effect starts to show the picture.
	updatePalette();

	// These wipes mark strips themselves as their lines reach them. Strips marked earlier would
	// otherwise be shown ahead of the wipe.
	if (effect >= 1 && effect <= 6)
		_virtscr[kRoomScreen].clearDirty();
	// Effects 130 to 133 map to scroll directions 3 down to 0.
	if (effect >= 130 && effect <= 133)
		scrollEffect(133 - effect);
	else if (effect != 0 && effect != 129 && !sharedEffect(*this, effect))
		error("Unknown screen effect, %d", effect);
	_screenEffectFlag = true;
}

// Blanks the room buffer and then runs the effect over it, so the same routines that show a
// picture also clear it. The drawing depends on _screenEffectFlag, which fadeIn sets and this
// method clears: a second call in a row blanks and draws nothing in the room buffer.
void QuarnEngine::fadeOut(int effect) {
	if (_game.id == GID_MANIAC && _game.platform == Common::kPlatformAmiga) {
		_screenEffectDue = false;
		_screenEffectFlag = false;
		return;
	}
	towns_awaitScrollPosition(0, 0);
	VirtScreen &vs = _virtscr[kRoomScreen];
	vs.setDirtyRange(0, 0);
	_camera.lastX = _camera.curX;

	if (_game.version == 3 && _game.platform == Common::kPlatformFMTowns && _textSurface.getPixels()) {
		const int m = _textSurfaceMultiplier;
		// Both edges are held to the text surface, so a room area reaching below it clears what
		// exists and no more.
		const int top = MIN<int>(vs.top * m, _textSurface.h), bottom = MIN<int>((vs.top + vs.h) * m, _textSurface.h);
		if (bottom > top)
			memset(_textSurface.getBasePtr(0, top), 0, (size_t)_textSurface.pitch * (bottom - top));
	}
	if (_game.version == 0)
		updateDirtyScreen(kUpperBand);

	if (_screenEffectFlag && effect != 0) {
		const byte blank = _game.platform == Common::kPlatformNES ? 29 : 0;
		// The room area's buffer has spare rows after the last for the scroll offset.
		const size_t from = (size_t)vs.scrollX * vs.format.bytesPerPixel, held = (size_t)vs.pitch * (vs.h + 4);
		if (from < held)
			memset((byte *)vs.getPixels() + from, blank, MIN<size_t>((size_t)vs.pitch * vs.h, held - from));

		// 129 has no animation: the blanked area is marked whole, drawn and composed at once.
		if (effect == 129) {
			vs.setDirtyRange(0, vs.h);
			updateDirtyScreen(kRoomScreen);
			towns_refreshLayers();
		} else if (!sharedEffect(*this, effect)) {
			error("fadeOut: default case %d", effect);
		}
	}
	_screenEffectFlag = false;
}

// Moves four lines over the room area in blocks of 8 x 8 and shows what they touch. A line with
// equal top and bottom is horizontal and spans strips; one with top above bottom is vertical and
// covers a single strip.
void QuarnEngine::transitionEffect(int row) {
	assert(row >= 0 && row < 6);
	VirtScreen &vs = _virtscr[kRoomScreen];
	const TransitionRow &t = kTransitionTable[row];
	const int height = MIN<int>(vs.h, _screenHeight);
	const int rows = height / 8;

	int iterations = t.iterations;
	// The step count follows the room's height here: at 128 rows the two box wipes take 143 / 16 =
	// 8 steps, as their edges move from both sides, and the others take 16.
	if (_game.version <= 2 && _game.platform != Common::kPlatformNES)
		iterations = (row == 0 || row == 4) ? (height + 15) / 16 : height / 8;

	int line[16];
	// The table's 24 stands for the last row of whatever height there is: 144 pixels make 18 block
	// rows, so it becomes 17.
	for (int i = 0; i < 16; ++i)
		line[i] = t.start[i] == 24 ? rows - 1 : t.start[i];

	// A line that reaches the last block row would mark rows below the room area.
	auto markStripRows = [&vs](int strip, int from, int to) {
		vs.dirtyTop[strip] = (uint16)MIN<int>(from, vs.h);
		vs.dirtyBottom[strip] = (uint16)MIN<int>(to, vs.h);
	};
	const int delay = effectDelay(false);
	for (int it = 0; it < iterations; ++it) {
		for (int j = 0; j < 4; ++j) {
			const int left = line[4 * j], top = line[4 * j + 1], right = line[4 * j + 2], bottom = line[4 * j + 3];
			if (top == bottom) {
				// A line parked at 255 has left above right, so this loop does not run for it.
				// Strips and rows that have moved outside the area are skipped one by one.
				for (int l = left; l <= right; ++l) {
					if (l < 0 || l >= _gdi->_numStrips || top < 0 || top >= rows)
						continue;
					markStripRows(l, top * 8 + _viewTop, top * 8 + 8 + _viewTop);
				}
				updateDirtyScreen(kRoomScreen);
			} else if (left >= 0 && left < _gdi->_numStrips && top < bottom) {
				// The row at bottom belongs to the line, hence the extra 8. Box sides whose ends
				// have crossed have top below bottom and no longer get here.
				markStripRows(left, MAX(top, 0) * 8 + _viewTop, MIN(bottom, rows) * 8 + 8 + _viewTop);
				updateDirtyScreen(kRoomScreen);
			}
		}
		for (int i = 0; i < 16; ++i)
			line[i] += t.deltas[i];
		// Fast mode drops the waits but still draws the steps, so the picture ends up the same.
		if (!_fastMode)
			waitForTimer(delay);
	}
}

// Shows the room area in blocks taken in random order. Block patterns store a buffer offset, y *
// pitch + x; the pixel pattern stores a running pixel number over w. The two have to be taken
// apart with the matching divisor further down.
void QuarnEngine::dissolveEffect(int blockWidth, int blockHeight) {
	VirtScreen &vs = _virtscr[kRoomScreen];
	if (blockWidth <= 0 || blockHeight <= 0 || vs.w <= 0 || vs.h <= 0)
		return;
	const int w = vs.w, h = vs.h;
	// Rounded up, so a partial block at the right or bottom edge is counted too: 130 rows in
	// blocks of 4 make 33.
	const int columns = (w + blockWidth - 1) / blockWidth, rows = (h + blockHeight - 1) / blockHeight;
	const int n = columns * rows;
	int *offsets = (int *)malloc(sizeof(int) * (size_t)n);
	if (!offsets)
		error("dissolveEffect: out of memory");

	const bool pixels = blockWidth == 1 && blockHeight == 1;
	if (!pixels) {
		int k = 0;
		for (int x = 0; x < w; x += blockWidth)
			for (int y = 0; y < h; y += blockHeight)
				offsets[k++] = y * vs.pitch + x;
		// Shuffles by exchanging entries, so the list keeps the same offsets and no block is lost
		// or drawn twice.
		for (int i = 0; i < n - 1; ++i) {
			const int r = (int)_rnd.getRandomNumber((uint32)i);
			const int before = offsets[i + 1];
			offsets[i + 1] = offsets[r];
			offsets[r] = before;
		}
	} else {
		for (int i = 0; i < n; ++i)
			offsets[i] = i;
		for (int i = 1; i < n; ++i) {
			const int r = (int)_rnd.getRandomNumber((uint32)(i - 1));
			// Entry i still holds i at this point, so these two assignments are an exchange as
			// well.
			offsets[i] = offsets[r];
			offsets[r] = i;
		}
	}

	const int waitTicks = _game.platform == Common::kPlatformAmiga ? 4 : 1;
	// Paces the pixel pattern: 320 x 144 pixels make 46080 / 18 = 2560 between waits. Below 8
	// rows, rows / 8 would be zero and could not divide, and the minimum of 1 keeps the remainder
	// test below valid.
	const int pixelsPerWait = rows < 8 ? MAX(n / 18, 1) : MAX(n / (rows / 8), 1);
	for (int i = 0; i < n; ++i) {
		// The pixel pattern counts pixels, not rows of a pitch.
		const int x = pixels ? offsets[i] % w : offsets[i] % vs.pitch;
		const int y = pixels ? offsets[i] / w : offsets[i] / vs.pitch;
		// Blocks at the right and bottom edges are cut to the room area.
		const int bw = MIN(blockWidth, w - x), bh = MIN(blockHeight, h - y);
		if (bw > 0 && bh > 0) {
			if (_game.platform == Common::kPlatformFMTowns)
				towns_drawStripToScreen(&vs, x, y + vs.top, x, y, bw, bh);
			else if (blockWidth % 4)
				copyRoomAreaToScreen(x, y, x, vs.top + y, bw, bh);
			else
				drawStripToScreen(&vs, x, bw, y, y + bh);
		}
		// Block patterns wait when an offset is below h, which picks blocks of the top row. With a
		// pitch of 320, a height of 144 and 8-pixel blocks these are x = 0, 8 and so on to 136: 18
		// waits, scattered by the shuffle.
		if (pixels ? (i + 1) % pixelsPerWait == 0 : offsets[i] < h)
			waitForTimer(waitTicks);
	}
	free(offsets);
}

void QuarnEngine::unkindEffect() {
	if (_game.id == GID_LOOM && _game.version == 4) {
		if (!_macScreen)
			dissolveEffect(1, 1);
	} else if (_game.id == GID_LOOM && _game.platform == Common::kPlatformPCEngine) {
		if (!_macScreen)
			dissolveEffect(8, 8);
	} else if (_game.platform == Common::kPlatformMacintosh) {
		// Macintosh games of other versions that get this far show no effect.
		if (_game.version == 3)
			transitionEffect(0);
	} else if (!_macScreen) {
		dissolveEffect(8, 4);
	}
}

// Directions 0 to 3 move the old picture up, down, left and right, while bands of 8 pixels of the
// new one fill the edge that opens. The move has to come before the band, or it would carry the
// fresh band along.
void QuarnEngine::scrollEffect(int dir) {
	VirtScreen &vs = _virtscr[kRoomScreen];
	const bool towns = _game.platform == Common::kPlatformFMTowns;
	if (towns && _enableSmoothScrolling && (dir == 2 || dir == 3)) {
		towns_scrollTransition(dir == 2 ? -1 : 1);
		return;
	}
	const int m = (_game.platform == Common::kPlatformMacintosh && _macScreen) ? 2 : _textSurfaceMultiplier;
	const int w = vs.w, h = vs.h;
	const int limit = dir < 2 ? h : w;
	const int delay = effectDelay(true);
	const int step = 8;

	// A band of the room area goes to the system screen at (dx, dy) of the room area. moveScreen
	// moves the room area's rows, not the screen's from row 0, so the edge it opens lies at the
	// room area's own last or first rows: counted from the system screen's top instead, a band
	// would land `top` rows inside the moved picture and leave the opened edge stale.
	auto copyBand = [&](int sx, int sy, int dx, int dy, int bw, int bh) {
		if (towns)
			towns_drawStripToScreen(&vs, dx, vs.top + dy, sx, sy, bw, bh);
		else if (_macScreen)
			mac_drawStripToScreen(&vs, sy, dx, vs.top + dy, bw, bh);
		else
			copyRoomAreaToScreen(sx, sy, dx, vs.top + dy, bw, bh);
	};

	// p runs one pixel ahead of whole bands: at p = 9, direction 0 takes source rows 1 to 8 and
	// direction 1 starts at row h - 9.
	for (int p = step + 1; p < limit; p += step) {
		switch (dir) {
			case 0:
				moveScreen(0, -step * m, h * m);
				copyBand(0, p - step, 0, h - step, w, step);
				break;
			case 1:
				moveScreen(0, step * m, h * m);
				copyBand(0, h - p, 0, 0, w, step);
				break;
			case 2:
				moveScreen(-step * m, 0, h * m);
				copyBand(p - step, 0, w - step, 0, step, h);
				break;
			case 3:
				moveScreen(step * m, 0, h * m);
				copyBand(w - p, 0, 0, 0, step, h);
				break;
			default:
				break;
		}
		waitForTimer(delay);
	}
}

void QuarnEngine::copyRoomAreaToScreen(int sx, int sy, int dx, int dy, int w, int h) {
	VirtScreen &vs = _virtscr[kRoomScreen];
	if (w <= 0 || h <= 0)
		return;
	// Without dithering, or when the composition buffer cannot hold w * h bytes, the pixels go to
	// the screen as they are.
	if (!_egaDithering || !_compositeBuf || (uint32)w * h > _compositeBufSize) {
		_system->copyRectToScreen(vs.getPixels(sx, sy), vs.pitch, dx, dy, w, h);
		return;
	}
	// The dithering reads packed rows, as the screen update composes them.
	for (int row = 0; row < h; ++row)
		memcpy(_compositeBuf + row * w, vs.getPixels(sx, sy + row), (size_t)w);
	int pitch = w;
	const byte *out = ditherEGA(pitch, dx, dy, w, h);
	_system->copyRectToScreen(out, pitch, dx, dy, w, h);
}

void QuarnEngine::moveScreen(int dx, int dy, int height) {
	Graphics::Surface *screen = _system->lockScreen();
	if (!screen)
		return;
	const int bpp = screen->format.bytesPerPixel;
	// With EGA dithering the screen is twice as large both ways, so the room's top is doubled here
	// and the distances and height below.
	int top = _virtscr[kRoomScreen].top * (_egaDithering ? 2 : 1);
	if (_macScreen) {
		// On the Macintosh screen the move covers the rows from the top of the surface, with the
		// draw offset included at both ends.
		height += 2 * _macScreenDrawOffset;
		top = 0;
	} else if (_egaDithering) {
		dx *= 2;
		dy *= 2;
		height *= 2;
	}
	height = MIN<int>(height, screen->h - top);
	const int w = screen->w;
	// A shift as large as the area would leave nothing of the old picture, so no rows are moved
	// then.
	if (height > 0 && ABS(dy) < height && ABS(dx) < w) {
		byte *base = (byte *)screen->getBasePtr(0, top);
		// Rows are walked so that a source row is read before it is overwritten. With dy = -8, row
		// 0 takes row 8 and the walk goes down; with dy = 8 it has to start at the bottom.
		if (dy < 0) {
			for (int y = 0; y < height + dy; ++y)
				memmove(base + y * screen->pitch, base + (y - dy) * screen->pitch, (size_t)w * bpp);
		} else if (dy > 0) {
			for (int y = height - 1; y >= dy; --y)
				memmove(base + y * screen->pitch, base + (y - dy) * screen->pitch, (size_t)w * bpp);
		}
		if (dx) {
			for (int y = 0; y < height; ++y) {
				byte *row = base + y * screen->pitch;
				// Source and target overlap within the row, which is why this needs memmove.
				if (dx < 0)
					memmove(row, row - dx * bpp, (size_t)(w + dx) * bpp);
				else
					memmove(row + dx * bpp, row, (size_t)(w - dx) * bpp);
			}
		}
	}
	// The move has dragged picture rows into the margins above and below, so both are blacked out
	// again.
	if (_macScreen) {
		const int bar = MIN<int>(2 * _macScreenDrawOffset, screen->h);
		for (int y = 0; y < bar; ++y) {
			memset(screen->getBasePtr(0, y), 0, (size_t)w * bpp);
			if (screen->h - 1 - y >= 0)
				memset(screen->getBasePtr(0, screen->h - 1 - y), 0, (size_t)w * bpp);
		}
	}
	_system->unlockScreen();
}

void QuarnEngine::setShake(bool on) {
	if (on != _shakeEnabled)
		_fullRedraw = true;
	_shakeEnabled = on;
	_shakeFrame = 0;
	_system->setShakePos(0, 0);
}

void QuarnEngine::updateScreenShake() {
	if (!_shakeEnabled) {
		if (_shakeFrame != 0) {
			_shakeFrame = 0;
			_system->setShakePos(0, 0);
		}
		_shakeNextTick = _shakeTickCarry = 0;
		return;
	}
	const uint32 now = _system->getMillis();
	// A tick of 0 means the shake has just begun, and its first step is due at once.
	if (_shakeNextTick == 0)
		_shakeNextTick = now;
	const int scale = (_egaDithering ? 2 : 1) * _textSurfaceMultiplier;
	const double freq = _shakeTimerFrequency > 0 ? _shakeTimerFrequency : 240.0;
	// The signed difference keeps the comparison right when the millisecond counter wraps. Steps
	// missed since the last call are run through here, so the shake keeps its speed when calls
	// come late.
	while ((int32)(now - _shakeNextTick) >= 0) {
		_shakeFrame = (_shakeFrame + 1) % 8;
		_system->setShakePos(0, -kShakeOffsets[_shakeFrame] * scale);
		// Eight ticks at 240 Hz are 33333 microseconds. The tick advances by 33 ms and the
		// remaining 333 are carried; after three steps the carry is 999, and the fourth step takes
		// 34 ms, so rounding does not slow or speed the shake over time.
		const uint32 us = (uint32)(8 * 1000000 / freq) + _shakeTickCarry;
		_shakeNextTick += us / 1000;
		_shakeTickCarry = us % 1000;
	}
}

void QuarnEngine::drawFlashlight() {
	VirtScreen &vs = _virtscr[kRoomScreen];
	const byte blank = _game.platform == Common::kPlatformNES ? 29 : 0;
	const int bpp = vs.format.bytesPerPixel;

	// The light drawn last time is blanked from its stored rectangle before a new position is
	// worked out, and also when the flashlight has since been switched off.
	if (_flashlight.isDrawn) {
		for (int y = 0; y < _flashlight.height; ++y)
			memset(vs.getPixels(_flashlight.x, _flashlight.y + y), blank, (size_t)_flashlight.width * bpp);
		markRectAsDirty(kRoomScreen, _flashlight.x, _flashlight.x + _flashlight.width, _flashlight.y,
		                _flashlight.y + _flashlight.height, kUsageBitDirty);
		_flashlight.isDrawn = false;
	}
	if (_flashlight.xStrips == 0 || _flashlight.yStrips == 0)
		return;

	int x, y;
	if (_game.id == GID_MANIAC || _game.id == GID_ZAK) {
		x = _mouse.x + vs.scrollX;
		y = _mouse.y - vs.top;
	} else {
		Actor *a = derefActor(VAR(VAR_EGO), "drawFlashlight");
		x = a->getRealPos().x;
		y = a->getRealPos().y;
		// Actor positions in these versions count units of 8 x 2 pixels.
		if (_game.version <= 2) {
			x *= 8;
			y *= 2;
		}
	}

	// A flashlight wider or taller than the room area lights all of it and no more.
	const int areaWidth = _gdi->_numStrips * 8, areaHeight = vs.h;
	int width = MIN<int>(_flashlight.xStrips * 8, areaWidth), height = MIN<int>(_flashlight.yStrips * 8, areaHeight);
	// Half the light's width is 4 pixels a strip, so this centres it on the strip boundary. A
	// position of 103 with 10 strips and no scroll gives 96 - 40 = 56, and the light covers 56 to
	// 135.
	x = (x & ~7) - _flashlight.xStrips * 4 - _firstVisibleStrip * 8;
	y = (_game.platform == Common::kPlatformFMTowns ? y : (y & ~1)) - _flashlight.yStrips * 4;
	if (_game.id == GID_LOOM && _game.version == 3) {
		x += 4;
		y -= 12;
	}
	if (x < 0)
		x = 0;
	// Width and height were capped to the area before, so moving the light back from the far edge
	// cannot make x or y negative.
	if (x + width > areaWidth)
		x = areaWidth - width;
	if (y < 0)
		y = 0;
	if (y + height > areaHeight)
		y = areaHeight - height;
	if (width <= 0 || height <= 0)
		return;
	_flashlight.x = x;
	_flashlight.y = y;
	_flashlight.width = width;
	_flashlight.height = height;

	for (int i = x / 8; i < (x + width) / 8; ++i) {
		assert(0 <= i && i < _gdi->_numStrips && "0 <= i && i < _gdi->_numStrips");
		setGfxUsageBit(_firstVisibleStrip + i, kUsageBitDirty);
		vs.dirtyTop[i] = 0;
		vs.dirtyBottom[i] = (uint16)vs.h;
	}

	// The back buffer holds the full picture; copying the rectangle over the blanked front buffer
	// is what lights it.
	for (int row = 0; row < height; ++row)
		memcpy(vs.getPixels(x, y + row), vs.getBackPixels(x, y + row), (size_t)width * bpp);

	const bool noCorners = _game.platform == Common::kPlatformApple2GS || _game.platform == Common::kPlatformC64 ||
	                       _game.platform == Common::kPlatformNES;
	// The corner tables are eight rows high and up to eight pixels wide, so smaller lights keep
	// square corners.
	if (!noCorners && width >= 8 && height >= 8) {
		const byte *corner = bpp == 2                                     ? kCorner16Bit
		                     : _game.platform == Common::kPlatformFMTowns ? kCornerTowns
		                     : _game.version == 1                         ? kCornerV1
		                                                                  : kCornerOther;
		for (int k = 0; k < 8; ++k) {
			const int n = corner[k];
			if (!n)
				continue;
			// k counts inwards from the top and bottom edges together: in a light 16 rows high, k
			// = 0 trims rows 0 and 15, and k = 7 trims rows 7 and 8.
			const int rowsAt[2] = {y + k, y + height - 1 - k};
			for (int r : rowsAt) {
				memset(vs.getPixels(x, r), 0, (size_t)n * bpp);
				memset(vs.getPixels(x + width - n, r), 0, (size_t)n * bpp);
			}
		}
	}

	markRectAsDirty(kRoomScreen, x, x + width, y, y + height, kUsageBitDirty);
	_flashlight.isDrawn = true;
}

} // namespace Quarn
