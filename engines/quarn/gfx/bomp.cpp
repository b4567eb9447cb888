// BOMP decoding and drawing.

#include "engines/quarn/gfx/bomp.h"

#include "common/endian.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "engines/quarn/actors/costume.h"
#include "graphics/blit/cpu_features.h"

#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__) || VANTREL_BLIT_AVX2
#include <immintrin.h>
#endif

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

// Copies n >= 1 bytes in stores of the widest size that fits, the last one overlapping the one
// before it where n is not a multiple: spans are short, and a call to memcpy costs more than
// they do.
VANTREL_ALWAYS_INLINE void copySpan(byte *dst, const byte *src, int n) {
#ifdef __SSE2__
	if (n >= 16) {
		const __m128i last = _mm_loadu_si128((const __m128i *)(src + n - 16));
		for (int i = 0; i + 16 < n; i += 16)
			_mm_storeu_si128((__m128i *)(dst + i), _mm_loadu_si128((const __m128i *)(src + i)));
		_mm_storeu_si128((__m128i *)(dst + n - 16), last);
		return;
	}
#else
	if (n >= 16) {
		memcpy(dst, src, n);
		return;
	}
#endif
	if (n >= 8) {
		const uint64 a = READ_UINT64(src), b = READ_UINT64(src + n - 8);
		WRITE_UINT64(dst, a);
		WRITE_UINT64(dst + n - 8, b);
	} else if (n >= 4) {
		const uint32 a = READ_UINT32(src), b = READ_UINT32(src + n - 4);
		WRITE_UINT32(dst, a);
		WRITE_UINT32(dst + n - 4, b);
	} else {
		const int mid = n >> 1;
		const byte a = src[0], b = src[mid], c = src[n - 1];
		dst[0] = a;
		dst[mid] = b;
		dst[n - 1] = c;
	}
}

#if VANTREL_BLIT_AVX2
// The same in 32-byte stores: half as many for the long spans of a figure.
VANTREL_TARGET_AVX2 VANTREL_ALWAYS_INLINE void copySpanAvx2(byte *dst, const byte *src, int n) {
	if (n < 32) {
		copySpan(dst, src, n);
		return;
	}
	const __m256i last = _mm256_loadu_si256((const __m256i *)(src + n - 32));
	for (int i = 0; i + 32 < n; i += 32)
		_mm256_storeu_si256((__m256i *)(dst + i), _mm256_loadu_si256((const __m256i *)(src + i)));
	_mm256_storeu_si256((__m256i *)(dst + n - 32), last);
}
#endif

// Calls f(row, data, dataEnd) for each line the vertical scale keeps, up to rows of them, and
// returns the end of the last line read.
template<typename F>
const byte *forEachKeptLine(const BompDrawData &bd, const byte *bottomBits, int rows, F f) {
	const byte *src = bd.src;
	const byte *const srcEnd = bd.src + bd.srcSize;
	int row = 0;
	for (int srcLine = 0; srcLine < bd.srcHeight && row < rows; ++srcLine) {
		if (srcEnd - src < 2)
			break;
		const uint16 count = READ_LE_UINT16(src);
		const byte *data = src + 2;
		const byte *dataEnd = count <= srcEnd - data ? data + count : srcEnd;
		src = dataEnd;
		if (bd.scaleY != 255 && (bottomBits[srcLine / 8] & (0x80 >> (srcLine & 7))))
			continue;
		f(row++, data, dataEnd);
	}
	return src;
}

// Decodes a line of the image into line (its width long; 255 where the codes do not reach),
// mirrored as asked, and compacts it to the pixels the horizontal scale keeps.
void decodeDrawnLine(byte *line, const byte *data, const byte *dataEnd, const BompDrawData &bd, const byte *rightBits) {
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
}

// Images drawn again and again (a blast object each frame, an object used as the cursor) are
// decoded once, scaled and mirrored as asked, and later draws only clip and blend rows. A
// picture is found again only when the bytes it came from, their size and the way it was drawn
// are all the same, so an image freed and another loaded at the same address never reuses it.
struct BompPicture {
	// How the picture was drawn, and the line bytes it was decoded from.
	struct Key {
		uint32 srcSize;
		int32 srcWidth, srcHeight;
		byte scaleX, scaleY;
		bool mirror;

		explicit Key(const BompDrawData &bd)
		    : srcSize(bd.srcSize), srcWidth(bd.srcWidth), srcHeight(bd.srcHeight), scaleX(bd.scaleX), scaleY(bd.scaleY),
		      mirror(bd.mirror) {}
		bool operator==(const Key &o) const {
			return srcSize == o.srcSize && srcWidth == o.srcWidth && srcHeight == o.srcHeight && scaleX == o.scaleX &&
			       scaleY == o.scaleY && mirror == o.mirror;
		}
	};
	Key key;
	std::vector<byte> lines;
	// w x h pixels as the stretches of each row that are drawn (colour 255 is not), row by row
	// and left to right: one flat list, so that a draw walks it without a loop per row and
	// without reading a span's length to find the next. Row r's are spans[rowStart[r]] up to
	// spans[rowStart[r + 1]].
	struct Span {
		uint32 at;         // its first pixel in pixels
		uint16 row, start; // its row and first column
		uint32 n;          // its length
	};
	int32 w = 0, h = 0;
	std::vector<byte> pixels;
	std::vector<Span> spans;
	std::vector<uint32> rowStart;

	explicit BompPicture(const BompDrawData &bd) : key(bd) {}
	bool drawnFrom(const BompDrawData &bd) const {
		return key == Key(bd) && (lines.empty() || memcmp(lines.data(), bd.src, lines.size()) == 0);
	}
};

const uint32 kPictureSlots = 16;
// Larger images are drawn line by line each time.
const int64 kMaxPictureArea = 320 * 200;

// The picture of the image w kept columns wide, at most rows kept rows high.
const BompPicture &bompPicture(const BompDrawData &bd, const byte *rightBits, const byte *bottomBits, int32 w,
                               int32 rows) {
	static std::unique_ptr<BompPicture> slots[kPictureSlots];
	uint64 hash = (uint64)(uintptr_t)bd.src ^ (uint64)bd.srcWidth << 40 ^ (uint64)bd.srcHeight << 24 ^
	              (uint64)bd.scaleX << 16 ^ (uint64)bd.scaleY << 8 ^ (uint64)bd.mirror << 62;
	hash *= 0x9E3779B97F4A7C15ULL;
	std::unique_ptr<BompPicture> &slot = slots[(hash >> 58) % kPictureSlots];
	if (slot && slot->drawnFrom(bd))
		return *slot;
	if (!slot)
		slot.reset(new BompPicture(bd));
	BompPicture &p = *slot;
	p.key = BompPicture::Key(bd);
	p.w = w;
	p.h = 0;
	p.pixels.clear();
	p.spans.clear();
	p.rowStart.assign(1, 0);
	std::vector<byte> line((size_t)bd.srcWidth);
	const byte *end = forEachKeptLine(bd, bottomBits, rows, [&](int row, const byte *data, const byte *dataEnd) {
		decodeDrawnLine(line.data(), data, dataEnd, bd, rightBits);
		for (int32 x = 0; x < w;) {
			if (line[x] == 255) {
				++x;
				continue;
			}
			const int32 from = x;
			while (x < w && line[x] != 255)
				++x;
			p.spans.push_back({(uint32)p.pixels.size(), (uint16)row, (uint16)from, (uint32)(x - from)});
			p.pixels.insert(p.pixels.end(), line.data() + from, line.data() + x);
		}
		p.rowStart.push_back((uint32)p.spans.size());
		p.h = row + 1;
	});
	p.lines.assign(bd.src, end);
	return p;
}

// A draw of a kept picture: its spans from first up to last, put at origin (an offset from dst,
// where the picture's row 0, column 0 falls: it may lie outside the surface), cut to the
// picture's columns from clipLeft up to clipRight. The walks take it by value: the pixel stores
// may alias anything, and through a reference the compiler would reload every field each span.
struct SpanDraw {
	byte *dst;
	int64 origin, pitch;
	const byte *pixels;
	const BompPicture::Span *first, *last;
	int clipLeft, clipRight;
	bool whole; // nothing cut off left or right
};

// The part of span s inside the columns: false when there is none.
VANTREL_ALWAYS_INLINE bool clipSpan(const SpanDraw &d, const BompPicture::Span &s, byte *&to, const byte *&from,
                                    int &n) {
	const int start = s.start;
	if (d.whole) {
		n = (int)s.n;
		to = d.dst + (d.origin + s.row * d.pitch + start);
		from = d.pixels + s.at;
		return true;
	}
	const int left = MAX(d.clipLeft, start), right = MIN<int>(d.clipRight, start + s.n);
	n = right - left;
	if (n <= 0)
		return false;
	to = d.dst + (d.origin + s.row * d.pitch + left);
	from = d.pixels + s.at + (left - start);
	return true;
}

void drawSpans(const SpanDraw d) {
	byte *to;
	const byte *from;
	int n;
	for (const BompPicture::Span *s = d.first; s < d.last; ++s)
		if (clipSpan(d, *s, to, from, n))
			copySpan(to, from, n);
}

#if VANTREL_BLIT_AVX2
VANTREL_TARGET_AVX2 void drawSpansAvx2(const SpanDraw d) {
	byte *to;
	const byte *from;
	int n;
	for (const BompPicture::Span *s = d.first; s < d.last; ++s)
		if (clipSpan(d, *s, to, from, n))
			copySpanAvx2(to, from, n);
}
#endif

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
	int keptX = bd.srcWidth, keptY = bd.srcHeight;
	if (bd.scaleY != 255) {
		keptY = setupBompScale(bottomBits, bd.srcHeight, bd.scaleY);
		if (keptY < 0) {
			warning("drawBomp: an image %d rows high cannot be scaled", bd.srcHeight);
			return;
		}
		clipBottom = MIN(clipBottom, keptY);
	}
	if (bd.scaleX != 255) {
		keptX = setupBompScale(rightBits, bd.srcWidth, bd.scaleX);
		if (keptX < 0) {
			warning("drawBomp: an image %d pixels wide cannot be scaled", bd.srcWidth);
			return;
		}
		clipRight = MIN(clipRight, keptX);
	}
	const int width = clipRight - clipLeft;
	if (width <= 0 || clipBottom <= 0)
		return;
	const int64 dstRow0 = (int64)bd.y * bd.dstPitch + dstX;

	const bool plain = !bd.maskPtr && !bd.actorPalette && bd.shadowMode == 0;
	if (plain && (int64)keptX * keptY <= kMaxPictureArea) {
		const BompPicture &p = bompPicture(bd, rightBits, bottomBits, keptX, keptY);
		const int lastRow = MIN(clipBottom, p.h);
		if (clipTop >= lastRow)
			return;
		SpanDraw d;
		d.dst = bd.dst;
		d.origin = dstRow0 - clipLeft;
		d.pitch = bd.dstPitch;
		d.pixels = p.pixels.data();
		d.first = p.spans.data() + p.rowStart[clipTop];
		d.last = p.spans.data() + p.rowStart[lastRow];
		d.clipLeft = clipLeft;
		d.clipRight = clipLeft + width;
		d.whole = clipLeft == 0 && width == p.w;
#if VANTREL_BLIT_AVX2
		if (Graphics::Internal::useAvx2()) {
			drawSpansAvx2(d);
			return;
		}
#endif
		drawSpans(d);
		return;
	}

	// One line buffer for every row, kept between draws.
	static std::vector<byte> lineBuffer;
	if (lineBuffer.size() < (size_t)bd.srcWidth)
		lineBuffer.resize((size_t)bd.srcWidth);
	byte *line = lineBuffer.data();
	const int64 maskRow0 = (int64)bd.y * bd.maskPitch + dstX / 8;
	const byte maskBit = (byte)(0x80 >> (dstX & 7));

	forEachKeptLine(bd, bottomBits, clipBottom, [&](int row, const byte *data, const byte *dataEnd) {
		// Rows above the surface are counted, not drawn: their lines need not be decoded.
		if (row < clipTop)
			return;
		byte *dst = bd.dst + dstRow0 + (int64)row * bd.dstPitch;
		// Plain draws of images too large to keep go straight from the codes to the surface.
		if (plain && bd.scaleX == 255) {
			drawLineDirect(dst, data, dataEnd, bd.srcWidth, clipLeft, width, bd.mirror);
			return;
		}
		decodeDrawnLine(line, data, dataEnd, bd, rightBits);
		byte *pixels = line + clipLeft;
		const int64 maskOffset = maskRow0 + (int64)row * bd.maskPitch;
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
		bompApplyShadow(bd.shadowMode, bd.shadowPalette, bd.shadowPaletteSize, pixels, dst, width, 255);
	});
}

} // namespace Quarn
