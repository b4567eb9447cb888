/*
 * Checks the blend blitter byte by byte: tables of expected pixels for blits and fills, the source
 * pixel read for each destination pixel under flips and scales, and random rounds in which the
 * vector forms must equal the reference. These tests call each form directly, because blitPixels
 * chooses one form per process and would hide the others. That choice has its own test, which runs
 * in fresh processes. Pixels are 32-bit values with red in the top byte and alpha in the lowest.
 * Where a border is left around the drawn area, a stray write shows up in it.
 */
#include "graphics/blit/blend_blit.h"

#include "blend_forms.h"

#include "support/test_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using Graphics::BlendBlit;
using Graphics::TSpriteBlendMode;

namespace {

typedef TestSupport::BlendForm Impl;

std::vector<Impl> implementations() {
	return TestSupport::blendForms();
}

// Nothing is masked, so each argument must be below 256 or it spills into the channel above. For
// example, rgba(200, 100, 50, 255) is 0xC86432FF.
uint32 rgba(uint32 r, uint32 g, uint32 b, uint32 a) {
	return r << 24 | g << 16 | b << 8 | a;
}

// A buffer of 32-bit pixels with a border around the area that the blit may touch.
struct Canvas {
	int w, h;
	std::vector<uint32> px;
	Canvas(int width, int height, uint32 fill) : w(width), h(height), px((size_t)width * height, fill) {}
	byte *bytes() { return (byte *)px.data(); }
	// Counted in bytes, as the blitter wants it, while at() counts pixels. at() checks no bounds:
	// x = w gives the first pixel of the next row.
	uint32 pitch() const { return (uint32)w * 4; }
	uint32 &at(int x, int y) { return px[(size_t)y * w + x]; }
};

// Blits the whole source onto dst at (1, 1) through one implementation.
void blit(const Impl &impl, Canvas &dst, Canvas &src, int width, int height, int32 stepX, int32 stepY, int32 fracX,
          int32 fracY, uint32 color, uint32 flip, TSpriteBlendMode mode, Graphics::AlphaType alphaType) {
	// The source pointer is its top left pixel under a flip as well; the blitter finds the
	// mirrored start from the flip flags. For a full border dst needs width + 2 by height + 2
	// pixels.
	BlendBlit::Args a = BlendBlit::makeBlitArgs(dst.bytes(), src.bytes(), dst.pitch(), src.pitch(), 1, 1, width, height,
	                                            stepX, stepY, fracX, fracY, color, flip);
	impl.blit(a, mode, alphaType);
}

} // namespace

TEST(BlendBlit, EveryModeModulationAndAlphaFollowsItsEquation) {
	// Source channels R 200, G 100, B 50; destination R 60, G 120, B 240, alpha 77. The
	// colours: none, alpha 128 only, colour (128, 255, 64) only, both.
	struct Case {
		TSpriteBlendMode mode;
		// Multiplies into the source before the blend. With 0xFFFFFF80 a source alpha of 255
		// becomes 255 * 128 >> 8 = 127, so NORMAL red is (200 * 127 + 60 * 128) >> 8 = 129. SUB
		// uses the colour but not its alpha, which is why its rows for 0xFFFFFFFF and 0xFFFFFF80
		// expect the same pixels.
		uint32 color;
		uint32 sA;
		uint32 expected;
	};
	// Each mode has four colours by the source alphas 255, 128 and 0. Red without modulation:
	// NORMAL at alpha 128 gives (200 * 128 + 60 * 127) >> 8 = 129, 0x81; ADD at 255 wraps, so 200
	// + 60 stores 4; SUB at 255 takes 200 * 60 >> 8 = 46 off 60 and leaves 14, 0x0E; MUL at 255
	// stores that 46, 0x2E. ADD and MUL keep the destination's alpha of 77, 0x4D. Source alpha 0
	// leaves the pixel alone except in SUB, which still sets its alpha to 255.
	const Case cases[] = {
	    {Graphics::BLEND_NORMAL, 0xFFFFFFFF, 255, 0xC86432FF}, {Graphics::BLEND_NORMAL, 0xFFFFFFFF, 128, 0x816D90FF},
	    {Graphics::BLEND_NORMAL, 0xFFFFFFFF, 0, 0x3C78F04D},   {Graphics::BLEND_NORMAL, 0xFFFFFF80, 255, 0x816D90FF},
	    {Graphics::BLEND_NORMAL, 0xFFFFFF80, 128, 0x5E72BFFF}, {Graphics::BLEND_NORMAL, 0xFFFFFF80, 0, 0x3C78F04D},
	    {Graphics::BLEND_NORMAL, 0x80FF40FF, 255, 0x64630CFF}, {Graphics::BLEND_NORMAL, 0x80FF40FF, 128, 0x4F6C7DFF},
	    {Graphics::BLEND_NORMAL, 0x80FF40FF, 0, 0x3C78F04D},   {Graphics::BLEND_NORMAL, 0x80FF4080, 255, 0x4F6D7EFF},
	    {Graphics::BLEND_NORMAL, 0x80FF4080, 128, 0x4571B6FF}, {Graphics::BLEND_NORMAL, 0x80FF4080, 0, 0x3C78F04D},
	    {Graphics::BLEND_ADD, 0xFFFFFFFF, 255, 0x04DC224D},    {Graphics::BLEND_ADD, 0xFFFFFFFF, 128, 0xA0AA094D},
	    {Graphics::BLEND_ADD, 0xFFFFFFFF, 0, 0x3C78F04D},      {Graphics::BLEND_ADD, 0xFFFFFF80, 255, 0x9FA9084D},
	    {Graphics::BLEND_ADD, 0xFFFFFF80, 128, 0x6E91FC4D},    {Graphics::BLEND_ADD, 0xFFFFFF80, 0, 0x3C78F04D},
	    {Graphics::BLEND_ADD, 0x80FF40FF, 255, 0xA0DBFC4D},    {Graphics::BLEND_ADD, 0x80FF40FF, 128, 0x6EA9F64D},
	    {Graphics::BLEND_ADD, 0x80FF40FF, 0, 0x3C78F04D},      {Graphics::BLEND_ADD, 0x80FF4080, 255, 0x6DA9F64D},
	    {Graphics::BLEND_ADD, 0x80FF4080, 128, 0x5590F34D},    {Graphics::BLEND_ADD, 0x80FF4080, 0, 0x3C78F04D},
	    {Graphics::BLEND_SUB, 0xFFFFFFFF, 255, 0x0E4AC2FF},    {Graphics::BLEND_SUB, 0xFFFFFFFF, 128, 0x2561D9FF},
	    {Graphics::BLEND_SUB, 0xFFFFFFFF, 0, 0x3C78F0FF},      {Graphics::BLEND_SUB, 0xFFFFFF80, 255, 0x0E4AC2FF},
	    {Graphics::BLEND_SUB, 0xFFFFFF80, 128, 0x2561D9FF},    {Graphics::BLEND_SUB, 0xFFFFFF80, 0, 0x3C78F0FF},
	    {Graphics::BLEND_SUB, 0x80FF40FF, 255, 0x254AE5FF},    {Graphics::BLEND_SUB, 0x80FF40FF, 128, 0x3161EBFF},
	    {Graphics::BLEND_SUB, 0x80FF40FF, 0, 0x3C78F0FF},      {Graphics::BLEND_SUB, 0x80FF4080, 255, 0x254AE5FF},
	    {Graphics::BLEND_SUB, 0x80FF4080, 128, 0x3161EBFF},    {Graphics::BLEND_SUB, 0x80FF4080, 0, 0x3C78F0FF},
	    {Graphics::BLEND_MUL, 0xFFFFFFFF, 255, 0x2E2E2E4D},    {Graphics::BLEND_MUL, 0xFFFFFFFF, 128, 0x1717174D},
	    {Graphics::BLEND_MUL, 0xFFFFFFFF, 0, 0x3C78F04D},      {Graphics::BLEND_MUL, 0xFFFFFF80, 255, 0x1716164D},
	    {Graphics::BLEND_MUL, 0xFFFFFF80, 128, 0x0B0B0B4D},    {Graphics::BLEND_MUL, 0xFFFFFF80, 0, 0x3C78F04D},
	    {Graphics::BLEND_MUL, 0x80FF40FF, 255, 0x172E0B4D},    {Graphics::BLEND_MUL, 0x80FF40FF, 128, 0x0B16054D},
	    {Graphics::BLEND_MUL, 0x80FF40FF, 0, 0x3C78F04D},      {Graphics::BLEND_MUL, 0x80FF4080, 255, 0x0B16054D},
	    {Graphics::BLEND_MUL, 0x80FF4080, 128, 0x050B024D},    {Graphics::BLEND_MUL, 0x80FF4080, 0, 0x3C78F04D},
	};
	for (const Impl &impl : implementations()) {
		for (const Case &c : cases) {
			// 13 pixels: whole groups of 4 and 8 and the pixels left over after them.
			for (int width : {3, 4, 7, 8, 13}) {
				Canvas src(width, 2, rgba(200, 100, 50, c.sA));
				Canvas dst(width + 2, 4, rgba(60, 120, 240, 77));
				blit(impl, dst, src, width, 2, 256, 256, 0, 0, c.color, 0, c.mode, Graphics::ALPHA_FULL);
				for (int y = 0; y < 4; ++y)
					for (int x = 0; x < width + 2; ++x) {
						// The border must keep its old value: a vector group that writes too far
						// would show at x = width + 1.
						const bool inside = x >= 1 && x <= width && y >= 1 && y <= 2;
						ASSERT_EQ(dst.at(x, y), inside ? c.expected : rgba(60, 120, 240, 77))
						    << impl.name << " mode " << c.mode << " colour " << std::hex << c.color << std::dec
						    << " alpha " << c.sA << " width " << width << " at " << x << "," << y;
					}
			}
		}
	}
}

TEST(BlendBlit, SingleChannelExamples) {
	// One channel (red) of source and destination; the others are 0.
	struct Case {
		TSpriteBlendMode mode;
		uint32 color;
		Graphics::AlphaType alphaType;
		uint32 sA, S, D, dA;
		uint32 expectedRed, expectedAlpha;
	};
	// How some of the numbers arise: the modulated NORMAL row has alpha 255 * 128 >> 8 = 127 and
	// so red 255 * 127 >> 8 = 126. ADD with red 0xC8 adds 200 * 200 >> 8 = 156. SUB of 255 from
	// 200 leaves 200 - (255 * 200 >> 8) = 1. MUL at alpha 128 first scales 255 to 127, then gives
	// 127 * 200 >> 8 = 99.
	const Case cases[] = {
	    // Without modulation the alpha type picks a copy: alpha 0 copied as opaque...
	    {Graphics::BLEND_NORMAL, 0xFFFFFFFF, Graphics::ALPHA_OPAQUE, 0, 10, 99, 7, 10, 255},
	    // ...left out on-off, where any other alpha counts as opaque.
	    {Graphics::BLEND_NORMAL, 0xFFFFFFFF, Graphics::ALPHA_ON_OFF, 0, 10, 99, 7, 99, 7},
	    {Graphics::BLEND_NORMAL, 0xFFFFFFFF, Graphics::ALPHA_ON_OFF, 1, 10, 99, 7, 10, 255},
	    {Graphics::BLEND_NORMAL, 0xFFFFFFFF, Graphics::ALPHA_FULL, 128, 255, 0, 0, 127, 255},
	    // An opaque source is copied exactly, 255 included.
	    {Graphics::BLEND_NORMAL, 0xFFFFFFFF, Graphics::ALPHA_FULL, 255, 255, 17, 0, 255, 255},
	    {Graphics::BLEND_NORMAL, 0xFFFFFF80, Graphics::ALPHA_FULL, 255, 255, 0, 0, 126, 255},
	    // The alpha type is ignored with a colour.
	    {Graphics::BLEND_NORMAL, 0xFFFFFF80, Graphics::ALPHA_OPAQUE, 0, 255, 9, 3, 9, 3},
	    {Graphics::BLEND_ADD, 0xFFFFFFFF, Graphics::ALPHA_FULL, 255, 100, 200, 5, 44, 5},
	    {Graphics::BLEND_ADD, 0xC8FFFFFF, Graphics::ALPHA_FULL, 255, 200, 0, 5, 156, 5},
	    {Graphics::BLEND_SUB, 0xFFFFFFFF, Graphics::ALPHA_FULL, 0, 255, 200, 5, 200, 255},
	    {Graphics::BLEND_SUB, 0xFFFFFFFF, Graphics::ALPHA_FULL, 255, 255, 200, 5, 1, 255},
	    {Graphics::BLEND_MUL, 0xFFFFFFFF, Graphics::ALPHA_FULL, 255, 128, 200, 5, 100, 5},
	    // A half-transparent white darkens.
	    {Graphics::BLEND_MUL, 0xFFFFFFFF, Graphics::ALPHA_FULL, 128, 255, 200, 5, 99, 5},
	    {Graphics::BLEND_MUL, 0xFFFFFFFF, Graphics::ALPHA_FULL, 0, 255, 200, 5, 200, 5},
	    {Graphics::BLEND_ADD, 0xFFFFFFFF, Graphics::ALPHA_FULL, 0, 255, 200, 5, 200, 5},
	};
	for (const Impl &impl : implementations()) {
		for (const Case &c : cases) {
			for (int width : {3, 8, 13}) {
				Canvas src(width, 1, rgba(c.S, 0, 0, c.sA));
				Canvas dst(width + 2, 3, rgba(c.D, 0, 0, c.dA));
				blit(impl, dst, src, width, 1, 256, 256, 0, 0, c.color, 0, c.mode, c.alphaType);
				for (int x = 1; x <= width; ++x)
					EXPECT_EQ(dst.at(x, 1), rgba(c.expectedRed, 0, 0, c.expectedAlpha))
					    << impl.name << " mode " << c.mode << " alpha " << c.sA << " S " << c.S << " D " << c.D;
			}
		}
	}
}

TEST(BlendBlit, MirroringAndScalingPickTheSourcePixels) {
	// Opaque numbered source pixels, copied: what lands where shows the addressing.
	const int srcW = 20, srcH = 6;
	Canvas src(srcW, srcH, 0);
	// Red holds the column and green the row, so a wrong pixel in a failure tells where it was
	// read from.
	for (int y = 0; y < srcH; ++y)
		for (int x = 0; x < srcW; ++x)
			src.at(x, y) = rgba(x, y, 0, 255);
	struct Case {
		uint32 flip;
		// Steps and fracX are in 256ths of a source pixel: 256 is unscaled, 128 doubles the size
		// and 512 takes every second pixel.
		int32 stepX, stepY, fracX;
		int width, height;
	};
	// Every row must stay inside the 20 x 6 source. Step 384 from fracX 100 over 13 columns ends
	// at (100 + 12 * 384) / 256 = 18. Under a flip the fraction must not carry beyond the start
	// column either: (40 + 12 * 300) / 256 is 14, equal to the start column, so the last read is
	// column 0 and not -1.
	const Case cases[] = {
	    {0, 256, 256, 0, 13, 3},   {Graphics::kFlipHorizontal, 256, 256, 0, 13, 3},
	    {3, 256, 256, 0, 7, 4},    {Graphics::kFlipVertical, 256, 256, 0, 8, 4},
	    {0, 128, 256, 0, 13, 2},   {0, 512, 512, 0, 8, 3},
	    {0, 384, 200, 100, 13, 5}, {Graphics::kFlipHorizontal, 128, 256, 0, 13, 2},
	    {3, 300, 170, 40, 13, 5},
	};
	for (const Impl &impl : implementations()) {
		for (const Case &c : cases) {
			// For opaque source pixels a plain copy and a full blend must give the same bytes, so
			// one expectation serves both types.
			for (Graphics::AlphaType type : {Graphics::ALPHA_OPAQUE, Graphics::ALPHA_FULL}) {
				Canvas dst(c.width + 2, c.height + 2, 0);
				blit(impl, dst, src, c.width, c.height, c.stepX, c.stepY, c.fracX, 0, 0xFFFFFFFF, c.flip,
				     Graphics::BLEND_NORMAL, type);
				const bool scaled = c.stepX != 256 || c.stepY != 256;
				// The start leaves fracX out, and mirrored reads count down from it. At step 128
				// and width 13 it is 12 * 128 / 256 = 6, so x = 0 and x = 1 read column 6 and x =
				// 2 reads column 5.
				const int startCol = scaled ? (c.width - 1) * c.stepX / 256 : c.width - 1;
				const int startRow = scaled ? (c.height - 1) * c.stepY / 256 : c.height - 1;
				for (int y = 0; y < c.height; ++y) {
					for (int x = 0; x < c.width; ++x) {
						int sx = scaled ? (c.fracX + x * c.stepX) / 256 : x;
						int sy = scaled ? (y * c.stepY) / 256 : y;
						if (c.flip & Graphics::kFlipHorizontal)
							sx = startCol - sx;
						if (c.flip & Graphics::kFlipVertical)
							sy = startRow - sy;
						ASSERT_EQ(dst.at(x + 1, y + 1), src.at(sx, sy))
						    << impl.name << " flip " << c.flip << " steps " << c.stepX << "," << c.stepY << " at " << x
						    << "," << y;
					}
				}
			}
		}
	}
	// A flip of both reproduces the block turned by 180 degrees.
	Canvas dst(6, 5, 0);
	// The block is 4 x 3, so its far corner (3, 2) lands first, at (1, 1), and its corner (0, 0)
	// lands last, at (4, 3).
	blit(implementations()[0], dst, src, 4, 3, 256, 256, 0, 0, 0xFFFFFFFF, 3, Graphics::BLEND_NORMAL,
	     Graphics::ALPHA_OPAQUE);
	EXPECT_EQ(dst.at(1, 1), rgba(3, 2, 0, 255));
	EXPECT_EQ(dst.at(4, 3), rgba(0, 0, 0, 255));
}

#if VANTREL_BLEND_VECTOR

TEST(BlendBlit, VectorFormsGiveTheReferenceBytes) {
	const std::vector<Impl> impls = implementations();
	// blendForms() puts the reference first and adds a vector form only when the processor has it,
	// so a single entry leaves nothing to compare.
	if (impls.size() < 2)
		GTEST_SKIP() << "no vector form runs on this processor";
	// The fixed seed gives the same rounds in each run, so the round number in a failure is enough
	// to reach it again.
	std::mt19937 rng(20261227);
	const uint32 colors[] = {0xFFFFFFFF, 0xFFFFFF80, 0xFFFFFF00, 0xFFFFFF01, 0x80FF40FF, 0x00000080, 0xC8C8C8FF, 0};
	const uint32 alphas[] = {0, 255, 1, 254, 128};
	for (int round = 0; round < 4000; ++round) {
		const int width = 1 + (int)(rng() % 40), height = 1 + (int)(rng() % 4);
		const bool scaled = rng() % 2;
		const int32 stepX = scaled ? 64 + (int32)(rng() % 600) : 256, stepY = scaled ? 64 + (int32)(rng() % 600) : 256;
		const int32 fracX = scaled ? (int32)(rng() % 256) : 0, fracY = scaled ? (int32)(rng() % 256) : 0;
		const uint32 flip = rng() % 4;
		// Two rounds in three take a colour from the list, since chance alone would hardly ever
		// give 0xFFFFFFFF, the one case in which the alpha type matters.
		const uint32 color = rng() % 3 ? colors[rng() % 8] : (uint32)rng();
		const TSpriteBlendMode mode = (TSpriteBlendMode)(rng() % 4);
		const Graphics::AlphaType type = (Graphics::AlphaType)(rng() % 3);

		// Enough source for every read, with a column and a row to spare on each side.
		const int cols = (int)(((int64)fracX + (int64)(width - 1) * stepX) / 256) + 3;
		const int rows = (int)(((int64)fracY + (int64)(height - 1) * stepY) / 256) + 3;
		// A flipped read can reach index -1. With fracX 255, stepX 257 and width 2 the last
		// unflipped column is (255 + 257) / 256 = 2, while the mirrored start is 257 / 256 = 1.
		// The blit below therefore starts at (1, 1), where the column and the row before the block
		// exist.
		Canvas src(cols + 1, rows + 1, 0);
		for (uint32 &p : src.px)
			p = (rng() & 0xFFFFFF00) | (rng() % 2 ? alphas[rng() % 5] : rng() & 0xFF);
		Canvas first(width + 3, height + 2, 0);
		for (uint32 &p : first.px)
			p = rng();

		// Room for the reference, SSE2 and AVX2. The loop runs to impls.size(), so a fourth form
		// in blendForms() needs a larger array.
		std::vector<uint32> results[3];
		for (size_t i = 0; i < impls.size(); ++i) {
			// Blends read the destination, so each form must start from the same pixels. The whole
			// buffer is compared afterwards, spare pixels included.
			Canvas dst = first;
			BlendBlit::Args a =
			    BlendBlit::makeBlitArgs(dst.bytes(), (const byte *)&src.at(1, 1), dst.pitch(), src.pitch(), 1, 1, width,
			                            height, stepX, stepY, fracX, fracY, color, flip);
			impls[i].blit(a, mode, type);
			results[i] = dst.px;
		}
		for (size_t i = 1; i < impls.size(); ++i)
			ASSERT_EQ(results[i], results[0])
			    << impls[i].name << " round " << round << " mode " << mode << " colour " << std::hex << color
			    << std::dec << " width " << width << " flip " << flip << (scaled ? " scaled" : "");
	}
}

#endif

TEST(BlendBlit, FillFollowsItsEquations) {
	struct Case {
		TSpriteBlendMode mode;
		uint32 color, before, after;
	};
	// A fill always goes through the arithmetic, so opaque white gives 255 * 255 >> 8 = 254, where
	// a blit copies an opaque source exactly. Green of 200 under 0xFFFFFF80 becomes (255 * 128 +
	// 200 * 127) >> 8 = 226. In ADD, 0x80402080 adds 128 * 128 >> 8 = 64 to red. In SUB, a green
	// of 64 takes 200 * 64 >> 8 = 50 off 200.
	const Case cases[] = {
	    // Opaque white NORMAL stores 254 in each channel; an opaque colour (K 65025) >> 16.
	    {Graphics::BLEND_NORMAL, 0xFFFFFFFF, 0x10203040, 0xFEFEFEFF},
	    {Graphics::BLEND_NORMAL, 0x80402000 | 255, 0x10203040, 0x7F3F1FFF},
	    {Graphics::BLEND_NORMAL, 0xFFFFFF80, 0x00C80000, rgba(127, 226, 127, 255)},
	    {Graphics::BLEND_NORMAL, 0x80402080, 0x00C80000, rgba(63, 130, 15, 255)},
	    // ADD of opaque white takes 1 off modulo 256.
	    {Graphics::BLEND_ADD, 0xFFFFFFFF, rgba(0, 200, 1, 9), rgba(255, 199, 0, 9)},
	    {Graphics::BLEND_ADD, 0xFFFFFF80, rgba(0, 200, 1, 9), rgba(128, 72, 129, 9)},
	    {Graphics::BLEND_ADD, 0x80402080, rgba(0, 200, 1, 9), rgba(64, 232, 17, 9)},
	    {Graphics::BLEND_ADD, 0x80402000, rgba(0, 200, 1, 9), rgba(0, 200, 1, 9)},
	    // SUB: white makes opaque black at any alpha; a colour ignores its alpha.
	    {Graphics::BLEND_SUB, 0xFFFFFF10, rgba(10, 200, 30, 9), 0x000000FF},
	    {Graphics::BLEND_SUB, 0x80402010, rgba(10, 200, 30, 9), rgba(5, 150, 27, 255)},
	    // MUL: opaque white and alpha 0 change nothing.
	    {Graphics::BLEND_MUL, 0xFFFFFFFF, rgba(10, 200, 30, 9), rgba(10, 200, 30, 9)},
	    {Graphics::BLEND_MUL, 0x80402000, rgba(10, 200, 30, 9), rgba(10, 200, 30, 9)},
	    {Graphics::BLEND_MUL, 0x804020FF, rgba(10, 200, 30, 9), rgba(5, 50, 3, 9)},
	    {Graphics::BLEND_MUL, 0xFFFFFF80, rgba(10, 200, 30, 9), rgba(5, 100, 15, 9)},
	};
	for (const Case &c : cases) {
		Canvas dst(5, 4, 0x11111111);
		for (int y = 1; y < 3; ++y)
			for (int x = 1; x < 4; ++x)
				dst.at(x, y) = c.before;
		// The fill gets the address of its first pixel and no position; the pitch of the whole
		// buffer carries it past the border to the next row.
		BlendBlit::fillPixels((byte *)&dst.at(1, 1), dst.pitch(), 3, 2, c.color, c.mode);
		for (int y = 0; y < 4; ++y)
			for (int x = 0; x < 5; ++x)
				ASSERT_EQ(dst.at(x, y), (x >= 1 && x < 4 && y >= 1 && y < 3) ? c.after : 0x11111111u)
				    << "mode " << c.mode << " colour " << std::hex << c.color << " at " << x << "," << y;
	}
	// Empty areas write nothing.
	Canvas dst(2, 2, 5);
	// SUB with white would turn the 5 into 0x000000FF, so even one touched pixel would be noticed.
	BlendBlit::fillPixels(dst.bytes(), dst.pitch(), 0, 2, 0xFFFFFFFF, Graphics::BLEND_SUB);
	BlendBlit::fillPixels(dst.bytes(), dst.pitch(), 2, 0, 0xFFFFFFFF, Graphics::BLEND_SUB);
	EXPECT_EQ(dst.px, std::vector<uint32>(4, 5));
}

TEST(BlendBlitDeathTest, AModeOutsideTheFourIsAnAssertion) {
	// The valid modes are 0 to 3, so 4 is the first one outside. Each death runs in a child
	// process, which lets the loop go on to the next form. The expected text is part of the
	// assertion's condition, so rewording that condition breaks this test.
	Canvas src(4, 1, 0xFFFFFFFF), dst(6, 3, 0);
	for (const Impl &impl : implementations())
		EXPECT_DEATH(
		    blit(impl, dst, src, 4, 1, 256, 256, 0, 0, 0x808080FF, 0, (TSpriteBlendMode)4, Graphics::ALPHA_FULL),
		    "blendMode == BLEND_NORMAL")
		    << impl.name;
	EXPECT_DEATH(BlendBlit::fillPixels(dst.bytes(), dst.pitch(), 2, 1, 0x808080FF, (TSpriteBlendMode)4),
	             "blendMode == BLEND_NORMAL");
}

namespace {

// Answers the processor features the test asks for.
class FeatureSystem : public TestSupport::TestSystem {
public:
	bool sse2 = false, avx2 = false;
	bool hasFeature(Feature f) override {
		if (f == kFeatureCpuSSE2)
			return sse2;
		if (f == kFeatureCpuAVX2)
			return avx2;
		return false;
	}
};

// In a fresh process: an empty blit chooses nothing, the first real one chooses by the
// features, and the fill takes the reference without asking. Exits 0 when all holds.
void chooseInFreshProcess(bool sse2, bool avx2, BlendBlit::BlitFunc expected) {
	// The exit code names the step that failed: 1 for an empty blit that chose or wrote something,
	// 2 for a wrong choice or wrong pixels, 3 for a choice that changed or a filler chosen by a
	// blit, 4 for the wrong filler. std::exit does not destroy locals, so g_system still points to
	// a live object while the process ends.
	FeatureSystem system;
	system.sse2 = sse2;
	system.avx2 = avx2;
	g_system = &system;
	Canvas src(9, 1, 0xFFFFFF80), dst(9, 1, 0);
	BlendBlit::blitPixels(dst.bytes(), src.bytes(), dst.pitch(), src.pitch(), 0, 0, 0, 1, 256, 256, 0, 0, 0xFFFFFFFF, 0,
	                      Graphics::BLEND_NORMAL, Graphics::ALPHA_FULL);
	BlendBlit::blitPixels(dst.bytes(), src.bytes(), dst.pitch(), src.pitch(), 0, 0, 9, 0, 256, 256, 0, 0, 0xFFFFFFFF, 0,
	                      Graphics::BLEND_NORMAL, Graphics::ALPHA_FULL);
	if (BlendBlit::activeBlitter.load() != nullptr || dst.px != std::vector<uint32>(9, 0))
		std::exit(1);
	BlendBlit::blitPixels(dst.bytes(), src.bytes(), dst.pitch(), src.pitch(), 0, 0, 9, 1, 256, 256, 0, 0, 0xFFFFFFFF, 0,
	                      Graphics::BLEND_NORMAL, Graphics::ALPHA_FULL);
	// White at alpha 128 over 0 gives 255 * 128 >> 8 = 127 in each colour, hence 0x7F7F7FFF.
	if (BlendBlit::activeBlitter.load() != expected || dst.px != std::vector<uint32>(9, 0x7F7F7FFF))
		std::exit(2);
	system.sse2 = system.avx2 = !sse2; // the choice is never revisited
	BlendBlit::blitPixels(dst.bytes(), src.bytes(), dst.pitch(), src.pitch(), 0, 0, 9, 1, 256, 256, 0, 0, 0xFFFFFFFF, 0,
	                      Graphics::BLEND_NORMAL, Graphics::ALPHA_FULL);
	if (BlendBlit::activeBlitter.load() != expected || BlendBlit::activeFiller.load() != nullptr)
		std::exit(3);
	BlendBlit::fillPixels(dst.bytes(), dst.pitch(), 9, 1, 0xFFFFFF80, Graphics::BLEND_ADD);
	if (BlendBlit::activeFiller.load() != &BlendBlit::fillT<Graphics::BlendBlitImpl_Default>)
		std::exit(4);
	std::exit(0);
}

} // namespace

TEST(BlendBlitDeathTest, ChoosesAVX2ThenSSE2ThenTheReference) {
	// Threadsafe death tests run the test again in a new process, where nothing is chosen yet.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(chooseInFreshProcess(false, false, &BlendBlit::blitT<Graphics::BlendBlitImpl_Default>),
	            testing::ExitedWithCode(0), "");
#if VANTREL_BLEND_VECTOR
	__builtin_cpu_init();
	// The real processor is asked first because the chosen form is also run: a feature that is
	// only claimed would end in an illegal instruction.
	if (__builtin_cpu_supports("sse2")) {
		EXPECT_EXIT(chooseInFreshProcess(true, false, &BlendBlit::blitT<Graphics::BlendBlitImpl_SSE2>),
		            testing::ExitedWithCode(0), "");
	}
	if (__builtin_cpu_supports("avx2")) {
		// AVX2 is reported alone here, so the choice must not depend on SSE2 being reported too.
		EXPECT_EXIT(chooseInFreshProcess(false, true, &BlendBlit::blitT<Graphics::BlendBlitImpl_AVX2>),
		            testing::ExitedWithCode(0), "");
		EXPECT_EXIT(chooseInFreshProcess(true, true, &BlendBlit::blitT<Graphics::BlendBlitImpl_AVX2>),
		            testing::ExitedWithCode(0), "");
	}
#endif
}
