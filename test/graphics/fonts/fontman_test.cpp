// The registry of fonts and the three built-in fonts it owns.
#include "graphics/fontman.h"

#include "graphics/fonts/bdf.h"
#include "graphics/fonts/builtin-fonts.h"

#include <gtest/gtest.h>

using namespace Graphics;

namespace {

// Counts its own deletions, to see that the manager frees each font once.
class CountedFont : public Font {
public:
	// The counter must outlive the font. TearDown runs after the locals of a test are gone, so a
	// test whose manager still owns counted fonts has to destroy the manager itself before it
	// returns.
	explicit CountedFont(int *deleted) : _deleted(deleted) {}
	~CountedFont() override { ++*_deleted; }
	int getFontHeight() const override { return 1; }
	int getMaxCharWidth() const override { return 1; }
	int getCharWidth(uint32) const override { return 1; }
	void drawChar(Surface *, uint32, int, int, uint32) const override {}

private:
	int *_deleted;
};

// A fresh manager per test; destroyed (and its fonts with it) at the end.
class FontManagerTest : public testing::Test {
protected:
	// Drops a manager left by earlier code, so the next use of FontMan builds one with only the
	// built-in fonts. A reference taken from FontMan is valid only until destroy().
	void SetUp() override { Common::Singleton<FontManager>::destroy(); }
	void TearDown() override { Common::Singleton<FontManager>::destroy(); }
};

} // namespace

TEST_F(FontManagerTest, UsagesAndBuiltinNames) {
	FontManager &fm = FontMan;
	const Font *console = fm.getFontByUsage(FontManager::kUsageConsole);
	const Font *gui = fm.getFontByUsage(FontManager::kUsageGUI);
	const Font *big = fm.getFontByUsage(FontManager::kUsageBigGUI);
	// Stops the test on a null, since the three pointers are dereferenced below.
	ASSERT_TRUE(console && gui && big);
	EXPECT_EQ(8, console->getFontHeight());
	EXPECT_EQ(5, console->getMaxCharWidth());
	EXPECT_EQ(12, gui->getFontHeight());
	EXPECT_EQ(6, gui->getMaxCharWidth());
	EXPECT_EQ(13, big->getMaxCharWidth());
	// Until a localized font is chosen, that usage gives the big font.
	EXPECT_EQ(big, fm.getFontByUsage(FontManager::kUsageLocalized));
	// Numbers outside the usages give null on either side of the range.
	EXPECT_EQ(nullptr, fm.getFontByUsage(4));
	EXPECT_EQ(nullptr, fm.getFontByUsage(-1));

	// Each built-in font answers to its file name in any case, and the console font also to a name
	// of its own. A name nobody registered gives null.
	EXPECT_EQ(console, fm.getFontByName("builtinConsole"));
	EXPECT_EQ(console, fm.getFontByName("FIXED5X8.BDF"));
	EXPECT_EQ(gui, fm.getFontByName("clr6x12.bdf"));
	EXPECT_EQ(big, fm.getFontByName("HELVB12.BDF"));
	EXPECT_EQ(nullptr, fm.getFontByName("helvB14.bdf"));
}

TEST_F(FontManagerTest, NamesIgnoreCaseAndBuiltinsWin) {
	int deleted = 0;
	FontManager &fm = FontMan;
	// Assigning a name hands the font over to the manager, which deletes it later; the test never
	// does.
	const Font *font = new CountedFont(&deleted);
	EXPECT_TRUE(fm.assignFontToName("MyFont.BDF", font));
	EXPECT_EQ(font, fm.getFontByName("myfont.bdf"));
	EXPECT_EQ(font, fm.getFontByName("MYFONT.bdf"));

	const Font *shadow = new CountedFont(&deleted);
	// The built-in font keeps its name, so this one cannot be found by it. The manager owns it all
	// the same, which is why two deletions are counted below.
	fm.assignFontToName("helvB12.bdf", shadow);
	EXPECT_EQ(fm.getFontByUsage(FontManager::kUsageBigGUI), fm.getFontByName("helvB12.bdf"));
	Common::Singleton<FontManager>::destroy();
	EXPECT_EQ(2, deleted);
}

TEST_F(FontManagerTest, LocalizedFontFollowsItsName) {
	int deleted = 0;
	FontManager &fm = FontMan;
	const Font *big = fm.getFontByUsage(FontManager::kUsageBigGUI);
	// An unknown name is refused and leaves the current choice in place.
	EXPECT_FALSE(fm.setLocalizedFont("never.bdf"));
	EXPECT_EQ(big, fm.getFontByUsage(FontManager::kUsageLocalized));

	const Font *font = new CountedFont(&deleted);
	fm.assignFontToName("Local.bdf", font);
	EXPECT_TRUE(fm.setLocalizedFont("LOCAL.BDF"));
	EXPECT_EQ(font, fm.getFontByUsage(FontManager::kUsageLocalized));
	// The name was the last hold on the font, so it is deleted at once. The localized usage must
	// let go of it too, or it would point to freed memory; it falls back to the big font.
	fm.removeFontName("local.bdf");
	EXPECT_EQ(1, deleted);
	EXPECT_EQ(big, fm.getFontByUsage(FontManager::kUsageLocalized));
	EXPECT_EQ(nullptr, fm.getFontByName("local.bdf"));
}

TEST_F(FontManagerTest, AFontUnderTwoNamesIsDeletedWithTheLast) {
	int deleted = 0;
	FontManager &fm = FontMan;
	const Font *font = new CountedFont(&deleted);
	fm.assignFontToName("one", font);
	fm.assignFontToName("two", font);
	// The font is still reachable as "two", so taking away one name must not delete it.
	fm.removeFontName("one");
	EXPECT_EQ(0, deleted);
	EXPECT_EQ(font, fm.getFontByName("two"));
	fm.removeFontName("two");
	EXPECT_EQ(1, deleted);
	fm.removeFontName("two"); // gone already: nothing happens

	// A replaced mapping keeps its font owned until the manager goes.
	const Font *a = new CountedFont(&deleted), *b = new CountedFont(&deleted);
	fm.assignFontToName("x", a);
	fm.assignFontToName("x", b);
	EXPECT_EQ(b, fm.getFontByName("x"));
	// One deletion came from "two" above. The manager now frees both a, which no longer has a
	// name, and b: three in all.
	Common::Singleton<FontManager>::destroy();
	EXPECT_EQ(3, deleted);
}

TEST_F(FontManagerTest, SetFontAndUnownedFonts) {
	int deleted = 0;
	FontManager &fm = FontMan;
	const Font *console = new CountedFont(&deleted);
	EXPECT_TRUE(fm.setFont(FontManager::kUsageConsole, console));
	// Replacing a font by itself must not free it, or the usage would be left with a dangling
	// pointer.
	EXPECT_TRUE(fm.setFont(FontManager::kUsageConsole, console)); // the same font is not deleted
	EXPECT_EQ(0, deleted);
	// The built-in name follows the usage: it finds whichever font now serves the console.
	EXPECT_EQ(console, fm.getFontByName("builtinConsole"));
	// The localized font is chosen by name through setLocalizedFont, so setFont refuses that
	// usage, as it does a number that is no usage.
	EXPECT_FALSE(fm.setFont(FontManager::kUsageLocalized, console));
	EXPECT_FALSE(fm.setFont(7, console));

	fm.deleteFontIfUnowned(console); // a usage font stays
	EXPECT_EQ(0, deleted);
	const Font *owned = new CountedFont(&deleted);
	fm.assignFontToName("owned", owned);
	// A name is enough to count as owned, just as a usage is.
	fm.deleteFontIfUnowned(owned);
	EXPECT_EQ(0, deleted);
	// Neither a usage nor a name holds this one, so it is deleted right away.
	fm.deleteFontIfUnowned(new CountedFont(&deleted));
	EXPECT_EQ(1, deleted);
	fm.deleteFontIfUnowned(nullptr);

	// A usage font registered by name too is deleted once.
	fm.assignFontToName("console", console);
	Common::Singleton<FontManager>::destroy();
	// One font was deleted above. The manager then frees the named one and the console font, the
	// latter once although it is held by usage and by name.
	EXPECT_EQ(3, deleted);
}

TEST_F(FontManagerTest, ReplacingAUsageFontKeepsItWhileItHasAName) {
	int deleted = 0;
	FontManager &fm = FontMan;
	const Font *themed = new CountedFont(&deleted), *other = new CountedFont(&deleted);
	fm.assignFontToName("theme.bdf", themed);
	EXPECT_TRUE(fm.setFont(FontManager::kUsageGUI, themed));
	// This takes the usage away from the first font but not its name, so it must survive and stay
	// findable.
	EXPECT_TRUE(fm.setFont(FontManager::kUsageGUI, other));
	EXPECT_EQ(0, deleted) << "still registered under its name";
	EXPECT_EQ(themed, fm.getFontByName("theme.bdf"));
	Common::Singleton<FontManager>::destroy();
	EXPECT_EQ(2, deleted);
}

// What one built-in table should hold. The ranges are inclusive at both ends and list the codes
// that have a glyph; perCharacter says whether the font carries its own advance and box for each
// character.
struct BuiltinCase {
	const BdfFontData *data;
	const char *family;
	int maxAdvance, height, size, boxW, boxH, boxX, boxY, ascent, count;
	std::vector<std::pair<int, int>> ranges;
	bool perCharacter;
};

TEST(BuiltinFonts, MetricsAndGlyphRangesAreTheTables) {
	// The ranges leave gaps in each table: the first has 127 + 96 = 223 glyphs in 256 entries, the
	// second 1 + 95 + 224 = 320 in 384, the third 1 + 95 + 223 = 319 in 383.
	const BuiltinCase cases[] = {
	    {&kConsoleFontData, "Fixed", 5, 8, 8, 5, 8, 0, -1, 7, 256, {{0x00, 0x7E}, {0xA0, 0xFF}}, false},
	    {&kGuiFontData, "Clean", 6, 12, 12, 6, 12, 0, -3, 9, 384, {{0x00, 0x00}, {0x20, 0x7E}, {0xA0, 0x17F}}, false},
	    {&kBigGuiFontData,
	     "Helvetica",
	     13,
	     12,
	     14,
	     15,
	     20,
	     -2,
	     -5,
	     11,
	     383,
	     {{0x00, 0x00}, {0x20, 0x7E}, {0xA0, 0x17E}},
	     true},
	};
	for (const BuiltinCase &c : cases) {
		const BdfFontData &d = *c.data;
		EXPECT_STREQ(c.family, d.familyName);
		EXPECT_STREQ("R", d.slant);
		EXPECT_EQ(c.maxAdvance, d.maxAdvance) << c.family;
		EXPECT_EQ(c.height, d.height) << c.family;
		EXPECT_EQ(c.size, d.size) << c.family;
		EXPECT_EQ(c.boxW, d.defaultBox.width) << c.family;
		EXPECT_EQ(c.boxH, d.defaultBox.height) << c.family;
		EXPECT_EQ(c.boxX, d.defaultBox.xOffset) << c.family;
		EXPECT_EQ(c.boxY, d.defaultBox.yOffset) << c.family;
		EXPECT_EQ(c.ascent, d.ascent) << c.family;
		// With the first character at 0, the index into the tables is the character code itself,
		// which the loop below relies on.
		EXPECT_EQ(0, d.firstCharacter);
		EXPECT_EQ(0, d.defaultCharacter);
		EXPECT_EQ(c.count, d.numCharacters) << c.family;
		// A font of fixed width has neither table, so code that reads advances or boxes must test
		// the pointer first, as the loop below does.
		EXPECT_EQ(c.perCharacter, d.advances != nullptr) << c.family;
		EXPECT_EQ(c.perCharacter, d.boxes != nullptr) << c.family;
		// The minimum starts high and the maximum at 0, so the first glyph with an advance
		// replaces both.
		int present = 0, expected = 0, minAdvance = 255, maxAdvance = 0;
		for (const auto &r : c.ranges)
			expected += r.second - r.first + 1;
		for (int i = 0; i < d.numCharacters; ++i) {
			bool inRange = false;
			for (const auto &r : c.ranges)
				inRange |= i >= r.first && i <= r.second;
			// A null bitmap marks a code without a glyph. Checked both ways: no gap inside the
			// ranges and no glyph outside them.
			EXPECT_EQ(inRange, d.bitmaps[i] != nullptr) << c.family << " " << i;
			if (d.bitmaps[i]) {
				++present;
				if (d.advances) {
					minAdvance = MIN<int>(minAdvance, d.advances[i]);
					maxAdvance = MAX<int>(maxAdvance, d.advances[i]);
				}
			}
		}
		// Holds only if the ranges above do not overlap, since a code listed twice would be
		// expected twice but found once.
		EXPECT_EQ(expected, present) << c.family;
		if (c.perCharacter) {
			EXPECT_EQ(3, minAdvance);
			// The widest glyph matches the maxAdvance of the table, so that field is a true bound
			// for this font.
			EXPECT_EQ(13, maxAdvance);
		}
	}
}
