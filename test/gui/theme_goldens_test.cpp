// The built-in theme's widget sheet against its goldens: both renderers, 16- and 32-bit
// overlays, at 640 x 480 and 320 x 200. The goldens were looked at once; they change only on
// purpose (test/fixtures/gui/theme/widgets/regen.sh).
#include "gui/support/theme_test_kit.h"
#include "support/fixture_bytes.h"
#include "support/outside_tool.h"
#include "test/gui/sheet/widget_sheet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <tuple>

namespace {

using GUI::ThemeEngine;

struct Size {
	int16 w, h;
};

using Params = std::tuple<ThemeEngine::GraphicsMode, bool /* 32-bit */, Size>;

std::string goldenName(const Params &p) {
	const Size size = std::get<2>(p);
	return std::string(std::get<0>(p) == ThemeEngine::kGfxAntialias ? "antialias" : "normal") + "-" +
	       (std::get<1>(p) ? "argb8888" : "rgb565") + "-" + std::to_string(size.w) + "x" + std::to_string(size.h);
}

// The overlay as 8-bit r, g, b rows.
std::string rgbBytes(const Graphics::Surface &s) {
	std::string out;
	out.reserve((size_t)s.w * s.h * 3);
	for (int y = 0; y < s.h; ++y)
		for (int x = 0; x < s.w; ++x) {
			uint8 r, g, b;
			s.format.colorToRGB(s.getPixel(x, y), r, g, b);
			out += (char)r;
			out += (char)g;
			out += (char)b;
		}
	return out;
}

class WidgetGoldenTest : public testing::TestWithParam<Params> {};

TEST_P(WidgetGoldenTest, TheSheetEqualsItsGolden) {
	const Size size = std::get<2>(GetParam());
	TestSupport::ThemeRig rig(std::get<1>(GetParam()) ? Graphics::PixelFormat::createFormatARGB8888()
	                                                  : Graphics::PixelFormat::createFormatRGB565(),
	                          size.w, size.h);
	ThemeEngine *e = rig.load("builtin", std::get<0>(GetParam()), 1.0f, size.w, size.h);
	ASSERT_TRUE(e);
	TestSupport::redrawAll(
	    *e, {{"Sheet", [&](ThemeEngine &t) { TestSupport::drawWidgetSheet(t, Common::Rect(0, 0, size.w, size.h)); }}});
	const std::string got = rgbBytes(rig.system().overlay());
	const std::string name = goldenName(GetParam());

	// Writing the sheets instead: regen.sh turns them into the committed PNGs.
	if (const char *dir = getenv("VANTREL_WRITE_GOLDENS")) {
		std::ofstream out(std::string(dir) + "/" + name + ".ppm", std::ios::binary);
		out << "P6\n" << size.w << " " << size.h << "\n255\n" << got;
		return;
	}

	// The goldens are PNG for viewing; ImageMagick turns them back into plain pixels.
	if (!TestSupport::requireTool("convert"))
		GTEST_SKIP() << "ImageMagick not installed";
	TestSupport::TempFile ppm("", ".ppm");
	ASSERT_EQ(TestSupport::runTool(
	              "convert " + TestSupport::shellQuote(TestSupport::fixturePath("gui/theme/widgets/" + name + ".png")) +
	              " -depth 8 ppm:" + TestSupport::shellQuote(ppm.path())),
	          0)
	    << name;
	const std::string header = "P6\n" + std::to_string(size.w) + " " + std::to_string(size.h) + "\n255\n";
	const std::string file = ppm.read();
	ASSERT_EQ(file.compare(0, header.size(), header), 0) << name;
	const std::string wanted = file.substr(header.size());
	ASSERT_EQ(wanted.size(), got.size()) << name;
	// The first differing pixel says where to look.
	for (size_t i = 0; i < got.size(); i += 3)
		if (got.compare(i, 3, wanted, i, 3) != 0) {
			const int at = (int)(i / 3);
			FAIL() << name << ": first difference at " << at % size.w << "," << at / size.w;
		}
}

INSTANTIATE_TEST_SUITE_P(BuiltinTheme, WidgetGoldenTest,
                         testing::Combine(testing::Values(ThemeEngine::kGfxStandard, ThemeEngine::kGfxAntialias),
                                          testing::Bool(), testing::Values(Size{640, 480}, Size{320, 200})),
                         [](const testing::TestParamInfo<Params> &info) {
	                         std::string name = goldenName(info.param);
	                         for (char &c : name)
		                         if (c == '-')
			                         c = '_';
	                         return name;
                         });

} // namespace
