// The Macintosh text of Indiana Jones and Loom: the interface's own fonts at the doubled
// screen's resolution. The pen stays in game pixels; every character goes into the text surface
// as a mask and onto the Macintosh screen in colour.

#include "engines/quarn/gfx/charset_mac.h"
#include "common/textconsole.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/macgui/macgui.h"
#include "engines/quarn/quarn.h"
#include "graphics/font.h"

namespace Quarn {

namespace {

// Prints text in two scales at once: positions and widths come and go in game pixels, while glyphs
// are placed on a grid twice as fine. setCurID picks the font that measuring and drawing share,
// and setColor the colour and shadow. printChar then turns the pen into fine coordinates, draws
// through printCharInternal or hands Indiana Jones's upper band to the interface, and carries an
// odd column over in _pad. Without a font, widths and heights are 0 and nothing is printed.
const int32 kCorrectFontSpacing = 64;

bool isBlackAndWhite(const QuarnEngine &vm) {
	return vm._renderMode == Common::kRenderMacintoshBW;
}

} // namespace

CharsetRendererMac::CharsetRendererMac(QuarnEngine *vm) : CharsetRendererCommon(vm) {
	_useCorrectFontSpacing = vm->_game.id == GID_LOOM || vm->enhancementEnabled(kCorrectFontSpacing);
	// Only the black-and-white mode needs the scratch surface, for grey text; it stays null when
	// font 0 is missing or empty, and grey is then drawn like the other colours.
	if (isBlackAndWhite(*vm) && vm->_macGui) {
		const Graphics::Font *font = vm->_macGui->getFontByQuarnId(0);
		if (font && font->getMaxCharWidth() > 0 && font->getFontHeight() > 0) {
			_glyphSurface = new Graphics::Surface();
			_glyphSurface->create((int16)font->getMaxCharWidth(), (int16)font->getFontHeight(),
			                      Graphics::PixelFormat::createFormatCLUT8());
		}
	}
}

CharsetRendererMac::~CharsetRendererMac() {
	if (_glyphSurface) {
		_glyphSurface->free();
		delete _glyphSurface;
	}
}

void CharsetRendererMac::setCurID(int32 id) {
	// An id of -1 keeps the current font.
	if (id == -1)
		return;
	const int numFonts = _vm->_game.id == GID_LOOM ? 1 : 2;
	if (id < 0 || id >= numFonts) {
		warning("CharsetRenderMac::setCurId: Invalid font id %d, using 0 instead", id);
		id = 0;
	}
	_curId = id;
	_font = _vm->_macGui ? _vm->_macGui->getFontByQuarnId(id) : nullptr;
}

int CharsetRendererMac::getFontHeight() {
	return _font ? _font->getFontHeight() / 2 : 0;
}

int CharsetRendererMac::getCharWidth(uint16 chr) {
	return _font ? _font->getCharWidth(chr) / 2 : 0;
}

int CharsetRendererMac::getStringWidth(int /*arg*/, const byte *text, uint size) {
	int width = 0;
	TextCursor t(text, size);
	while (t.pos < size) {
		const byte c = t.next();
		if (c == 0)
			break;
		if (c == 255) {
			const byte code = t.next();
			if (code == 1)
				break;
			warning("getStringWidth: Unexpected escape sequence %d", code);
			continue;
		}
		if (_font)
			width += _font->getCharWidth(c);
	}
	// Halving the sum once keeps the odd columns: two glyphs 7 wide give 7 here, where halving
	// each would give 6.
	return width / 2;
}

void CharsetRendererMac::setColor(byte color, bool /*shadowFlag*/) {
	_shadowColor = 255;
	// Values above 15 ask for a shadow, and only the low four bits are the colour: 23 is colour 7
	// with a shadow. The flag parameter plays no part.
	_shadowMode = color > 15 ? 1 : 0;
	_color = color & 15;
}

byte CharsetRendererMac::getTextColor(int color) const {
	// Two tones remain, plus 8, which printCharInternal draws as a checkerboard; colour 7, for
	// example, becomes 15.
	if (isBlackAndWhite(*_vm))
		return (color == 0 || color == 8 || color == 15) ? (byte)color : 15;
	return (byte)color;
}

byte CharsetRendererMac::getTextShadowColor() const {
	if (isBlackAndWhite(*_vm))
		return _color == 0 ? 15 : 0;
	return _shadowColor;
}

void CharsetRendererMac::printChar(int chr, bool ignoreCharsetMask) {
	QuarnEngine &vm = *_vm;
	// A half pixel left over belongs to the line it arose on; a new string or another _top starts
	// on an even column.
	if (_firstChar || _top != _lastTop)
		_pad = false;
	VirtScreen *vs = vm.findVirtScreen(_top);
	if (!vs) {
		warning("findVirtScreen(%d) failed, therefore printChar cannot print '\\x%X'", _top, chr);
		return;
	}
	if (chr == '@' || !_font)
		return;

	int macLeft = 2 * _left;
	if (_pad) {
		macLeft++;
		_pad = false;
	}
	const int macTop = 2 * _top;
	bool shadow = _shadowMode != 0;
	int width = _font->getCharWidth((uint32)chr);
	const bool inTextArea = vm._game.id == GID_INDY3 && vs->number == kUpperBand && vm._macGui;
	if (inTextArea) {
		vm._macGui->printCharToTextArea(chr, macLeft, macTop, _color);
	} else {
		const bool loom = vm._game.id == GID_LOOM;
		// Loom's notes and the marks under them always have their shadow.
		if (loom && ((chr >= 16 && chr <= 23) || chr == '<' || chr == '_'))
			shadow = true;
		printCharInternal(chr, _color, shadow, macLeft, macTop);
		if (loom && chr >= 16 && chr <= 23) {
			// Distance of the extra mark below the note's top, by note: 18 gets a '_' 12 Macintosh
			// pixels down, 23 a '<' 8 pixels down.
			static const int kMarkDown[8] = {16, 14, 12, 8, 6, 2, 0, 8};
			printCharInternal(chr == 23 ? '<' : '_', -1, true, macLeft + 18, macTop + kMarkDown[chr - 16]);
		}
		// Without the exact spacing the pen stays on even Macintosh columns.
		if (!_useCorrectFontSpacing && (width & 1))
			width++;
	}

	const int right = macLeft + width;
	const int fontHeight = _font->getFontHeight();
	Common::Rect r;
	if (shadow)
		r = Common::Rect((int16)(macLeft / 2), (int16)_top, (int16)((right + 3) / 2),
		                 (int16)((macTop + fontHeight + 3) / 2));
	else
		r = Common::Rect((int16)((macLeft + 1) / 2), (int16)_top, (int16)((right + 1) / 2),
		                 (int16)((macTop + fontHeight + 1) / 2));
	if (_firstChar) {
		_str = r;
		_firstChar = false;
	} else {
		_str.extend(r);
	}
	if (!inTextArea)
		vm.markRectAsDirty((VirtScreenNumber)vs->number, r.left, r.right, r.top - vs->top, r.bottom - vs->top);
	if (!ignoreCharsetMask) {
		_hasMask = true;
		_textScreenID = vs->number;
	}
	// With exact spacing, a _left of 10 and a width of 7 give a right of 27: the pen becomes 13,
	// and _pad makes the next character start at 27 rather than 26.
	_pad = (right & 1) != 0;
	_left = right / 2;
	_lastTop = _top;
}

void CharsetRendererMac::printCharInternal(int chr, int color, bool shadow, int macLeft, int macTop) {
	QuarnEngine &vm = *_vm;
	Graphics::Surface *screen = vm._macScreen;
	// The picture, and the text with it, lies lower on the Macintosh screen than on the text surface.
	const int screenOffset = 2 * vm._macScreenDrawOffset;
	const uint32 c = (uint32)chr;
	auto onScreen = [&](int x, int y, byte colour) {
		if (screen)
			_font->drawChar(screen, c, x, y + screenOffset, colour);
	};

	if (vm._game.id == GID_LOOM) {
		if (shadow) {
			// Measured from the unshifted position; since the glyph itself moves by (1, 1)
			// afterwards, the copies lie at (1, -1), (-1, 1) and (2, 2) from it. They are drawn
			// first so that the glyph covers them.
			static const int kShadows[3][2] = {{2, 0}, {0, 2}, {3, 3}};
			for (const auto &d : kShadows) {
				_font->drawChar(&vm._textSurface, c, macLeft + d[0], macTop + d[1], 0);
				onScreen(macLeft + d[0], macTop + d[1], getTextShadowColor());
			}
		}
		macLeft++;
		macTop++;
	} else if (shadow) {
		_font->drawChar(&vm._textSurface, c, macLeft + 1, macTop + 1, 0);
		onScreen(macLeft + 1, macTop + 1, getTextShadowColor());
	}
	_font->drawChar(&vm._textSurface, c, macLeft, macTop, 0);
	if (color == -1 || !screen)
		return;

	const byte textColor = getTextColor(color);
	if (!(isBlackAndWhite(vm) && textColor == 8 && _glyphSurface)) {
		onScreen(macLeft, macTop, textColor);
		return;
	}
	// Grey on the black-and-white screen: the glyph's pixels in a checkerboard of black and white.
	_glyphSurface->fillRect(Common::Rect(_glyphSurface->w, _glyphSurface->h), 0);
	// The surface had to be cleared first because the last glyph was still in it; a nonzero byte
	// now marks a glyph pixel.
	_font->drawChar(_glyphSurface, c, 0, 0, 1);
	for (int gy = 0; gy < _glyphSurface->h; ++gy) {
		const int y = macTop + screenOffset + gy;
		if (y < 0 || y >= screen->h)
			continue;
		const byte *src = (const byte *)_glyphSurface->getBasePtr(0, gy);
		for (int gx = 0; gx < _glyphSurface->w; ++gx) {
			// The pattern follows screen coordinates, not the glyph's own, so it runs on evenly
			// between neighbouring characters: (4, 7) turns 0 and (5, 7) turns 15.
			const int x = macLeft + gx;
			if (!src[gx] || x < 0 || x >= screen->w)
				continue;
			*(byte *)screen->getBasePtr(x, y) = ((x ^ y) & 1) ? 0 : 15;
		}
	}
}

} // namespace Quarn
