#include "engines/quarn/actors/cel_cache.h"

#include "common/endian.h"
#include "common/util.h"
#include "graphics/blit/cpu_features.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if VANTREL_BLIT_AVX2
#include <immintrin.h>
#endif

namespace Quarn {

namespace {

const uint32 kSlots = 64;
// Larger cels are drawn straight from their runs: they are rare, and keeping them would cost
// more memory than their draws cost time.
const int32 kMaxArea = 128 * 128, kMaxColumns = 512;

// A mask byte as eight bytes of 0xFF where its bits are set, the first pixel from bit 7.
struct MaskExpansion {
	uint64 bytes[256];
	MaskExpansion() {
		for (int v = 0; v < 256; ++v) {
			byte b[8];
			for (int i = 0; i < 8; ++i)
				b[i] = (v & (0x80 >> i)) ? 0xFF : 0;
			memcpy(&bytes[v], b, 8);
		}
	}
};
const MaskExpansion kMaskExpansion;

// Where the opacity is 0xFF the source replaces the destination.
void blendRow(byte *d, const byte *s, const byte *o, int n) {
	int i = 0;
#if defined(__SSE2__)
	for (; i + 16 <= n; i += 16) {
		const __m128i sv = _mm_loadu_si128((const __m128i *)(s + i));
		const __m128i ov = _mm_loadu_si128((const __m128i *)(o + i));
		const __m128i dv = _mm_loadu_si128((const __m128i *)(d + i));
		_mm_storeu_si128((__m128i *)(d + i), _mm_or_si128(_mm_and_si128(ov, sv), _mm_andnot_si128(ov, dv)));
	}
	// The last pixels as one more block over some done already: drawing a pixel twice is the
	// same as once.
	if (i < n && n >= 16) {
		blendRow(d + n - 16, s + n - 16, o + n - 16, 16);
		return;
	}
#endif
	for (; i < n; ++i)
		if (o[i])
			d[i] = s[i];
}

// The same, except where the mask row hides the pixel: bit 7 - (x & 7) of byte x >> 3 for
// screen column x, the row starting at column x.
void blendRowMasked(byte *d, const byte *s, const byte *o, const byte *maskRow, int32 x, int n) {
	int i = 0;
#if defined(__SSE2__)
	// The mask of sixteen pixels is put together in registers: through memory, a load would
	// wait for the stores that made it.
	for (; i + 16 <= n; i += 16) {
		const int32 at = x + i, strip = at >> 3, shift = at & 7;
		uint32 bits = (uint32)maskRow[strip] << 16 | (uint32)maskRow[strip + 1] << 8;
		if (shift)
			bits |= maskRow[strip + 2];
		bits = ((bits << shift) >> 8) & 0xFFFF;
		if (bits == 0xFFFF)
			continue; // behind the mask whole
		const __m128i hidden =
		    _mm_set_epi64x((int64)kMaskExpansion.bytes[bits & 0xFF], (int64)kMaskExpansion.bytes[(bits >> 8) & 0xFF]);
		const __m128i sv = _mm_loadu_si128((const __m128i *)(s + i));
		const __m128i ov = _mm_andnot_si128(hidden, _mm_loadu_si128((const __m128i *)(o + i)));
		const __m128i dv = _mm_loadu_si128((const __m128i *)(d + i));
		_mm_storeu_si128((__m128i *)(d + i), _mm_or_si128(_mm_and_si128(ov, sv), _mm_andnot_si128(ov, dv)));
	}
	if (i < n && n >= 16) {
		blendRowMasked(d + n - 16, s + n - 16, o + n - 16, maskRow, x + n - 16, 16);
		return;
	}
#endif
	for (; i < n; ++i) {
		const int32 at = x + i;
		if (o[i] && !(maskRow[at >> 3] & (0x80 >> (at & 7))))
			d[i] = s[i];
	}
}

#if VANTREL_BLIT_AVX2
// The opacity of 32 pixels at o, less what the mask row hides of them (none without a row):
// the mask of each step comes from four or five mask bytes, spread to one byte a pixel in
// registers.
VANTREL_TARGET_AVX2 VANTREL_ALWAYS_INLINE __m256i opacity32(const byte *o, const byte *maskRow, int32 at) {
	__m256i ov = _mm256_loadu_si256((const __m256i *)o);
	if (maskRow) {
		const __m256i spread = _mm256_setr_epi8(3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1,
		                                        0, 0, 0, 0, 0, 0, 0, 0);
		const __m256i bit = _mm256_set1_epi64x((int64)0x0102040810204080ULL);
		const int32 strip = at >> 3, shift = at & 7;
		uint64 bits = (uint64)READ_BE_UINT32(maskRow + strip) << 8;
		if (shift)
			bits |= maskRow[strip + 4];
		const uint32 hiddenBits = (uint32)(bits >> (8 - shift));
		if (hiddenBits) {
			const __m256i spreadBits = _mm256_shuffle_epi8(_mm256_set1_epi32((int)hiddenBits), spread);
			ov = _mm256_andnot_si256(_mm256_cmpeq_epi8(_mm256_and_si256(spreadBits, bit), bit), ov);
		}
	}
	return ov;
}

// The 32 pixels at s where ov is set, over those at d elsewhere; drawn says which are set.
// Where all of them are, the destination is not read: for a row just drawn by another cel a
// read waits for memory, and most steps inside a figure are opaque throughout.
VANTREL_TARGET_AVX2 VANTREL_ALWAYS_INLINE __m256i blend32(const byte *d, const byte *s, __m256i ov, uint32 drawn) {
	const __m256i sv = _mm256_loadu_si256((const __m256i *)s);
	return drawn == 0xFFFFFFFFu ? sv : _mm256_blendv_epi8(_mm256_loadu_si256((const __m256i *)d), sv, ov);
}

// Thirty-two pixels a step, n at least 32.
VANTREL_TARGET_AVX2 VANTREL_ALWAYS_INLINE void blendRowAvx2(byte *d, const byte *s, const byte *o, const byte *maskRow,
                                                            int32 x, int n) {
	// The last 32 pixels overlap the steps before them: drawing a pixel twice is the same as
	// once, but their destination is read before any step stores, so that no load waits for
	// a store that covers only part of it.
	const int last = n - 32;
	const __m256i tailOpacity = opacity32(o + last, maskRow, x + last);
	const uint32 tailDrawn = (uint32)_mm256_movemask_epi8(tailOpacity);
	const __m256i tail = blend32(d + last, s + last, tailOpacity, tailDrawn);
	for (int i = 0; i < last; i += 32) {
		const __m256i ov = opacity32(o + i, maskRow, x + i);
		const uint32 drawn = (uint32)_mm256_movemask_epi8(ov);
		if (drawn)
			_mm256_storeu_si256((__m256i *)(d + i), blend32(d + i, s + i, ov, drawn));
	}
	if (tailDrawn)
		_mm256_storeu_si256((__m256i *)(d + last), tail);
}
#endif

uint32 slotOf(const CelDrawRequest &r) {
	uint64 h = (uint64)(uintptr_t)r.src;
	h ^= (uint64)r.shape.columns << 40 ^ (uint64)r.shape.height << 28 ^ (uint64)r.shape.scaleX << 16 ^
	     (uint64)r.shape.scaleY << 8;
	h ^= (uint64)(r.shape.step < 0) << 62 ^ (uint64)r.shape.scaleXIndex << 48 ^ (uint64)r.shape.scaleYIndex << 4;
	h *= 0x9E3779B97F4A7C15ULL;
	return (uint32)(h >> 58) % kSlots;
}

} // namespace

struct CelCache::Entry {
	// What the picture was decoded from.
	std::vector<byte> runs;
	bool endedEarly = false; // the runs ran out before the columns did
	CelShape shape;
	int32 colours = 0;
	uint16 palette[256];
	// The picture: w x h pixels in screen order, from column left of rows stride bytes apart;
	// opacity 0xFF where a run coloured the pixel.
	int32 w = 0, h = 0, stride = 0, left = 0;
	std::vector<byte> pixels, opaque;
	// Per row, the picture columns from the first opaque pixel to past the last (0, 0 for none).
	std::vector<int32> rowFrom, rowTo;
};

CelCache::CelCache() : _entries(kSlots) {}
CelCache::~CelCache() {}

const CelCache::Entry *CelCache::find(const CelDrawRequest &r, uint32 slot) const {
	const Entry *e = _entries[slot].get();
	if (!e || !(e->shape == r.shape))
		return nullptr;
	const size_t held = (size_t)(r.srcEnd - r.src);
	if (e->endedEarly ? held != e->runs.size() : held < e->runs.size())
		return nullptr;
	// A cel whose data ends before its first run holds no bytes to compare (and no buffer).
	if (!e->runs.empty() && memcmp(e->runs.data(), r.src, e->runs.size()) != 0)
		return nullptr;
	if (memcmp(e->palette, r.palette, (size_t)e->colours * sizeof(uint16)) != 0)
		return nullptr;
	return e;
}

// Runs the column decoder of the screen over a picture of its own: the same runs, rows dropped
// by the scale, columns that the scale keeps on one place drawn over each other. Bounds play no
// part; the draw clips.
const CelCache::Entry *CelCache::decode(const CelDrawRequest &r, uint32 slot) {
	std::unique_ptr<Entry> &held = _entries[slot];
	if (!held)
		held.reset(new Entry());
	Entry &e = *held;
	e.endedEarly = false;
	const CelShape &c = r.shape;
	e.shape = c;
	e.colours = 256 >> c.colorShift;
	memcpy(e.palette, r.palette, (size_t)e.colours * sizeof(uint16));

	const int32 stride = c.columns, height = c.height;
	e.stride = stride;
	e.pixels.assign((size_t)stride * height, 0);
	e.opaque.assign((size_t)stride * height, 0);
	const byte *const table = c.scaleTable;
	const int32 m = c.scaleIndexMask;
	const bool scaleY = c.scaleY != 255;
	const byte *src = r.src;
	const byte *const end = r.srcEnd;

	int32 k = 0, row = 0, rows = height, yIndex = c.scaleYIndex, xIndex = c.scaleXIndex, columnsLeft = c.columns;
	int32 color = 0, len = 0;
	if (c.repLen) {
		color = c.repColor;
		len = c.repLen - 1;
	}
	auto set = [&](int32 at) {
		const int32 cx = c.step > 0 ? k : stride - 1 - k;
		e.pixels[(size_t)at * stride + cx] = (byte)r.palette[color];
		e.opaque[(size_t)at * stride + cx] = 0xFF;
	};
	for (;;) {
		while (len > 0) {
			int32 n = MIN(len, rows);
			len -= n;
			rows -= n;
			if (!scaleY) {
				if (color)
					for (int32 i = 0; i < n; ++i)
						set(row + i);
				row += n;
			} else {
				for (; n > 0; --n) {
					if (table[yIndex++ & m] >= c.scaleY)
						continue;
					if (color)
						set(row);
					++row;
				}
			}
			if (rows)
				continue;
			if (--columnsLeft <= 0)
				goto done;
			rows = height;
			row = 0;
			yIndex = c.scaleYIndex;
			if (c.scaleX == 255 || table[xIndex & m] < c.scaleX)
				++k;
			xIndex = (xIndex + (c.v4 ? 1 : c.step)) & m;
		}
		if (src >= end) {
			e.endedEarly = true;
			goto done;
		}
		len = *src++;
		color = len >> c.colorShift;
		len &= c.runMask;
		if (!len) {
			if (src >= end) {
				e.endedEarly = true;
				goto done;
			}
			len = *src++;
		}
	}
done:
	e.runs.assign(r.src, src);
	e.w = MIN(k + 1, stride);
	e.left = c.step > 0 ? 0 : stride - e.w;
	e.h = height;
	if (scaleY) {
		e.h = 0;
		for (int32 i = 0; i < height; ++i)
			e.h += table[(c.scaleYIndex + i) & m] < c.scaleY;
	}
	e.rowFrom.assign(e.h, 0);
	e.rowTo.assign(e.h, 0);
	for (int32 y = 0; y < e.h; ++y) {
		const byte *o = e.opaque.data() + (size_t)y * stride + e.left;
		int32 from = 0, to = e.w;
		while (from < to && !o[from])
			++from;
		while (to > from && !o[to - 1])
			--to;
		e.rowFrom[y] = from;
		e.rowTo[y] = to;
	}
	return &e;
}

// The rows of one draw, in locals: the stores of bytes could otherwise alias any field the loop
// reads.
struct BlendRows {
	byte *base;                  // the destination of screen column 0 in picture row 0
	const byte *pixels, *opaque; // picture row 0 at screen column 0
	const int32 *rowFrom, *rowTo;
	int64 pitch, stride, numStrips;
	const byte *mask; // the mask row of picture row 0
	int32 x0, left, right, firstRow, lastRow, unmaskedRow;
};

void blendRowsPlain(const BlendRows &p) {
	for (int32 row = p.firstRow; row < p.lastRow; ++row) {
		const int32 xl = MAX(p.left, p.x0 + p.rowFrom[row]), xr = MIN(p.right, p.x0 + p.rowTo[row]);
		if (xl >= xr)
			continue;
		const int64 from = row * p.stride + xl;
		byte *d = p.base + row * p.pitch + xl;
		if (row < p.unmaskedRow)
			blendRowMasked(d, p.pixels + from, p.opaque + from, p.mask + row * p.numStrips, xl, xr - xl);
		else
			blendRow(d, p.pixels + from, p.opaque + from, xr - xl);
	}
}

#if VANTREL_BLIT_AVX2
VANTREL_TARGET_AVX2 void blendRowsAvx2(const BlendRows &p) {
	for (int32 row = p.firstRow; row < p.lastRow; ++row) {
		const int32 xl = MAX(p.left, p.x0 + p.rowFrom[row]), xr = MIN(p.right, p.x0 + p.rowTo[row]);
		if (xl >= xr)
			continue;
		const int64 from = row * p.stride + xl;
		byte *d = p.base + row * p.pitch + xl;
		const byte *maskRow = row < p.unmaskedRow ? p.mask + row * p.numStrips : nullptr;
		if (xr - xl >= 32)
			blendRowAvx2(d, p.pixels + from, p.opaque + from, maskRow, xl, xr - xl);
		else if (maskRow)
			blendRowMasked(d, p.pixels + from, p.opaque + from, maskRow, xl, xr - xl);
		else
			blendRow(d, p.pixels + from, p.opaque + from, xr - xl);
	}
}
#endif

void CelCache::blit(const Entry &e, const CelDrawRequest &r) {
	const Common::Rect &b = r.bounds;
	BlendRows p;
	p.x0 = r.shape.step > 0 ? r.x : r.x - (e.w - 1);
	p.left = MAX<int32>(p.x0, b.left);
	p.right = MIN<int32>(p.x0 + e.w, b.right);
	if (p.left >= p.right)
		return;
	p.firstRow = MAX<int32>(0, b.top - r.y);
	p.lastRow = MIN<int32>(e.h, b.bottom - r.y);
	// Rows from here on lie below the mask plane and draw unmasked.
	p.unmaskedRow = r.mask ? MAX<int32>(0, r.maskRows - r.y) : 0;
	p.base = r.pixels + r.destOffset - r.x;
	p.pixels = e.pixels.data() + e.left - p.x0;
	p.opaque = e.opaque.data() + e.left - p.x0;
	p.rowFrom = e.rowFrom.data();
	p.rowTo = e.rowTo.data();
	p.pitch = r.pitch;
	p.stride = e.stride;
	p.numStrips = r.numStrips;
	p.mask = r.mask ? r.mask + (int64)r.y * r.numStrips : nullptr;
#if VANTREL_BLIT_AVX2
	if (Graphics::Internal::useAvx2()) {
		blendRowsAvx2(p);
		return;
	}
#endif
	blendRowsPlain(p);
}

bool CelCache::draw(const CelDrawRequest &r) {
	if (r.shape.columns <= 0 || r.shape.columns > kMaxColumns || r.shape.height <= 0 ||
	    (int64)r.shape.columns * r.shape.height > kMaxArea || r.src > r.srcEnd)
		return false;
	const uint32 slot = slotOf(r);
	const Entry *e = find(r, slot);
	if (!e)
		e = decode(r, slot);
	blit(*e, r);
	return true;
}

} // namespace Quarn
