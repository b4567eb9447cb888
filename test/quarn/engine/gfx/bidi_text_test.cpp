// Hebrew lines turned round for display: numbers keep their reading order, escapes end a
// segment (the verb escape only when asked), and the marks two games put around their texts.

#include "engines/quarn/gfx/bidi_text.h"
#include "script_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const byte kNoGame = 255;

std::string turned(const std::string &text, bool ignoreVerb = false, byte game = kNoGame, int extra = 8) {
	std::vector<byte> buf(text.begin(), text.end());
	buf.resize(text.size() + (size_t)extra, 0);
	Quarn::turnTextRightToLeft(buf.data(), ignoreVerb, (int)buf.size(), game);
	return std::string((const char *)buf.data());
}

TEST(QuarnRightToLeftText, LinesTurnRoundAndNumbersKeepTheirOrder) {
	const struct {
		const char *name;
		std::string in, want;
		bool ignoreVerb;
	} cases[] = {
	    {"a word and a number", "ABC 123", "123 CBA", false},
	    {"a minus at the start", "-5", "-5", false},
	    {"a minus after a letter", "a-5", "5-a", false},
	    {"a minus after a space", "x -5", "-5 x", false},
	    {"a comma between digits", "1,000 a", "a 1,000", false},
	    {"a comma after a letter", "a,1", "1,a", false},
	    {"two lines", "AB\rCD", "BA\rDC", false},
	    {"an escape ends a segment",
	     "AB\xFF\x01"
	     "CD",
	     "BA\xFF\x01"
	     "DC",
	     false},
	    {"a colour escape and its argument",
	     "AB\xFF\x0C\x05\x06"
	     "CD",
	     "BA\xFF\x0C\x05\x06"
	     "DC",
	     false},
	    {"the wait escape ends the work",
	     "AB\xFF\x03"
	     "CD",
	     "BA\xFF\x03"
	     "CD",
	     false},
	    {"leading escapes stay",
	     "\xFF\x0A\x01\x02"
	     "AB",
	     "\xFF\x0A\x01\x02"
	     "BA",
	     false},
	    {"the verb escape as a border",
	     "AB\xFF\x08"
	     "CD",
	     "BA\xFF\x08"
	     "DC",
	     false},
	    {"the verb escape inside",
	     "AB\xFF\x08"
	     "CD",
	     "DC\xFF\x08"
	     "BA",
	     true},
	    {"an escape byte at the end", "AB\xFF",
	     "\xFF"
	     "BA",
	     false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(turned(c.in, c.ignoreVerb), c.want);
	}
}

TEST(QuarnRightToLeftText, TwoGamesMarkTheirTexts) {
	// Monkey Island 2: the leading wait mark goes behind the escapes, and '@' after the text.
	EXPECT_EQ(turned("\x07\xFF\x0A\x01\x02"
	                 "AB",
	                 false, Quarn::GID_MONKEY2),
	          "\xFF\x0A\x01\x02\x07"
	          "BA@");
	EXPECT_EQ(turned("AB", true, Quarn::GID_MONKEY2), "BA") << "not for the printer's rest";
	EXPECT_EQ(turned("AB", false, Quarn::GID_MONKEY2, 1), "BA") << "no room for the mark";
	// Atlantis: a leading 127 is left where it is and marks the end.
	EXPECT_EQ(turned("\x7F"
	                 "AB",
	                 false, Quarn::GID_ATLANTIS),
	          "\x7F"
	          "BA\x80");
	EXPECT_EQ(turned("AB", false, Quarn::GID_ATLANTIS), "BA");

	// The engine turns its texts with its game's marks.
	QuarnTest::ScriptRig rig(5, 0, Quarn::GID_MONKEY2);
	byte text[16] = "12 AB";
	rig.vm().fakeBidiString(text, false, sizeof(text));
	EXPECT_STREQ((const char *)text, "BA 12@");
}

// The menus of the Hebrew Loom and Zak: the text joins what the buffer holds, and the verb
// escape stays among its words; other games and languages leave the buffer alone.
TEST(QuarnRightToLeftText, TheHebrewMenusTurnTheirTextsWithTheVerbEscapeInside) {
	const struct {
		byte id;
		Common::Language language;
		bool turns;
	} rows[] = {{Quarn::GID_LOOM, Common::kLangHebrew, true},
	            {Quarn::GID_ZAK, Common::kLangHebrew, true},
	            {Quarn::GID_MONKEY, Common::kLangHebrew, false},
	            {Quarn::GID_LOOM, Common::kLangEnglish, false}};
	for (const auto &r : rows) {
		SCOPED_TRACE(std::to_string(r.id) + " " + std::to_string(r.language));
		QuarnTest::ScriptRig rig(5, 0, r.id);
		rig.vm()._language = r.language;
		byte out[16] = "X";
		EXPECT_EQ(rig.vm().prepareBidiGuiText("AB\xFF\x08"
		                                      "CD",
		                                      out, sizeof(out)),
		          r.turns);
		EXPECT_STREQ((const char *)out, r.turns ? "DC\xFF\x08"
		                                          "BAX"
		                                        : "X");
	}
	// The buffer's size holds the text.
	QuarnTest::ScriptRig rig(5, 0, Quarn::GID_LOOM);
	rig.vm()._language = Common::kLangHebrew;
	byte small[4] = "";
	EXPECT_TRUE(rig.vm().prepareBidiGuiText("ABCDEF", small, sizeof(small)));
	EXPECT_STREQ((const char *)small, "CBA");
}

TEST(QuarnRightToLeftText, LongLinesAndUnendedBuffersStayInside) {
	std::string line(600, 'a');
	line[0] = 'z';
	const std::string out = turned(line);
	ASSERT_EQ(out.size(), 600u);
	EXPECT_EQ(out[599], 'z');
	// A buffer without its end is left alone rather than read past.
	std::vector<byte> buf(10, 'q');
	Quarn::turnTextRightToLeft(buf.data(), false, (int)buf.size(), Quarn::GID_MONKEY2);
	EXPECT_EQ(std::string(buf.begin(), buf.end()), std::string(10, 'q'));
}

} // namespace
