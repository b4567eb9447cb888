// Reads the input as a BOMP image and draws it the ways the engine does: decoded whole, and
// put on a screen-sized surface at a position, scales, mirror flag, z-plane, actor palette and
// shadow mode taken from the input. Nothing may be read or written outside the image, the
// surface, the mask or the tables.
//
// Input: bytes 0-1 x and byte 2 y (signed, offset by -128 and -64), bytes 3 and 4 the scales,
// byte 5 bit 0 mirror, bit 1 the mask, bit 2 the actor palette, bits 3-4 the shadow mode
// (0, 1, 3, 3); the rest is the BOMP payload: width at 2, height at 4, lines from 10.
#include "engines/quarn/gfx/bomp.h"

#include "common/endian.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 6 + Quarn::kBompLinesOffset)
		return 0;
	const int x = (int)READ_LE_UINT16(data) % 640 - 128;
	const int y = (int)data[2] - 64;
	const byte flags = data[5];
	const byte *bomp = data + 6;
	const uint32 bompSize = (uint32)(size - 6);
	const int width = READ_LE_UINT16(bomp + 2), height = READ_LE_UINT16(bomp + 4);

	// Exactly sized buffers, so that any step outside them is seen.
	const byte *lines = bomp + Quarn::kBompLinesOffset;
	const uint32 linesSize = bompSize - Quarn::kBompLinesOffset;
	if (width > 0 && height > 0 && (uint32)width * height <= (1u << 20)) {
		std::vector<byte> whole((size_t)width * height);
		Quarn::decompressBomp(whole.data(), lines, linesSize, width, height);
	}

	const int w = 320, h = 144;
	std::vector<byte> screen((size_t)w * h), mask((size_t)(w / 8) * h, 0x55);
	std::vector<byte> shadow(8 * 256);
	for (size_t i = 0; i < shadow.size(); ++i)
		shadow[i] = (byte)(i * 7);
	std::vector<uint16> palette(256);
	for (int i = 0; i < 256; ++i)
		palette[i] = (uint16)(255 - i);

	static const int kModes[4] = {0, 1, 3, 3};
	Quarn::BompDrawData bd;
	bd.dst = screen.data();
	bd.dstWidth = w;
	bd.dstHeight = h;
	bd.dstPitch = w;
	bd.x = x;
	bd.y = y;
	bd.src = lines;
	bd.srcSize = linesSize;
	bd.srcWidth = width;
	bd.srcHeight = height;
	bd.scaleX = data[3];
	bd.scaleY = data[4];
	bd.mirror = flags & 1;
	if (flags & 2) {
		bd.maskPtr = mask.data();
		bd.maskPitch = w / 8;
		bd.maskSize = (uint32)mask.size();
	}
	if (flags & 4)
		bd.actorPalette = palette.data();
	bd.shadowMode = kModes[(flags >> 3) & 3];
	bd.shadowPalette = shadow.data();
	bd.shadowPaletteSize = (flags & 0x20) ? 256 : (uint32)shadow.size();
	Quarn::drawBomp(bd);

	// A plain draw goes straight from the codes; through an identity palette it takes the line
	// buffer instead. Both must give the same picture.
	if (bd.scaleX == 255 && !bd.maskPtr && !bd.actorPalette && bd.shadowMode == 0) {
		std::vector<byte> other((size_t)w * h);
		std::vector<uint16> identity(256);
		for (int i = 0; i < 256; ++i)
			identity[i] = (uint16)i;
		bd.dst = other.data();
		bd.actorPalette = identity.data();
		Quarn::drawBomp(bd);
		if (other != screen)
			__builtin_trap();
	}
	return 0;
}
