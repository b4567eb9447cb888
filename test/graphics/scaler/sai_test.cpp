// SAI, SuperSAI and SuperEagle on hand-worked neighbourhoods, in every layout.
#include "scaler_frames.h"

#include <gtest/gtest.h>

using namespace ScalerTest;

namespace {

struct Block {
	uint32 tl, tr, bl, br;
};

Block blockAt(const Picture &p, int x, int y) {
	return {p.at(2 * x, 2 * y), p.at(2 * x + 1, 2 * y), p.at(2 * x, 2 * y + 1), p.at(2 * x + 1, 2 * y + 1)};
}

void expectBlock(const Block &want, const Block &got) {
	EXPECT_EQ(want.tl, got.tl) << "TL";
	EXPECT_EQ(want.tr, got.tr) << "TR";
	EXPECT_EQ(want.bl, got.bl) << "BL";
	EXPECT_EQ(want.br, got.br) << "BR";
}

uint32 q31Ref(const Graphics::PixelFormat &f, uint32 x, uint32 y) {
	return channelBlend(f, {{3, x}, {1, y}}, 4);
}

const char *const kFamily[] = {"sai", "supersai", "supereagle"};

} // namespace

TEST(SaiFamily, UniformAreaStaysUniform) {
	for (const Layout &l : smoothingLayouts())
		for (const char *id : kFamily) {
			SCOPED_TRACE(std::string(l.name) + " " + id);
			std::unique_ptr<Scaler> s = makeScaler(id, l.format);
			Frame f(4, 4, l.format.bytesPerPixel, 2);
			f.fill(colourA(l.format));
			const Picture p = scaleFrame(*s, f);
			for (uint32 v : p.px)
				EXPECT_EQ(colourA(l.format), v);
		}
}

// A lone pixel A on a background B.
TEST(SaiFamily, LonePixel) {
	for (const Layout &l : smoothingLayouts()) {
		SCOPED_TRACE(l.name);
		const Graphics::PixelFormat &fm = l.format;
		const uint32 a = colourA(fm), b = colourB(fm);
		Frame f(4, 4, fm.bytesPerPixel, 2);
		f.fill(b);
		f.set(1, 1, a);
		struct Row {
			const char *id;
			Block want;
		};
		const Row rows[] = {
		    {"sai", {a, avgRef(fm, a, b), avgRef(fm, a, b), b}},
		    {"supersai", {a, b, b, b}},
		    {"supereagle", {q31Ref(fm, b, a), b, b, b}},
		};
		for (const Row &row : rows) {
			SCOPED_TRACE(row.id);
			std::unique_ptr<Scaler> s = makeScaler(row.id, fm);
			expectBlock(row.want, blockAt(scaleFrame(*s, f), 1, 1));
		}
	}
}

// On a checkerboard every vote is 0; each block follows from its own centre c and the other colour o.
TEST(SaiFamily, Checkerboard) {
	for (const Layout &l : smoothingLayouts()) {
		SCOPED_TRACE(l.name);
		const Graphics::PixelFormat &fm = l.format;
		Frame f(4, 4, fm.bytesPerPixel, 2);
		for (int y = -2; y < 6; ++y)
			for (int x = -2; x < 6; ++x)
				f.set(x, y, (x + y) % 2 ? colourB(fm) : colourA(fm));
		for (const char *id : kFamily) {
			SCOPED_TRACE(id);
			std::unique_ptr<Scaler> s = makeScaler(id, fm);
			const Picture p = scaleFrame(*s, f);
			for (int y = 0; y < 4; ++y)
				for (int x = 0; x < 4; ++x) {
					const uint32 c = f.get(x, y), o = f.get(x + 1, y);
					const uint32 half = avgRef(fm, c, o);
					Block want;
					if (!strcmp(id, "sai"))
						want = {c, half, half, channelBlend(fm, {{2, c}, {2, o}}, 4)};
					else if (!strcmp(id, "supersai"))
						want = {c, half, o, half};
					else
						want = {c, o, o, c};
					SCOPED_TRACE(testing::Message() << x << "," << y);
					expectBlock(want, blockAt(p, x, y));
				}
		}
	}
}

// Blends round every channel down on its own: no carry from one channel reaches the next.
TEST(SaiFamily, BlendsTruncatePerChannel) {
	const Graphics::PixelFormat fm = Graphics::PixelFormat::createFormatRGB565();
	const struct {
		uint32 a, b, avg;
	} rows[] = {
	    {0x0001, 0x0000, 0x0000},
	    {0x0821, 0x0000, 0x0000},
	    {0xFFFF, 0x0000, 0x7BEF},
	    {0xF800, 0x07FF, 0x7BEF},
	};
	for (const auto &row : rows) {
		// The lone-pixel block of SAI holds avg(A, B) in TR.
		std::unique_ptr<Scaler> s = makeScaler("sai", fm);
		Frame f(3, 3, 2, 2);
		f.fill(row.b);
		f.set(1, 1, row.a);
		EXPECT_EQ(row.avg, blockAt(scaleFrame(*s, f), 1, 1).tr) << std::hex << row.a;
	}
}

// Bit 15 of RGB555 is no colour: pixels that differ there are different pixels, but a blend
// never lets it spill into red, and blended pixels have it clear.
TEST(SaiFamily, Rgb555TopBitStaysOutOfTheColour) {
	const Graphics::PixelFormat fm = Graphics::PixelFormat::createFormatRGB555();
	const uint32 a = 0xFC00, b = 0x7C00; // red 31, one with bit 15 set
	for (const char *id : kFamily) {
		SCOPED_TRACE(id);
		std::unique_ptr<Scaler> s = makeScaler(id, fm);
		Frame f(3, 3, 2, 2);
		f.fill(b);
		f.set(1, 1, a);
		const Picture p = scaleFrame(*s, f);
		for (uint32 v : p.px) {
			EXPECT_TRUE(v == a || v == b || v == 0x7C00) << std::hex << v;
		}
	}
}

// The 16-bit members decide alike; only the blend arithmetic differs.
TEST(SaiFamily, Rgb555AndRgb565DecideAlike) {
	const Graphics::PixelFormat f565 = Graphics::PixelFormat::createFormatRGB565();
	const Graphics::PixelFormat f555 = Graphics::PixelFormat::createFormatRGB555();
	// A 5 by 5 pattern of three colours, drawn with the same indices in both formats.
	const char *pattern[5] = {"aabcb", "abbca", "cbaab", "acbba", "bbcaa"};
	const uint32 c565[3] = {0xF800, 0x07E0, 0x001F}, c555[3] = {0x7C00, 0x03E0, 0x001F};
	for (const char *id : kFamily) {
		SCOPED_TRACE(id);
		Frame a(5, 5, 2, 2), b(5, 5, 2, 2);
		for (int y = -2; y < 7; ++y)
			for (int x = -2; x < 7; ++x) {
				const int k = pattern[(y + 5) % 5][(x + 5) % 5] - 'a';
				a.set(x, y, c565[k]);
				b.set(x, y, c555[k]);
			}
		std::unique_ptr<Scaler> s565 = makeScaler(id, f565), s555 = makeScaler(id, f555);
		const Picture p565 = scaleFrame(*s565, a), p555 = scaleFrame(*s555, b);
		for (size_t i = 0; i < p565.px.size(); ++i) {
			uint8 r1, g1, b1, r2, g2, b2;
			f565.colorToRGB(p565.px[i], r1, g1, b1);
			f555.colorToRGB(p555.px[i], r2, g2, b2);
			// Pure channel values survive both; a blend of two of them lands within a step.
			EXPECT_NEAR(r1, r2, 8) << i;
			EXPECT_NEAR(g1, g2, 8) << i;
			EXPECT_NEAR(b1, b2, 8) << i;
		}
	}
}

TEST(SaiFamily, AlphaIsBlendedOnlyWhereItExists) {
	const Graphics::PixelFormat argb = Graphics::PixelFormat::createFormatARGB8888();
	const Graphics::PixelFormat xrgb = Graphics::PixelFormat::createFormatXRGB8888();
	std::unique_ptr<Scaler> withAlpha = makeScaler("sai", argb), without = makeScaler("sai", xrgb);
	Frame f(3, 3, 4, 2);
	f.fill(0x80000000);
	f.set(1, 1, 0x20FFFFFF);
	EXPECT_EQ(0x507F7F7Fu, blockAt(scaleFrame(*withAlpha, f), 1, 1).tr);
	EXPECT_EQ(0x007F7F7Fu, blockAt(scaleFrame(*without, f), 1, 1).tr);
}

TEST(SaiFamily, EmptyRectanglesWriteNothing) {
	for (const char *id : kFamily) {
		std::unique_ptr<Scaler> s = makeScaler(id, Graphics::PixelFormat::createFormatRGB565());
		Frame f(1, 1, 2, 2);
		uint8 out[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
		s->scale(f.pixels(), f.pitch(), out, 4, 0, 1, 0, 0);
		s->scale(f.pixels(), f.pitch(), out, 4, 1, 0, 0, 0);
		for (uint8 b : out)
			EXPECT_EQ(0xAA, b) << id;
	}
}
