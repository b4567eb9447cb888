/*
 * Enlarges a rectangle of pixels by 2, 3 or 4, giving each new pixel the colour of its source
 * pixel or of one of that pixel's neighbours. A request enters through scaleIntern, and
 * scale_by_factor picks the kernel for the factor in force. For factors 2 and 4 the rows go
 * through scale2xRow, which works in 16-byte blocks or pixel by pixel. Factor 4 runs the doubling
 * twice, with a rolling buffer of six intermediate rows between the passes. The kernels read
 * pixels around the rectangle, so the source needs a readable border on every side.
 */
#include "graphics/scaler/advmame.h"

#include "graphics/scaler/pixel_blend.h"

#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using ScalerBlend::load;
using ScalerBlend::store;

namespace {

// A clamped end has no pixel beyond it: the neighbour there is the pixel itself, and nothing
// past the row is read.
template<typename T>
void scale2xPixels(uint8 *dst0, uint8 *dst1, const uint8 *above, const uint8 *row, const uint8 *below, int width,
                   bool clampLeft, bool clampRight) {
	const int n = sizeof(T);
	for (int i = 0; i < width; ++i) {
		const T B = load<T>(above + i * n), H = load<T>(below + i * n), E = load<T>(row + i * n);
		// Without a clamp the first pixel reads one pixel before the row and the last one reads
		// one past it, so both must be readable.
		const T D = i == 0 && clampLeft ? E : load<T>(row + (i - 1) * n);
		const T F = i == width - 1 && clampRight ? E : load<T>(row + (i + 1) * n);
		T tl = E, tr = E, bl = E, br = E;
		// The gate keeps two corners on one side from changing together: D == B and B == F cannot
		// both hold once D differs from F. With B = 1, D = 1, F = 3, H = 2 and E = 9, only the top
		// left output becomes 1 and the other three stay 9.
		if (B != H && D != F) {
			if (D == B)
				tl = D;
			if (B == F)
				tr = F;
			if (D == H)
				bl = D;
			if (H == F)
				br = F;
		}
		// Source pixel i fills destination pixels 2i and 2i + 1 of both rows.
		store(dst0 + 2 * i * n, tl);
		store(dst0 + (2 * i + 1) * n, tr);
		store(dst1 + 2 * i * n, bl);
		store(dst1 + (2 * i + 1) * n, br);
	}
}

#if defined(__SSE2__)
// Groups of 8 source bytes compared at once; each group becomes 16 bytes of each destination row.
template<int N>
inline __m128i equal(__m128i a, __m128i b) {
	// N is the pixel size in bytes and a compile-time constant, so one comparison remains. Equal
	// lanes come out as all ones and the others as zero, which lets the result serve directly as a
	// mask.
	return N == 1 ? _mm_cmpeq_epi8(a, b) : N == 2 ? _mm_cmpeq_epi16(a, b) : _mm_cmpeq_epi32(a, b);
}

// Alternates the lanes of the low halves, so left and right outputs end up side by side: tl0, tr0,
// tl1, tr1 and so on.
template<int N>
inline __m128i interleave(__m128i a, __m128i b) {
	return N == 1 ? _mm_unpacklo_epi8(a, b) : N == 2 ? _mm_unpacklo_epi16(a, b) : _mm_unpacklo_epi32(a, b);
}

// The same for the high halves, which form the second 16 bytes of a destination row.
template<int N>
inline __m128i interleaveHigh(__m128i a, __m128i b) {
	return N == 1 ? _mm_unpackhi_epi8(a, b) : N == 2 ? _mm_unpackhi_epi16(a, b) : _mm_unpackhi_epi32(a, b);
}

// The four outputs of every lane of E: a lane takes its neighbour where the mask is set.
template<int N>
inline void scale2xLanes(__m128i B, __m128i H, __m128i D, __m128i E, __m128i F, __m128i &tl, __m128i &tr, __m128i &bl,
                         __m128i &br) {
	// Lanes where B equals H or D equals F keep E in all four outputs.
	const __m128i flat = _mm_or_si128(equal<N>(B, H), equal<N>(D, F));
	// A selection without branches: E ^ (D ^ E) gives D where the mask is all ones, and E ^ 0
	// leaves E where it is zero.
	const __m128i dx = _mm_xor_si128(D, E), fx = _mm_xor_si128(F, E);
	// andnot inverts its first operand, so the mask is set where the two neighbours match and the
	// lane is not flat.
	tl = _mm_xor_si128(E, _mm_and_si128(dx, _mm_andnot_si128(flat, equal<N>(D, B))));
	tr = _mm_xor_si128(E, _mm_and_si128(fx, _mm_andnot_si128(flat, equal<N>(B, F))));
	bl = _mm_xor_si128(E, _mm_and_si128(dx, _mm_andnot_si128(flat, equal<N>(D, H))));
	br = _mm_xor_si128(E, _mm_and_si128(fx, _mm_andnot_si128(flat, equal<N>(H, F))));
}

// Groups of 16 source bytes; the last group ends at the row's end and may go over the one before
// it, which writes the same bytes again. Rows of at least 16 bytes only.
template<int N>
void scale2xBlocks(uint8 *dst0, uint8 *dst1, const uint8 *above, const uint8 *row, const uint8 *below,
                   unsigned int bytes, bool clampLeft, bool clampRight) {
	// All ones; byte shifts of it leave a mask that covers just one pixel at either end of a
	// vector.
	const __m128i ones = _mm_set1_epi8(-1);
	// Turns the 16 source bytes at offset at into 32 bytes of each destination row. D, E and F
	// come from the caller because they are built differently at a clamped end.
	auto block = [&](int at, __m128i D, __m128i E, __m128i F) {
		__m128i tl, tr, bl, br;
		scale2xLanes<N>(_mm_loadu_si128((const __m128i *)(above + at)), _mm_loadu_si128((const __m128i *)(below + at)),
		                D, E, F, tl, tr, bl, br);
		_mm_storeu_si128((__m128i *)(dst0 + 2 * at), interleave<N>(tl, tr));
		_mm_storeu_si128((__m128i *)(dst0 + 2 * at + 16), interleaveHigh<N>(tl, tr));
		_mm_storeu_si128((__m128i *)(dst1 + 2 * at), interleave<N>(bl, br));
		_mm_storeu_si128((__m128i *)(dst1 + 2 * at + 16), interleaveHigh<N>(bl, br));
	};
	auto rowAt = [&](int i) { return _mm_loadu_si128((const __m128i *)(row + i)); };
	// At a clamped end the outer neighbour of the end pixel is that pixel.
	auto ownLeft = [&](__m128i E) {
		// Shifting E up by one pixel puts each pixel's left neighbour in its lane but leaves the
		// first lane zero. The mask fills that lane with the first pixel itself; for N = 2 it
		// covers bytes 0 and 1.
		return _mm_or_si128(_mm_slli_si128(E, N), _mm_and_si128(E, _mm_srli_si128(ones, 16 - N)));
	};
	auto ownRight = [&](__m128i E) {
		// The mirror image: the shift brings in the right neighbours, and the mask restores the
		// last pixel in the lane that became empty.
		return _mm_or_si128(_mm_srli_si128(E, N), _mm_and_si128(E, _mm_slli_si128(ones, 16 - N)));
	};
	// Start of the final block. A row of 40 bytes gives 24, so blocks run at 0, 16 and 24, and
	// bytes 24 to 31 are done twice. Since 16 is a multiple of the pixel size, the block still
	// starts on a pixel boundary.
	const int last = (int)bytes - 16;
	const __m128i first = rowAt(0);
	const __m128i firstD = clampLeft ? ownLeft(first) : rowAt(-N);
	// In a row of exactly 16 bytes one block holds both ends, so both clamps have to be applied to
	// it.
	if (last == 0) {
		block(0, firstD, first, clampRight ? ownRight(first) : rowAt(N));
		return;
	}
	block(0, firstD, first, rowAt(N));
	// Every i here is at least one pixel short of last, so the load at i + N still ends within the
	// row. Only the first and last blocks can reach outside it.
	for (int i = 16; i < last; i += 16)
		block(i, rowAt(i - N), rowAt(i), rowAt(i + N));
	const __m128i end = rowAt(last);
	block(last, rowAt(last - N), end, clampRight ? ownRight(end) : rowAt(last + N));
}
#endif

// Reads the full 3 by 3 neighbourhood of every pixel, so all three source rows must be readable
// one pixel to the left and right; there is no clamping here. The output goes to the three
// destination rows in one pass.
template<typename T>
void scale3xPixels(uint8 *d0, uint8 *d1, uint8 *d2, const uint8 *above, const uint8 *row, const uint8 *below,
                   unsigned int width) {
	const int n = sizeof(T);
	for (int i = 0; i < (int)width; ++i) {
		const T A = load<T>(above + (i - 1) * n), B = load<T>(above + i * n), K = load<T>(above + (i + 1) * n);
		const T D = load<T>(row + (i - 1) * n), E = load<T>(row + i * n), F = load<T>(row + (i + 1) * n);
		const T G = load<T>(below + (i - 1) * n), H = load<T>(below + i * n), I = load<T>(below + (i + 1) * n);
		// The nine outputs in reading order. Entry 4, the middle, is not assigned again and keeps
		// the source colour.
		T out[9] = {E, E, E, E, E, E, E, E, E};
		if (B != H && D != F) {
			out[0] = D == B ? D : E;
			// A middle edge cell follows a changed corner beside it unless the source corner at
			// the far end of that edge equals E. With D == B the top middle becomes B if K differs
			// from E; if K equals E, it changes only when B == F and A differs from E.
			out[1] = ((D == B && E != K) || (B == F && E != A)) ? B : E;
			out[2] = B == F ? F : E;
			out[3] = ((D == B && E != G) || (D == H && E != A)) ? D : E;
			out[5] = ((B == F && E != I) || (H == F && E != K)) ? F : E;
			out[6] = D == H ? D : E;
			out[7] = ((D == H && E != I) || (H == F && E != G)) ? H : E;
			out[8] = H == F ? F : E;
		}
		uint8 *rows[3] = {d0, d1, d2};
		for (int r = 0; r < 3; ++r)
			for (int c = 0; c < 3; ++c)
				store(rows[r] + (3 * i + c) * n, out[3 * r + c]);
	}
}

// The dispatching code below treats any size other than 1 and 2 as 4 bytes, so this test has to
// come before it.
bool knownSize(unsigned int pixelSize) {
	return pixelSize == 1 || pixelSize == 2 || pixelSize == 4;
}

} // namespace

// Expands one source row, choosing between the block and pixel paths, which apply the same rules.
// It does not check pixelSize; the callers in this file do so once before their row loops.
void scale2xRow(uint8 *dst0, uint8 *dst1, const uint8 *above, const uint8 *row, const uint8 *below,
                unsigned int pixelSize, unsigned int width, bool blocks, bool clampLeft, bool clampRight) {
	const unsigned int bytes = width * pixelSize;
#if defined(__SSE2__)
	// One vector holds 16 bytes, so the block path starts at 16 pixels of one byte, 8 of two bytes
	// or 4 of four bytes.
	if (blocks && bytes >= 16) {
		if (pixelSize == 1)
			scale2xBlocks<1>(dst0, dst1, above, row, below, bytes, clampLeft, clampRight);
		else if (pixelSize == 2)
			scale2xBlocks<2>(dst0, dst1, above, row, below, bytes, clampLeft, clampRight);
		else
			scale2xBlocks<4>(dst0, dst1, above, row, below, bytes, clampLeft, clampRight);
		// The overlapping last block has already covered any remainder, so no pixel loop follows.
		return;
	}
#else
	(void)blocks;
	(void)bytes;
#endif
	if (pixelSize == 1)
		scale2xPixels<uint8>(dst0, dst1, above, row, below, (int)width, clampLeft, clampRight);
	else if (pixelSize == 2)
		scale2xPixels<uint16>(dst0, dst1, above, row, below, (int)width, clampLeft, clampRight);
	else
		scale2xPixels<uint32>(dst0, dst1, above, row, below, (int)width, clampLeft, clampRight);
}

// The source pointer names the row above the rectangle, so row r of the rectangle is source row r
// + 1. In all, height + 2 source rows are read.
void scale2x(void *dst, unsigned int dstPitch, const void *src, unsigned int srcPitch, unsigned int pixelSize,
             unsigned int width, unsigned int height) {
	if (!knownSize(pixelSize))
		return;
	uint8 *d = (uint8 *)dst;
	const uint8 *s = (const uint8 *)src;
	// The offsets are widened to size_t before multiplying, so a large picture does not wrap at 32
	// bits. Source row r writes destination rows 2r and 2r + 1.
	for (unsigned int r = 0; r < height; ++r) {
		const uint8 *above = s + (size_t)r * srcPitch;
		scale2xRow(d + (size_t)2 * r * dstPitch, d + (size_t)(2 * r + 1) * dstPitch, above, above + srcPitch,
		           above + 2 * (size_t)srcPitch, pixelSize, width);
	}
}

// Tripling, with the same source convention as scale2x. There is no block path, so each row goes
// pixel by pixel through the template for its size.
void scale3x(void *dst, unsigned int dstPitch, const void *src, unsigned int srcPitch, unsigned int pixelSize,
             unsigned int width, unsigned int height) {
	if (!knownSize(pixelSize))
		return;
	uint8 *d = (uint8 *)dst;
	const uint8 *s = (const uint8 *)src;
	for (unsigned int r = 0; r < height; ++r) {
		const uint8 *above = s + (size_t)r * srcPitch;
		uint8 *d0 = d + (size_t)3 * r * dstPitch;
		if (pixelSize == 1)
			scale3xPixels<uint8>(d0, d0 + dstPitch, d0 + 2 * dstPitch, above, above + srcPitch,
			                     above + 2 * (size_t)srcPitch, width);
		else if (pixelSize == 2)
			scale3xPixels<uint16>(d0, d0 + dstPitch, d0 + 2 * dstPitch, above, above + srcPitch,
			                      above + 2 * (size_t)srcPitch, width);
		else
			scale3xPixels<uint32>(d0, d0 + dstPitch, d0 + 2 * dstPitch, above, above + srcPitch,
			                      above + 2 * (size_t)srcPitch, width);
	}
}

// The intermediate rows cover one source pixel more on each side than the rectangle, so the
// second pass finds real neighbours at the rectangle's left and right edges.
unsigned int scale4xBufferPitch(unsigned int pixelSize, unsigned int width) {
	// Twice the widened row, rounded up to a multiple of 8 bytes. Five one-byte pixels need (5 +
	// 2) * 2 = 14 bytes, which becomes 16.
	return ((width + 2) * 2 * pixelSize + 7) & ~7u;
}

// Runs the two doublings row by row instead of keeping a whole intermediate picture. For source
// row k, the six buffer rows hold the doubled forms of source rows k - 1, k and k + 1, two rows
// each.
void scale4x_buf(void *dst, unsigned int dstPitch, void *buf, unsigned int bufPitch, const void *src,
                 unsigned int srcPitch, unsigned int pixelSize, unsigned int width, unsigned int height) {
	// A width of zero must stop here, because the first pass would still process the two extra
	// columns.
	if (!knownSize(pixelSize) || width == 0)
		return;
	uint8 *d = (uint8 *)dst;
	const uint8 *s = (const uint8 *)src;
	const unsigned int n = pixelSize;
	uint8 *rows[6];
	for (int i = 0; i < 6; ++i)
		rows[i] = (uint8 *)buf + (size_t)i * bufPitch;
	// Source row r of the rectangle, one pixel to its left.
	auto srcRow = [&](int r) { return s + (size_t)(r + 2) * srcPitch - n; };
	// The first pass over one source row. For r = -1 it reads rows -2 to 0, and row -2 is where
	// src starts.
	auto first = [&](int r, uint8 *a, uint8 *b) {
		scale2xRow(a, b, srcRow(r - 1), srcRow(r), srcRow(r + 1), n, width + 2);
	};
	// Rows -1 and 0 are prepared before the loop, which then adds one source row per turn.
	first(-1, rows[0], rows[1]);
	first(0, rows[2], rows[3]);
	for (unsigned int k = 0; k < height; ++k) {
		first((int)k + 1, rows[4], rows[5]);
		// Skip the two intermediate pixels of the extra source column on the left.
		const size_t skip = 2 * (size_t)n;
		uint8 *d0 = d + (size_t)4 * k * dstPitch;
		// The second pass doubles the two intermediate rows of source row k, rows[2] and rows[3].
		// Their outer neighbours are rows[1] and rows[4], which is why the pairs before and after
		// must exist already.
		scale2xRow(d0, d0 + dstPitch, rows[1] + skip, rows[2] + skip, rows[3] + skip, n, 2 * width);
		scale2xRow(d0 + 2 * (size_t)dstPitch, d0 + 3 * (size_t)dstPitch, rows[2] + skip, rows[3] + skip, rows[4] + skip,
		           n, 2 * width);
		// Moves the window down by one source row by exchanging pointers, not pixels. The two
		// oldest pointers are saved first because the shift overwrites them; their rows are
		// refilled on the next turn.
		uint8 *r0 = rows[0], *r1 = rows[1];
		for (int i = 0; i < 4; ++i)
			rows[i] = rows[i + 2];
		rows[4] = r0;
		rows[5] = r1;
	}
}

void scale_by_factor(unsigned int factor, void *dst, unsigned int dstPitch, const void *src, unsigned int srcPitch,
                     unsigned int pixelSize, unsigned int width, unsigned int height) {
	switch (factor) {
		case 2:
			scale2x(dst, dstPitch, src, srcPitch, pixelSize, width, height);
			break;
		case 3:
			scale3x(dst, dstPitch, src, srcPitch, pixelSize, width, height);
			break;
		case 4: {
			const unsigned int pitch = scale4xBufferPitch(pixelSize, width);
			// If the allocation fails, the destination is left as it was.
			void *buf = malloc((size_t)pitch * 6);
			if (!buf)
				return;
			// scale4x_buf starts two rows above the rectangle.
			scale4x_buf(dst, dstPitch, buf, pitch, (const uint8 *)src - srcPitch, srcPitch, pixelSize, width, height);
			free(buf);
			break;
		}
		default:
			break;
	}
}

AdvMamePlugin::AdvMamePlugin() {
	for (uint f = 2; f <= 4; ++f)
		_supportedFactors.push_back(f);
}

Scaler *AdvMamePlugin::createInstance(const Graphics::PixelFormat &format) const {
	return knownSize(format.bytesPerPixel) ? new AdvMameScaler(format) : nullptr;
}

uint AdvMameScaler::increaseFactor() {
	// Steps go from 2 to 3 to 4; at 4 nothing changes and 4 is returned.
	if (_factor <= 3)
		setFactor(_factor + 1);
	return _factor;
}

uint AdvMameScaler::decreaseFactor() {
	// Factor 2 is the lower end and stays as it is.
	if (_factor >= 3)
		setFactor(_factor - 1);
	return _factor;
}

// The two unnamed parameters are the rectangle's position, which the rules do not need because
// they look only at neighbouring colours.
void AdvMameScaler::scaleIntern(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width,
                                int height, int, int) {
	// Checked while the sizes are still signed: the kernels take unsigned values, and -1 would
	// turn into a huge count.
	if (width <= 0 || height <= 0)
		return;
	// The pointer moves back one row because scale_by_factor expects the row above the rectangle;
	// for factor 4 that function steps back once more.
	scale_by_factor(_factor, dstPtr, dstPitch, srcPtr - srcPitch, srcPitch, _format.bytesPerPixel, width, height);
}

PluginObject *createAdvMamePlugin() {
	return new AdvMamePlugin();
}
