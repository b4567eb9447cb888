#ifndef GRAPHICS_FONTS_BUILTIN_FONTS_H
#define GRAPHICS_FONTS_BUILTIN_FONTS_H

#include "graphics/fonts/bdf.h"

namespace Graphics {

// The fonts compiled into the program (static data, never freed).
extern const BdfFontData kConsoleFontData; // "Fixed" 5 x 8
extern const BdfFontData kGuiFontData;     // "Clean" 6 x 12
extern const BdfFontData kBigGuiFontData;  // bold "Helvetica", 12 pixels

} // namespace Graphics

#endif
