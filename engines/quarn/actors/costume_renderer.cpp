// The cel drawing core that every costume renderer shares: placing a run-length cel on the
// screen with its scaling and clipping, skipping the columns left of the screen, and the
// column-ordered run decoder with its mask, shadow and hit-test rules.
//
// Cel data comes from the game: runs are read only up to the end the caller gives, and a cel
// whose data ends early draws what it holds. Positions off the screen are kept as offsets and
// only those inside it are written.

#include "engines/quarn/actors/costume.h"

#include "common/endian.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/actors/cel_cache.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

namespace {

// Bit i moves to bit 7 - i, so 0x01 becomes 0x80 and 0x06 becomes 0x60. Bits above the low eight
// are dropped, since the loop never tests them.
constexpr byte bitReverse(int v) {
	int r = 0;
	for (int i = 0; i < 8; ++i)
		if (v & (1 << i))
			r |= 0x80 >> i;
	return (byte)r;
}

// Thresholds for shrinking a cel: a row or column is kept when its entry is below the scale. The
// lower half is listed, the upper half computed, so t[129] is 0x80 and t[255] is 0xFE.
struct SmallScaleTable {
	byte t[256];
	constexpr SmallScaleTable() : t() {
		constexpr byte low[128] = {
		    0xFF, 0xFD, 0x7D, 0xBD, 0x3D, 0xDD, 0x5D, 0x9D, 0x1D, 0xED, 0x6D, 0xAD, 0x2D, 0xCD, 0x4D, 0x8D, // 0x00
		    0x0D, 0xF5, 0x75, 0xB5, 0x35, 0xD5, 0x55, 0x95, 0x15, 0xE5, 0x65, 0xA5, 0x25, 0xC5, 0x45, 0x85, // 0x10
		    0x05, 0xF9, 0x79, 0xB9, 0x39, 0xD9, 0x59, 0x99, 0x19, 0xE9, 0x69, 0xA9, 0x29, 0xC9, 0x49, 0x89, // 0x20
		    0x09, 0xF1, 0x71, 0xB1, 0x31, 0xD1, 0x51, 0x91, 0x11, 0xE1, 0x61, 0xA1, 0x21, 0xC1, 0x41, 0x81, // 0x30
		    0x01, 0xFB, 0x7B, 0xBB, 0x3B, 0xDB, 0x5B, 0x9B, 0x1B, 0xEB, 0x6B, 0xAB, 0x2B, 0xCB, 0x4B, 0x8B, // 0x40
		    0x0B, 0xF3, 0x73, 0xB3, 0x33, 0xD3, 0x53, 0x93, 0x13, 0xE3, 0x63, 0xA3, 0x23, 0xC3, 0x43, 0x83, // 0x50
		    0x03, 0xF7, 0x77, 0xB7, 0x37, 0xD7, 0x57, 0x97, 0x17, 0xE7, 0x67, 0xA7, 0x27, 0xC7, 0x47, 0x87, // 0x60
		    0x07, 0xEF, 0x6F, 0xAF, 0x2F, 0xCF, 0x4F, 0x8F, 0x0F, 0xDF, 0x5F, 0x9F, 0x1F, 0xBF, 0x3F, 0x7F, // 0x70
		};
		for (int i = 0; i < 128; ++i)
			t[i] = low[i];
		// The upper half is the bit reversal of its offset into the half.
		for (int i = 128; i < 256; ++i)
			t[i] = bitReverse(i - 128);
	}
};

// The same 256 bit-reversed thresholds three times over. Neighbouring entries lie far apart, which
// spreads the dropped rows: from index 0 the values run 0, 128, 64, 192, so a scale of 128 keeps
// every second one.
struct BigScaleTable {
	byte t[768];
	constexpr BigScaleTable() : t() {
		for (int i = 0; i < 768; ++i)
			t[i] = bitReverse(i & 255);
		// Bit reversal gives 0xFF at both places, which is not below a scale of 255; 0xFE is, so
		// at 255 these two steps are kept.
		t[255] = t[511] = 0xFE;
	}
};

constexpr SmallScaleTable kSmall;
constexpr BigScaleTable kBig;

// Zero gives -1, which does no harm here: the callers use it inside loops that run ABS(v) times,
// so not at all for zero.
inline int sign(int v) {
	return v > 0 ? 1 : -1;
}

// Clamps instead of wrapping: 40000 becomes 32767, not a negative edge that would turn a rectangle
// inside out.
inline int16 toInt16(int v) {
	return (int16)CLIP<int>(v, -32768, 32767);
}

} // namespace

const byte kSmallCostumeScaleTable[256] = {
#define ROW(n)                                                                                                         \
	kSmall.t[n], kSmall.t[n + 1], kSmall.t[n + 2], kSmall.t[n + 3], kSmall.t[n + 4], kSmall.t[n + 5], kSmall.t[n + 6], \
	    kSmall.t[n + 7]
    ROW(0),   ROW(8),   ROW(16),  ROW(24),  ROW(32),  ROW(40),  ROW(48),  ROW(56),  ROW(64),  ROW(72),  ROW(80),
    ROW(88),  ROW(96),  ROW(104), ROW(112), ROW(120), ROW(128), ROW(136), ROW(144), ROW(152), ROW(160), ROW(168),
    ROW(176), ROW(184), ROW(192), ROW(200), ROW(208), ROW(216), ROW(224), ROW(232), ROW(240), ROW(248)
#undef ROW
};

const byte kBigCostumeScaleTable[768] = {
#define ROW(n)                                                                                                         \
	kBig.t[n], kBig.t[n + 1], kBig.t[n + 2], kBig.t[n + 3], kBig.t[n + 4], kBig.t[n + 5], kBig.t[n + 6], kBig.t[n + 7]
#define ROWS64(n) ROW(n), ROW(n + 8), ROW(n + 16), ROW(n + 24), ROW(n + 32), ROW(n + 40), ROW(n + 48), ROW(n + 56)
    ROWS64(0),   ROWS64(64),  ROWS64(128), ROWS64(192), ROWS64(256), ROWS64(320), ROWS64(384),
    ROWS64(448), ROWS64(512), ROWS64(576), ROWS64(640), ROWS64(704)
#undef ROWS64
#undef ROW
};

BaseCostumeRenderer::BaseCostumeRenderer(QuarnEngine *vm) : _vm(vm), _celCache(new CelCache()) {}
// Defined here, where cel_cache.h is included, so that CelCache is a complete type when the
// pointer deletes it.
BaseCostumeRenderer::~BaseCostumeRenderer() {}

// Turning the cache off frees it, and byleRLEDecode then decodes each cel itself. Turning it on
// again while it exists keeps what it holds.
void BaseCostumeRenderer::setCelCacheEnabled(bool enabled) {
	if (!enabled)
		_celCache.reset();
	else if (!_celCache)
		_celCache.reset(new CelCache());
}

// Sets up the output window that placeCel and the decoders work in, then draws the limbs and
// returns their results or-ed together. It adds to _posX, so the position has to be set afresh
// before each call.
byte BaseCostumeRenderer::drawCostume(const VirtScreen &vs, int numStrips, const Actor *a, bool drawToBackBuf) {
	byte *buffer = drawToBackBuf ? vs.backBuffer : (byte *)vs.pixels;
	const int bpp = vs.format.bytesPerPixel ? vs.format.bytesPerPixel : 1;
	if (!buffer)
		return 0;
	const int xstart = vs.scrollX;
	_out.pitch = vs.pitch;
	_out.h = vs.h;
	_out.bytesPerPixel = (byte)bpp;
	_out.w = vs.pitch / bpp;
	// The window starts at the strip that holds the screen's first column.
	_out.pixels = buffer + xstart * bpp - (xstart & 7);
	// With scrollX 19 and one byte per pixel the window starts at column 16, so the costume moves
	// 3 columns right to stay in place on the screen.
	_posX += xstart & 7;
	_numStrips = numStrips;

	const GameSettings &game = _vm->_game;
	// The starting point for the limbs' moves. A renderer may add each cel's move to it, as
	// V0CostumeRenderer::drawLimb does, so it is set again for each costume or the moves would
	// carry over to the next.
	if ((game.features & GF_OLD_BUNDLE) && game.version >= 2) {
		_moveX = -72;
		_moveY = -100;
	} else {
		_moveX = _moveY = 0;
	}

	byte result = 0;
	// The order matters: later limbs paint over earlier ones, and a limb's move can shift those
	// after it.
	for (int limb = 0; limb < 16; ++limb)
		result |= drawLimb(a, limb);
	return result;
}

// Turns the costume position in st and the cel's move into a screen rectangle, reports it, clips
// it and leaves st ready for the decoder. The result is 0 when nothing shows, 1 when columns were
// cut at a side and 2 otherwise; decode, not the result, says whether to go on drawing.
byte BaseCostumeRenderer::placeCel(int xMoveCur, int yMoveCur, int numColors, int scaleStart, bool rowForm,
                                   bool twoBitForm, CelDrawState &st, bool &decode) {
	const int m = st.scaleIndexMask;
	const byte *table = st.scaleTable;

	// A run byte holds the colour in its high bits and the length in its low bits. 0xA3 has length
	// 3 in all three forms, with colour 20 for 32 colours, 40 for 64 and 10 for the rest.
	if (numColors == 32) {
		st.runMask = 7;
		st.colorShift = 3;
	} else if (numColors == 64) {
		st.runMask = 3;
		st.colorShift = 2;
	} else {
		st.runMask = 15;
		st.colorShift = 4;
	}
	st.bounds.left = 0;
	st.bounds.top = 0;
	st.bounds.right = toInt16(_out.w);
	st.bounds.bottom = toInt16(_out.h);
	const Common::Rect &b = st.bounds;

	int skip = 0;
	int left, right, top, bottom;
	int startX = scaleStart & m, startY = scaleStart & m;

	// Unscaled, the move applies as it stands. A mirrored cel grows right from x and a plain one
	// left: at x 100 with width 24 the edges are 100 and 124, or 76 and 100.
	if (_scaleX == 255 && _scaleY == 255) {
		st.y += yMoveCur;
		if (_mirror) {
			st.x += xMoveCur;
			left = st.x;
			right = st.x + _celWidth;
		} else {
			st.x -= xMoveCur;
			left = st.x - _celWidth;
			right = st.x;
		}
		top = st.y;
		bottom = st.y + _celHeight;
	} else {
		// The move counts the table from before the start; the columns count from the start.
		const int mx = ABS(xMoveCur);
		// A scaled move shrinks as the cel does: of its mx steps, only those whose table entry is
		// below _scaleX shift the position.
		if (_mirror) {
			int j = (scaleStart - mx) & m;
			for (int i = 0; i < mx; ++i, ++j)
				if (table[j & m] < _scaleX)
					st.x += sign(xMoveCur);
			left = right = st.x;
			j = startX;
			for (int i = 0; i < _celWidth; ++i, ++j) {
				// While the cel is still left of the screen, startX follows the table index of the
				// latest column counted in skip.
				if (right < 0) {
					++skip;
					startX = j & m;
				}
				if (table[j & m] < _scaleX)
					++right;
			}
		} else {
			// The plain direction walks the table downwards, as its columns run leftwards on the
			// screen.
			int j = (scaleStart + mx) & m;
			for (int i = 0; i < mx; ++i, --j)
				if (table[j & m] < _scaleX)
					st.x -= sign(xMoveCur);
			left = right = st.x;
			j = startX;
			for (int i = 0; i < _celWidth; ++i, --j) {
				if (left >= b.right) {
					++skip;
					startX = j & m;
				}
				if (table[j & m] < _scaleX)
					--left;
			}
		}
		// The last column counted is the one to start with, as startX is its index. Three columns
		// found outside give a skip of 2, and decoding begins at the third.
		if (skip > 0)
			--skip;

		const int my = ABS(yMoveCur);
		startY = (scaleStart - my) & m;
		int j = startY;
		for (int i = 0; i < my; ++i, ++j)
			if (table[j & m] < _scaleY)
				st.y += sign(yMoveCur);
		top = bottom = st.y;
		// The rows count from startY, where the move began, and scaleYIndex hands the same index
		// to the decoder so both drop the same rows. At scale 128, ten rows from index 0 of the
		// big table make the cel five rows high.
		j = startY;
		for (int i = 0; i < _celHeight; ++i, ++j)
			if (table[j & m] < _scaleY)
				++bottom;
	}

	st.scaleXIndex = startX;
	st.scaleYIndex = startY;
	st.columnsLeft = _celWidth;
	// This is the step on the screen and, outside version 4, in the scale table as well.
	st.scaleXStep = _mirror ? 1 : -1;

	clipHook(b);
	Common::Rect rect;
	rect.left = toInt16(left);
	rect.right = toInt16(right);
	rect.top = toInt16(top);
	rect.bottom = toInt16(bottom);
	// Called before the visibility test, so a cel off the screen is reported too. If decode is
	// false afterwards, the placing was all that was wanted.
	markAsDirty(rect, st, decode);
	if (!decode)
		return 0;

	if (top >= b.bottom || bottom <= b.top || left >= b.right || right <= b.left) {
		decode = false;
		return 0;
	}

	// Columns beyond the edge the cel starts from are stepped over; columns beyond the edge it
	// runs towards are only not drawn.
	st.repLen = 0;
	const bool scaled = !(_scaleX == 255 && _scaleY == 255);
	int edgeX, over;
	if (_mirror) {
		if (!scaled)
			skip = b.left - st.x;
		edgeX = b.left;
		over = right - b.right;
	} else {
		// An unscaled plain cel at x 325 on a screen 320 wide skips 5 columns, or 6 for AKOS.
		if (!scaled)
			skip = st.x - b.right + (_akosRendering ? 1 : 0);
		edgeX = b.right - 1;
		over = b.left - left - (twoBitForm ? 8 : 1);
	}
	byte flag = 2;
	if (skip > 0) {
		flag = 1;
		// skipCelColumns reads column-ordered runs, so for the other two forms columnsLeft and x
		// stay as they are here and only the result tells of the cut.
		if (!rowForm && !twoBitForm) {
			st.columnsLeft -= skip;
			if (!skipCelColumns(st, skip)) {
				decode = false;
				return 0;
			}
			st.x = edgeX;
		}
	} else if (over > 0) {
		flag = 1;
		st.columnsLeft -= over;
	}

	if (st.columnsLeft <= 0) {
		decode = false;
		return 0;
	}

	top = CLIP<int>(top, b.top, b.bottom);
	bottom = MIN<int>(bottom, b.bottom);
	// Widened with each cel, so after the last limb they span all that was placed.
	_drawTop = MIN<int32>(_drawTop, top);
	_drawBottom = MAX<int32>(_drawBottom, bottom);

	// The drawn extent above already counts this cel, though it is not decoded. The height is the
	// unscaled one: top 200 with height 60 gives 260 and is refused.
	if (!_akosRendering && top + _celHeight > 255) {
		decode = false;
		return 2;
	}

	// x or y may still be negative, so this is a signed 64-bit offset and not a pointer; the
	// decoder uses it only for positions inside the bounds.
	st.destOffset = (int64)st.y * _out.pitch + (int64)st.x * _out.bytesPerPixel;
	return flag;
}

// Reads whole runs until num columns of pixels are used up and keeps the rest of the last run for
// the decoder. False means that the data ended first, and _celSrc is then unchanged.
bool BaseCostumeRenderer::skipCelColumns(CelDrawState &st, int num) {
	int64 count = (int64)num * _celHeight;
	const byte *src = _celSrc;
	int len;
	byte color;
	do {
		if (src >= st.srcEnd)
			return false;
		len = *src++;
		color = (byte)(len >> st.colorShift);
		len &= st.runMask;
		// A zero length means that the next byte holds it, for runs up to 255.
		if (!len) {
			if (src >= st.srcEnd)
				return false;
			len = *src++;
		}
		count -= len;
	} while (count > 0);
	_celSrc = src;
	st.repColor = color;
	// One more than the pixels left over, so that 0 can mean no run at all. Skipping 2 columns of
	// height 10 with runs totalling 23 leaves 3 and stores 4. At most 254 can be left, so it fits
	// a byte.
	st.repLen = (byte)(1 - count);
	return true;
}

namespace {

// One colour down rows of a column; the first maskedRows only where the mask bit is clear. Kept
// out of the decoder so that its loop has the registers to itself.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void fillColumn(byte *p, int pitch, int rows, byte v, const byte *mp, int numStrips, byte bit, int maskedRows) {
	int r = 0;
	for (; r < maskedRows; ++r, p += pitch, mp += numStrips)
		if (!(*mp & bit))
			*p = v;
	// mp is not read from here on, so it may be null when maskedRows is 0.
	for (; r < rows; ++r, p += pitch)
		*p = v;
}

} // namespace

// Whether a colour comes straight from the palette, whatever lies beneath. It must agree with
// pixelValue in byleRLEDecode: a shadow colour called plain would be filled flat or kept in the
// cache.
bool BaseCostumeRenderer::plainColour(int color) const {
	const uint16 v = _palette[color];
	if (!_akosRendering)
		return !_shadowTable || (!(_shadowMode & 0x20) && v != 13);
	switch (_shadowMode) {
		case 1:
			return !_shadowTable || v != 13;
		case 2:
			return false;
		case 3:
			return !_shadowTable || v > 7;
		default:
			return true;
	}
}

bool BaseCostumeRenderer::drawFromCache(const CelDrawState &st) {
	// Shadow colours depend on what lies beneath, so only plain colours are kept.
	const int colours = 256 >> st.colorShift;
	// Colour 0 is transparent and needs no test.
	for (int c = 1; c < colours; ++c)
		if (!plainColour(c))
			return false;
	CelDrawRequest r;
	r.src = _celSrc;
	r.srcEnd = st.srcEnd;
	// The rest of a run cut by skipCelColumns is part of the request, as the source pointer alone
	// would begin too late.
	r.shape.repColor = st.repColor;
	r.shape.repLen = st.repLen;
	r.shape.colorShift = st.colorShift;
	r.shape.runMask = st.runMask;
	r.shape.columns = st.columnsLeft;
	r.shape.height = _celHeight;
	r.shape.step = st.scaleXStep;
	r.shape.scaleTable = st.scaleTable;
	r.shape.scaleIndexMask = st.scaleIndexMask;
	r.shape.scaleXIndex = st.scaleXIndex;
	r.shape.scaleYIndex = st.scaleYIndex;
	r.shape.scaleX = _scaleX;
	r.shape.scaleY = _scaleY;
	r.shape.v4 = _vm->_game.version == 4;
	r.palette = _palette;
	r.x = st.x;
	r.y = st.y;
	r.destOffset = st.destOffset;
	r.pixels = _out.pixels;
	r.pitch = _out.pitch;
	r.bounds = st.bounds;
	r.mask = st.maskPtr;
	r.maskRows = st.maskPtr ? st.maskRows : 0;
	r.numStrips = _numStrips;
	return _celCache->draw(r);
}

// Finds the mask plane and how many rows of it can be read over the full width. Without a usable
// plane st is left untouched, and rows from maskRows on are drawn unmasked.
void BaseCostumeRenderer::setupCelMask(CelDrawState &st) const {
	const Gdi *gdi = _vm->_gdi;
	const VirtScreen &vs = _vm->_virtscr[kRoomScreen];
	if (gdi && _zPlane < kMaxMaskPlanes && _numStrips > 0 && _vm->getResourceAddress(rtBuffer, 9)) {
		const int64 first = vs.scrollX / 8;
		const int64 plane = (int64)gdi->_numStrips * (_vm->_roomHeight + 4);
		const int64 widest = first + (_out.w - 1) / 8;
		const int64 held = (int64)_vm->getResourceSize(rtBuffer, 9) - gdi->_maskPlaneOffsets[_zPlane];
		const int64 limit = MIN(plane, held);
		if (widest < limit) {
			st.maskPtr = _vm->getMaskBuffer(0, 0, _zPlane);
			// With 40 strips, no scrolling, a width of 320 and a limit of 4000 bytes, widest is 39
			// and 3960 / 40 + 1 gives 100 rows.
			st.maskRows = (int32)((limit - 1 - widest) / _numStrips + 1);
		}
	}
}

// Draws the cel that placeCel set up, one column after another. With hitResult nothing is written:
// it only reports whether a non-transparent pixel lies at (hitX, hitY). The state in st is used up
// on the way, so a second pass needs a new placing.
void BaseCostumeRenderer::byleRLEDecode(CelDrawState &st, int hitX, int hitY, bool *hitResult) {
	const byte *src = _celSrc;
	const byte *const end = st.srcEnd;
	const Common::Rect b = st.bounds;
	const int pitch = _out.pitch;
	const int bpp = _out.bytesPerPixel;
	byte *const pixels = _out.pixels;
	const byte *const table = st.scaleTable;
	const int m = st.scaleIndexMask;
	const int height = _celHeight;
	const bool scaleY = _scaleY != 255;
	const bool v4 = _vm->_game.version == 4;
	const int numStrips = _numStrips;
	const byte *const mask = st.maskPtr;
	const int maskRows = mask ? st.maskRows : 0;
	// Without a stated size the table counts as eight sets of 256, just enough for the highest
	// index below, 7 * 256 + 255.
	const uint32 shadowEntries = _shadowTableSize ? _shadowTableSize : 8 * 256;

	int x = st.x, y = st.y;
	int64 dst = st.destOffset;
	int64 maskOff = (int64)y * numStrips + (x >> 3);
	byte maskBit = (byte)(0x80 >> (x & 7));
	// The first column can lie just outside: a plain cel at x 320 of 320 skips nothing, passes
	// this column unseen and shows from 319.
	bool columnIn = x >= b.left && x < b.right;
	int rows = height;
	int yIndex = st.scaleYIndex;
	int lastColumnX = -1;

	// The colour of one source pixel into the destination at offset off.
	auto pixelValue = [&](int color, int64 off, bool &store) -> uint16 {
		const byte background = pixels[off];
		if (!_akosRendering) {
			if ((_shadowMode & 0x20) && _shadowTable)
				return _shadowTable[background];
			const uint16 v = _palette[color];
			if (v == 13 && _shadowTable)
				return _shadowTable[background];
			return v;
		}
		const uint16 v = _palette[color];
		switch (_shadowMode) {
			case 1:
				if (v == 13 && _shadowTable) {
					// A column the scale drops leaves x where it was, so the next one falls on the
					// same pixels; shading them again would darken them twice.
					store = x != lastColumnX;
					return _shadowTable[background];
				}
				return v;
			case 2:
				error("AkosRenderer::byleRLEDecode(): shadowMode 2 not implemented.");
			case 3:
				if (v <= 7 && _shadowTable) {
					store = x != lastColumnX;
					const uint32 at = (uint32)v * 256 + background;
					return at < shadowEntries ? _shadowTable[at] : background;
				}
				return v;
			default:
				return v;
		}
	};
	auto put = [&](int color) {
		// Comes before the clipping and mask tests, so a masked pixel counts as a hit too.
		if (hitResult) {
			if (color && y == hitY && x == hitX)
				*hitResult = true;
			return;
		}
		if (!color || !columnIn || y < b.top || y >= b.bottom)
			return;
		if (y < maskRows && (mask[maskOff] & maskBit))
			return;
		bool store = true;
		const uint16 v = pixelValue(color, dst, store);
		if (!store)
			return;
		if (bpp == 2)
			WRITE_UINT16(pixels + dst, v);
		else
			pixels[dst] = (byte)v;
	};

	// The cache serves 8-bit drawing only; when it returns false the cel is decoded below.
	if (!hitResult && bpp == 1 && _celCache && drawFromCache(st))
		return;

	int color, len;
	if (st.repLen) {
		color = st.repColor;
		len = st.repLen - 1;
	} else {
		len = 0;
		color = 0;
	}
	if (hitResult)
		*hitResult = false;

	for (;;) {
		while (len > 0) {
			// A run may cross column ends: with 4 rows to go, a run of 7 gives 4 to this column
			// and 3 to the next.
			int n = MIN(len, rows);
			len -= n;
			rows -= n;
			if (!scaleY && !hitResult && (!color || !columnIn)) {
				// Nothing of these rows shows: step over them.
				dst += (int64)n * pitch;
				y += n;
				maskOff += (int64)n * numStrips;
			} else if (!scaleY && !hitResult && bpp == 1 && plainColour(color)) {
				// One colour down the column, the rows inside the screen only.
				const int from = MAX<int>(y, b.top), to = MIN<int>(y + n, b.bottom);
				if (from < to) {
					// For rows 90 to 120 and a mask of 100 rows, the first 10 are tested and the
					// other 20 filled outright.
					const int maskedTo = MAX(0, MIN(to, maskRows) - from);
					fillColumn(pixels + dst + (int64)(from - y) * pitch, pitch, to - from, (byte)_palette[color],
					           maskedTo ? mask + maskOff + (int64)(from - y) * numStrips : nullptr, numStrips, maskBit,
					           maskedTo);
				}
				dst += (int64)n * pitch;
				y += n;
				maskOff += (int64)n * numStrips;
			} else {
				for (; n > 0; --n) {
					// A row the scale drops takes no place on the screen.
					if (scaleY && table[yIndex++ & m] >= _scaleY)
						continue;
					put(color);
					if (hitResult && *hitResult)
						return;
					dst += pitch;
					++y;
					maskOff += numStrips;
				}
			}
			if (rows)
				continue;

			// The column ends.
			if (--st.columnsLeft <= 0)
				return;
			rows = height;
			y = st.y;
			yIndex = st.scaleYIndex;
			lastColumnX = x;
			// When the scale drops the column, x and destOffset stay and the next column is drawn
			// over this one.
			if (_scaleX == 255 || table[st.scaleXIndex & m] < _scaleX) {
				x += st.scaleXStep;
				if (x < b.left || x >= b.right)
					return;
				maskBit = (byte)(0x80 >> (x & 7));
				st.destOffset += st.scaleXStep * bpp;
			}
			// Version 4 walks the table upwards in both directions.
			st.scaleXIndex = (st.scaleXIndex + (v4 ? 1 : st.scaleXStep)) & m;
			dst = st.destOffset;
			maskOff = (int64)y * numStrips + (x >> 3);
			columnIn = x >= b.left && x < b.right;
		}

		if (src >= end)
			return;
		len = *src++;
		color = len >> st.colorShift;
		len &= st.runMask;
		if (!len) {
			if (src >= end)
				return;
			len = *src++;
		}
	}
}

} // namespace Quarn
