// BOMP images: the line codes forwards and mirrored, whole images, the scale bit tables, the
// shadow modes, and drawing with clipping, scaling, a z-plane and an actor palette, kept
// pictures against the lines drawn one pixel at a time; damaged lines never read or write
// outside what they are given.

#include "engines/quarn/gfx/bomp.h"
#include "graphics/blit/cpu_features.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using Quarn::BompDrawData;
typedef std::vector<byte> Bytes;

// Codes: a literal block of the pixels, or a run of n of one colour.
Bytes lit(const Bytes &pixels) {
	Bytes out = {(byte)((pixels.size() - 1) << 1)};
	out.insert(out.end(), pixels.begin(), pixels.end());
	return out;
}
Bytes run(int n, byte colour) {
	return {(byte)(((n - 1) << 1) | 1), colour};
}
Bytes cat(std::initializer_list<Bytes> parts) {
	Bytes out;
	for (const Bytes &p : parts)
		out.insert(out.end(), p.begin(), p.end());
	return out;
}
// An image's lines, each behind its LE16 count.
Bytes lines(std::initializer_list<Bytes> codes) {
	Bytes out;
	for (const Bytes &c : codes) {
		out.push_back((byte)c.size());
		out.push_back((byte)(c.size() >> 8));
		out.insert(out.end(), c.begin(), c.end());
	}
	return out;
}

TEST(QuarnBomp, TheLineCodesForwardsAndMirrored) {
	const struct {
		const char *name;
		Bytes codes;
		int len;
		bool setZero, reverse;
		Bytes before, after;
		int decoded;
	} rows[] = {
	    {"a literal and a run", cat({lit({1, 2, 3}), run(2, 9)}), 5, true, false, Bytes(5, 7), {1, 2, 3, 9, 9}, 5},
	    {"mirrored: the literal keeps its order at the right end",
	     cat({lit({1, 2, 3}), run(2, 9)}),
	     5,
	     true,
	     true,
	     Bytes(5, 7),
	     {9, 9, 1, 2, 3},
	     5},
	    {"a run longer than the line is cut", run(10, 5), 4, true, false, Bytes(6, 7), {5, 5, 5, 5, 7, 7}, 4},
	    {"colour 0 without draw-zeros leaves the pixel",
	     cat({run(2, 0), lit({0, 4})}),
	     4,
	     false,
	     false,
	     Bytes(4, 7),
	     {7, 7, 7, 4},
	     4},
	    {"the mirrored line writes colour 0",
	     cat({run(2, 0), lit({0, 4})}),
	     4,
	     false,
	     true,
	     Bytes(4, 7),
	     {0, 4, 0, 0},
	     4},
	    {"codes that end early", lit({1, 2, 3}), 5, true, false, Bytes(5, 7), {1, 2, 3, 7, 7}, 3},
	    {"a literal cut by the data's end", Bytes{4, 1}, 5, true, false, Bytes(5, 7), {1, 7, 7, 7, 7}, 1},
	    {"a run without its colour", Bytes{3}, 5, true, true, Bytes(5, 7), Bytes(5, 7), 0},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		Bytes dst = row.before;
		const byte *src = row.codes.data(), *end = src + row.codes.size();
		const int decoded = row.reverse ? Quarn::bompDecodeLineReverse(dst.data(), src, end, row.len)
		                                : Quarn::bompDecodeLine(dst.data(), src, end, row.len, row.setZero);
		EXPECT_EQ(dst, row.after);
		EXPECT_EQ(decoded, row.decoded);
	}
}

TEST(QuarnBomp, AWholeImageDecodesLineByLine) {
	const Bytes image = lines({run(3, 1), cat({lit({2}), run(2, 0)})});
	Bytes out(6, 7);
	EXPECT_TRUE(Quarn::decompressBomp(out.data(), image.data(), (uint32)image.size(), 3, 2));
	EXPECT_EQ(out, (Bytes{1, 1, 1, 2, 0, 0}));
	// A count beyond the data, and lines missing: what is not there is transparent.
	Bytes cut = lines({run(3, 1)});
	cut[0] = 200;
	Bytes out2(6, 7);
	EXPECT_FALSE(Quarn::decompressBomp(out2.data(), cut.data(), (uint32)cut.size(), 3, 2));
	EXPECT_EQ(out2, (Bytes{1, 1, 1, 255, 255, 255}));
}

// The bit of pixel i in a scale table.
bool dropped(const byte *bits, int i) {
	return bits[i / 8] & (0x80 >> (i & 7));
}

TEST(QuarnBomp, TheScaleBitTables) {
	byte bits[65];
	EXPECT_EQ(Quarn::setupBompScale(bits, 20, 255), 20) << "unscaled keeps every pixel";
	for (int i = 20; i < 24; ++i)
		EXPECT_TRUE(dropped(bits, i)) << "pixels past the image are never counted: " << i;
	// Scale 0 keeps only the pixel at the table's middle entry (0), the fourth of the second byte.
	EXPECT_EQ(Quarn::setupBompScale(bits, 16, 0), 1);
	EXPECT_EQ(bits[0], 0xFF);
	EXPECT_EQ(bits[1], 0xEF);
	EXPECT_EQ(Quarn::setupBompScale(bits, 16, 128), 9);
	EXPECT_EQ(Quarn::setupBompScale(bits, 512, 128) > 0, true);
	EXPECT_EQ(Quarn::setupBompScale(bits, 513, 128), -1) << "wider than the tables reach";
	EXPECT_EQ(Quarn::setupBompScale(bits, 0, 128), -1);
}

TEST(QuarnBomp, TheShadowModes) {
	byte table[256];
	for (int i = 0; i < 256; ++i)
		table[i] = (byte)(i + 100);
	const Bytes line = {255, 13, 4, 7};
	const struct {
		int mode;
		uint32 tableSize;
		Bytes after;
	} rows[] = {
	    {0, 256, {1, 13, 4, 7}},
	    {1, 256, {1, 102, 4, 7}},
	    // Mode 3 looks up 8 tables of 256; a table of one leaves the lookups beyond it alone.
	    {3, 256, {1, 13, 3, 4}},
	    {3, 8 * 256, {1, 13, 54, 57}},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.mode);
		std::vector<byte> big(8 * 256);
		for (size_t i = 0; i < big.size(); ++i)
			big[i] = (byte)(i / 256 + 50);
		Bytes dst = {1, 2, 3, 4};
		Quarn::bompApplyShadow(row.mode, row.tableSize > 256 ? big.data() : table, row.tableSize, line.data(),
		                       dst.data(), 4, 255);
		EXPECT_EQ(dst, row.after);
	}
	Bytes dst(4, 0);
	Quarn::bompApplyShadow(0, table, 256, line.data(), dst.data(), 4, 255, true);
	EXPECT_EQ(dst, (Bytes{0, 113, 104, 107})) << "mode 0 through the table";
}

TEST(QuarnBompDeathTest, AnUnknownShadowModeEndsTheGame) {
	const Bytes line = {1};
	Bytes dst = {0};
	EXPECT_DEATH(Quarn::bompApplyShadow(2, nullptr, 0, line.data(), dst.data(), 1, 255), "Unknown shadow mode 2");
}

// A 6 x 4 surface of colour 0 and a 3 x 3 image: rows 1 2 3 / 4 255 6 / 7 8 9.
struct Canvas {
	Bytes pixels = Bytes(24, 0);
	Bytes image = lines({lit({1, 2, 3}), cat({lit({4}), run(1, 255), lit({6})}), lit({7, 8, 9})});
	BompDrawData request(int x, int y) {
		BompDrawData bd;
		bd.dst = pixels.data();
		bd.dstWidth = 6;
		bd.dstHeight = 4;
		bd.dstPitch = 6;
		bd.x = x;
		bd.y = y;
		bd.src = image.data();
		bd.srcSize = (uint32)image.size();
		bd.srcWidth = bd.srcHeight = 3;
		return bd;
	}
	std::string rows() const {
		std::string out;
		for (int y = 0; y < 4; ++y) {
			for (int x = 0; x < 6; ++x)
				out += (char)('0' + pixels[y * 6 + x]);
			out += y < 3 ? "/" : "";
		}
		return out;
	}
};

TEST(QuarnBomp, DrawingClipsMirrorsMasksAndScales) {
	byte mask[4] = {0x40, 0, 0, 0}; // column 1 of row 0 hidden
	uint16 palette[256];
	for (int i = 0; i < 256; ++i)
		palette[i] = (uint16)(i == 9 ? 5 : i);
	const struct {
		const char *name;
		int x, y;
		bool mirror;
		bool masked;
		bool actorPalette;
		byte scaleX, scaleY;
		const char *want;
	} rows[] = {
	    {"whole, with the transparent pixel", 1, 0, false, false, false, 255, 255, "012300/040600/078900/000000"},
	    {"above the surface: row 0 from the right line", 0, -1, false, false, false, 255, 255,
	     "406000/789000/000000/000000"},
	    {"left of the surface", -2, 2, false, false, false, 255, 255, "000000/000000/300000/600000"},
	    {"right of and below the surface", 4, 3, false, false, false, 255, 255, "000000/000000/000000/000012"},
	    // Mirrored, a literal block keeps its order: only the blocks change places.
	    {"mirrored", 1, 0, true, false, false, 255, 255, "012300/060400/078900/000000"},
	    {"behind a z-plane", 0, 0, false, true, false, 255, 255, "103000/406000/789000/000000"},
	    {"through the actor palette", 0, 1, false, false, true, 255, 255, "000000/123000/406000/785000"},
	    {"mirrored through the actor palette", 1, 0, true, false, true, 255, 255, "012300/060400/078500/000000"},
	    // Of three pixels, scale 0 keeps the middle one of the table, pixel 2.
	    {"scaled to a column and a row", 0, 0, false, false, false, 0, 0, "900000/000000/000000/000000"},
	    {"entirely off the surface", 6, 0, false, false, false, 255, 255, "000000/000000/000000/000000"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		Canvas c;
		BompDrawData bd = c.request(row.x, row.y);
		bd.mirror = row.mirror;
		bd.scaleX = row.scaleX;
		bd.scaleY = row.scaleY;
		if (row.masked) {
			bd.maskPtr = mask;
			bd.maskPitch = 1;
			bd.maskSize = 1; // rows beyond it draw unmasked
		}
		if (row.actorPalette)
			bd.actorPalette = palette;
		Quarn::drawBomp(bd);
		EXPECT_EQ(c.rows(), row.want);
	}
}

TEST(QuarnBomp, DamagedOrOversizedImagesDrawOnlyWhatIsThere) {
	// Counts beyond the data: the lines stop where the bytes do.
	Canvas c;
	c.image.resize(7);
	c.image[0] = 90;
	Quarn::drawBomp(c.request(0, 0));
	EXPECT_EQ(c.rows(), "123000/000000/000000/000000");

	// Wider than 512 pixels, scaled: drawn not at all, warned about.
	Canvas wide;
	BompDrawData bd = wide.request(0, 0);
	bd.srcWidth = 513;
	bd.scaleX = 128;
	Quarn::drawBomp(bd);
	EXPECT_EQ(wide.rows(), "000000/000000/000000/000000");
	bd.scaleX = 255; // unscaled, it is clipped as any image
	Quarn::drawBomp(bd);
	EXPECT_EQ(wide.rows(), "123000/406000/789000/000000");
}

// The drawing as the algorithm reads: each line decoded, compacted, masked, through the palette
// and the shadow step, one pixel at a time.
void drawBompPlainly(const BompDrawData &bd) {
	const int clipLeft = std::max(0, -bd.x), dstX = std::max(bd.x, 0), clipTop = std::max(0, -bd.y);
	int clipRight = std::min(bd.srcWidth, bd.dstWidth - bd.x), clipBottom = std::min(bd.srcHeight, bd.dstHeight - bd.y);
	byte bottom[64] = {}, right[64] = {};
	if (bd.scaleY != 255)
		clipBottom = std::min(clipBottom, Quarn::setupBompScale(bottom, bd.srcHeight, bd.scaleY));
	if (bd.scaleX != 255)
		clipRight = std::min(clipRight, Quarn::setupBompScale(right, bd.srcWidth, bd.scaleX));
	const int width = clipRight - clipLeft;
	if (width <= 0 || clipBottom <= 0)
		return;
	const byte *src = bd.src, *end = bd.src + bd.srcSize;
	int row = 0;
	for (int srcLine = 0; srcLine < bd.srcHeight && row < clipBottom && end - src >= 2; ++srcLine) {
		const int count = src[0] | src[1] << 8;
		const byte *data = src + 2, *dataEnd = std::min(data + count, end);
		src = dataEnd;
		if (bd.scaleY != 255 && (bottom[srcLine / 8] & (0x80 >> (srcLine & 7))))
			continue;
		Bytes line(bd.srcWidth, 0xFF);
		if (bd.mirror) {
			const int done = Quarn::bompDecodeLineReverse(line.data(), data, dataEnd, bd.srcWidth);
			std::fill(line.begin(), line.end() - done, 0xFF);
		} else {
			const int done = Quarn::bompDecodeLine(line.data(), data, dataEnd, bd.srcWidth, true);
			std::fill(line.begin() + done, line.end(), 0xFF);
		}
		if (bd.scaleX != 255) {
			Bytes kept;
			for (int i = 0; i < bd.srcWidth; ++i)
				if (!(right[i / 8] & (0x80 >> (i & 7))))
					kept.push_back(line[i]);
			line = kept;
		}
		const int y = bd.y + row;
		if (row >= clipTop) {
			for (int i = 0; i < width; ++i) {
				byte v = line[clipLeft + i];
				const int x = dstX + i;
				const int64_t maskAt = (int64_t)y * bd.maskPitch + x / 8;
				if (bd.maskPtr && maskAt >= 0 && (uint64_t)maskAt < bd.maskSize &&
				    (bd.maskPtr[maskAt] & (0x80 >> (x & 7))))
					v = 255;
				if (bd.actorPalette)
					v = v == 255 ? 255 : (byte)bd.actorPalette[v];
				Quarn::bompApplyShadow(bd.shadowMode, bd.shadowPalette, bd.shadowPaletteSize, &v,
				                       bd.dst + (int64_t)y * bd.dstPitch + x, 1, 255);
			}
		}
		++row;
	}
}

// Random lines of runs and literal blocks, colours 0 and 255 among them, some cut short.
Bytes randomBomp(std::mt19937 &rng, int w, int h) {
	auto colour = [&] {
		const int pick = (int)(rng() % 8);
		return (byte)(pick == 0 ? 255 : pick == 1 ? 0 : rng() % 256);
	};
	Bytes out;
	for (int y = 0; y < h; ++y) {
		Bytes codes;
		for (int x = 0; x < w + (int)(rng() % 3) - 1;) {
			const int n = 1 + (int)(rng() % (rng() % 4 ? 20 : 128));
			if (rng() % 3) {
				codes.push_back((byte)((n - 1) << 1 | 1));
				codes.push_back(colour());
			} else {
				codes.push_back((byte)((n - 1) << 1));
				for (int i = 0; i < n; ++i)
					codes.push_back(colour());
			}
			x += n;
		}
		if (rng() % 10 == 0)
			codes.resize(rng() % (codes.size() + 1));
		out.push_back((byte)codes.size());
		out.push_back((byte)(codes.size() >> 8));
		out.insert(out.end(), codes.begin(), codes.end());
	}
	return out;
}

TEST(QuarnBomp, KeptPicturesDrawAsTheLinesDo) {
	std::mt19937 rng(131);
	const int kSurfaceW = 48, kSurfaceH = 32;
	uint16 palette[256];
	for (int i = 0; i < 256; ++i)
		palette[i] = (uint16)((i * 7 + 3) % 256);
	Bytes shadow(8 * 256);
	for (size_t i = 0; i < shadow.size(); ++i)
		shadow[i] = (byte)(i * 13);
	Bytes mask((size_t)kSurfaceH * kSurfaceW / 8);
	for (byte &m : mask)
		m = (byte)rng();
	// The kept pictures' copies have a vector form; the plain one runs where there is none.
	for (int round = 0; round < 1200; ++round) {
		SCOPED_TRACE(round);
		const bool vectors = round % 2 == 0;
		Graphics::Internal::allowVectorBlits(vectors);
		// Now and then an image too large to keep.
		const bool large = round % 50 == 0;
		const int w = large ? 500 + (int)(rng() % 12) : 1 + (int)(rng() % 70), h = large ? 140 : 1 + (int)(rng() % 40);
		Bytes image = randomBomp(rng, w, h);
		if (rng() % 8 == 0)
			image.resize(rng() % (image.size() + 1));
		Bytes surface((size_t)kSurfaceW * kSurfaceH);
		for (byte &p : surface)
			p = (byte)rng();
		Bytes plain = surface;

		BompDrawData bd;
		bd.dstWidth = kSurfaceW;
		bd.dstHeight = kSurfaceH;
		bd.dstPitch = kSurfaceW;
		bd.src = image.data();
		bd.srcSize = (uint32)image.size();
		bd.srcWidth = w;
		bd.srcHeight = h;
		bd.x = (int)(rng() % (kSurfaceW + w)) - w;
		bd.y = (int)(rng() % (kSurfaceH + h)) - h;
		bd.mirror = rng() % 2;
		if (rng() % 2 && w <= 512)
			bd.scaleX = (byte)rng();
		if (rng() % 2)
			bd.scaleY = (byte)rng();
		// Most draws plain, the way blast objects are drawn; the others through each step.
		if (rng() % 4 == 0) {
			bd.maskPtr = mask.data();
			bd.maskPitch = kSurfaceW / 8;
			bd.maskSize = (uint32)mask.size();
		}
		if (rng() % 4 == 0)
			bd.actorPalette = palette;
		if (rng() % 4 == 0) {
			bd.shadowMode = rng() % 2 ? 1 : 3;
			bd.shadowPalette = shadow.data();
			bd.shadowPaletteSize = (uint32)shadow.size();
		}

		// Drawn twice: the second draw finds the picture the first kept.
		for (int pass = 0; pass < 2; ++pass) {
			bd.dst = surface.data();
			Quarn::drawBomp(bd);
			bd.dst = plain.data();
			drawBompPlainly(bd);
			ASSERT_EQ(surface, plain) << "pass " << pass << ", " << w << " x " << h << " at " << bd.x << ", " << bd.y
			                          << (vectors ? "" : ", plain copies");
		}
		// Other bytes at the same address are another picture.
		if (!image.empty()) {
			image[rng() % image.size()] ^= (byte)(1 + rng() % 255);
			bd.dst = surface.data();
			Quarn::drawBomp(bd);
			bd.dst = plain.data();
			drawBompPlainly(bd);
			ASSERT_EQ(surface, plain) << "changed in place";
		}
	}
	Graphics::Internal::allowVectorBlits(true);
}

} // namespace
