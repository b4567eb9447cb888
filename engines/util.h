#ifndef ENGINES_UTIL_H
#define ENGINES_UTIL_H

// How an engine sets up its screen: the target's display settings applied in one graphics
// transaction, the screen size and pixel format with fallbacks, and the user told which
// settings the backend refused.

#include "common/array.h"
#include "common/error.h"
#include "common/list.h"
#include "graphics/mode.h"
#include "graphics/pixelformat.h"

namespace Graphics {

// One candidate screen mode; without a format the backend's first one is taken.
struct ModeWithFormat {
	int16 width;
	int16 height;
	bool hasFormat;
	PixelFormat format;
	ModeWithFormat(int16 w, int16 h) : width(w), height(h), hasFormat(false) {}
	ModeWithFormat(int16 w, int16 h, const PixelFormat &f) : width(w), height(h), hasFormat(true), format(f) {}
};

} // namespace Graphics

// The active target's display settings, inside an open transaction.
void applyTargetGraphicsSettings(bool is3D);

// Tries the candidates from start on and returns the index of the one applied (or the last
// one tried). A size refused by every candidate shows the error screen and ends the program;
// a format refused by the last one is told in error, which a game returns to the outer loop.
// Other refusals are only reported.
int initGraphicsFromModes(const Common::Array<Graphics::ModeWithFormat> &modes, int start,
                          Common::Error *error = nullptr);
// A null format means the 8-bit palette format.
Common::Error initGraphics(int width, int height, const Graphics::PixelFormat *format = nullptr);
// The backend's most preferred format that the engine can draw, else the palette format.
Common::Error initGraphics(int width, int height, const Common::List<Graphics::PixelFormat> &formats);
Common::Error initGraphics3DMode(int width, int height);
void hintGraphicsModes(const Graphics::ModeList &modes);

// One dialog per refused setting. A refused screen size is left to the caller's error.
void reportGraphicsTransactionErrors(int result, int width, int height);

// The program's logo on the overlay for at least 600 ms, once per run: the first graphics
// set-up shows it unless the launcher was opened. False (with a warning) when the picture
// cannot be read; a later set-up then tries again.
void showSplashScreen();
bool showSplashScreen(const byte *bmp, uint32 size);
bool splashScreenShown();
void resetSplashScreenForTests();

#endif
