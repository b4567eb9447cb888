/*
 * Turns a text message into a picture of lit and unlit dots and queues it for the screen. The
 * constructor decodes the background once and keeps a converted copy; showLCDMessage lays that
 * copy down, then drawCell paints cell after cell from the bits glyphRow returns. Without a
 * background, messages draw nothing.
 */
#include "audio/softsynth/mt32/lcd.h"

#include "audio/music_device_host.h"
#include "audio/softsynth/mt32/lcd_background.h"
#include "common/debug.h"
#include "common/memstream.h"
#include "common/rect.h"
#include "common/textconsole.h"
#include "graphics/fonts/builtin-fonts.h"
#include "graphics/osd_message_queue.h"
#include "image/bmp.h"

namespace MT32Emu {

namespace {

// Tells the user, then ends the program: the unit cannot play without its ROMs.
void initError(const char *shown, const char *fatal) {
	if (const MusicDeviceHost *host = Audio::getMusicDeviceHost())
		host->showDeviceMessage(Common::U32String(shown));
	error("%s", fatal);
}

} // namespace

MT32LCDScreen::MT32LCDScreen(const Graphics::PixelFormat &format) : _background(nullptr), _unlit(0), _lit(0) {
	_lcd.create(kWidth, kHeight, format);
	_unlit = format.ARGBToColor(238, 50, 80, 50);
	_lit = format.ARGBToColor(255, 202, 251, 16);

	Common::MemoryReadStream stream(kLcdBackgroundBmp, kLcdBackgroundBmpSize);
	Image::BitmapDecoder decoder;
	if (!decoder.loadStream(stream)) {
		warning("Failed to decode MT-32 LCD bmp array");
		return;
	}
	// The decoder owns this surface and ends with the constructor, hence the converted copy that
	// _background keeps.
	const Graphics::Surface *decoded = decoder.getSurface();
	if (!decoded) {
		warning("MT-32 LCD bmp surface is null");
		return;
	}
	// The picture of a one-byte overlay would need a palette of the overlay's; it is not shown.
	if (format.bytesPerPixel > 1 && decoded->w == kWidth && decoded->h == kHeight)
		_background = decoded->convertTo(format, decoder.getPalette().data(), decoder.getPalette().size());
	if (!_background) {
		warning("Failed to convert the LCD background to the system color format");
		return;
	}
	_lcd.copyFrom(*_background);
}

MT32LCDScreen::~MT32LCDScreen() {
	if (_background) {
		_background->free();
		delete _background;
	}
	_lcd.free();
}

void MT32LCDScreen::printDebug(const char *text) {
	debug(4, "%s", text);
}

void MT32LCDScreen::onErrorControlROM() {
	initError("MT32Emu: Init Error - Missing or invalid Control ROM image",
	          "MT32emu: Init Error - Missing or invalid Control ROM image");
}

void MT32LCDScreen::onErrorPCMROM() {
	initError("MT32Emu: Init Error - Missing PCM ROM image", "MT32emu: Init Error - Missing PCM ROM image");
}

byte MT32LCDScreen::glyphRow(byte code, int row) {
	if (code == 1) // the unit's own symbol: every dot lit
		return 0x1F;
	if (code == 2)
		code = '|';
	if (code < 32 || code > 127 || row < 0 || row > 7)
		return 0;
	// The console's 5 x 8 font, its leftmost dot in bit 7.
	const Graphics::BdfFontData &font = Graphics::kConsoleFontData;
	const int index = code - font.firstCharacter;
	if (index < 0 || index >= font.numCharacters || !font.bitmaps[index])
		return 0;
	const Graphics::BdfBoundingBox &box = font.boxes ? font.boxes[index] : font.defaultBox;
	const int line = row - (font.ascent - box.yOffset - box.height);
	if (line < 0 || line >= box.height || box.width > 8)
		return 0;
	const int shift = 3 - box.xOffset;
	const byte bits = font.bitmaps[index][line];
	return (byte)((shift >= 0 ? bits >> shift : bits << -shift) & 0x1F);
}

void MT32LCDScreen::drawCell(int cell, byte code) {
	// Five dots of 2 pixels and a gap of 2 make 12 a cell; the last cell, 19, spans x 236 to 245,
	// inside kWidth.
	const int x = 8 + 12 * cell;
	for (int row = 0; row < 8; ++row) {
		const byte bits = glyphRow(code, row);
		// Rows 0 to 6 fill y 10 to 23. Row 7 sits at 26, not 24, which leaves a gap of 2 pixels
		// above it.
		const int y = row < 7 ? 10 + 2 * row : 26;
		for (int k = 0; k < 5; ++k) {
			const bool lit = (bits >> (4 - k)) & 1;
			_lcd.fillRect(Common::Rect(x + 2 * k, y, x + 2 * k + 2, y + 2), lit ? _lit : _unlit);
		}
	}
}

// An empty or all-space message leaves the last picture in place and queues nothing.
void MT32LCDScreen::showLCDMessage(const char *message) {
	bool blank = true;
	for (const char *c = message; *c; ++c) {
		if (*c != ' ') {
			blank = false;
			break;
		}
	}
	if (blank || !_background)
		return;

	_lcd.copyRectToSurface(*_background, 0, 0, Common::Rect(0, 0, kWidth, kHeight));
	// A blank cell shows its dots unlit, as a space does. Code 0 ends the text early.
	bool ended = false;
	// Once ended is set, message is not read again, so a short text is not overrun: "AB" gives two
	// letters and 18 blanks. Text past 20 cells is dropped.
	for (int cell = 0; cell < kCells; ++cell) {
		const byte code = ended ? 0 : (byte)message[cell];
		if (code == 0)
			ended = true;
		drawCell(cell, (code >= 32 || code == 1 || code == 2) ? code : ' ');
	}
	Common::OSDMessageQueue::instance().addImage(&_lcd);
}

} // namespace MT32Emu
