// The HQ kernels against a plain model (test/fixtures/graphics/scaler/hq_model.py), and the walk
// over a rectangle: what it reads, what it writes, pitches, symmetry and the inputs it refuses.
#include "graphics/blit/cpu_features.h"
#include "graphics/scaler/hq.h"
#include "scaler_frames.h"

#include "test/support/fixture_bytes.h"
#include "test/support/log_capture.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sys/mman.h>
#include <unistd.h>

using namespace ScalerTest;

namespace {

struct LayoutCase {
	HQLayout layout;
	const char *fixture;
	Graphics::PixelFormat format;
};

const LayoutCase kCases[] = {
    {kHQLayout565, "hq_565.bin", Graphics::PixelFormat::createFormatRGB565()},
    {kHQLayout555, "hq_555.bin", Graphics::PixelFormat::createFormatRGB555()},
    {kHQLayoutAlphaLow, "hq_alphalow.bin", Graphics::PixelFormat(4, 8, 8, 8, 8, 8, 16, 24, 0)},
    {kHQLayoutAlphaHigh, "hq_alphahigh.bin", Graphics::PixelFormat::createFormatARGB8888()},
    {kHQLayoutNoAlpha, "hq_noalpha.bin", Graphics::PixelFormat::createFormatXRGB8888()},
};

uint32 readPixel(const uint8 *p, int bpp) {
	uint32 v = 0;
	memcpy(&v, p, bpp);
	return v;
}

// Random art from a few colours and their near twins, so that every pattern and both answers of
// the pair tests turn up; 32-bit pixels get random low bits and top bytes.
void paintArt(Frame &f, const Graphics::PixelFormat &fm, uint32 seed) {
	std::mt19937 rng(seed);
	const uint8 palette[6][3] = {{20, 30, 40},  {28, 30, 44},  {200, 60, 60},
	                             {210, 64, 52}, {60, 200, 90}, {240, 240, 230}};
	for (int y = -f.border(); y < f.height() + f.border(); ++y)
		for (int x = -f.border(); x < f.width() + f.border(); ++x) {
			const uint8 *c = palette[rng() % 6];
			uint32 p = fm.RGBToColor(c[0], c[1], c[2]);
			if (fm.bytesPerPixel == 4)
				p ^= rng() & 0xFF070307;
			f.set(x, y, p);
		}
}

// Memory with a protected page on either side of a writable run, to catch any access past
// either end of a buffer placed against one of them.
class GuardedBuffer {
public:
	explicit GuardedBuffer(size_t bytes) {
		_page = (size_t)sysconf(_SC_PAGESIZE);
		_inner = (bytes + _page - 1) / _page * _page;
		if (!_inner)
			_inner = _page;
		_base = (uint8 *)mmap(nullptr, _inner + 2 * _page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
		EXPECT_NE(MAP_FAILED, (void *)_base);
		mprotect(_base, _page, PROT_NONE);
		mprotect(_base + _page + _inner, _page, PROT_NONE);
	}
	~GuardedBuffer() { munmap(_base, _inner + 2 * _page); }
	// A run of the given size ending at the trailing guard, or starting at the leading one.
	uint8 *atEnd(size_t bytes) { return _base + _page + _inner - bytes; }
	uint8 *atStart() { return _base + _page; }
	// An address inside the leading guard: any access there faults.
	uint8 *forbidden() { return _base + _page / 2; }

private:
	size_t _page, _inner;
	uint8 *_base;
};

} // namespace

// Windows with every pattern, all pair tests false and all true, in every layout.
TEST(HQKernels, EqualThePlainModel) {
	for (const LayoutCase &c : kCases) {
		SCOPED_TRACE(c.fixture);
		const std::string bytes = TestSupport::fixtureBytes(std::string("graphics/scaler/") + c.fixture);
		const int bpp = c.format.bytesPerPixel;
		const size_t record = (size_t)(9 + 4 + 9) * bpp;
		ASSERT_EQ(0u, bytes.size() % record);
		ASSERT_EQ(512u, bytes.size() / record);
		const HQScaler scaler(c.format);
		for (size_t i = 0; i < bytes.size() / record; ++i) {
			const uint8 *rec = (const uint8 *)bytes.data() + i * record;
			for (int factor = 2; factor <= 3; ++factor) {
				std::vector<uint8> out((size_t)factor * factor * bpp);
				hqKernel(c.layout, factor, rec + 4 * bpp, 3 * bpp, out.data(), factor * bpp, 1, 1, scaler.yuvTable());
				const uint8 *want = rec + (factor == 2 ? 9 : 13) * bpp;
				for (int o = 0; o < factor * factor; ++o)
					ASSERT_EQ(readPixel(want + o * bpp, bpp), readPixel(out.data() + o * bpp, bpp))
					    << "window " << i << " (pattern " << i / 2 << ") factor " << factor << " output " << o;
			}
		}
	}
}

// The walk gives every pixel the block it would get alone, wherever the rectangle stands and
// whatever its x and y; a border pixel reaches only the blocks whose window holds it.
TEST(HQKernels, RectangleEqualsItsPixelsOneByOne) {
	for (const LayoutCase &c : kCases)
		for (uint factor = 2; factor <= 3; ++factor) {
			SCOPED_TRACE(testing::Message() << c.fixture << " x" << factor);
			HQScaler s(c.format);
			s.setFactor(factor);
			const int bpp = c.format.bytesPerPixel;
			Frame f(13, 7, bpp, 1);
			paintArt(f, c.format, 5 + factor);
			const Picture whole = scaleRect(s, f, 0, 0, 13, 7);
			EXPECT_EQ(whole.px, scaleRect(s, f, 0, 0, 13, 7).px);
			for (int y = 0; y < 7; ++y)
				for (int x = 0; x < 13; ++x) {
					const Picture one = scaleRect(s, f, x, y, 1, 1);
					for (uint i = 0; i < factor; ++i)
						for (uint j = 0; j < factor; ++j)
							ASSERT_EQ(one.at(j, i), whole.at(x * factor + j, y * factor + i)) << x << "," << y;
				}
			// The corner above right, then a pixel of the bottom border.
			const struct {
				int x, y;
				int blocks;
			} borders[] = {{13, -1, 1}, {5, 7, 3}};
			for (const auto &b : borders) {
				Frame g = f;
				g.set(b.x, b.y, ~f.get(b.x, b.y) & (bpp == 2 ? 0xFFFF : 0xFFFFFFFF));
				const Picture changed = scaleRect(s, g, 0, 0, 13, 7);
				for (int y = 0; y < 7; ++y)
					for (int x = 0; x < 13; ++x) {
						bool same = true;
						for (uint i = 0; i < factor; ++i)
							for (uint j = 0; j < factor; ++j)
								same = same && changed.at(x * factor + j, y * factor + i) ==
								                   whole.at(x * factor + j, y * factor + i);
						if (!same) {
							EXPECT_LE(std::abs(x - b.x), 1) << x << "," << y;
							EXPECT_LE(std::abs(y - b.y), 1) << x << "," << y;
						}
					}
			}
		}
}

// The source is exactly the rectangle and its border against a protected page, the destination
// exactly the enlarged rectangle with a canary band after each row.
TEST(HQKernels, ReadAndWriteOnlyTheirAreas) {
	const struct { int w, h; } sizes[] = {{1, 1}, {0, 3}, {4, 2}, {3, 5}};
	for (const LayoutCase &c : kCases)
		for (int factor = 2; factor <= 3; ++factor)
			for (const auto &sz : sizes)
				for (int atEnd = 0; atEnd < 2; ++atEnd) {
					SCOPED_TRACE(testing::Message() << c.fixture << " x" << factor << " " << sz.w << "x" << sz.h
					                                << (atEnd ? " against the end" : " against the start"));
					const HQScaler s(c.format);
					const int bpp = c.format.bytesPerPixel;
					const uint32 srcPitch = (uint32)(sz.w + 2) * bpp;
					const size_t srcBytes = (size_t)srcPitch * (sz.h + 2);
					GuardedBuffer src(srcBytes);
					uint8 *base = atEnd ? src.atEnd(srcBytes) : src.atStart();
					std::mt19937 rng(sz.w * 7 + sz.h);
					for (size_t i = 0; i < srcBytes; ++i)
						base[i] = (uint8)rng();
					const int band = 3;
					const uint32 dstPitch = (uint32)(sz.w * factor + band) * bpp;
					const size_t dstBytes = (size_t)dstPitch * sz.h * factor;
					GuardedBuffer dst(dstBytes);
					uint8 *out = atEnd ? dst.atEnd(dstBytes) : dst.atStart();
					memset(out, 0xA5, dstBytes);
					hqKernel(c.layout, factor, base + srcPitch + bpp, srcPitch, out, dstPitch, sz.w, sz.h,
					         s.yuvTable());
					for (int y = 0; y < sz.h * factor; ++y)
						for (int x = sz.w * factor * bpp; x < (int)dstPitch; ++x)
							ASSERT_EQ(0xA5, out[(size_t)y * dstPitch + x]) << "canary " << x << "," << y;
				}
	// Height 0 reads and writes nothing at all.
	GuardedBuffer none(1);
	const HQScaler s(Graphics::PixelFormat::createFormatRGB565());
	for (int factor = 2; factor <= 3; ++factor)
		hqKernel(kHQLayout565, factor, none.forbidden(), 100, none.forbidden(), 100, 5, 0, s.yuvTable());
}

// Runs a body with the vector blocks (where the processor has them) and with the plain ones.
template<class Body>
void withAndWithoutVectors(Body body) {
	for (const bool vectors : {true, false}) {
		SCOPED_TRACE(vectors ? "vector blocks" : "plain blocks");
		Graphics::Internal::allowVectorBlits(vectors);
		body();
	}
	Graphics::Internal::allowVectorBlits(true);
}

// The row walk (its pair tests shared between pixels, many columns at a time, its blocks eight
// pixels at a time where the processor has vectors) gives what the walk one pixel at a time
// gives, on narrow rows that leave columns over after every group, rows across the strips and
// bands of rows it works in, and pitches with bytes to spare. The source ends or starts at a
// protected page and the destination's spare bytes are canaries.
TEST(HQKernels, RowWalkEqualsThePixelWalk) {
	withAndWithoutVectors([] {
		const int widths[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 256, 257, 300};
		const int heights[] = {1, 3, 6};
		for (const LayoutCase &c : kCases)
			for (int factor = 2; factor <= 3; ++factor)
				for (const int w : widths)
					for (const int h : heights)
						for (int spare = 0; spare < 2; ++spare) {
							// Noise, or patches whose rows have long runs of one pattern.
							const bool patches = spare;
							SCOPED_TRACE(testing::Message() << c.fixture << " x" << factor << " " << w << "x" << h
							                                << (spare ? " patches, spare bytes" : " noise"));
							const HQScaler s(c.format);
							const int bpp = c.format.bytesPerPixel;
							Frame art(w, h, bpp, 1);
							paintArt(art, c.format, (uint32)(w * 31 + h * 7 + factor));
							if (patches)
								for (int y = -1; y <= h; ++y)
									for (int x = -1; x <= w; ++x)
										art.set(x, y, art.get(x / 9 * 9 - 1, y / 2 * 2 - 1));
							const uint32 rowBytes = (uint32)(w + 2) * bpp, srcPitch = rowBytes + spare * (bpp + 1);
							const size_t srcBytes = (size_t)srcPitch * (h + 1) + rowBytes;
							const uint32 dstPitch = (uint32)(w * factor * bpp) + spare * 3;
							const size_t dstBytes = (size_t)dstPitch * h * factor;
							std::vector<uint8> want(dstBytes, 0xA5);
							for (int atEnd = 0; atEnd < 2; ++atEnd) {
								GuardedBuffer src(srcBytes);
								uint8 *base = atEnd ? src.atEnd(srcBytes) : src.atStart();
								for (int y = 0; y < h + 2; ++y)
									memcpy(base + (size_t)y * srcPitch,
									       art.pixels() + (ptrdiff_t)(y - 1) * art.pitch() - bpp, rowBytes);
								if (!atEnd)
									hqKernelPerPixel(c.layout, factor, base + srcPitch + bpp, srcPitch, want.data(),
									                 dstPitch, w, h, s.yuvTable());
								GuardedBuffer dst(dstBytes);
								uint8 *out = atEnd ? dst.atEnd(dstBytes) : dst.atStart();
								memset(out, 0xA5, dstBytes);
								hqKernel(c.layout, factor, base + srcPitch + bpp, srcPitch, out, dstPitch, w, h,
								         s.yuvTable());
								ASSERT_EQ(0, memcmp(want.data(), out, dstBytes));
							}
						}
	});
}

// A band of rows (4 rows of a strip of 256 columns) in which every one of the 256 patterns turns
// up before its last pixel: black and white noise, the first seed that shows them.
TEST(HQKernels, RowWalkTakesABandWithEveryPattern) {
	const int w = 256, h = 4;
	const Graphics::PixelFormat fm = Graphics::PixelFormat::createFormatRGB565();
	Frame art(w, h, 2, 1);
	bool found = false;
	for (uint32 seed = 1; seed < 5000 && !found; ++seed) {
		std::mt19937 rng(seed);
		for (int y = -1; y <= h; ++y)
			for (int x = -1; x <= w; ++x)
				art.set(x, y, rng() % 2 ? 0xFFFF : 0x0000);
		// All 256 before the band's last pixel, row by row.
		std::set<int> patterns;
		for (int i = 0; i < w * h - 1; ++i) {
			const int x = i % w, y = i / w;
			int pattern = 0, bit = 0;
			for (int dy = -1; dy <= 1; ++dy)
				for (int dx = -1; dx <= 1; ++dx)
					if (dx || dy)
						pattern |= (art.get(x + dx, y + dy) != art.get(x, y)) << bit++;
			patterns.insert(pattern);
		}
		found = patterns.size() == 256;
	}
	ASSERT_TRUE(found);
	const HQScaler s(fm);
	withAndWithoutVectors([&] {
		for (int factor = 2; factor <= 3; ++factor) {
			const uint32 dstPitch = (uint32)(w * factor * 2);
			std::vector<uint8> want((size_t)dstPitch * h * factor), got(want.size());
			hqKernelPerPixel(kHQLayout565, factor, art.pixels(), art.pitch(), want.data(), dstPitch, w, h,
			                 s.yuvTable());
			hqKernel(kHQLayout565, factor, art.pixels(), art.pitch(), got.data(), dstPitch, w, h, s.yuvTable());
			EXPECT_EQ(want, got) << "x" << factor;
		}
	});
}

// A pitch that is not a whole number of pixels loses its remainder.
TEST(HQKernels, OddPitchesDropTheirRemainder) {
	for (const LayoutCase &c : kCases)
		for (uint factor = 2; factor <= 3; ++factor) {
			SCOPED_TRACE(testing::Message() << c.fixture << " x" << factor);
			const int bpp = c.format.bytesPerPixel;
			const int w = 5, h = 4;
			const uint32 srcPitch = (w + 2) * bpp, dstPitch = w * factor * bpp;
			std::vector<uint8> src((size_t)srcPitch * (h + 2) + 8);
			std::mt19937 rng(factor);
			for (uint8 &b : src)
				b = (uint8)(rng() % 3 * 0x55);
			const HQScaler s(c.format);
			std::vector<uint8> want((size_t)dstPitch * h * factor + 8);
			hqKernel(c.layout, factor, src.data() + srcPitch + bpp, srcPitch, want.data(), dstPitch, w, h,
			         s.yuvTable());
			for (int extra = 1; extra < bpp; ++extra) {
				std::vector<uint8> got(want.size());
				hqKernel(c.layout, factor, src.data() + srcPitch + bpp, srcPitch + extra, got.data(), dstPitch + extra,
				         w, h, s.yuvTable());
				EXPECT_EQ(want, got) << "pitches one pixel and " << extra << " bytes";
			}
		}
}

// With 16-bit pixels the blends are symmetric in their arguments of equal weight, so turning or
// mirroring the picture turns or mirrors its enlargement, bit for bit.
TEST(HQKernels, CommuteWithTurnsAndMirrors) {
	const Graphics::PixelFormat fm = Graphics::PixelFormat::createFormatRGB565();
	const int n = 9;
	Frame f(n, n, 2, 1);
	paintArt(f, fm, 11);
	// Where pixel (x, y) of the transformed picture comes from, for a square of side n + 2.
	typedef std::pair<int, int> (*Map)(int, int, int);
	const Map maps[] = {
	    [](int x, int y, int s) { return std::make_pair(y, s - 1 - x); }, // quarter turn
	    [](int x, int y, int s) { return std::make_pair(s - 1 - x, s - 1 - y); },
	    [](int x, int y, int) { return std::make_pair(y, x); },           // diagonal mirror
	    [](int x, int y, int s) { return std::make_pair(s - 1 - x, y); }, // left to right
	};
	for (uint factor = 2; factor <= 3; ++factor) {
		HQScaler s(fm);
		s.setFactor(factor);
		const Picture plain = scaleFrame(s, f);
		for (const Map map : maps) {
			Frame g(n, n, 2, 1);
			for (int y = -1; y <= n; ++y)
				for (int x = -1; x <= n; ++x) {
					const std::pair<int, int> from = map(x + 1, y + 1, n + 2);
					g.set(x, y, f.get(from.first - 1, from.second - 1));
				}
			const Picture moved = scaleFrame(s, g);
			const int side = n * (int)factor;
			for (int y = 0; y < side; ++y)
				for (int x = 0; x < side; ++x) {
					const std::pair<int, int> from = map(x, y, side);
					ASSERT_EQ(plain.at(from.first, from.second), moved.at(x, y))
					    << "x" << factor << " " << x << "," << y;
				}
		}
	}
}

// Formats and factors without kernels leave the destination alone and say so once.
TEST(HQScaler, RefusesWhatItHasNoKernelsFor) {
	TestSupport::LogCapture log;
	const ScalerPluginObject *plugin = getScalerPlugins()[findScalerPluginIndex("hq")];
	EXPECT_EQ(nullptr, plugin->createInstance(Graphics::PixelFormat(2, 4, 4, 4, 4, 12, 8, 4, 0)));
	EXPECT_EQ(std::vector<std::string>{"The HQ scaler takes 16-bit pixels as RGB565 or RGB555 only"}, log.warnings());
	log.clear();

	struct Case {
		Graphics::PixelFormat format;
		uint factor;
		const char *warning;
	};
	const Case cases[] = {
	    {Graphics::PixelFormat::createFormatCLUT8(), 2, "The HQ scaler has no kernels for pixels of 1 bytes"},
	    {Graphics::PixelFormat::createFormatRGB888(), 3, "The HQ scaler has no kernels for pixels of 3 bytes"},
	    {Graphics::PixelFormat::createFormatRGB565(), 4, "The HQ scaler has no kernels for factor 4"},
	    {Graphics::PixelFormat::createFormatARGB8888(), 5, "The HQ scaler has no kernels for factor 5"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.warning);
		std::unique_ptr<Scaler> s(plugin->createInstance(c.format));
		ASSERT_TRUE(s);
		s->setFactor(c.factor);
		const int bpp = c.format.bytesPerPixel;
		Frame f(3, 2, bpp, 1);
		f.fill(0x12345678);
		std::vector<uint8> out((size_t)3 * 2 * 25 * 4, 0xC3);
		for (int twice = 0; twice < 2; ++twice)
			s->scale(f.pixels(), f.pitch(), out.data(), 3 * 5 * bpp, 3, 2, 0, 0);
		EXPECT_EQ(std::vector<uint8>(out.size(), 0xC3), out);
		EXPECT_EQ(std::vector<std::string>{c.warning}, log.warnings());
		log.clear();
	}
	// Factor 1 is the framework's copy.
	std::unique_ptr<Scaler> s(plugin->createInstance(Graphics::PixelFormat::createFormatRGB565()));
	s->setFactor(1);
	Frame f(2, 2, 2, 1);
	f.fill(0x1234);
	EXPECT_EQ(std::vector<uint32>(4, 0x1234), scaleFrame(*s, f).px);
}

// FFmpeg's hqx on far-apart colours (test/fixtures/graphics/scaler/regen.sh): with the edges
// repeated into our border, as hqx repeats them, every output pixel is the same, and the
// source shows all 256 patterns.
TEST(HQKernels, EqualFfmpegHqxOnFarApartColours) {
	const int w = 64, h = 48;
	const std::string src = TestSupport::fixtureBytes("graphics/scaler/hq_peer_source.bgra");
	ASSERT_EQ((size_t)w * h * 4, src.size());
	const auto at = [&](int x, int y) {
		return readPixel((const uint8 *)src.data() +
		                     ((size_t)std::min(std::max(y, 0), h - 1) * w + std::min(std::max(x, 0), w - 1)) * 4,
		                 4);
	};
	Frame f(w, h, 4, 1);
	for (int y = -1; y <= h; ++y)
		for (int x = -1; x <= w; ++x)
			f.set(x, y, at(x, y));

	const HQScaler probe(Graphics::PixelFormat::createFormatARGB8888());
	std::set<int> patterns;
	const int dx[8] = {-1, 0, 1, -1, 1, -1, 0, 1}, dy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) {
			const uint32 m = probe.yuvTable()[hqTableIndex(kHQLayoutAlphaHigh, f.get(x, y))];
			int pattern = 0;
			for (int b = 0; b < 8; ++b)
				if (yuvDiffers(m, probe.yuvTable()[hqTableIndex(kHQLayoutAlphaHigh, f.get(x + dx[b], y + dy[b]))]))
					pattern |= 1 << b;
			patterns.insert(pattern);
		}
	EXPECT_EQ(256u, patterns.size());

	const struct {
		Graphics::PixelFormat format;
		uint32 compared;
	} layouts[] = {{Graphics::PixelFormat::createFormatARGB8888(), 0xFFFFFFFF},
	               {Graphics::PixelFormat::createFormatXRGB8888(), 0x00FFFFFF}};
	for (const auto &l : layouts)
		for (uint factor = 2; factor <= 3; ++factor) {
			SCOPED_TRACE(testing::Message() << l.format.toString().c_str() << " x" << factor);
			const std::string peer =
			    TestSupport::fixtureBytes("graphics/scaler/hq_peer_hqx" + std::to_string(factor) + ".bgra");
			ASSERT_EQ((size_t)w * h * factor * factor * 4, peer.size());
			HQScaler s(l.format);
			s.setFactor(factor);
			const Picture ours = scaleFrame(s, f);
			int differ = 0;
			for (size_t i = 0; i < ours.px.size(); ++i)
				if ((ours.px[i] ^ readPixel((const uint8 *)peer.data() + i * 4, 4)) & l.compared)
					++differ;
			EXPECT_EQ(0, differ);
		}
}
