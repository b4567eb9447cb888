// The written PC-Engine Loom on the headless screen: its boot script enters the room of tiles,
// which shows with its object through the 16-bit screen as the reference renderer's golden
// draws them, with the mask the golden's z-plane holds; and its actor, whose costume of planar
// tiles and packed colours the frame draws as the goldens show it; and its lines of text in the
// PC-Engine's text colours, each pixel with its one diagonal shadow; and, in Japanese, the
// double-byte characters that the system card's font measures and draws.

#include "../resource_game.h"
#include "common/searchman.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/actors/costume_classic.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/gfx/gdi.h"
#include "game_folder.h"
#include "ppm.h"
#include "support/json_value.h"
#include "support/memory_archive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace QuarnTest;

const char *const kGoldens = VANTREL_TEST_DATA_DIR "/fixtures/quarn/pce_loom/";
const int kRoomAreaTop = 16;

Quarn::DetectorResult pceRecord(WrittenGame &game) {
	Quarn::DetectorResult dr = game.record();
	dr.game.id = Quarn::GID_LOOM;
	dr.game.platform = Common::kPlatformPCEngine;
	return dr;
}

TEST(QuarnPCELoomGame, TheWrittenRoomAndItsObjectShowAsTheirGoldenWithTheMask) {
	WrittenGame game(exampleDescription("pce_loom.txt"), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	RGBPicture golden;
	std::string error;
	ASSERT_TRUE(readPPM(std::string(kGoldens) + "room1.ppm", golden, &error)) << error;

	Harness h;
	Quarn::QuarnEngine &vm = h.createEngine(pceRecord(game));
	ASSERT_EQ(h.runGame(3).getCode(), Common::kNoError);
	ASSERT_EQ(vm._currentRoom, 1);
	ASSERT_STREQ(vm._gdi->name(), "GdiPCEngine");
	for (const std::string &w : h.warnings())
		EXPECT_EQ(w.find("Room 1"), std::string::npos) << "the room's blocks read whole: " << w;
	EXPECT_EQ(firstDifference(cropped(h.screenPicture(), 0, kRoomAreaTop, golden.width, golden.height), golden), "");
	// The sign's frame stands where the room has sky.
	EXPECT_NE(firstDifference(cropped(golden, 72, 16, 8, 1), cropped(golden, 56, 16, 8, 1)), "");

	// The mask plane against the golden's z-plane (P5: its header, then a byte a pixel).
	std::ifstream in(std::string(kGoldens) + "room1_zplanes.pgm", std::ios::binary);
	const std::string pgm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	const std::string header = "P5\n320 128\n255\n";
	ASSERT_EQ(pgm.compare(0, header.size(), header), 0);
	int differ = 0, set = 0;
	for (int y = 0; y < 128; ++y)
		for (int x = 0; x < 320; ++x) {
			const bool want = pgm[header.size() + (size_t)y * 320 + x] != 0;
			const bool got = (*vm._gdi->getMaskBuffer(x / 8, y, 1) >> (7 - (x & 7))) & 1;
			differ += want != got;
			set += got;
		}
	EXPECT_EQ(differ, 0);
	EXPECT_GT(set, 0) << "the golden's mask is not empty";
}

// Verb 54 takes the sign's picture into the verb screen as the room shows it: the object's own
// tiles and sub-palettes, not the room's; its transparent colour asks nothing of tiles, which
// have none.
TEST(QuarnPCELoomGame, AVerbGrabbingTheSignShowsItsPictureInTheVerbScreen) {
	WrittenGame game(exampleDescription("pce_loom.txt"), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	RGBPicture golden;
	std::string error;
	ASSERT_TRUE(readPPM(std::string(kGoldens) + "room1.ppm", golden, &error)) << error;

	Harness h;
	Quarn::QuarnEngine &vm = h.createEngine(pceRecord(game));
	ASSERT_EQ(h.runGame(3).getCode(), Common::kNoError);
	ASSERT_EQ(vm._currentRoom, 1);
	const int slot = 5;
	ASSERT_LT(slot, (int)vm._verbs.size());
	Quarn::VerbSlot &verb = vm._verbs[slot];
	verb.verbid = 54;
	verb.curmode = Quarn::kVerbActive;
	verb.type = Quarn::kImageVerbType;
	const Quarn::VirtScreen &verbs = vm._virtscr[Quarn::kLowerBand];
	ASSERT_GE(verbs.h, 8 + 16);
	const int top = verbs.top + 8;
	verb.curRect.left = 40;
	verb.curRect.top = (int16)top;
	vm.grabVerbImageFromObject(1, 30, slot);
	vm.drawVerb(slot, false);
	EXPECT_EQ(verb.curRect, Common::Rect(40, top, 56, top + 16));
	vm.updateDirtyScreen(Quarn::kLowerBand);
	EXPECT_EQ(firstDifference(cropped(h.screenPicture(), 40, top, 16, 16), cropped(golden, 64, 16, 16, 16)), "");
}

// One actor golden of the manifest: where the actor stands, facing where, behind which z-plane.
struct ActorGolden {
	const char *file;
	int x, y;
	int facing;
	int zplane;
	int crop[4]; // in the room area
};

const ActorGolden kActors[] = {
    {"actor_south.ppm", 100, 110, 180, 0, {76, 56, 48, 64}},
    {"actor_west.ppm", 100, 110, 270, 0, {76, 56, 48, 64}},
    {"actor_post.ppm", 164, 124, 180, 1, {140, 64, 48, 64}},
    {"actor_right_edge.ppm", 310, 110, 180, 0, {288, 56, 32, 64}},
};

TEST(QuarnPCELoomGame, TheActorStandsAsItsGoldenFacingBothWaysBehindTheMaskAndAtTheEdge) {
	WrittenGame game(exampleDescription("pce_loom.txt"), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	std::ifstream in(std::string(kGoldens) + "manifest.json");
	const std::string manifest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	size_t costumes = 0;
	for (size_t at = manifest.find("\"kind\": \"costume\""); at != std::string::npos;
	     at = manifest.find("\"kind\": \"costume\"", at + 1))
		++costumes;
	EXPECT_EQ(costumes, ARRAYSIZE(kActors)) << "every costume golden is a row";

	for (const ActorGolden &g : kActors) {
		SCOPED_TRACE(g.file);
		RGBPicture golden;
		std::string error;
		ASSERT_TRUE(readPPM(std::string(kGoldens) + g.file, golden, &error)) << error;

		Harness h;
		Quarn::QuarnEngine &vm = h.createEngine(pceRecord(game));
		ASSERT_EQ(h.runGame(3).getCode(), Common::kNoError);
		ASSERT_NE(dynamic_cast<Quarn::PCEngineCostumeRenderer *>(vm._costumeRenderer), nullptr);
		Quarn::Actor &a = *vm._actors[1];
		a.setActorCostume(1);
		a.putActor(g.x, g.y, vm._currentRoom);
		a._facing = (uint16)g.facing;
		a._forceClip = (byte)g.zplane;
		a.startAnimActor(a._standFrame);
		// The run ended by asking to quit; one more frame draws the actor.
		h.events().resetQuit();
		h.engine()->quarnLoop(4);

		EXPECT_TRUE(a._visible);
		EXPECT_EQ(firstDifference(cropped(h.screenPicture(), g.crop[0], kRoomAreaTop + g.crop[1], g.crop[2], g.crop[3]),
		                          golden),
		          "");
	}
}

// The text goldens: each line printed from the verb band's top left over its background entry.
TEST(QuarnPCELoomGame, PrintedLinesShowInTheirTextColourWithTheDiagonalShadow) {
	WrittenGame game(exampleDescription("pce_loom.txt"), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	TestSupport::JsonValue manifest;
	std::string error;
	ASSERT_TRUE(TestSupport::JsonValue::parseFile(std::string(kGoldens) + "manifest.json", manifest, &error)) << error;
	int compared = 0;
	for (const TestSupport::JsonValue &g : manifest["goldens"].items()) {
		if (g["kind"].asString() != "text")
			continue;
		SCOPED_TRACE(g["file"].asString());
		RGBPicture golden;
		ASSERT_TRUE(readPPM(std::string(kGoldens) + g["file"].asString(), golden, &error)) << error;

		Harness h;
		Quarn::QuarnEngine &vm = h.createEngine(pceRecord(game));
		ASSERT_EQ(h.runGame(3).getCode(), Common::kNoError);
		ASSERT_NE(dynamic_cast<Quarn::CharsetRendererPCE *>(vm._charset), nullptr);
		const int width = g["width"].asInt();
		vm.useCharset(g["charset"].asInt());
		Quarn::CharsetRenderer &cs = *vm._charset;
		cs.setCurID(g["charset"].asInt());
		Quarn::VirtScreen &band = vm._virtscr[Quarn::kLowerBand];
		ASSERT_EQ(band.format.bytesPerPixel, 2);
		const uint16 background = vm._16BitPalette[g["background"].asInt()];
		for (int y = 0; y < band.h; ++y)
			for (int x = 0; x < band.w; ++x)
				WRITE_UINT16(band.getBasePtr(x, y), background);
		cs._top = band.top;
		cs._left = cs._startLeft = 0;
		cs._right = width - 1;
		cs._firstChar = true;
		cs._disableOffsX = false;
		cs.setColor((byte)g["color"].asInt());
		for (unsigned char c : g["text"].asString())
			cs.printChar(c, true);

		RGBPicture got;
		got.width = width;
		got.height = cs.getFontHeight();
		for (int y = 0; y < got.height; ++y)
			for (int x = 0; x < width; ++x) {
				byte r, gr, b;
				band.format.colorToRGB(READ_UINT16(band.getBasePtr(x, y)), r, gr, b);
				got.rgb.insert(got.rgb.end(), {r, gr, b});
			}
		EXPECT_EQ(firstDifference(got, golden), "");
		++compared;
	}
	EXPECT_EQ(compared, 2);
}

// The system card image on the search path while a test runs: its font of 3418 glyphs of
// 12 x 12 pixels (18 bytes, the rows packed without padding) from byte 0x30000, every glyph
// blank but number 453 (Shift JIS 88 9F), which has its top-left and bottom-right pixels.
class SystemCard {
public:
	enum { kFont = 0x30000, kGlyphBytes = 18, kGlyph = 453 };
	SystemCard() {
		std::string bios(0x40000, '\0');
		bios[kFont + kGlyph * kGlyphBytes] = (char)0x80;
		bios[kFont + kGlyph * kGlyphBytes + 17] = 0x01; // bit 143: row 11, column 11
		_files.add("pce.cdbios", bios);
		SearchMan.add("pce-system-card", &_files, 0, false);
	}
	~SystemCard() { SearchMan.remove("pce-system-card"); }

private:
	TestSupport::MemoryArchive _files;
};

TEST(QuarnPCELoomGame, AJapaneseLinesKanjiIsMeasuredAndDrawnByTheSystemCardFont) {
	WrittenGame game(exampleDescription("pce_loom.txt"), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	// The card's archive joins the search once the harness's system stands.
	Harness h;
	SystemCard card;
	Quarn::DetectorResult dr = pceRecord(game);
	dr.language = Common::kLangJapanese;
	Quarn::QuarnEngine &vm = h.createEngine(dr);
	ASSERT_EQ(h.runGame(3).getCode(), Common::kNoError);
	ASSERT_NE(vm._cjkFont, nullptr);
	ASSERT_TRUE(vm._useCJKMode);
	auto *cs = dynamic_cast<Quarn::CharsetRendererPCE *>(vm._charset);
	ASSERT_NE(cs, nullptr);
	vm.useCharset(1);
	cs->setCurID(1);

	// The line "A" and the kanji: the kanji measures the font's 12 pixels.
	const byte line[] = {'A', 0x88, 0x9F, 0};
	EXPECT_EQ(cs->getStringWidth(0, line, sizeof(line)), cs->getCharWidth('A') + 12);
	EXPECT_EQ(cs->getDrawWidthIntern(0x9F88), 12);
	EXPECT_EQ(cs->getDrawHeightIntern(0x9F88), 12);

	Quarn::VirtScreen &band = vm._virtscr[Quarn::kLowerBand];
	ASSERT_EQ(band.format.bytesPerPixel, 2);
	const uint16 paper = 0x1234;
	for (int y = 0; y < band.h; ++y)
		for (int x = 0; x < band.w; ++x)
			WRITE_UINT16(band.getBasePtr(x, y), paper);
	cs->_top = band.top;
	cs->_left = cs->_startLeft = 8;
	cs->_right = 319;
	cs->_firstChar = true;
	cs->_disableOffsX = false;
	cs->setColor(3);
	const uint16 ink = vm._16BitPalette[15], shadow = vm._16BitPalette[0];
	ASSERT_NE(ink, shadow);
	ASSERT_NE(ink, paper);
	ASSERT_NE(shadow, paper);
	cs->printChar(0x9F88, true); // lead byte low, as the line's bytes make it
	EXPECT_EQ(cs->_left, 8 + 12) << "the pen moves by the font's width";
	EXPECT_EQ(cs->_str.bottom - band.top, 12 + 1) << "the font's height and the shadow's row";

	// The font's shadow mode: each pixel of the glyph in the text colour over a shadow of entry
	// 0 to its right, below and diagonally below; the rest of the cell untouched.
	struct Pixel {
		int x, y;
		uint16 expected;
	} pixels[] = {
	    {0, 0, ink},      {1, 0, shadow},   {0, 1, shadow},   {1, 1, shadow},  {2, 2, paper},  {11, 11, ink},
	    {12, 11, shadow}, {11, 12, shadow}, {12, 12, shadow}, {10, 10, paper}, {-1, 0, paper}, {13, 13, paper},
	};
	for (const Pixel &p : pixels)
		EXPECT_EQ(READ_UINT16(band.getBasePtr(8 + p.x, p.y)), p.expected) << p.x << "," << p.y;
}

} // namespace
