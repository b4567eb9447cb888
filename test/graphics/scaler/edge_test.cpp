// The edge scaler: worked neighbourhoods at factors 2 and 3 in every layout, the analysis, and
// the reuse of blocks whose neighbourhood did not change.
#include "graphics/scaler/edge.h"

#include "common/md5.h"
#include "scaler_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace ScalerTest;

namespace {

// Opens the kernel entry, so a test can hand it an old source and output of its own.
class ProbeEdge : public EdgeScaler {
public:
	explicit ProbeEdge(const Graphics::PixelFormat &f, size_t blockCacheBytes = 0) : EdgeScaler(f) {
		if (blockCacheBytes)
			_blockCacheBytes = blockCacheBytes;
	}
	using EdgeScaler::scaleWithOldSource;
};

struct Colours {
	uint32 white, black;
};

Colours coloursOf(const Graphics::PixelFormat &f) {
	return {f.RGBToColor(255, 255, 255), f.RGBToColor(0, 0, 0)};
}

// A one-pixel frame whose border is the rest of the neighbourhood; '#' is white, '.' black.
Frame neighbourhood(const Graphics::PixelFormat &f, const char *cells) {
	const Colours c = coloursOf(f);
	Frame fr(1, 1, f.bytesPerPixel, 1);
	for (int i = 0; i < 9; ++i)
		fr.set(i % 3 - 1, i / 3 - 1, cells[i] == '#' ? c.white : c.black);
	return fr;
}

void toPixels(const Graphics::PixelFormat &f, const char *cells, uint32 out[9]) {
	const Colours c = coloursOf(f);
	for (int i = 0; i < 9; ++i)
		out[i] = cells[i] == '#' ? c.white : c.black;
}

} // namespace

// Each case: the neighbourhood, then the 2x block (TL TR BL BR) and the 3x block in reading
// order, with W white, K black, H half of both, Q three quarters white, q one quarter.
TEST(Edge, WorkedNeighbourhoods) {
	struct Case {
		const char *cells;
		const char *twice;
		const char *thrice;
	};
	const Case cases[] = {
	    {"##.#.....", "HKKK", "WKKKKKKKK"},
	    {"####.....", "QqKK", "WWKKKKKKK"},
	    {".#.#.#.#.", "KKKK", "KKKKKKKKK"},
	    {"#..#..#..", "KKKK", "KKKKKKKKK"},
	    {"..#.#.#..", "HWWH", "KWWWWWWWK"},
	    // Mirror images of the first and last: the falling direction.
	    {".##..#...", "KHKK", "KKWKKKKKK"},
	    {"#...#...#", "WHHW", "WWKWWWKWW"},
	};
	for (const Layout &l : smoothingLayouts()) {
		SCOPED_TRACE(l.name);
		const Graphics::PixelFormat &fm = l.format;
		const Colours c = coloursOf(fm);
		auto colourOf = [&](char k) {
			switch (k) {
				case 'W':
					return c.white;
				case 'K':
					return c.black;
				case 'H':
					return avgRef(fm, c.white, c.black);
				case 'Q':
					return channelBlend(fm, {{3, c.white}, {1, c.black}}, 4);
				default:
					return channelBlend(fm, {{1, c.white}, {3, c.black}}, 4);
			}
		};
		for (const Case &cs : cases) {
			SCOPED_TRACE(cs.cells);
			std::unique_ptr<Scaler> s = makeScaler("edge", fm);
			Frame f = neighbourhood(fm, cs.cells);
			Picture p = scaleFrame(*s, f);
			for (int i = 0; i < 4; ++i)
				EXPECT_EQ(colourOf(cs.twice[i]), p.px[i]) << "2x " << i;
			s->setFactor(3);
			p = scaleFrame(*s, f);
			for (int i = 0; i < 9; ++i)
				EXPECT_EQ(colourOf(cs.thrice[i]), p.px[i]) << "3x " << i;
		}
	}
}

TEST(Edge, HalfOfBlackAndWhiteIn565) {
	// The value the worked cases call half, spelled out: red 15, green 31, blue 15.
	std::unique_ptr<Scaler> s = makeScaler("edge", Graphics::PixelFormat::createFormatRGB565());
	Frame f = neighbourhood(Graphics::PixelFormat::createFormatRGB565(), "####.....");
	const Picture p = scaleFrame(*s, f);
	EXPECT_EQ((23u << 11) | (47u << 5) | 23u, p.px[0]);
	EXPECT_EQ((7u << 11) | (15u << 5) | 7u, p.px[1]);
	f = neighbourhood(Graphics::PixelFormat::createFormatRGB565(), "##.#.....");
	EXPECT_EQ((15u << 11) | (31u << 5) | 15u, scaleFrame(*s, f).px[0]);
}

TEST(Edge, AnalysisOfWorkedNeighbourhoods) {
	const struct {
		const char *cells;
		int similar, axis, angle, shape;
	} rows[] = {
	    {"##.#.....", 5, kAxisRising, 4500, kShapeCornersTLBR},
	    {"####.....", 4, kAxisHorizontal, 2250, kShapeSlantTLtoTR},
	    {".#.#.#.#.", -1, kAxisIsotropic, -1, kShapeIsotropic},
	    // A perfect horizontal edge.
	    {"###......", -1, kAxisHorizontal, -1, kShapeHorizontal},
	    // A centre unlike all its equal neighbours: nothing is similar.
	    {"####.####", 0, kAxisIsolated, -1, kShapeNone},
	    // One neighbour unlike the eight others.
	    {"#........", 7, -1, -1, -2},
	};
	ProbeEdge e(Graphics::PixelFormat::createFormatRGB565());
	for (const auto &row : rows) {
		SCOPED_TRACE(row.cells);
		uint32 pix[9];
		toPixels(Graphics::PixelFormat::createFormatRGB565(), row.cells, pix);
		const EdgeScaler::Analysis a = e.analyse(pix);
		EXPECT_FALSE(a.flat);
		if (row.similar >= 0) {
			EXPECT_EQ(row.similar, a.similarCount);
		}
		if (row.axis >= 0) {
			EXPECT_EQ(row.axis, a.axis);
		}
		if (row.angle >= 0) {
			EXPECT_EQ(row.angle, a.angle);
		}
		if (row.shape >= -1) {
			EXPECT_EQ(row.shape, a.shape);
		}
	}
}

TEST(Edge, FlatNeighbourhoods) {
	// Nine equal pixels, and 32-bit pixels that differ only in alpha or below the bits the
	// tables see, are flat.
	ProbeEdge rgb(Graphics::PixelFormat::createFormatRGB565());
	uint32 same[9];
	for (uint32 &p : same)
		p = 0x1234;
	EXPECT_TRUE(rgb.analyse(same).flat);
	ProbeEdge argb(Graphics::PixelFormat::createFormatARGB8888());
	const uint32 near[9] = {0xFF808080, 0x00808080, 0x12838283, 0xFF878387, 0x7F808080,
	                        0xFF818181, 0x80868186, 0xFF808080, 0x01808080};
	EXPECT_TRUE(argb.analyse(near).flat);
}

TEST(Edge, ToneTables) {
	ProbeEdge e(Graphics::PixelFormat::createFormatRGB565());
	for (int t = 0; t < 3; ++t) {
		EXPECT_EQ(4096, e.tone(t, 0xFFFF));
		EXPECT_EQ(0, e.tone(t, 0x0000));
	}
	EXPECT_EQ(2241, e.tone(0, 0xF800));
	EXPECT_EQ(2241, e.tone(1, 0x07E0));
	EXPECT_EQ(2241, e.tone(2, 0x001F));
	// Colour indices: a 555 pixel moves red and green up a bit; bit 15 is no colour.
	ProbeEdge e555(Graphics::PixelFormat::createFormatRGB555());
	EXPECT_EQ(0xFFDF, e555.colourIndex(0x7FFF));
	EXPECT_EQ(e555.colourIndex(0x7FFF), e555.colourIndex(0xFFFF));
	ProbeEdge e32(Graphics::PixelFormat::createFormatXRGB8888());
	EXPECT_EQ(0xFFFF, e32.colourIndex(0x00FFFFFF));
	EXPECT_EQ(0xF800, e32.colourIndex(0xABF80000));
}

TEST(Edge, OneColourGivesPlainBlocks) {
	for (const Layout &l : smoothingLayouts())
		for (uint factor : {2u, 3u}) {
			std::unique_ptr<Scaler> s = makeScaler("edge", l.format);
			s->setFactor(factor);
			Frame f(4, 3, l.format.bytesPerPixel, 1);
			f.fill(colourA(l.format));
			for (uint32 v : scaleFrame(*s, f).px)
				ASSERT_EQ(colourA(l.format), v) << l.name << " factor " << factor;
		}
}

// With an old source equal to the source, every block comes from the old output, whatever it
// holds; one changed neighbour brings the analysis back for the pixels that see it.
TEST(Edge, UnchangedNeighbourhoodsReuseTheOldBlock) {
	const Graphics::PixelFormat fm = Graphics::PixelFormat::createFormatRGB565();
	for (int factor : {2, 3}) {
		SCOPED_TRACE(factor);
		ProbeEdge e(fm);
		e.setFactor(factor);
		const int w = 4, h = 3;
		Frame src(w, h, 2, 1), old(w, h, 2, 1);
		src.fill(0x1111);
		old.fill(0x1111);
		const uint32 outPitch = w * factor * 2;
		std::vector<uint16> oldOut((size_t)w * factor * h * factor, 0xBEEF), dst(oldOut.size());
		e.scaleWithOldSource(src.pixels(), src.pitch(), (uint8 *)dst.data(), outPitch, old.pixels(), old.pitch(), w, h,
		                     (const uint8 *)oldOut.data(), outPitch);
		for (uint16 v : dst)
			ASSERT_EQ(0xBEEF, v);
		// The pixel at (3, 2) changes; only the blocks of (2..3, 1..2) see it.
		old.set(3, 2, 0x2222);
		e.scaleWithOldSource(src.pixels(), src.pitch(), (uint8 *)dst.data(), outPitch, old.pixels(), old.pitch(), w, h,
		                     (const uint8 *)oldOut.data(), outPitch);
		for (int y = 0; y < h * factor; ++y)
			for (int x = 0; x < w * factor; ++x) {
				const bool sees = x / factor >= 2 && y / factor >= 1;
				EXPECT_EQ(sees ? 0x1111 : 0xBEEF, dst[(size_t)y * w * factor + x]) << x << "," << y;
			}
		// Without an old source every pixel is analysed.
		e.scaleWithOldSource(src.pixels(), src.pitch(), (uint8 *)dst.data(), outPitch, nullptr, 0, w, h, nullptr, 0);
		for (uint16 v : dst)
			ASSERT_EQ(0x1111, v);
	}
}

TEST(Edge, Rgb555TopBitCountsForReuseButNotForColour) {
	const Graphics::PixelFormat fm = Graphics::PixelFormat::createFormatRGB555();
	ProbeEdge e(fm);
	Frame src(1, 1, 2, 1), old(1, 1, 2, 1);
	src.fill(0x7C00);
	old.fill(0x7C00);
	src.set(0, 0, 0xFC00);
	uint16 oldOut[4] = {1, 2, 3, 4}, dst[4];
	e.scaleWithOldSource(src.pixels(), src.pitch(), (uint8 *)dst, 4, old.pixels(), old.pitch(), 1, 1,
	                     (const uint8 *)oldOut, 4);
	// Analysed afresh; for the tables the centre equals its neighbours, so the block is plain.
	for (uint16 v : dst)
		EXPECT_EQ(0xFC00, v);
}

// Through the scaler interface: a second frame with one pixel changed scales exactly as a fresh
// scaler scales it, reused blocks included.
TEST(Edge, ReuseAgreesWithFullAnalysis) {
	for (const Layout &l : smoothingLayouts())
		for (uint factor : {2u, 3u}) {
			SCOPED_TRACE(testing::Message() << l.name << " factor " << factor);
			const Graphics::PixelFormat &fm = l.format;
			const int w = 7, h = 6;
			Frame f(w, h, fm.bytesPerPixel, 1);
			const uint32 c[3] = {colourA(fm), colourB(fm), fm.RGBToColor(255, 255, 255)};
			for (int y = -1; y <= h; ++y)
				for (int x = -1; x <= w; ++x)
					f.set(x, y, c[(x * x + 3 * y + x * y) % 3 < 0 ? 0 : (x * x + 3 * y + x * y) % 3]);
			std::unique_ptr<Scaler> s = makeScaler("edge", fm);
			s->setFactor(factor);
			s->setSource(nullptr, f.pitch(), w, h, 1);
			s->enableSource(true);
			scaleFrame(*s, f);
			f.set(3, 2, c[2]);
			const Picture again = scaleFrame(*s, f);
			std::unique_ptr<Scaler> fresh = makeScaler("edge", fm);
			fresh->setFactor(factor);
			EXPECT_EQ(scaleFrame(*fresh, f).px, again.px);
		}
}

TEST(Edge, SmallAndEmptyRectangles) {
	for (const Layout &l : smoothingLayouts())
		for (uint factor : {2u, 3u})
			for (int h = 1; h <= 3; ++h)
				for (int w : {1, 2}) {
					std::unique_ptr<Scaler> s = makeScaler("edge", l.format);
					s->setFactor(factor);
					Frame f(w, h, l.format.bytesPerPixel, 1);
					f.fill(colourA(l.format));
					f.set(0, 0, colourB(l.format));
					const Picture p = scaleFrame(*s, f);
					EXPECT_EQ((size_t)w * h * factor * factor, p.px.size());
				}
	std::unique_ptr<Scaler> s = makeScaler("edge", Graphics::PixelFormat::createFormatRGB565());
	Frame f(1, 1, 2, 1);
	uint8 out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
	s->scale(f.pixels(), f.pitch(), out, 4, 0, 1, 0, 0);
	s->scale(f.pixels(), f.pitch(), out, 4, 1, 0, 0, 0);
	for (uint8 b : out)
		EXPECT_EQ(9, b);
}

namespace {

// Frames of the kinds the scaler meets and of the kinds that reach its rarer shapes: runs of a
// few colours as drawn art has, two and three colours at random, colours a step apart, and
// noise in every bit (alpha and the unused ones included).
void paintCorpusFrame(Frame &f, const Graphics::PixelFormat &fm, int kind, std::mt19937 &rng) {
	const uint32 art[6] = {fm.RGBToColor(0, 0, 0),   fm.RGBToColor(255, 0, 0),     fm.RGBToColor(0, 255, 0),
	                       fm.RGBToColor(0, 0, 255), fm.RGBToColor(255, 255, 255), fm.RGBToColor(128, 128, 128)};
	const uint32 near[3] = {fm.RGBToColor(100, 100, 100), fm.RGBToColor(108, 104, 100), fm.RGBToColor(100, 112, 108)};
	const uint32 mask = fm.bytesPerPixel == 2 ? 0xFFFF : 0xFFFFFFFF;
	const int b = f.border();
	for (int y = -b; y < f.height() + b; ++y) {
		uint32 run = art[0];
		for (int x = -b; x < f.width() + b; ++x) {
			uint32 v;
			switch (kind) {
				case 0:
					if (rng() % 5 == 0)
						run = art[rng() % 6];
					v = (y > -b && rng() % 3) ? f.get(x, y - 1) : run;
					break;
				case 1:
					v = art[rng() % 2 ? 4 : 0];
					break;
				case 2:
					v = art[rng() % 3];
					break;
				case 3:
					v = near[rng() % 3];
					break;
				default:
					v = rng() & mask;
					break;
			}
			f.set(x, y, v);
		}
	}
}

} // namespace

// The digest of the scaled corpus in every layout at both factors, each frame scaled fresh and
// then again after a change, so that unchanged blocks are reused: the output of every path is
// pinned, whatever the scaler does to get there.
TEST(Edge, CorpusOutputIsPinned) {
	const char *const kDigests[4][2] = {{"e8cf9858b1c117761816c35674cbccd4", "82983867622413778cb5712b3c57bc17"},
	                                    {"6e14c80e0f94f89fe401a8f30f49d5bd", "6d93992455a785b21dd72488d283811b"},
	                                    {"1fc19d490d5f5375dacdbd83ee9db669", "46ae87d4ffd91fedf3ea555133504d76"},
	                                    {"fdde59101f88e6a23534494c0d6ae31b", "411498497c8715adc13787ea1845a6b4"}};
	const std::vector<Layout> layouts = smoothingLayouts();
	for (size_t li = 0; li < layouts.size(); ++li)
		for (uint factor : {2u, 3u}) {
			SCOPED_TRACE(testing::Message() << layouts[li].name << " factor " << factor);
			const Graphics::PixelFormat &fm = layouts[li].format;
			std::mt19937 rng(17);
			Common::MD5Context md5;
			for (int kind = 0; kind < 5; ++kind) {
				Frame f(40, 30, fm.bytesPerPixel, 1);
				paintCorpusFrame(f, fm, kind, rng);
				std::unique_ptr<Scaler> s = makeScaler("edge", fm);
				s->setFactor(factor);
				s->setSource(nullptr, f.pitch(), f.width(), f.height(), 1);
				s->enableSource(true);
				for (int pass = 0; pass < 2; ++pass) {
					const Picture p = scaleFrame(*s, f);
					for (uint32 v : p.px) {
						const byte le[4] = {(byte)v, (byte)(v >> 8), (byte)(v >> 16), (byte)(v >> 24)};
						md5.update(le, 4);
					}
					// A band of rows changes; the rest is reused next time.
					for (int y = 10; y < 14; ++y)
						for (int x = 0; x < f.width(); ++x)
							f.set(x, y, f.get(x, y) ^ (rng() % 4 == 0 ? 0x0421 : 0));
				}
			}
			byte digest[16];
			md5.finish(digest);
			char text[33];
			for (int i = 0; i < 16; ++i)
				snprintf(text + 2 * i, 3, "%02x", digest[i]);
			EXPECT_STREQ(kDigests[li][factor - 2], text);
		}
}

// Blocks of neighbourhoods met before, in another frame and at another place, come from the
// scaler's store of recent blocks; they must be what a fresh scaler works out, also after the
// factor changed and changed back.
TEST(Edge, RememberedBlocksMatchAFreshAnalysis) {
	for (const Layout &l : smoothingLayouts()) {
		SCOPED_TRACE(l.name);
		const Graphics::PixelFormat &fm = l.format;
		std::mt19937 rng(5);
		Frame first(40, 30, fm.bytesPerPixel, 1), shifted(40, 30, fm.bytesPerPixel, 1);
		paintCorpusFrame(first, fm, 0, rng);
		for (int y = -1; y <= 30; ++y)
			for (int x = -1; x <= 40; ++x)
				shifted.set(x, y, first.get(x < 40 ? x + 1 : x, y < 30 ? y + 1 : y));
		std::unique_ptr<Scaler> s = makeScaler("edge", fm);
		for (uint factor : {2u, 3u, 2u}) {
			s->setFactor(factor);
			std::unique_ptr<Scaler> fresh = makeScaler("edge", fm);
			fresh->setFactor(factor);
			EXPECT_EQ(scaleFrame(*s, first).px, scaleFrame(*fresh, first).px) << factor;
			std::unique_ptr<Scaler> fresh2 = makeScaler("edge", fm);
			fresh2->setFactor(factor);
			EXPECT_EQ(scaleFrame(*s, shifted).px, scaleFrame(*fresh2, shifted).px) << factor;
		}
	}
}

// A store of two blocks makes neighbourhoods meet others in their slot all the time: a block is
// taken only for the very same nine pixels.
TEST(Edge, CrowdedBlockStoreTakesOnlyItsOwnNeighbourhood) {
	for (const Layout &l : smoothingLayouts())
		for (uint factor : {2u, 3u}) {
			SCOPED_TRACE(testing::Message() << l.name << " factor " << factor);
			const Graphics::PixelFormat &fm = l.format;
			ProbeEdge crowded(fm, 1);
			crowded.setFactor(factor);
			std::unique_ptr<Scaler> roomy = makeScaler("edge", fm);
			roomy->setFactor(factor);
			std::mt19937 rng(23);
			for (int kind = 0; kind < 5; ++kind) {
				Frame f(24, 16, fm.bytesPerPixel, 1);
				paintCorpusFrame(f, fm, kind, rng);
				ASSERT_EQ(scaleFrame(crowded, f).px, scaleFrame(*roomy, f).px) << kind;
			}
		}
}

// The class of the principal axis comes from two comparisons away from the class boundaries;
// it is the class of the rounded angle everywhere, near the boundaries (where twice Sxy and
// Sxx - Syy are about equal in size) too, for every sign.
TEST(Edge, AxisClassAgreesWithTheRoundedAngle) {
	auto classOf = [](int32 sxx, int32 syy, int32 sxy) {
		const int angle = EdgeScaler::principalAngle(sxx, syy, sxy);
		return angle < 0        ? kAxisIsotropic
		       : angle <= 2250  ? kAxisHorizontal
		       : angle <= 6749  ? kAxisRising
		       : angle <= 11250 ? kAxisVertical
		       : angle <= 15749 ? kAxisFalling
		                        : kAxisHorizontal;
	};
	std::mt19937 rng(3);
	for (int i = 0; i < 200000; ++i) {
		const int32 sxx = (int32)(rng() % 60000000), syy = (int32)(rng() % 60000000);
		int32 sxy;
		if (i % 2) {
			// Near a boundary: |2 Sxy| within a few percent of |Sxx - Syy|.
			const double d = std::fabs((double)sxx - syy) / 2 * (0.96 + (rng() % 8001) * 1e-5);
			sxy = (int32)(rng() % 2 ? d : -d);
		} else {
			sxy = (int32)(rng() % 60000000) - 30000000;
		}
		ASSERT_EQ(EdgeScaler::axisOfMoments(sxx, syy, sxy), classOf(sxx, syy, sxy)) << sxx << " " << syy << " " << sxy;
	}
	for (int32 sxx = 0; sxx < 40; ++sxx)
		for (int32 syy = 0; syy < 40; ++syy)
			for (int32 sxy = -40; sxy <= 40; ++sxy)
				ASSERT_EQ(EdgeScaler::axisOfMoments(sxx, syy, sxy), classOf(sxx, syy, sxy))
				    << sxx << " " << syy << " " << sxy;
	EXPECT_EQ(EdgeScaler::axisOfMoments(7, 7, 0), kAxisIsotropic);
	EXPECT_EQ(EdgeScaler::angleOfDirection(1, 1), 4500);
}
