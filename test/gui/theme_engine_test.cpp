// The engine's life on a fake overlay, and what a theme brings of its own: bitmaps (BMP and
// SVG), the cursor, BDF fonts and their cache files.
#include "common/config-manager.h"
#include "common/memstream.h"
#include "common/translation.h"
#include "graphics/surface.h"
#include "gui/support/theme_test_kit.h"
#include "image/bmp.h"
#include "support/outside_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using GUI::ThemeEngine;
using testing::Contains;
using testing::IsEmpty;

// A 24-bit BMP of w x h pixels, pixel i of colour(i).
std::string bmp(int w, int h, const std::function<uint32(int)> &colour) {
	// Pixels are numbered row by row: in a 6 wide image, i = 8 lands at x = 8 % 6 = 2, y = 8 / 6 =
	// 1. The format has no alpha.
	Graphics::Surface s;
	s.create((int16)w, (int16)h, Graphics::PixelFormat::createFormatRGB888());
	for (int i = 0; i < w * h; ++i) {
		const uint32 c = colour(i);
		// Each colour is read as 0xRRGGBB. The casts keep one byte per channel, so bits above the
		// red byte are dropped.
		s.setPixel(i % w, i / w, s.format.RGBToColor((uint8)(c >> 16), (uint8)(c >> 8), (uint8)c));
	}
	// The stream owns its buffer and releases it on return, so the bytes have to be copied out
	// before that.
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	EXPECT_TRUE(Image::writeBMP(out, s));
	s.free();
	// The length is passed explicitly because a BMP holds zero bytes, at which a plain C string
	// would end.
	return std::string((const char *)out.getData(), out.size());
}

// A blue square with a 2 pixel empty margin and a yellow disc in its middle. Being a vector image
// it can be drawn at other sizes, and the margin leaves transparent pixels at the edge.
const char *const kSvg = "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>"
                         "<rect x='2' y='2' width='12' height='12' fill='#2060c0'/>"
                         "<circle cx='8' cy='8' r='4' fill='#f0d020'/></svg>\n";

// Each test runs twice: the parameter picks a 32-bit overlay format when true and a 16-bit one
// when false, so expected pixels must be worked out from the overlay's format.
class ThemeEngineTest : public testing::TestWithParam<bool> {
protected:
	ThemeEngineTest()
	    : rig(GetParam() ? Graphics::PixelFormat::createFormatRGBA8888()
	                     : Graphics::PixelFormat::createFormatRGB565()) {}

	// A theme with a bitmap, a cursor made of it and every draw data.
	std::string bitmapTheme(const std::string &folder) {
		// The theme is written first because the images go into the folder that writeTheme
		// returns. No icon.png is ever written, so that bitmap has to come from its scalable file.
		const std::string path = rig.writeTheme(
		    folder, TestSupport::renderInfo("<bitmaps><bitmap filename='logo.bmp'/>"
		                                    "<bitmap filename='icon.png' scalable_file='icon.svg' width='16' "
		                                    "height='16'/></bitmaps>"
		                                    "<cursor file='logo.bmp' hotspot='1,2'/>" +
		                                    TestSupport::syntheticDrawData()));
		// Three colours repeat along each row: 0x102030, then twice that, 0x204060, then three
		// times, 0x306090. No channel overflows into its neighbour.
		TestSupport::writeFile(path + "/logo.bmp", bmp(6, 4, [](int i) { return 0x102030u * (uint32)(i % 3 + 1); }));
		TestSupport::writeFile(path + "/icon.svg", kSvg);
		return path;
	}

	// The tests get plain engine pointers from the rig and do not delete them.
	TestSupport::ThemeRig rig;
};

TEST_P(ThemeEngineTest, InitEnableRefreshAndDisable) {
	// Set before loading, as the theme's cursor is read during the load. The check for one byte
	// per pixel below depends on it.
	rig.system().setFeature(OSystem::kFeatureCursorPalette, true);
	ThemeEngine *e = rig.load(bitmapTheme("t"));
	ASSERT_TRUE(e);
	EXPECT_EQ(e->getScreenSurface().format, rig.system().getOverlayFormat());
	EXPECT_EQ(e->getThemeName(), "Test Theme (unpacked)");
	ASSERT_TRUE(e->getBitmap("logo.bmp"));
	EXPECT_EQ(e->getBitmap("logo.bmp")->w, 6);
	EXPECT_EQ(e->getBitmap("icon.png")->w, 16);

	// Showing twice pushes the cursor once; hiding twice pops it once.
	e->disable();
	// The engine has not been enabled yet, so this disable must leave the cursor alone. A pop here
	// would have no push to match.
	EXPECT_THAT(rig.system().cursorCalls(), IsEmpty());
	e->enable();
	e->enable();
	ASSERT_EQ(rig.system().cursorCalls().size(), 1u);
	// The theme says hotspot='1,2', and the second number is y.
	EXPECT_EQ(rig.system().cursorCalls()[0].hotspotY, 2);
	// One byte per pixel means palette indices were pushed, not colours in the overlay's format.
	EXPECT_EQ(rig.system().cursorCalls()[0].bytesPerPixel, 1);
	EXPECT_TRUE(e->isEnabled());

	// Two scale changes: each refresh decodes the bitmaps again at the new scale.
	e->setBaseResolution(640, 480, 1.5f);
	e->refresh();
	ASSERT_TRUE(e->isThemeLoaded());
	// 6 x 1.5 = 9 for the BMP and 16 x 1.5 = 24 for the SVG.
	EXPECT_EQ(e->getBitmap("logo.bmp")->w, 9);
	EXPECT_EQ(e->getBitmap("icon.png")->w, 24);
	e->setBaseResolution(640, 480, 2.0f);
	e->refresh();
	// 6 x 2 = 12: the scale applies to the size in the file. Scaling the previous result again
	// would give 9 x 2 = 18.
	EXPECT_EQ(e->getBitmap("logo.bmp")->w, 12);
	// The same scale again keeps what was decoded.
	const Graphics::ManagedSurface *kept = e->getBitmap("logo.bmp").get();
	e->setBaseResolution(640, 480, 2.0f);
	e->refresh();
	// The same address shows that the surface was kept. The old pointer holds no reference and is
	// only compared, not followed.
	EXPECT_EQ(e->getBitmap("logo.bmp").get(), kept);

	// The overlay's alpha blending, off and on, changes nothing of the loading.
	for (bool alpha : {true, false}) {
		rig.system().setFeature(OSystem::kFeatureOverlaySupportsAlpha, alpha);
		e->refresh();
		EXPECT_TRUE(e->isThemeLoaded());
		TestSupport::redrawAll(
		    *e, {{"Test", [](ThemeEngine &t) { t.drawButton(Common::Rect(10, 10, 60, 30), Common::U32String()); }}});
		// The point (20, 20) lies inside the button, which spans 10 to 60 across and 10 to 30
		// down. The expected colour is computed for the overlay's format, so the check holds at
		// both depths.
		EXPECT_EQ(rig.system().overlay().getPixel(20, 20),
		          TestSupport::distinctPixel(rig.system().getOverlayFormat(), GUI::kDDButtonIdle));
	}

	// Nothing changes between these rounds, so they show that repeated refreshes leave the theme
	// loaded.
	for (int i = 0; i < 100; ++i)
		e->refresh();
	EXPECT_TRUE(e->isThemeLoaded());

	e->disable();
	EXPECT_FALSE(e->isEnabled());
	e->disable();
}

TEST_P(ThemeEngineTest, ARefreshThatCannotReloadTheThemeFallsBackToTheBuiltinOne) {
	const std::string folder = bitmapTheme("t");
	ThemeEngine *e = rig.load(folder);
	ASSERT_TRUE(e);
	// The file is replaced after a good load, so the first load succeeds and it is the refresh
	// that meets the unknown element.
	TestSupport::writeFile(folder + "/theme.stx", "<?xml version='1.0'?><render_info><nonsense/></render_info>");
	// Cleared so that the warning found below must come from the refresh.
	rig.clearLog();
	e->refresh();
	// The same engine object goes on living under the builtin theme, so pointers to it stay valid
	// after the failure.
	EXPECT_EQ(e->getThemeId(), "builtin");
	EXPECT_TRUE(e->isThemeLoaded());
	EXPECT_THAT(rig.warnings(), Contains("Reloading theme 't-unpacked' failed, falling back to builtin"));
}

// The generator ends the test names in 16 or 32 instead of an index, which tells at once which
// depth failed.
INSTANTIATE_TEST_SUITE_P(Bits, ThemeEngineTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "32" : "16"; });

// For tests whose outcome does not hang on the overlay's depth: they run once, in the 32-bit
// format.
class ThemeResourceTest : public testing::Test {
protected:
	ThemeResourceTest() : rig(Graphics::PixelFormat::createFormatRGBA8888()) {}
	TestSupport::ThemeRig rig;
};

TEST_F(ThemeResourceTest, APaletteCursorTakesAtMost255Colours) {
	rig.system().setFeature(OSystem::kFeatureCursorPalette, true);
	struct Case {
		int colours;
		bool loads;
	};
	// The limit itself, one above it and the smallest count. Each case has its own folder, such as
	// c255, so no bitmap is left over from another case.
	for (const Case &c : {Case{255, true}, Case{256, false}, Case{1, true}}) {
		const std::string folder =
		    rig.writeTheme("c" + std::to_string(c.colours),
		                   TestSupport::renderInfo("<bitmaps><bitmap filename='c.bmp'/></bitmaps>"
		                                           "<cursor file='c.bmp' hotspot='0,0' type='INDEX'/>"));
		const int colours = c.colours;
		// The 16 x 16 image has 256 pixels, just enough to show 256 colours once each. Values up
		// to 128 are greys and higher ones have green raised by one, so 129 gives 0x818281. Value
		// 255 carries past 24 bits to 0x10000FF, which bmp() cuts to 0x0000FF, still distinct from
		// the rest.
		TestSupport::writeFile(folder + "/c.bmp", bmp(16, 16, [colours](int i) {
			                       // Magenta is the transparent colour: left out of the count.
			                       return (uint32)(i % colours) * 0x010101u + 0x000100u * (i % colours > 128);
		                       }));
		rig.clearLog();
		ThemeEngine *e = rig.load(folder);
		// A cursor with too many colours makes the whole load fail, which shows as a null engine.
		EXPECT_EQ(e != nullptr, c.loads) << c.colours;
		if (!c.loads)
			EXPECT_THAT(rig.warnings(), Contains("Cursor contains too many colors (255, but only 255 are allowed)"));
		else
			EXPECT_TRUE(e->getCursor(1).surface);
	}
}

TEST_F(ThemeResourceTest, AFontIsCachedAndTheCacheReadBack) {
	TestSupport::TempTree cache;
	// Set before the load, since loading the font is what writes the cache file.
	rig.system().setFontCacheFolder(cache.path(""));
	const std::string stx = TestSupport::renderInfo("<fonts><font id='text_default' file='tiny.bdf' point_size='8'>"
	                                                "<language id='*'/></font></fonts>");
	const std::string folder = rig.writeTheme("t", stx);
	TestSupport::writeFile(folder + "/tiny.bdf", TestSupport::tinyBdfFont(8));
	ThemeEngine *e = rig.load(folder);
	ASSERT_TRUE(e);
	// The measured width is kept as the yardstick for the second run.
	const int width = e->getStringWidth(Common::U32String("abc"));
	EXPECT_EQ(width, 18);
	EXPECT_TRUE(std::filesystem::exists(cache.path("tiny.fcc")));
	// The first engine is let go before the second rig builds its own.
	rig.dropEngine();

	// A second run, the BDF file gone: the cache alone gives the same font.
	TestSupport::ThemeRig again(Graphics::PixelFormat::createFormatRGBA8888());
	again.system().setFontCacheFolder(cache.path(""));
	// The same description still names tiny.bdf, but the file is not written to this folder. Only
	// the name is needed to find tiny.fcc.
	const std::string second = again.writeTheme("t", stx);
	ThemeEngine *e2 = again.load(second);
	ASSERT_TRUE(e2);
	EXPECT_EQ(e2->getStringWidth(Common::U32String("abc")), width);
	EXPECT_EQ(e2->getFontHeight(), 7);
}

TEST_F(ThemeResourceTest, AnSvgBitmapLooksAsRsvgConvertDrawsIt) {
	// Both tools are needed, one to draw the reference and one to compare, so the test is skipped
	// if either is absent.
	if (!TestSupport::requireTool("rsvg-convert") || !TestSupport::requireTool("compare"))
		GTEST_SKIP() << "rsvg-convert or ImageMagick not installed";
	const std::string folder = rig.writeTheme(
	    "t", TestSupport::renderInfo("<bitmaps><bitmap filename='icon.png' scalable_file='icon.svg' width='32' "
	                                 "height='32'/></bitmaps>"));
	TestSupport::writeFile(folder + "/icon.svg", kSvg);
	ThemeEngine *e = rig.load(folder);
	ASSERT_TRUE(e);
	const Common::SharedPtr<Graphics::ManagedSurface> icon = e->getBitmap("icon.png");
	ASSERT_TRUE(icon);
	ASSERT_EQ(icon->w, 32);

	// Ours as a PAM, theirs as a PNG, compared by ImageMagick.
	std::string pam = "P7\nWIDTH 32\nHEIGHT 32\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
	// After the header a PAM holds raw pixels, rows from the top down, four bytes each.
	for (int y = 0; y < 32; ++y)
		for (int x = 0; x < 32; ++x) {
			// The channels come out alpha first, while the file wants red, green, blue, alpha. The
			// braces build a string of exactly four characters, so zero bytes are kept.
			uint8 a, r, g, b;
			icon->format.colorToARGB(icon->getPixel(x, y), a, r, g, b);
			pam += std::string{(char)r, (char)g, (char)b, (char)a};
		}
	TestSupport::writeFile(folder + "/ours.pam", pam);
	// The background is none so that the empty margin stays transparent and alpha is compared as
	// well.
	ASSERT_EQ(TestSupport::runTool("rsvg-convert -a -w 32 -h 32 -b none -o " +
	                               TestSupport::shellQuote(folder + "/theirs.png") + " " +
	                               TestSupport::shellQuote(folder + "/icon.svg")),
	          0);
	std::string out;
	// The metric is printed on stderr, hence the redirection. The exit code is not checked because
	// compare also reports a mere difference through it.
	TestSupport::runTool("compare -metric RMSE " + TestSupport::shellQuote(folder + "/ours.pam") + " " +
	                         TestSupport::shellQuote(folder + "/theirs.png") + " null: 2>&1",
	                     &out);
	// The output has the form "655.35 (0.01)": the absolute error, then the same as a share of the
	// full range. The share is what gets read, and atof stops at the closing bracket.
	const size_t open = out.find('(');
	ASSERT_NE(open, std::string::npos) << out;
	EXPECT_LE(atof(out.c_str() + open + 1), 0.03) << out;
}

} // namespace

namespace {

TEST_F(ThemeResourceTest, LanguageFontsAreRecordedAndLoadedForTheirLanguages) {
	const std::string folder = rig.writeTheme(
	    "t", TestSupport::renderInfo("<fonts><font id='text_default' file='tiny.bdf' point_size='8'>"
	                                 "<language id='*'/><language id='ja' file='ja.bdf'/>"
	                                 "<language id='kozh' file='cjk.bdf'/></font>"
	                                 "<font id='text_normal' file='tiny.bdf' point_size='8'><language id='*'/>"
	                                 "<language id='ja' file='ja-normal.bdf'/></font></fonts>"));
	// All four files hold the same font, so the fonts can be told apart by address but not by
	// their glyphs.
	for (const char *name : {"tiny.bdf", "ja.bdf", "cjk.bdf", "ja-normal.bdf"})
		TestSupport::writeFile(folder + "/" + name, TestSupport::tinyBdfFont(8));
	ThemeEngine *e = rig.load(folder);
	ASSERT_TRUE(e);
	// The GUI runs in English: the language keys are recorded, not loaded.
	const Graphics::Font *english = e->getFont(ThemeEngine::kFontStyleDefault);
	ASSERT_TRUE(english);

	struct Case {
		ThemeEngine::FontStyle style;
		Common::Language language;
		bool found;
	};
	// Korean and Traditional Chinese are both served by the single 'kozh' entry. German has no
	// entry of its own, and the '*' entry does not count as an extra font.
	const Case cases[] = {
	    {ThemeEngine::kFontStyleDefault, Common::kLangJapanese, true},
	    {ThemeEngine::kFontStyleNormal, Common::kLangJapanese, true},
	    {ThemeEngine::kFontStyleDefault, Common::kLangKorean, true},
	    {ThemeEngine::kFontStyleDefault, Common::kLangChineseTraditional, true},
	    {ThemeEngine::kFontStyleDefault, Common::kLangGerman, false},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(e->loadExtraFont(c.style, c.language), c.found) << c.language;
		if (c.found) {
			// The extra font is fetched through one style of its own, whichever style it was
			// loaded for.
			const Graphics::Font *extra = e->getFont(ThemeEngine::kFontStyleLangExtra);
			EXPECT_TRUE(extra) << c.language;
			EXPECT_NE(extra, english) << c.language;
		}
	}
	e->unloadExtraFont();
	// The default font must be the same object as before: loading and unloading extras leaves it
	// in place.
	EXPECT_EQ(e->getFont(ThemeEngine::kFontStyleDefault), english);
}

TEST(ThemeFontNameTest, CacheNamesAndLanguageCodes) {
	// The text after the last dot is replaced and the folder is kept, so "a.b.c" becomes
	// "a.b.fcc". A name without a dot gives an empty string.
	EXPECT_EQ(ThemeEngine::getFontCacheFilename("fonts/clR6x12.bdf"), "fonts/clR6x12.fcc");
	EXPECT_EQ(ThemeEngine::getFontCacheFilename("nodot"), "");
	EXPECT_EQ(ThemeEngine::getFontCacheFilename("a.b.c"), "a.b.fcc");
	// One key can stand for several languages: "zh" gives three codes, and "kozh" gives those plus
	// Korean, four in all.
	EXPECT_EQ(ThemeEngine::parseLanguageCodes("zh").size(), 3u);
	EXPECT_EQ(ThemeEngine::parseLanguageCodes("kozh").size(), 4u);
	EXPECT_TRUE(ThemeEngine::parseLanguageCodes("").empty());
}

} // namespace

namespace {

TEST_F(ThemeResourceTest, ThemeFontsLoadWhileATranslationIsActive) {
	if (!TestSupport::requireTool("python3"))
		GTEST_SKIP() << "python3 not installed";
	// A translations file of the team's fixtures, found below "themepath".
	const std::string dir = rig.tree().path("translations");
	// The placeholder puts the folder in place before the script writes its output there.
	TestSupport::writeFile(dir + "/.keep", "");
	const std::string fixtures = std::string(VANTREL_TEST_DATA_DIR) + "/fixtures/common/po/";
	ASSERT_EQ(TestSupport::runTool(
	              "python3 " +
	              TestSupport::shellQuote(std::string(VANTREL_SOURCE_DIR) + "/devtools/create_translations.py") +
	              " -o " + TestSupport::shellQuote(dir + "/translations.dat") + " " +
	              TestSupport::shellQuote(fixtures + "pt_BR.po")),
	          0);
	// The path is set before the manager is destroyed, so that the one created on the next use of
	// TransMan searches the new folder.
	ConfMan.set("themepath", dir.c_str(), Common::ConfigManager::kTransientDomain);
	Common::MainTranslationManager::destroy();
	TransMan.setLanguage("pt_BR");
	// Checked before the theme is loaded: without the translation in force, the rest of the test
	// would prove nothing.
	ASSERT_EQ(TransMan.currentLanguageCode(), "pt_BR");

	const std::string folder =
	    rig.writeTheme("t", TestSupport::renderInfo("<fonts><font id='text_default' file='tiny.bdf' point_size='8'>"
	                                                "<language id='*'/></font></fonts>"));
	TestSupport::writeFile(folder + "/tiny.bdf", TestSupport::tinyBdfFont());
	ThemeEngine *e = rig.load(folder);
	EXPECT_TRUE(e);
	// The GUI stays in the chosen language.
	EXPECT_EQ(TransMan.currentLanguageCode(), "pt_BR");
	// The manager is shared by the whole process, so English is restored and the instance that
	// read this test's file is dropped before other tests run.
	TransMan.setLanguage("en");
	Common::MainTranslationManager::destroy();
}

} // namespace
