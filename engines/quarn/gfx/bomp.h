#ifndef ENGINES_QUARN_GFX_BOMP_H
#define ENGINES_QUARN_GFX_BOMP_H

// BOMP images: run-length lines, each a LE16 count of bytes and then codes of (n - 1) << 1 with
// bit 0 set for a run of one colour, clear for n literal colours. They are drawn with colour
// 255 transparent, clipped, scaled by bit tables, mirrored, behind a z-plane and through
// shadow tables. The readers never read past the bytes they are given.

#include "common/types.h"

namespace Quarn {

// Inside a BOMP block (after its 8-byte header): width at 2, height at 4, lines from 10.
enum { kBompLinesOffset = 10 };

struct BompDrawData {
	// The destination surface.
	byte *dst = nullptr;
	int32 dstWidth = 0, dstHeight = 0, dstPitch = 0;
	byte dstBytesPerPixel = 1;
	int32 x = 0, y = 0; // may be negative
	// The lines and how many bytes of them there are.
	const byte *src = nullptr;
	uint32 srcSize = 0;
	int32 srcWidth = 0, srcHeight = 0;
	byte scaleX = 255, scaleY = 255; // 255 unscaled
	// Row 0 of the z-plane at the surface's column 0 (none draws unmasked), its bytes a row
	// and how many bytes of it there are; rows outside it draw unmasked.
	const byte *maskPtr = nullptr;
	int32 maskPitch = 0;
	uint32 maskSize = 0;
	int shadowMode = 0;
	const byte *shadowPalette = nullptr; // 256 bytes, 8 x 256 for mode 3
	uint32 shadowPaletteSize = 0;        // lookups beyond it leave the pixel as it is
	uint16 *actorPalette = nullptr;      // 256 entries; its entry 255 becomes 255
	bool mirror = false;
};

// Decodes one line of len pixels left to right from src (up to srcEnd). Without setZero colour
// 0 leaves the destination as it was. Returns the pixels decoded: fewer than len when the
// codes ran out.
int bompDecodeLine(byte *dst, const byte *src, const byte *srcEnd, int len, bool setZero);
// The same line mirrored: runs placed from the right end leftwards, literal blocks keeping
// their order; every pixel decoded is written. Returns the pixels decoded, from the right.
int bompDecodeLineReverse(byte *dst, const byte *src, const byte *srcEnd, int len);
// Decodes height lines of width pixels into a packed buffer; pixels the data does not reach
// become 255. Returns false when the data ended early.
bool decompressBomp(byte *dst, const byte *src, uint32 srcSize, int width, int height);
// Fills a bit table (a set bit drops the pixel) for size pixels at scale and returns the
// pixels kept; -1 for a size the scale tables cannot serve (above 512 or below 1). The table
// holds (size + 7) / 8 bytes.
int setupBompScale(byte *scaling, int size, byte scale);
// Puts count pixels of line onto dst through the shadow mode; transparent pixels stay.
void bompApplyShadow(int shadowMode, const byte *shadowPalette, uint32 shadowPaletteSize, const byte *lineBuffer,
                     byte *dst, int count, byte transparency, bool hasTable = false);
void drawBomp(const BompDrawData &bd);

} // namespace Quarn

#endif
