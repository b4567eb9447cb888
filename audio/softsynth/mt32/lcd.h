#ifndef AUDIO_SOFTSYNTH_MT32_LCD_H
#define AUDIO_SOFTSYNTH_MT32_LCD_H

// The emulated unit's display: its messages drawn as a picture of the LCD, 20 cells of 5 x 8
// dots over a background, and handed to the on-screen message queue.

#include "audio/softsynth/mt32/mt32emu.h"
#include "graphics/pixelformat.h"
#include "graphics/surface.h"

namespace MT32Emu {

class MT32LCDScreen : public IReportHandler {
public:
	static const int kWidth = 254;
	static const int kHeight = 38;
	static const int kCells = 20;

	// The picture is in format (the overlay's).
	explicit MT32LCDScreen(const Graphics::PixelFormat &format);
	~MT32LCDScreen() override;

	void printDebug(const char *text) override;
	void onErrorControlROM() override;
	void onErrorPCMROM() override;
	void showLCDMessage(const char *message) override;

	// The last picture drawn; the background until a message comes.
	const Graphics::Surface &picture() const { return _lcd; }
	bool hasBackground() const { return _background != nullptr; }
	uint32 litColor() const { return _lit; }
	uint32 unlitColor() const { return _unlit; }

	// Row row (0 to 7) of the glyph shown for code; bit 4 is the leftmost of the five dots.
	static byte glyphRow(byte code, int row);

private:
	void drawCell(int cell, byte code);

	Graphics::Surface *_background; // owned, or null when the picture could not be made
	Graphics::Surface _lcd;
	uint32 _unlit;
	uint32 _lit;
};

} // namespace MT32Emu

#endif
