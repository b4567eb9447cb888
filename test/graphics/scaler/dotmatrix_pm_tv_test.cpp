// DotMatrix, PM and TV on hand-worked pixels.
#include "scaler_frames.h"

#include <gtest/gtest.h>

using namespace ScalerTest;

namespace {

std::vector<uint32> blockOf(const Picture &p, int x, int y) {
	return {p.at(2 * x, 2 * y), p.at(2 * x + 1, 2 * y), p.at(2 * x, 2 * y + 1), p.at(2 * x + 1, 2 * y + 1)};
}

const Graphics::PixelFormat k565 = Graphics::PixelFormat::createFormatRGB565();

} // namespace

TEST(DotMatrix, WhiteCellsByFramePosition) {
	// TL, TR, BL, BR of a white pixel at each frame parity.
	const struct {
		int x, y;
		std::vector<uint32> want;
	} rows[] = {
	    {0, 0, {0xFE1F, 0xFFF8, 0xC618, 0xFFFF}},
	    {1, 0, {0xC7FF, 0xFFFF, 0xC618, 0xFFFF}},
	    {0, 1, {0xC7FF, 0xFFFF, 0xC618, 0xFFFF}},
	    {1, 1, {0xFE1F, 0xFFF8, 0xC618, 0xFFFF}},
	};
	std::unique_ptr<Scaler> s = makeScaler("dotmatrix", k565);
	Frame f(1, 1, 2, 0);
	f.set(0, 0, 0xFFFF);
	for (const auto &row : rows) {
		// A one-pixel rectangle told it stands at (x, y) of the frame.
		std::vector<uint8> out(8);
		s->scale(f.pixels(), f.pitch(), out.data(), 4, 1, 1, row.x, row.y);
		std::vector<uint32> got;
		for (int i = 0; i < 4; ++i)
			got.push_back(out[2 * i] | out[2 * i + 1] << 8);
		EXPECT_EQ(row.want, got) << row.x << "," << row.y;
	}
}

TEST(DotMatrix, OutputDoesNotDependOnHowTheFrameIsCut) {
	for (const Layout &l : smoothingLayouts()) {
		SCOPED_TRACE(l.name);
		std::unique_ptr<Scaler> s = makeScaler("dotmatrix", l.format);
		Frame f(6, 4, l.format.bytesPerPixel, 0);
		for (int y = 0; y < 4; ++y)
			for (int x = 0; x < 6; ++x)
				f.set(x, y, (x * 0x1234567 + y * 0x7654321) & (l.format.bytesPerPixel == 2 ? 0xFFFF : ~0u));
		const Picture whole = scaleFrame(*s, f);
		for (int y = 0; y < 4; ++y)
			for (int x = 0; x < 6; ++x) {
				const Picture one = scaleRect(*s, f, x, y, 1, 1);
				EXPECT_EQ(blockOf(whole, x, y), one.px) << x << "," << y;
			}
	}
}

// White at even frame coordinates in every layout: green, blue, all three and nothing lowered by
// a quarter; alpha and bits without colour stay.
TEST(DotMatrix, WhiteInEveryLayout) {
	const struct {
		Graphics::PixelFormat format;
		uint32 white;
		std::vector<uint32> want;
	} rows[] = {
	    {Graphics::PixelFormat::createFormatRGB565(), 0xFFFF, {0xFE1F, 0xFFF8, 0xC618, 0xFFFF}},
	    {Graphics::PixelFormat::createFormatRGB555(), 0x7FFF, {0x7F1F, 0x7FF8, 0x6318, 0x7FFF}},
	    {Graphics::PixelFormat::createFormatARGB8888(), 0xFFFFFFFF, {0xFFFFC0FF, 0xFFFFFFC0, 0xFFC0C0C0, 0xFFFFFFFF}},
	    {Graphics::PixelFormat::createFormatXRGB8888(), 0x00FFFFFF, {0x00FFC0FF, 0x00FFFFC0, 0x00C0C0C0, 0x00FFFFFF}},
	};
	for (const auto &row : rows) {
		std::unique_ptr<Scaler> s = makeScaler("dotmatrix", row.format);
		Frame f(1, 1, row.format.bytesPerPixel, 0);
		f.set(0, 0, row.white);
		EXPECT_EQ(row.want, blockOf(scaleFrame(*s, f), 0, 0)) << std::hex << row.white;
	}
}

TEST(TV, DarkensTheRepeatedRow) {
	const struct {
		Graphics::PixelFormat format;
		uint32 in, lower;
	} rows[] = {
	    {k565, 0xFFFF, 0xDEFB},
	    {k565, 0x1234, 0x09F2},
	    {k565, 0x0821, 0x0000},
	    {k565, 0x0000, 0x0000},
	    {Graphics::PixelFormat::createFormatRGB555(), 0x7FFF, 0x6F7B},
	    // Bit 15 of RGB555 is no channel: the darkened copy has it clear.
	    {Graphics::PixelFormat::createFormatRGB555(), 0x8000, 0x0000},
	    {Graphics::PixelFormat::createFormatARGB8888(), 0x80402010, 0xFF381C0E},
	    {Graphics::PixelFormat::createFormatARGB8888(), 0x00FFFFFF, 0xFFDFDFDF},
	    {Graphics::PixelFormat::createFormatXRGB8888(), 0x7F402010, 0x00381C0E},
	};
	for (const auto &row : rows) {
		std::unique_ptr<Scaler> s = makeScaler("tv", row.format);
		Frame f(1, 1, row.format.bytesPerPixel, 0);
		f.set(0, 0, row.in);
		EXPECT_EQ((std::vector<uint32>{row.in, row.in, row.lower, row.lower}), scaleFrame(*s, f).px)
		    << std::hex << row.in;
	}
}

TEST(PM, UniformAreaStaysUniform) {
	for (const Layout &l : smoothingLayouts()) {
		std::unique_ptr<Scaler> s = makeScaler("pm", l.format);
		Frame f(4, 4, l.format.bytesPerPixel, 1);
		f.fill(colourB(l.format));
		for (uint32 v : scaleFrame(*s, f).px)
			EXPECT_EQ(colourB(l.format), v) << l.name;
	}
}

// Each case is a 3 by 3 neighbourhood (letters A B K / D E F / G H I) and the block of E.
TEST(PM, Patterns) {
	for (const Layout &l : smoothingLayouts()) {
		SCOPED_TRACE(l.name);
		const Graphics::PixelFormat &fm = l.format;
		const uint32 e = colourA(fm), x = colourB(fm);
		const uint32 o[6] = {fm.RGBToColor(10, 20, 30),  fm.RGBToColor(200, 100, 0), fm.RGBToColor(0, 250, 90),
		                     fm.RGBToColor(120, 0, 240), fm.RGBToColor(60, 60, 60),  fm.RGBToColor(250, 250, 0)};
		const uint32 half = avgRef(fm, x, e);
		const uint32 q31ex = channelBlend(fm, {{3, e}, {1, x}}, 4), q31xe = channelBlend(fm, {{3, x}, {1, e}}, 4);
		struct Case {
			const char *what;
			uint32 n[9];
			std::vector<uint32> want;
		};
		const Case cases[] = {
		    {"lone pixel", {x, x, x, x, e, x, x, x, x}, {half, half, half, half}},
		    // A = D = G = H = X, every other neighbour its own colour: the lower-left pattern.
		    {"left column and below", {x, o[0], o[1], x, e, o[2], x, x, o[3]}, {q31ex, e, q31xe, e}},
		    // A plus sign of X without its corners: the cross rule finds no corner and leaves E.
		    {"plus without corners", {o[0], x, o[1], x, e, x, o[2], x, o[3]}, {e, e, e, e}},
		    // A staircase of X above and left of E: the corner between them is smoothed.
		    {"staircase top left", {x, x, e, x, e, e, e, e, e}, {half, e, e, e}},
		    {"staircase top right", {e, x, x, e, e, x, e, e, e}, {e, half, e, e}},
		    // Nothing matches anything: E alone.
		    {"all distinct", {o[0], o[1], o[2], o[3], e, o[4], o[5], x, fm.RGBToColor(1, 2, 3)}, {e, e, e, e}},
		};
		std::unique_ptr<Scaler> s = makeScaler("pm", fm);
		for (const Case &c : cases) {
			Frame f(1, 1, fm.bytesPerPixel, 1);
			for (int i = 0; i < 9; ++i)
				f.set(i % 3 - 1, i / 3 - 1, c.n[i]);
			EXPECT_EQ(c.want, scaleFrame(*s, f).px) << c.what;
		}
	}
}
