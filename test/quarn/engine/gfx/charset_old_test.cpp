// The text renderers of versions 1 to 3 against the reference renderer's goldens: version 3's
// charsets with their width tables, the built-in fonts of versions 1 and 2 with their languages'
// glyphs; the colours and shadows each game asks for; characters that do not fit or that the
// charset lacks; and charsets that are damaged.

#include "engines/quarn/detection/detection.h"
#include "engines/quarn/gfx/old_fonts.h"
#include "support/json_value.h"
#include "text_rig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace QuarnTest;

std::string oldTextPath(const std::string &name) {
	return std::string(VANTREL_TEST_DATA_DIR) + "/quarn/engine/data/" + name;
}

const Quarn::VirtScreen &band(TextRig &rig) {
	return rig.vm->_virtscr[Quarn::kLowerBand];
}

byte bandPixel(TextRig &rig, int x, int y) {
	const Quarn::VirtScreen &b = band(rig);
	return ((const byte *)b.pixels)[y * b.pitch + x];
}

TEST(QuarnOldCharset, LinesEqualTheirGoldens) {
	const struct {
		const char *game, *manifest;
		int goldens;
	} rows[] = {{"old_text_v3.txt", "manifest_v3.json", 2},
	            {"old_text_v2.txt", "manifest_v2_en.json", 5},
	            {"old_text_v2_de.txt", "manifest_v2_de.json", 2},
	            {"old_text_v1.txt", "manifest_v1.json", 1}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.game);
		TextRig rig(oldTextPath(row.game));
		ASSERT_EQ(rig.start(true), "");
		TestSupport::JsonValue manifest;
		std::string error;
		ASSERT_TRUE(TestSupport::JsonValue::parseFile(goldenPath("old_text", row.manifest), manifest, &error)) << error;
		int compared = 0;
		for (const TestSupport::JsonValue &g : manifest["goldens"].items()) {
			SCOPED_TRACE(g["file"].asString());
			RGBPicture golden;
			ASSERT_TRUE(readPPM(goldenPath("old_text", g["file"].asString()), golden, &error)) << error;
			const int width = g["width"].asInt();
			EXPECT_EQ(firstDifference(rig.line(g["charset"].asInt(), g["text"].asString(), g["color"].asInt(),
			                                   g["background"].asInt(), width),
			                          golden),
			          "");
			++compared;
		}
		EXPECT_EQ(compared, row.goldens);
	}
}

// The German and English fonts differ on '[' by the German letter that replaces it; the other
// codes of the German map keep nothing of the base glyph either.
TEST(QuarnOldCharset, TheBuiltInFontTakesItsLanguagesGlyphs) {
	struct Row {
		const char *game;
		byte chr;
		const byte *glyph;
	} rows[] = {
	    {"old_text_v2.txt", '[', Quarn::kOldBaseFont + '[' * 8},
	    {"old_text_v2_de.txt", '[', Quarn::kOldLatinGlyphs + 4 * 8},
	    {"old_text_v2_de.txt", '~', Quarn::kOldLatinGlyphs + 10 * 8},
	    {"old_text_v2_de.txt", 'A', Quarn::kOldBaseFont + 'A' * 8},
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(std::string(r.game) + " " + (char)r.chr);
		TextRig rig(oldTextPath(r.game));
		ASSERT_EQ(rig.start(true), "");
		rig.line(0, std::string(1, (char)r.chr), 15, 0, 8);
		for (int y = 0; y < 8; ++y)
			for (int x = 0; x < 8; ++x)
				EXPECT_EQ(bandPixel(rig, x, y), r.glyph[y] & (0x80 >> x) ? 15 : 0) << x << "," << y;
	}
	EXPECT_NE(memcmp(Quarn::kOldBaseFont + '[' * 8, Quarn::kOldLatinGlyphs + 4 * 8, 8), 0);
}

TEST(QuarnOldCharset, ColoursAndShadowsFollowTheGame) {
	enum Change { kAsWritten, kTowns256, kPc256, kIndy256 };
	const struct {
		const char *game;
		Change change;
		byte color;
		bool shadowFlag;
		byte drawn;
		int shadowMode;
	} rows[] = {
	    {"old_text_v3.txt", kAsWritten, 0x4F, false, 15, 3}, // the EGA Loom outlines off the room
	    {"old_text_v3.txt", kAsWritten, 0x4F, true, 15, 0},   {"old_text_v3.txt", kAsWritten, 0x8E, false, 14, 1},
	    {"old_text_v3.txt", kTowns256, 0x00, false, 0x88, 0}, // the FM-Towns' colour 0
	    {"old_text_v3.txt", kTowns256, 0x93, false, 0x33, 1}, {"old_text_v3.txt", kPc256, 0x9F, false, 15, 1},
	    {"old_text_v3.txt", kIndy256, 0x9F, false, 0x1F, 1},  {"old_text_v2.txt", kAsWritten, 0x85, false, 5, 1},
	    {"old_text_v2.txt", kAsWritten, 0x4F, false, 15, 0},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(std::string(r.game) + " row of colour " + std::to_string(r.color) + " change " +
		             std::to_string(r.change));
		TextRig rig(oldTextPath(r.game));
		ASSERT_EQ(rig.start(true), "");
		Quarn::GameSettings &game = rig.vm->_game;
		if (r.change != kAsWritten)
			game.features |= Quarn::GF_V3_256COLORS;
		if (r.change == kTowns256)
			game.platform = Common::kPlatformFMTowns;
		if (r.change == kIndy256)
			game.id = Quarn::GID_INDY3;
		Quarn::CharsetRendererPC &cs = static_cast<Quarn::CharsetRendererPC &>(*rig.vm->_charset);
		cs.setColor(r.color, r.shadowFlag);
		EXPECT_EQ(cs._color, r.drawn);
		EXPECT_EQ(cs._shadowMode, r.shadowMode);
	}
}

TEST(QuarnOldCharset, AnOutlinedGlyphIsDrawnOnePixelInWithItsOutline) {
	TextRig rig(oldTextPath("old_text_v3.txt"));
	ASSERT_EQ(rig.start(true), "");
	Quarn::CharsetRenderer &cs = rig.pen(0, 0, 1, 32);
	cs.setColor(0x4F, false);
	cs.printChar('b', true);
	// The 'b''s top left pixel moves to (1, 1); the outline takes the pixels left of and above it.
	EXPECT_EQ(bandPixel(rig, 1, 1), 15);
	EXPECT_EQ(bandPixel(rig, 0, 1), 0);
	EXPECT_EQ(bandPixel(rig, 1, 0), 0);
	EXPECT_EQ(bandPixel(rig, 3, 1), 1);
	EXPECT_EQ(cs._left, 4);
	EXPECT_EQ(cs._str.right, 5) << "a shadowed line reaches one column further";
}

// A character that would pass _right is skipped and the pen stays; one past the charset's count
// takes no room and draws nothing, also where the count (cut to 100) leaves the character's
// glyph past the end of the charset's bytes; the built-in fonts' 128 glyphs move the pen by 8
// for every code and draw nothing for codes past them.
TEST(QuarnOldCharset, ThePenSkipsWhatDoesNotFitAndWhatTheCharsetLacks) {
	const struct {
		const char *game;
		int right, chr, left, strRight;
		const char *damage = "";
	} rows[] = {
	    {"old_text_v3.txt", 31, 'W', 8, 8},
	    {"old_text_v3.txt", 6, 'W', 0, 0},
	    {"old_text_v3.txt", 31, 'c', 0, 0},
	    {"old_text_v3.txt", 31, 200, 0, 0},
	    {"old_text_v3.txt", 31, 200, 0, 0, "damage byte 99.LFL@6 100\n"},
	    {"old_text_v2.txt", 31, 200, 8, 8},
	    {"old_text_v2_de.txt", 31, 255, 8, 8},
	    {"old_text_v2.txt", 6, 'A', 0, 0},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(std::string(r.game) + " " + r.damage + " character " + std::to_string(r.chr) + " right " +
		             std::to_string(r.right));
		TextRig rig(readTextFile(oldTextPath(r.game)) + r.damage, oldTextPath(""));
		ASSERT_EQ(rig.start(true), "");
		Quarn::CharsetRenderer &cs = rig.pen(0, 14, 1, r.right + 1);
		if (*r.damage)
			ASSERT_EQ(static_cast<Quarn::CharsetRendererCommon &>(cs)._numChars, 100);
		cs.printChar(r.chr, true);
		EXPECT_EQ(cs._left, r.left);
		EXPECT_EQ(cs._str.right, r.strRight);
		if (r.chr != 'W' || r.left == 0)
			for (int y = 0; y < 8; ++y)
				for (int x = 0; x < 8; ++x)
					ASSERT_EQ(bandPixel(rig, x, y), 1) << x << "," << y;
	}
}

// The charset's count raised past what its file holds, a charset of three bytes, and glyphs
// taller and wider than their 8 bytes: the renderer keeps to the bytes there are.
TEST(QuarnOldCharset, DamagedCharsetsAreCutToWhatTheyHold) {
	const struct {
		const char *damage;
		int numChars;
	} rows[] = {
	    {"damage byte 99.LFL@6 250\n", 107}, // the glyphs after 250 widths: 107 in its 1113 bytes
	    {"damage byte 99.LFL@0 3\ndamage byte 99.LFL@1 0\n", 0},
	    // 255 rows, and the last character 255 pixels wide: drawn, its glyph is the last 8 bytes
	    {"damage byte 99.LFL@7 255\ndamage byte 99.LFL@130 255\n", 123},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.damage);
		TextRig rig(readTextFile(oldTextPath("old_text_v3.txt")) + r.damage, oldTextPath(""));
		ASSERT_EQ(rig.start(true), "");
		Quarn::CharsetRenderer &cs = rig.pen(0, 14, 1, 319);
		EXPECT_EQ(static_cast<Quarn::CharsetRendererCommon &>(cs)._numChars, r.numChars);
		for (int chr = 0; chr < 256; ++chr)
			cs.printChar(chr, true);
		EXPECT_EQ(cs.getCharWidth(200), 0);
	}
}

} // namespace

namespace {

// Played through run(): the verb the boot script makes shows in the built-in font.
TEST(QuarnOldCharset, AVersion2VerbShowsOnTheScreenAsItsGolden) {
	WrittenGame game(v2PicturesWithAVerb(), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	Quarn::DetectorResult record = game.record();
	record.game.id = Quarn::GID_MANIAC;
	h.createEngine(record);
	ASSERT_EQ(h.runGame(5).getCode(), Common::kNoError);
	const RGBPicture screen = h.screenPicture();
	RGBPicture golden;
	std::string error;
	ASSERT_TRUE(readPPM(goldenPath("old_text", "v2_open.ppm"), golden, &error)) << error;
	EXPECT_EQ(firstDifference(cropped(screen, kV2VerbLeft, kV2VerbTop, 32, 8), golden), "");
}

// The sentence line the script draws, in English and in German with its preposition and font.
TEST(QuarnOldCharset, TheVersion2SentenceLineShowsAsItsGoldens) {
	const struct {
		Common::Language language;
		const char *golden;
	} rows[] = {{Common::kLangEnglish, "v2_sentence.ppm"}, {Common::kLangGerman, "v2_sentence_de.ppm"}};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.golden);
		WrittenGame game(v2PicturesWithASentence(), QUARN_TESTGAME_GAMES_DIR);
		ASSERT_TRUE(game.ok()) << game.error();
		Harness h;
		Quarn::DetectorResult record = game.record();
		record.game.id = Quarn::GID_MANIAC;
		record.language = r.language;
		Quarn::QuarnEngine &vm = h.createEngine(record);
		ASSERT_EQ(h.runGame(5).getCode(), Common::kNoError);
		RGBPicture golden;
		std::string error;
		ASSERT_TRUE(readPPM(goldenPath("old_text", r.golden), golden, &error)) << error;
		EXPECT_EQ(vm._virtscr[Quarn::kLowerBand].top, kV2SentenceTop);
		EXPECT_EQ(firstDifference(cropped(h.screenPicture(), 0, kV2SentenceTop, 160, 8), golden), "");
	}
}

} // namespace

namespace {

// Clicks build the sentence line through the game's input script: the verb alone first, then
// the verb and the chest clicked after it.
TEST(QuarnOldCharset, TheVersion2SentenceLineIsBuiltByClicks) {
	const std::string verb = std::to_string(kV2VerbLeft + 8) + " " + std::to_string(kV2VerbTop + 4);
	const std::string chest = std::to_string(kV2ChestX) + " " + std::to_string(kV2ChestY);
	auto click = [](int frame, const std::string &at) {
		return "frame " + std::to_string(frame) + ": mousemove " + at + "\nframe " + std::to_string(frame) +
		       ": lbuttondown " + at + "\nframe " + std::to_string(frame + 1) + ": lbuttonup " + at + "\n";
	};
	const struct {
		std::string events;
		const char *golden;
	} rows[] = {{click(4, verb), "v2_click_open.ppm"}, {click(4, verb) + click(6, chest), "v2_click_open_chest.ppm"}};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.golden);
		WrittenGame game(v2PicturesPlayedByClicks(), QUARN_TESTGAME_GAMES_DIR);
		ASSERT_TRUE(game.ok()) << game.error();
		Harness h;
		Quarn::DetectorResult record = game.record();
		record.game.id = Quarn::GID_MANIAC;
		h.createEngine(record);
		ASSERT_TRUE(h.setEventScript(r.events));
		ASSERT_EQ(h.runGame(9).getCode(), Common::kNoError);
		RGBPicture golden;
		std::string error;
		ASSERT_TRUE(readPPM(goldenPath("old_text", r.golden), golden, &error)) << error;
		EXPECT_EQ(firstDifference(cropped(h.screenPicture(), 0, kV2SentenceTop, 160, 8), golden), "");
	}
}

} // namespace
