/*
 * Tests how a font request turns into a font: ids and aliases, the bundle, scaled substitutes,
 * fallbacks, and families loaded from separate files. The fixture puts the real bundle among the
 * test's files, each test builds its own MacFontManager, and getFont both returns a font and
 * writes the resolved name, and sometimes the id, into the request. Since a substitute can look
 * right from outside, many checks read the warnings and debug lines, which is why the log is
 * cleared just before the step under test. One test compares glyphs with those an outside tool
 * extracts.
 */
#include "common/debug-channels.h"
#include "common/debug.h"
#include "common/memstream.h"
#include "graphics/fontman.h"
#include "graphics/fonts/bdf.h"
#include "graphics/fonts/macfont.h"
#include "graphics/macgui/font_manager.h"
#include "graphics/surface.h"
#include "support/outside_tool.h"
#include "test/graphics/macgui/macgui_fixture.h"

#include <gmock/gmock.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using Graphics::MacFont;
using Graphics::MacFontManager;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Reads in binary mode into a string that may hold zero bytes. A file that cannot be opened gives
// an empty string, not an error.
std::string fileBytes(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	std::stringstream bytes;
	bytes << in.rdbuf();
	return bytes.str();
}

// Null for a null font and also for a font of another class, so a non-null result tells that a Mac
// bitmap font was served and not a fallback of another kind.
const Graphics::MacFONTFont *macFont(const Graphics::Font *font) {
	return dynamic_cast<const Graphics::MacFONTFont *>(font);
}

class MacFontManagerTest : public MacGuiTest::MacGuiFixture {
protected:
	void SetUp() override {
		MacGuiFixture::SetUp();
		// Added before a test body runs, because the managers built there look for the bundle by
		// this name.
		_files.add("classicmacfonts.dat", fileBytes(CLASSICMACFONTS_DAT));
	}
	void TearDown() override {
		// The debug level and the channel are global, so they are put back here, or a test that
		// called watchDebug would change the logging of those after it.
		g_debugLevel = _level;
		DebugMan.disableDebugChannel(Common::kDebugGlobalMacGUI);
		MacGuiFixture::TearDown();
	}

	// Debug lines of the "macgui" channel up to level 1 from here on.
	void watchDebug() {
		g_debugLevel = 1;
		DebugMan.enableDebugChannel(Common::kDebugGlobalMacGUI);
		// Drops earlier lines, so that a later check cannot be met by something logged before the
		// step it is about.
		sys.clearLog();
	}
	std::vector<std::string> debugTexts() const {
		std::vector<std::string> out;
		for (const auto &line : sys.logLines())
			if (line.type == LogMessageType::kDebug) {
				std::string text = line.text;
				// One line end is taken off, so that tests can match the whole text exactly.
				if (!text.empty() && text.back() == '\n')
					text.pop_back();
				out.push_back(text);
			}
		return out;
	}

	// Read when the fixture object is made, which googletest does anew for each test, so it holds
	// the level from before watchDebug.
	int _level = g_debugLevel;
};

TEST_F(MacFontManagerTest, TheSystemAndApplicationIdsResolveThroughTheirAliases) {
	struct Row {
		int id;
		Common::Language language;
		int resolvedId;
		const char *name;
	} rows[] = {
	    {0, Common::kLangUnknown, 0x3FFF, "Chicago-0-12"},
	    {1, Common::kLangUnknown, 3, "Geneva-0-12"},
	    {0, Common::kLangJapanese, 0x4000, "Osaka-0-12"},
	    {1, Common::kLangJapanese, 0x4000, "Osaka-0-12"},
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.id);
		MacFontManager fm(0, row.language);
		// getFont changes its argument: a request for id 1 comes back named Geneva-0-12 with id 3.
		// A fresh request in each round keeps one row's result out of the next.
		MacFont request(row.id, 12, 0);
		const Graphics::Font *font = fm.getFont(request);
		ASSERT_NE(font, nullptr);
		EXPECT_EQ(request._name, row.name);
		if (row.language == Common::kLangJapanese) {
			// No Osaka in the bundle: the request ends at its fallback, whose family is a
			// known name and gives the request its id.
			EXPECT_EQ(font, FontMan.getFontByUsage(Graphics::FontManager::kUsageBigGUI));
			EXPECT_EQ(request._id, fm.getFontIdByName(request._fallbackName));
			EXPECT_THAT(warnings(), Contains("Japanese fonts require FreeType"));
		} else {
			EXPECT_EQ(request._id, row.resolvedId);
			ASSERT_NE(macFont(font), nullptr);
			EXPECT_EQ(macFont(font)->getFontSize(), 12);
		}
	}
}

TEST_F(MacFontManagerTest, AnUnknownIdWarnsAndIsServedGeneva) {
	MacFontManager fm(0, Common::kLangUnknown);
	sys.clearLog();
	MacFont request(500, 12, 0);
	const Graphics::Font *font = fm.getFont(request);
	EXPECT_EQ(request._name, "Geneva-0-12");
	// Unlike an alias, an unknown id stays in the request; only the name shows that Geneva was
	// chosen.
	EXPECT_EQ(request._id, 500);
	MacFont geneva(3, 12, 0);
	EXPECT_EQ(font, fm.getFont(geneva));
	EXPECT_THAT(warnings(), Contains("MacFontManager::getFontAliasForId: No _fontInfo entry for font ID 500"));
	EXPECT_THAT(warnings(), Contains("MacFontManager::getFontName: No _fontInfo entry for font ID 500"));
	EXPECT_THAT(warnings(), Contains("MacFontManager: Requested font ID 500 not found. Falling back to Geneva"));
}

// Geneva is in the bundle in 8, 10, 12, 14, 18 and 24 points, plain and bold.
TEST_F(MacFontManagerTest, MissingSizesAreScaledFromTheRightSourceAndCached) {
	// Twice or half the size wins over a nearer size: 9 takes 18 although 10 is there, and 20
	// takes 10 although 24 is there. 13 finds neither 26 nor 6 and goes up to 14; 30 finds neither
	// 60 nor 15, and with nothing larger goes down to 24. An italic request built from plain faces
	// differs: 9 takes 10, not 18.
	struct Row {
		int size;
		int slant;
		const char *source;
	} rows[] = {
	    {9, 0, "Geneva-0-18"},  // twice the size
	    {13, 0, "Geneva-0-14"}, // the smallest larger size
	    {30, 0, "Geneva-0-24"}, // none larger: the largest
	    {48, 0, "Geneva-0-24"}, // half the size
	    {5, 0, "Geneva-0-10"},  // twice the size
	    {20, 0, "Geneva-0-10"}, // half the size
	    {36, 0, "Geneva-0-18"}, // half the size
	    {11, 1, "Geneva-1-12"}, // bold candidates
	    {12, 2, "Geneva-0-12"}, // the plain face of the same size, italicised
	    {9, 2, "Geneva-0-10"},  // no italic at all: the plain candidates
	};
	// One manager serves all the rows, so the sizes they generate pile up in its registry; the
	// check after the loop needs the 5 point font made here.
	MacFontManager fm(0, Common::kLangUnknown);
	for (const Row &row : rows) {
		SCOPED_TRACE(row.size * 10 + row.slant);
		watchDebug();
		MacFont request(3, row.size, row.slant);
		const Graphics::Font *font = fm.getFont(request);
		const std::string name = "Geneva-" + std::to_string(row.slant) + "-" + std::to_string(row.size);
		EXPECT_EQ(request._name.c_str(), name);
		EXPECT_THAT(debugTexts(), Contains("Found font substitute for font '" + name + "' as '" + row.source + "'"));
		EXPECT_THAT(debugTexts(), Contains("Generated font '" + name + "'"));
		ASSERT_NE(macFont(font), nullptr);
		EXPECT_EQ(macFont(font)->getFontSize(), row.size);

		// Found in the registry the next time, whether the request is new or the same.
		sys.clearLog();
		MacFont again(3, row.size, row.slant);
		EXPECT_EQ(fm.getFont(again), font);
		// The first call has already rewritten this request, and it must still lead to the same
		// object.
		EXPECT_EQ(fm.getFont(request), font);
		EXPECT_THAT(debugTexts(), Not(Contains(HasSubstr("Found font substitute"))));
	}

	// A generated size never becomes a source: half of 11 is the 5 generated above, so the
	// candidates decide.
	watchDebug();
	MacFont eleven(3, 11, 0);
	fm.getFont(eleven);
	EXPECT_THAT(debugTexts(), Contains("Found font substitute for font 'Geneva-0-11' as 'Geneva-0-12'"));
}

TEST_F(MacFontManagerTest, WithoutTheBundleEveryRequestEndsAtItsFallback) {
	// The fonts of an earlier manager leave with it: they point at its families.
	{
		MacFontManager earlier(0, Common::kLangUnknown);
		MacFont chicago(0, 12, 0);
		// Shows that the bundle was really in use before; without it the rest would not tell
		// whether fonts of an earlier manager linger.
		ASSERT_NE(macFont(earlier.getFont(chicago)), nullptr);
	}
	// Has to come before the next manager is built, or that one would find the bundle.
	_files.remove("classicmacfonts.dat");
	MacFontManager fm(0, Common::kLangUnknown);
	EXPECT_TRUE(fm.hasBuiltInFonts());
	EXPECT_THAT(warnings(), Contains("Could not find classicmacfonts.dat. Falling back to built-in fonts"));
	const Graphics::Font *big = FontMan.getFontByUsage(Graphics::FontManager::kUsageBigGUI);
	for (int id : {0, 3, 4}) {
		SCOPED_TRACE(id);
		watchDebug();
		MacFont request(id, 12, 0);
		EXPECT_EQ(fm.getFont(request), big);
		// The name is read after getFont, which fills it in; the debug line carries that resolved
		// name.
		EXPECT_THAT(debugTexts(), Contains("Cannot load font '" + std::string(request._name.c_str()) + "'"));
	}
}

TEST_F(MacFontManagerTest, ForcedBuiltInFontsSkipTheBundle) {
	// The bundle is still among the files, so the empty family list below comes from the mode 8
	// alone.
	MacFontManager fm(8, Common::kLangUnknown);
	EXPECT_TRUE(fm.hasBuiltInFonts());
	EXPECT_TRUE(fm.getFontFamilies().empty());
}

TEST_F(MacFontManagerTest, AFamilyNoneOfWhoseFontsIsLoadedGetsTheSystemFont) {
	MacFontManager fm(0, Common::kLangUnknown);
	MacFont chicago(0, 12, 0);
	const Graphics::Font *system = fm.getFont(chicago);
	// Venice is a known id but not one of the bundle's families. Even at 14 points it gets the
	// very object that Chicago at 12 points gave, and the request keeps its id 5.
	MacFont venice(5, 14, 0);
	EXPECT_EQ(fm.getFont(venice), system);
	EXPECT_EQ(venice._id, 5);
}

TEST_F(MacFontManagerTest, TheBundleHoldsTheFamiliesAndOurOwnGlyphs) {
	MacFontManager fm(0, Common::kLangUnknown);
	EXPECT_FALSE(fm.hasBuiltInFonts());
	std::vector<std::string> families;
	for (const Graphics::MacFontFamily *f : fm.getFontFamilies())
		families.push_back(f->getName().c_str());
	EXPECT_THAT(families, ::testing::UnorderedElementsAre("Chicago", "Geneva", "Monaco", "New York", "Times",
	                                                      "Helvetica", "Courier", "Symbol"));

	MacFont chicagoRequest(0x3FFF, 12, 0);
	const Graphics::MacFONTFont *chicago = macFont(fm.getFont(chicagoRequest));
	ASSERT_NE(chicago, nullptr);
	for (uint32 code : {17u, 18u, (uint32)'A'})
		EXPECT_GT(chicago->getCharWidth(code), 0) << code;
	MacFont symbolRequest(23, 12, 0);
	const Graphics::MacFONTFont *symbol = macFont(fm.getFont(symbolRequest));
	ASSERT_NE(symbol, nullptr);
	EXPECT_GT(symbol->getCharWidth(0xF0), 0);

	// These eight requests must be met by fonts of the bundle itself. A scaled font would report
	// the right size too, so only the missing substitute line tells them apart.
	watchDebug();
	for (int size : {10, 14, 18, 24}) {
		for (int slant : {0, 1}) {
			MacFont geneva(3, size, slant);
			const Graphics::MacFONTFont *f = macFont(fm.getFont(geneva));
			ASSERT_NE(f, nullptr) << size;
			EXPECT_EQ(f->getFontSize(), size);
		}
	}
	EXPECT_THAT(debugTexts(), Not(Contains(HasSubstr("Found font substitute"))));
}

TEST_F(MacFontManagerTest, AStyledFamilyNameAddsItsStyleAndBadEntriesAreSkipped) {
	MacFontManager fm(0, Common::kLangUnknown);
	const std::string bytes = fileBytes(MACGUI_FIXTURES "/helvetica-bold.bin");
	sys.clearLog();
	// The second round is sure to meet the Helvetica-1-10 that the first one registered, which
	// brings the overwriting warning.
	for (int round = 0; round < 2; round++) {
		auto *stream = new Common::MemoryReadStream((const byte *)bytes.data(), (uint32)bytes.size());
		fm.loadFonts(stream);
	}
	EXPECT_THAT(warnings(), Contains("MacFontManager: Detected possible TrueType FontID 2001, but no TrueType "
	                                 "support detected"));
	EXPECT_THAT(warnings(), Contains("MacFontManager: Unknown FontId: 2002"));
	EXPECT_THAT(warnings(), Contains("MacFontManager: Overwriting font Helvetica-1-10"));
	// The file's family is called Helvetica Bold. The word Bold becomes slant 1, and the font is
	// found under plain Helvetica, id 21.
	MacFont request(21, 10, 1);
	const Graphics::MacFONTFont *f = macFont(fm.getFont(request));
	ASSERT_NE(f, nullptr);
	EXPECT_EQ(f->getFontSize(), 10);
	EXPECT_EQ(f->getFamily()->getName(), "Helvetica");
}

TEST_F(MacFontManagerTest, AFamilyOfANewNameTakesTheIdItBrings) {
	// Mode 8 leaves the bundle out, so no family from there holds id 21 when the file is loaded.
	MacFontManager fm(8, Common::kLangUnknown);
	std::string bytes = fileBytes(MACGUI_FIXTURES "/helvetica-bold.bin");
	// The FOND's resource name, renamed in place: a new family with Helvetica's id 21.
	const size_t at = bytes.rfind("Helvetica Bold");
	ASSERT_NE(at, std::string::npos);
	// Nine letters replace nine, so the lengths and offsets stored in the file stay right. The
	// word Bold stays behind in the name and is stripped on loading, as the lookup by the bare
	// name shows.
	bytes.replace(at, 9, "Helvetiqa");
	// The pointer is not kept here, so only loadFonts can free the stream.
	fm.loadFonts(new Common::MemoryReadStream((const byte *)bytes.data(), (uint32)bytes.size()));
	EXPECT_EQ(fm.getFontIdByName("Helvetiqa"), 21);
	EXPECT_EQ(fm.getFontName(21), "Helvetiqa");
}

TEST_F(MacFontManagerTest, DamagedFontFilesAreSkipped) {
	MacFontManager fm(0, Common::kLangUnknown);
	const std::string good = fileBytes(MACGUI_FIXTURES "/helvetica-bold.bin");
	// Counted before the damaged files are loaded, so that a family added by one of them would
	// show at the end.
	const size_t families = fm.getFontFamilies().size();
	// Cut at every part of the file: the header, the fork's map, the FOND and the NFNT.
	for (size_t cut : {size_t(0), size_t(100), size_t(200), good.size() / 2, good.size() - 300, good.size() - 40}) {
		SCOPED_TRACE(cut);
		std::string bad = good.substr(0, cut);
		auto *stream = new Common::MemoryReadStream((const byte *)bad.data(), (uint32)bad.size());
		fm.loadFonts(stream);
	}
	EXPECT_EQ(fm.getFontFamilies().size(), families);
}

// The pixels of one character drawn alone on a cleared surface.
std::vector<byte> drawn(const Graphics::Font &font, uint32 chr) {
	Graphics::Surface s;
	s.create(40, 40, Graphics::PixelFormat::createFormatCLUT8());
	font.drawChar(&s, chr, 8, 8, 1);
	// Copies the 1600 bytes as one block, which works because a pixel is one byte and the rows
	// have no padding. It must happen before free() releases the pixels.
	std::vector<byte> out((const byte *)s.getPixels(), (const byte *)s.getPixels() + 40 * 40);
	s.free();
	return out;
}

// Debian's fondu turns the bundle's families back into BDF fonts: every character it finds
// has our advance and our pixels.
TEST_F(MacFontManagerTest, FonduReadsTheBundleBackToTheSameGlyphs) {
	if (!TestSupport::requireTool("fondu") || !TestSupport::requireTool("unzip"))
		GTEST_SKIP() << "fondu or unzip not installed";
	MacFontManager fm(0, Common::kLangUnknown);
	// Each row names an archive member, the BDF file fondu writes from it, and the request that
	// should give the same font. The bold face of Geneva sits in the same member as the plain one
	// but comes out under its own name.
	struct Row {
		const char *member, *bdf;
		int id, size, slant;
	} rows[] = {
	    {"Chicago.bin", "Chicago-12.bdf", 0x3FFF, 12, 0},
	    {"Geneva.bin", "GenevaBold-10.bdf", 3, 10, 1},
	    {"Symbol.bin", "Symbol-12.bdf", 23, 12, 0},
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.bdf);
		std::string bdf;
		// The work is done in a temporary folder. The chain's exit status is saved in s before the
		// clean-up, since a successful rm would otherwise hide a failed unzip, fondu or cat.
		const std::string command = "d=$(mktemp -d) && cd \"$d\" && unzip -p " +
		                            TestSupport::shellQuote(CLASSICMACFONTS_DAT) + " " + row.member +
		                            " >f.bin && fondu f.bin >/dev/null 2>&1 && cat " + row.bdf +
		                            "; s=$?; cd / && rm -rf \"$d\"; exit $s";
		ASSERT_EQ(TestSupport::runTool(command, &bdf), 0);
		Common::MemoryReadStream stream((const byte *)bdf.data(), (uint32)bdf.size());
		std::unique_ptr<Graphics::BdfFont> reference(Graphics::BdfFont::loadFont(stream));
		ASSERT_NE(reference, nullptr);
		MacFont request(row.id, row.size, row.slant);
		const Graphics::MacFONTFont *ours = macFont(fm.getFont(request));
		ASSERT_NE(ours, nullptr);
		EXPECT_EQ(reference->getFontAscent(), ours->getFontAscent());
		// fondu's bounding box is the NFNT's font rectangle, which scaling starts from.
		EXPECT_EQ(reference->getFontData().defaultBox.width, ours->getFontData().fRectWidth);
		int compared = 0;
		for (uint32 chr = 0; chr < 256; chr++) {
			// A null result, the default glyph and a zero width all count as no character.
			// Comparing those would set one font's replacement glyph against the other's.
			const Graphics::MacGlyph *glyph = ours->lookupGlyph(chr);
			if (!glyph || glyph == &ours->getFontData().defaultChar || glyph->width == 0)
				continue;
			EXPECT_EQ(reference->getCharWidth(chr), ours->getCharWidth(chr)) << chr;
			EXPECT_EQ(drawn(*reference, chr), drawn(*ours, chr)) << chr;
			compared++;
		}
		// The loop skips characters, so without this floor a font that lacked nearly all of them
		// would pass.
		EXPECT_GT(compared, 150);
	}
}

TEST(MacFontNames, StyleWordsAndFamilyNames) {
	// Style words and the separators before them go, while the space inside New York stays. A name
	// made of a style word alone becomes empty.
	struct Clean {
		const char *in, *out;
	} cleans[] = {{"Helvetica-Bold", "Helvetica"},
	              {"Times Bold Italic", "Times"},
	              {"Geneva", "Geneva"},
	              {"New York--Regular ", "New York"},
	              {"Bold", ""}};
	for (const Clean &c : cleans)
		EXPECT_EQ(MacFontManager::cleanFontName(c.in), c.out) << c.in;

	// The slant is a sum of style bits: outline 8 and extend 64 make 72, shadow 16 and underline 4
	// make 20. The word plain ends the reading, so a bold before it counts and one after it does
	// not.
	struct Slant {
		const char *text;
		int slant;
	} slants[] = {{"bold plain", 1},
	              {"plain bold", 0},
	              {"Bold,Italic", 3},
	              {"outline extend", 72},
	              {"shadow, underline", 20},
	              {"condense junk", 32},
	              {"", 0}};
	for (const Slant &s : slants)
		EXPECT_EQ(MacFontManager::parseSlantFromName(s.text), s.slant) << s.text;

	// 127 has all seven style bits set, so the way to a name and back covers each of them.
	for (int slant : {0, 1, 3, 72, 127}) {
		const Common::String name = MacFontManager::slantToName(slant);
		EXPECT_EQ(MacFontManager::parseSlantFromName(name), slant) << name.c_str();
	}
	EXPECT_EQ(MacFontManager::slantToName(0), "plain");
	EXPECT_EQ(MacFontManager::slantToName(3), "bold,italic");
	EXPECT_EQ(MacFontManager::slantToName(72), "outline,extend");

	// Here the case of the style words matters: lower-case bold adds nothing, whereas
	// parseSlantFromName above accepts both bold and Bold.
	EXPECT_EQ(MacFontManager::familySlantFromName("Helvetica Bold Italic"), 3);
	EXPECT_EQ(MacFontManager::familySlantFromName("Times bold"), 0);
	EXPECT_EQ(MacFontManager::parseFontSlant("i"), Graphics::kMacFontItalic);
	EXPECT_EQ(MacFontManager::parseFontSlant("B"), Graphics::kMacFontBold);
	EXPECT_EQ(MacFontManager::parseFontSlant("R"), 0);
}

TEST_F(MacFontManagerTest, IdsOfNamesAndRegisteredNames) {
	MacFontManager fm(8, Common::kLangUnknown);
	EXPECT_EQ(fm.getFontIdByName("geneva"), 3);
	EXPECT_EQ(fm.getFontIdByName("Geneva"), 3);
	EXPECT_EQ(fm.getFontIdByName("No Such Font"), 1);
	EXPECT_EQ(fm.getFontName(0), "Chicago");
	EXPECT_EQ(fm.getFontName(0x4031), "Osaka\x81\x7C\x93\x99\x95\x9D");
	// The arguments are id, size, slant, but the name has the slant before the size: 4, 9, 1 gives
	// Monaco-1-9.
	EXPECT_EQ(fm.getFontName(4, 9, 1), "Monaco-1-9");
	EXPECT_EQ(fm.getFontEncoding(0), Common::kMacRoman);
	EXPECT_EQ(fm.getFontEncoding(0x4100), Common::kUtf8);
	EXPECT_EQ(fm.getFontLanguage(0x413C), Common::kLangJapanese);
	EXPECT_EQ(fm.getFontAliasForId(0x4101), 0x4000);
	sys.clearLog();
	EXPECT_EQ(fm.getFontEncoding(999), Common::kCodePageInvalid);
	EXPECT_EQ(fm.getFontLanguage(999), Common::kLangUnknown);
	// Id 3 has a separate id for slant 1, namely 4. Id 24 has none, so it comes back unchanged
	// with the warning checked below.
	EXPECT_EQ(fm.getFamilyId(3, 1), 4);
	EXPECT_EQ(fm.getFamilyId(24, 1), 24);
	EXPECT_THAT(warnings(), Contains("MacFontManager::getFontEncoding: No _fontInfo entry for font ID 999"));
	EXPECT_THAT(warnings(), Contains("MacFontManager::getFamilyId(): No font with slant 1 found, setting to "
	                                 "kMacFontRegular"));

	EXPECT_EQ(fm.registerFontName(""), 1);
	EXPECT_EQ(fm.registerFontName("Geneva"), 3);
	// The second argument works in two ways. 0x4100 is already in use, so the font gets the first
	// free id from 100 and takes over the language; its encoding is Windows 932 although that of
	// 0x4100 is UTF-8. 300 further down is free and becomes the id itself.
	const int cjk = fm.registerFontName("Gothic", 0x4100);
	EXPECT_EQ(cjk, 100);
	EXPECT_EQ(fm.getFontLanguage((uint16)cjk), Common::kLangJapanese);
	EXPECT_EQ(fm.getFontEncoding((uint16)cjk), Common::kWindows932);
	EXPECT_EQ(fm.registerFontName("Serif", 300), 300);
	EXPECT_EQ(fm.registerFontName("Sans"), 101);

	// The null name ends a list, so this one is empty and the answer is 1, the same as for an
	// empty name.
	const Graphics::TTFFontEntry none[] = {{nullptr, 0}};
	EXPECT_EQ(fm.registerTTFFont(none), 1);
	// 100 and 101 are taken, and so is 300: the base moves until 0, 1 and 198 above it are free.
	const Graphics::TTFFontEntry list[] = {{"Liberation", 0}, {"Liberation Bold", 1}, {"Mono", 198}, {nullptr, 0}};
	// Base 102 fails because 102 + 198 is 300, the id of Serif. Base 103 needs 103, 104 and 301,
	// which are all free.
	EXPECT_EQ(fm.registerTTFFont(list), 103);
	EXPECT_EQ(fm.getFontIdByName("Liberation Bold"), 104);
	EXPECT_EQ(fm.getFontIdByName("Mono"), 301);
	const Graphics::TTFFontEntry known[] = {{"Geneva", 0}, {"Other", 0}, {nullptr, 0}};
	// The list starts with a name that is already registered, so its id 3 comes back and not a new
	// base.
	EXPECT_EQ(fm.registerTTFFont(known), 3);
}

} // namespace
