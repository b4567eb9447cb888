#ifndef ENGINES_QUARN_GFX_PALETTE_TABLES_H
#define ENGINES_QUARN_GFX_PALETTE_TABLES_H

// The fixed colours of the platforms and render modes, and the colour tables that the palette
// and text code translate through. RGB entries have 8 bits a component.

#include "common/types.h"

namespace Quarn {

extern const byte kHerculesGreenPalette[2][3];
extern const byte kHerculesAmberPalette[2][3];
extern const byte kCGAPalette[4][3];
extern const byte kEGAPalette[16][3];
extern const byte kAmiga16Palette[16][3];
extern const byte kAmigaV4Palette[16][3];
extern const byte kAppleIIPalette[17][3];
extern const byte kC64Palette[17][3];
extern const byte kTownsTextPaletteA[16][3];
extern const byte kTownsTextPaletteB[16][3];
extern const byte kNESDefaultPalette[64][3];
extern const byte kNESClassicPalette[64][3];

// The EGA colours of the dithering pairs (a little brighter than the EGA palette's).
extern const byte kEGADitherColors[16][3];

// Version 1: the room decoder's colour number to palette entry, one row per machine and mode.
enum { kNumV1ColorMaps = 5 };
extern const byte kV1ColorMaps[kNumV1ColorMaps][16];

// The PC-Engine text colours, 9 bits each (3 bits blue, red, green from the bottom).
extern const uint16 kPCETextColors[16];

// A text colour's low nibble to the colour that CGA and Hercules show for it.
extern const byte kCGATextColors[16];
extern const byte kHerculesTextColors[16];

// The Sega CD shadow mode: a component's top three bits to its level.
extern const byte kSegaShadowLevels[8];

} // namespace Quarn

#endif
