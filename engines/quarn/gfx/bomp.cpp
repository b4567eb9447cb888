// BOMP decoding and drawing.

#include "engines/quarn/gfx/bomp.h"

#include "common/endian.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "engines/quarn/actors/costume.h"

#include <cstring>
#include <vector>

namespace Quarn {

int bompDecodeLine(byte *dst, const byte *src, const byte *srcEnd, int len, bool setZero) {
	int done = 0;
	while (done < len && src < srcEnd) {
		const byte code = *src++;
		const int num = MIN((code >> 1) + 1, len - done);
		if (code & 1) {
			if (src >= srcEnd)
				break;
			const byte color = *src++;
			if (color || setZero)
				memset(dst + done, color, num);
		} else {
			const int have = (int)MIN<ptrdiff_t>(num, srcEnd - src);
			for (int i = 0; i < have; ++i)
				if (src[i] || setZero)
					dst[done + i] = src[i];
			src += have;
			if (have < num) {
				done += have;
				break;
			}
		}
		done += num;
	}
	return done;
}

int bompDecodeLineReverse(byte *dst, const byte *src, const byte *srcEnd, int len) {
	int done = 0;
	while (done < len && src < srcEnd) {
		const byte code = *src++;
		const int num = MIN((code >> 1) + 1, len - done);
		byte *at = dst + len - done - num;
		if (code & 1) {
			if (src >= srcEnd)
				break;
			memset(at, *src++, num);
		} else {
			const int have = (int)MIN<ptrdiff_t>(num, srcEnd - src);
			memcpy(at, src, have);
			src += have;
			if (have < num) {
				memset(at + have, 0xFF, num - have);
				return done + num;
			}
		}
		done += num;
	}
	return done;
}

bool decompressBomp(byte *dst, const byte *src, uint32 srcSize, int width, int height) {
	if (width <= 0 || height <= 0)
		return true;
	const byte *end = src + srcSize;
	bool whole = true;
	for (int row = 0; row < height; ++row, dst += width) {
		if (!src || end - src < 2) {
			memset(dst, 0xFF, (size_t)width * (height - row));
			return false;
		}
		const uint16 count = READ_LE_UINT16(src);
		const byte *line = src + 2;
		const byte *lineEnd = count <= end - line ? line + count : end;
		const int done = bompDecodeLine(dst, line, lineEnd, width, true);
		if (done < width) {
			memset(dst + done, 0xFF, width - done);
			whole = false;
		}
		src = lineEnd;
	}
	return whole;
}

int setupBompScale(byte *scaling, int size, byte scale) {
	static const int kOrder[8] = {3, 2, 1, 0, 7, 6, 5, 4};
	// The table's middle at 256, half the size either way: beyond 512 it would run out.
	if (size <= 0 || size > 512)
		return -1;
	const int base = 256 - size / 2;
	const int bytes = (size + 7) / 8;
	int kept = 0;
	for (int k = 0; k < bytes; ++k) {
		byte bits = 0;
		for (int j = 0; j < 8; ++j) {
			const int pixel = 8 * k + j;
			// Pixels past the image are dropped, so that the count is of pixels there are.
			if (pixel >= size || scale < kBigCostumeScaleTable[base + 8 * k + kOrder[j]])
				bits |= 0x80 >> j;
			else
				++kept;
		}
		scaling[k] = bits;
	}
	return kept;
}

void bompApplyShadow(int shadowMode, const byte *shadowPalette, uint32 shadowPaletteSize, const byte *lineBuffer,
                     byte *dst, int count, byte transparency, bool hasTable) {
	switch (shadowMode) {
		case 0:
			if (hasTable && shadowPalette) {
				for (int i = 0; i < count; ++i) {
					const byte v = lineBuffer[i];
					if (v != transparency)
						dst[i] = v < shadowPaletteSize ? shadowPalette[v] : v;
				}
				break;
			}
			// A select rather than a branch: the compiler makes it a vector blend.
			for (int i = 0; i < count; ++i) {
				const byte v = lineBuffer[i];
				dst[i] = v == transparency ? dst[i] : v;
			}
			break;
		case 1:
			for (int i = 0; i < count; ++i) {
				const byte v = lineBuffer[i];
				if (v == transparency)
					continue;
				if (v == 13 && shadowPalette && dst[i] < shadowPaletteSize)
					dst[i] = shadowPalette[dst[i]];
				else if (v != 13)
					dst[i] = v;
			}
			break;
		case 3:
			for (int i = 0; i < count; ++i) {
				const byte v = lineBuffer[i];
				if (v == transparency)
					continue;
				if (v <= 7) {
					const uint32 at = (uint32)v * 256 + dst[i];
					if (shadowPalette && at < shadowPaletteSize)
						dst[i] = shadowPalette[at];
				} else {
					dst[i] = v;
				}
			}
			break;
		default:
			error("Unknown shadow mode %d", shadowMode);
	}
}

namespace {

// One line of len pixels put straight onto a row from its codes: the pixels from clipLeft on,
// width of them, colour 255 left out; mirrored, the blocks are placed from the right end. The
// same as decoding the line and copying it, for the plain draws.
void drawLineDirect(byte *dst, const byte *src, const byte *srcEnd, int len, int clipLeft, int width, bool mirror) {
	const int end = clipLeft + width;
	// Mirrored, the blocks that still matter are those right of clipLeft.
	const int stop = mirror ? len - clipLeft : end;
	int pos = 0;
	while (pos < stop && src < srcEnd) {
		const byte code = *src++;
		const int num = MIN((code >> 1) + 1, len - pos);
		const int start = mirror ? len - pos - num : pos;
		const int from = MAX(start, clipLeft);
		if (code & 1) {
			if (src >= srcEnd)
				return;
			const byte color = *src++;
			const int to = MIN(start + num, end);
			if (color != 255 && from < to)
				memset(dst + from - clipLeft, color, to - from);
		} else {
			const int have = (int)MIN<ptrdiff_t>(num, srcEnd - src);
			const int to = MIN(start + have, end);
			for (int i = from; i < to; ++i) {
				const byte v = src[i - start];
				dst[i - clipLeft] = v == 255 ? dst[i - clipLeft] : v;
			}
			if (have < num)
				return;
			src += have;
		}
		pos += num;
	}
}

} // namespace

void drawBomp(const BompDrawData &bd) {
	if (!bd.dst || !bd.src || bd.srcWidth <= 0 || bd.srcHeight <= 0 || bd.dstBytesPerPixel != 1)
		return;

	const int clipLeft = MAX(0, -bd.x);
	const int dstX = MAX(bd.x, 0);
	const int clipTop = MAX(0, -bd.y);
	int clipRight = MIN<int64>(bd.srcWidth, (int64)bd.dstWidth - bd.x);
	int clipBottom = MIN<int64>(bd.srcHeight, (int64)bd.dstHeight - bd.y);

	byte bottomBits[64], rightBits[64];
	if (bd.scaleY != 255) {
		const int h = setupBompScale(bottomBits, bd.srcHeight, bd.scaleY);
		if (h < 0) {
			warning("drawBomp: an image %d rows high cannot be scaled", bd.srcHeight);
			return;
		}
		clipBottom = MIN(clipBottom, h);
	}
	if (bd.scaleX != 255) {
		const int w = setupBompScale(rightBits, bd.srcWidth, bd.scaleX);
		if (w < 0) {
			warning("drawBomp: an image %d pixels wide cannot be scaled", bd.srcWidth);
			return;
		}
		clipRight = MIN(clipRight, w);
	}
	const int width = clipRight - clipLeft;
	if (width <= 0 || clipBottom <= 0)
		return;

	// One line buffer for every row, kept between draws.
	static std::vector<byte> lineBuffer;
	if (lineBuffer.size() < (size_t)bd.srcWidth)
		lineBuffer.resize((size_t)bd.srcWidth);
	byte *line = lineBuffer.data();

	const byte *src = bd.src;
	const byte *const srcEnd = bd.src + bd.srcSize;
	int64 dstOffset = (int64)bd.y * bd.dstPitch + dstX;
	int64 maskOffset = (int64)bd.y * bd.maskPitch + dstX / 8;
	const byte maskBit = (byte)(0x80 >> (dstX & 7));

	// Plain draws go straight from the codes to the surface; the others through the line buffer.
	const bool plain = bd.scaleX == 255 && !bd.maskPtr && !bd.actorPalette && bd.shadowMode == 0;
	auto drawLine = [&](const byte *data, const byte *dataEnd) {
		if (bd.mirror) {
			const int done = bompDecodeLineReverse(line, data, dataEnd, bd.srcWidth);
			if (done < bd.srcWidth)
				memset(line, 0xFF, bd.srcWidth - done);
		} else {
			const int done = bompDecodeLine(line, data, dataEnd, bd.srcWidth, true);
			if (done < bd.srcWidth)
				memset(line + done, 0xFF, bd.srcWidth - done);
		}

		if (bd.scaleX != 255) {
			int kept = 0;
			for (int i = 0; i < bd.srcWidth; ++i)
				if (!(rightBits[i / 8] & (0x80 >> (i & 7))))
					line[kept++] = line[i];
		}

		byte *pixels = line + clipLeft;
		if (bd.maskPtr && maskOffset >= 0) {
			byte bit = maskBit;
			int64 at = maskOffset;
			for (int i = 0; i < width; ++i) {
				if ((uint64)at < bd.maskSize && (bd.maskPtr[at] & bit))
					pixels[i] = 255;
				bit >>= 1;
				if (!bit) {
					bit = 0x80;
					++at;
				}
			}
		}
		if (bd.actorPalette) {
			bd.actorPalette[255] = 255;
			for (int i = 0; i < width; ++i)
				pixels[i] = (byte)bd.actorPalette[pixels[i]];
		}
		bompApplyShadow(bd.shadowMode, bd.shadowPalette, bd.shadowPaletteSize, pixels, bd.dst + dstOffset, width, 255);
	};

	int row = 0;
	for (int srcLine = 0; srcLine < bd.srcHeight && row < clipBottom; ++srcLine) {
		if (srcEnd - src < 2)
			break;
		const uint16 count = READ_LE_UINT16(src);
		const byte *data = src + 2;
		const byte *dataEnd = count <= srcEnd - data ? data + count : srcEnd;
		src = dataEnd;

		if (bd.scaleY != 255 && (bottomBits[srcLine / 8] & (0x80 >> (srcLine & 7))))
			continue;

		if (row < clipTop) {
			// Counted, not drawn: the line need not be decoded.
		} else if (plain) {
			drawLineDirect(bd.dst + dstOffset, data, dataEnd, bd.srcWidth, clipLeft, width, bd.mirror);
		} else {
			drawLine(data, dataEnd);
		}
		++row;
		dstOffset += bd.dstPitch;
		maskOffset += bd.maskPitch;
	}
}

} // namespace Quarn
