// Whole rooms on the headless screen: a written game boots, enters its room and shows it, and
// the captured screen equals a picture computed from the room's own rules; the rooms of the
// v5_play game equal the reference renderer's goldens.

#include "../resource_game.h"
#include "common/config-manager.h"
#include "engines/quarn/gfx/gdi.h"
#include "game_folder.h"
#include "hand_room.h"
#include "hand_room_picture.h"
#include "support/json_value.h"
#include "support/outside_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace {

using namespace QuarnTest;

TEST(QuarnRoomPicture, AWrittenRoomShowsOnTheScreenAsItsPictureSays) {
	if (!TestSupport::requireTool("python3"))
		GTEST_SKIP() << "python3 not installed";
	WrittenGame game(handRoomGame());
	ASSERT_TRUE(game.ok()) << game.error();
	const std::string want = game.dir() + "/want.ppm";
	RGBPicture expected;
	std::string error;
	ASSERT_TRUE(handRoomPicture(want, expected, &error)) << error;

	Harness h;
	Quarn::QuarnEngine &vm = h.createEngine(game.record());
	ASSERT_EQ(h.runGame(3).getCode(), Common::kNoError);
	EXPECT_EQ(vm._currentRoom, 1);
	EXPECT_EQ(firstDifference(h.screenPicture(), expected), "");
	EXPECT_GT(h.system().palette.setCount, 0);
}

// ---- The v5_play game against the reference renderer's goldens ----

const char *const kGoldenDir = VANTREL_TEST_DATA_DIR "/fixtures/quarn/v5_play";
const int kPlayAreaRows = 144; // v5_play's screen split: rows 16 to 160

// What a golden of the room or zplanes kind shows: the room entered, its objects in their
// states, the camera at its x, after one game step. The game's scripts cannot get to every one
// on their own yet (the boot script's charset and actor instructions and setState are not
// built), so the test does what they would: the boot script's screen split (the room area
// from row 16, areaRows high), the room through the engine's own room change, the states into the object state table
// and the camera's x. Scrolled, the camera begins at one end of the room instead and pans one
// strip a step until its view is the golden's, so that each step draws only the strip it uncovers.
//   room:    the room area through the palette the room set (taken before a step can cycle it);
//   zplanes: for each pixel of the room area, bit p - 1 set when z-plane p covers it.
enum Approach { kDirect, kFromTheLeftEnd, kFromTheRightEnd };

RGBPicture goldenView(WrittenGame &game, const TestSupport::JsonValue &g, Approach approach, int areaRows,
                      std::string *error, byte id = 0) {
	Harness h;
	Quarn::DetectorResult record = game.record();
	// The classic index of version 1 names no game: detection takes it from its variant row.
	if (id)
		record.game.id = id;
	Quarn::QuarnEngine &vm = h.createEngine(record);
	RGBPicture out;
	if (vm.init().getCode() != Common::kNoError) {
		*error = "the engine does not start";
		return out;
	}
	const int top = 16, bottom = top + areaRows;
	vm.initScreens(top, bottom);
	// The old versions start dark until their boot script turns the lights on.
	if (vm._game.version <= 2)
		TVAR(vm, VAR_CURRENT_LIGHTS) = 11;
	vm.startScene(g["room"].asInt(), nullptr, 0);
	for (const auto &state : g["states"].members())
		vm._objectStateTable[atoi(state.first.c_str())] = (byte)state.second.asInt();
	const int half = vm._screenWidth / 2;
	// The view shows from strip x / 8 - 20, the camera held between the room's ends.
	const int target = std::max(half, std::min(g["camera"].asInt(half), vm._roomWidth - half)) / 8 * 8;
	const int start = approach == kFromTheLeftEnd ? half : approach == kFromTheRightEnd ? vm._roomWidth - half : target;
	if (approach != kDirect && start == target) {
		*error = "no scroll";
		return out;
	}
	vm._camera.curX = vm._camera.destX = (int16)(approach == kDirect ? g["camera"].asInt(half) : start);
	byte palette[3 * 256];
	memcpy(palette, vm._currentPalette, sizeof(palette));
	vm.quarnLoop(4);
	// The camera pans there as a script's pan would, a strip a step.
	if (approach != kDirect)
		vm.panCameraTo(target, 0);
	for (int steps = 0; approach != kDirect && vm._camera.curX != target && steps < 100; ++steps) {
		h.events().resetQuit();
		vm.quarnLoop(4);
	}

	const std::vector<byte> &screen = h.system().screen();
	const int width = (int)h.system().screenWidth();
	int x0 = 0, y0 = 0, w = width, rows = bottom - top;
	if (g.has("crop")) {
		const auto &c = g["crop"].items();
		x0 = c[0].asInt();
		y0 = c[1].asInt();
		w = c[2].asInt();
		rows = c[3].asInt();
	}
	const bool planes = g["kind"].asString() == "zplanes";
	out.width = w;
	out.height = rows;
	for (int y = y0; y < y0 + rows; ++y)
		for (int x = x0; x < x0 + w; ++x) {
			if (planes) {
				byte set = 0;
				for (int p = 1; p < vm._gdi->_numZBuffer; ++p)
					if (*vm.getMaskBuffer(x, y, p) & (0x80 >> (x & 7)))
						set |= (byte)(1 << (p - 1));
				out.rgb.insert(out.rgb.end(), 3, set);
			} else {
				const byte *rgb = &palette[3 * screen[(size_t)(top + y) * width + x]];
				out.rgb.insert(out.rgb.end(), rgb, rgb + 3);
			}
		}
	return out;
}

// Every room and z-plane golden: the engine's room area equals it pixel for pixel. Costume
// and text goldens wait for the actors and the charset renderer.
TEST(QuarnRoomPicture, TheV5PlayRoomsEqualTheirGoldens) {
	TestSupport::JsonValue manifest;
	std::string error;
	ASSERT_TRUE(TestSupport::JsonValue::parseFile(std::string(kGoldenDir) + "/manifest.json", manifest, &error))
	    << error;
	WrittenGame game(exampleDescription("v5_play.txt"), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();

	const std::set<std::string> drawn = {"room", "zplanes"}, later = {"costume", "text"};
	std::map<std::string, int> compared;
	int scrolled = 0;
	for (const TestSupport::JsonValue &g : manifest["goldens"].items()) {
		const std::string kind = g["kind"].asString();
		SCOPED_TRACE(g["file"].asString());
		ASSERT_TRUE(drawn.count(kind) || later.count(kind)) << "a golden of an unknown kind: " << kind;
		if (!drawn.count(kind))
			continue;
		RGBPicture golden;
		ASSERT_TRUE(readPPM(std::string(kGoldenDir) + "/" + g["file"].asString(), golden, &error)) << error;
		EXPECT_EQ(firstDifference(goldenView(game, g, kDirect, kPlayAreaRows, &error), golden), "");
		ASSERT_EQ(error, "");
		++compared[kind];
		// Reached by scrolling from either end of the room, one strip a step.
		for (Approach from : {kFromTheLeftEnd, kFromTheRightEnd}) {
			SCOPED_TRACE(from == kFromTheLeftEnd ? "scrolled from the left end" : "scrolled from the right end");
			const RGBPicture got = goldenView(game, g, from, kPlayAreaRows, &error);
			if (error == "no scroll") {
				error.clear();
				continue;
			}
			EXPECT_EQ(firstDifference(got, golden), "");
			++scrolled;
		}
	}
	EXPECT_GE(compared["room"], 5);
	EXPECT_GE(compared["zplanes"], 3);
	EXPECT_GE(scrolled, 8);
}

// The written version-1 and version-2 games: their rooms and chests, drawn from character cells
// and from column streams, equal the reference renderer's goldens, with the chest shown and
// hidden, and the masks.
TEST(QuarnRoomPicture, TheOldVersionsRoomsEqualTheirGoldens) {
	const struct {
		const char *game;
		int areaRows; // the version's screen split
	} rows[] = {{"v1_pictures", 136}, {"v2_pictures", 128}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.game);
		const std::string dir = std::string(VANTREL_TEST_DATA_DIR "/fixtures/quarn/") + row.game;
		TestSupport::JsonValue manifest;
		std::string error;
		ASSERT_TRUE(TestSupport::JsonValue::parseFile(dir + "/manifest.json", manifest, &error)) << error;
		WrittenGame game(exampleDescription(std::string(row.game) + ".txt"), QUARN_TESTGAME_GAMES_DIR);
		ASSERT_TRUE(game.ok()) << game.error();
		int compared = 0;
		for (const TestSupport::JsonValue &g : manifest["goldens"].items()) {
			SCOPED_TRACE(g["file"].asString());
			RGBPicture golden;
			ASSERT_TRUE(readPPM(dir + "/" + g["file"].asString(), golden, &error)) << error;
			EXPECT_EQ(firstDifference(goldenView(game, g, kDirect, row.areaRows, &error, Quarn::GID_MANIAC), golden),
			          "");
			ASSERT_EQ(error, "");
			++compared;
		}
		EXPECT_EQ(compared, 3);
	}
}

// The written v5_play started as a player starts it: its boot script's own screen split and
// room change (all but its actor set-up) bring room 1 to the screen as its golden
// shows it, through the palette the room gave the system.
TEST(QuarnRoomPicture, TheV5PlayBootScriptShowsRoom1AsItsGolden) {
	int dropped = 0;
	WrittenGame game(bootReachingTheRoom(exampleDescription("v5_play.txt"), &dropped), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	ASSERT_EQ(dropped, 4) << "the boot script's actor set-up";
	RGBPicture golden;
	std::string error;
	ASSERT_TRUE(readPPM(std::string(kGoldenDir) + "/room1_cam160.ppm", golden, &error)) << error;

	Harness h;
	Quarn::QuarnEngine &vm = h.createEngine(game.record());
	ASSERT_EQ(h.runGame(3).getCode(), Common::kNoError);
	EXPECT_EQ(vm._currentRoom, 1);
	const int roomAreaTop = 16;
	EXPECT_EQ(vm._virtscr[Quarn::kRoomScreen].top, roomAreaTop) << "the split of the boot script's roomOps";
	EXPECT_EQ(vm._virtscr[Quarn::kRoomScreen].h, kPlayAreaRows);
	EXPECT_EQ(firstDifference(cropped(h.screenPicture(), 0, roomAreaTop, golden.width, golden.height), golden), "");
}

// The DOS render modes on the way out: the written v2_pictures as its DOS release in CGA (in
// place, 320 x 200) and in Hercules green (the 720 x 350 card, the room area from x 40 and row
// 16), and the written v5_play EGA-dithered (640 x 400, the room area from row 32), each booted
// until its room shows, equal the reference renderer's goldens of those modes.
TEST(QuarnRoomPicture, TheDosRenderModesShowTheGoldensOfTheirModes) {
	const struct {
		const char *game, *mode, *golden;
		byte id;
		int screenWidth, screenHeight, left, top;
	} rows[] = {
	    {"v2_pictures", "cga", "v2_pictures/room1_cga.ppm", Quarn::GID_MANIAC, 320, 200, 0, 16},
	    {"v2_pictures", "hercGreen", "v2_pictures/room1_hercgreen.ppm", Quarn::GID_MANIAC, 720, 350, 40, 16},
	    {"v5_play", "ega", "v5_play/room1_cam160_ega.ppm", Quarn::GID_MONKEY, 640, 400, 0, 32},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(std::string(row.game) + " in " + row.mode);
		int dropped = 0;
		std::string description = exampleDescription(std::string(row.game) + ".txt");
		if (row.id == Quarn::GID_MONKEY)
			description = bootReachingTheRoom(description, &dropped);
		WrittenGame game(description, QUARN_TESTGAME_GAMES_DIR);
		ASSERT_TRUE(game.ok()) << game.error();
		RGBPicture golden;
		std::string error;
		ASSERT_TRUE(readPPM(std::string(VANTREL_TEST_DATA_DIR "/fixtures/quarn/") + row.golden, golden, &error))
		    << error;
		Harness h;
		ConfMan.set("render_mode", row.mode, Harness::kTarget);
		Quarn::DetectorResult record = game.record();
		record.game.id = row.id;
		Quarn::QuarnEngine &vm = h.createEngine(record);
		ASSERT_EQ(h.runGame(4).getCode(), Common::kNoError);
		ConfMan.removeKey("render_mode", Harness::kTarget);
		EXPECT_EQ(vm._currentRoom, 1);
		const RGBPicture screen = h.screenPicture();
		ASSERT_EQ(screen.width, row.screenWidth);
		ASSERT_EQ(screen.height, row.screenHeight);
		EXPECT_EQ(firstDifference(cropped(screen, row.left, row.top, golden.width, golden.height), golden), "");
	}
}

// ---- The renderer's object rules against the engine's, on a room of cases ----

// A strip-high row of a picture: each 8 pixels one character of cells, repeated to width.
std::string pictureRows(int width, const std::vector<std::string> &rows) {
	std::string out;
	for (const std::string &cells : rows) {
		out += "    ";
		for (int x = 0; x < width; ++x)
			out += cells[(size_t)(x / 8) % cells.size()];
		out += "\n";
	}
	return out;
}

// One room, 16 rows, two z-planes, transparent colour 9, and objects that each stand for a rule:
// a transparent image ORs its z-plane into the room's, an opaque one replaces it, codec 149
// skips the transparent colour yet replaces, an image without z-planes leaves them, a child
// shows only in its parent's state, the state picks the image, and the last slot is drawn first.
std::string objectCasesGame() {
	std::string d = "game version=5 pattern=cases.%03d\n";
	d += "picture bg key=\"a=1 b=2 c=3 d=4\" rows{\n" +
	     pictureRows(320, {"abcd", "bcda", "cdab", "dabc", "abcd", "bcda", "cdab", "dabc", "abcd", "bcda", "cdab",
	                       "dabc", "abcd", "bcda", "cdab", "dabc"}) +
	     "}\n";
	d += "picture zp1 key=\"X=1\" rows{\n" + pictureRows(320, std::vector<std::string>(16, "..X.X..X")) + "}\n";
	d += "picture zp2 key=\"X=1\" rows{\n" + pictureRows(320, std::vector<std::string>(16, ".XX.....")) + "}\n";
	// 8 x 8 pictures: t is the transparent colour.
	d += "picture box key=\"x=5 t=9 y=6\" rows{\n  xxxxxxxx\n  xttttttx\n  xtyyyytx\n  xtyttytx\n"
	     "  xtyttytx\n  xtyyyytx\n  xttttttx\n  xxxxxxxx\n}\n";
	d += "picture wide key=\"x=7 t=9\" rows{\n" + pictureRows(16, std::vector<std::string>(8, "xt")) + "}\n";
	d += "picture tall key=\"x=8 t=9\" rows{\n" +
	     pictureRows(8, {"x", "t", "x", "t", "x", "t", "x", "t", "x", "t", "x", "t", "x", "t", "x", "t"}) + "}\n";
	d += "picture om key=\"X=1\" rows{\n  X......X\n  .X....X.\n  ..X..X..\n  ...XX...\n  ...XX...\n"
	     "  ..X..X..\n  .X....X.\nX......X\n}\n";
	d += "picture om16 key=\"X=1\" rows{\n" + pictureRows(8, std::vector<std::string>(16, "X")) + "}\n";
	d += "room 1 width=320 height=16 transparent=9\n";
	d += "  palette hex{ 00 00 00  10 20 30  20 30 40  30 40 50  40 50 60  50 60 70  60 70 80  70 80 90  80 90 a0"
	     "  90 a0 b0 }\n";
	d += "  image picture=bg codecs=1,24,44 zplanes=zp1,zp2\n";
	d += "  object 11 x=8 y=0 width=8 height=8 state=1\n    state 1 picture=box codecs=44 zplanes=om\n";
	d += "  object 12 x=16 y=0 width=8 height=8 state=1\n    state 1 picture=box codecs=24 zplanes=om\n";
	d += "  object 13 x=24 y=0 width=8 height=8 state=1 parent=1 parentstate=2\n"
	     "    state 1 picture=box codecs=1\n";
	d += "  object 14 x=32 y=8 width=16 height=8 state=2\n    state 1 picture=wide codecs=1\n"
	     "    state 2 picture=wide codecs=34\n";
	d += "  object 15 x=48 y=0 width=8 height=16 state=1\n    state 1 picture=tall codecs=149 zplanes=om16\n";
	d += "  object 16 x=8 y=0 width=16 height=8 state=1\n    state 1 picture=wide codecs=48,14\n";
	d += "  object 17 x=64 y=0 width=8 height=8 state=1 parent=2 parentstate=1\n"
	     "    state 1 picture=box codecs=2 zplanes=om\n";
	d += "  entry asm{ stopObjectCode }\nend\n";
	return d;
}

// The room of a description at each camera x, its picture and its z-planes, as the reference
// renderer draws them and as the engine shows them.
void expectTheEngineDrawsAsTheRenderer(const std::string &text, int areaRows, std::initializer_list<int> cameras) {
	WrittenGame game(text);
	ASSERT_TRUE(game.ok()) << game.error();
	TestSupport::TempFile description(text, ".txt"), room("", ".ppm"), planes("", ".pgm");
	const std::string render = std::string("python3 ") + VANTREL_SOURCE_DIR "/devtools/quarn-testgame/render.py ";
	for (const char *kind : {"room", "zplanes"}) {
		for (const int camera : cameras) {
			SCOPED_TRACE(std::string(kind) + " at " + std::to_string(camera));
			const std::string &out = std::string(kind) == "room" ? room.path() : planes.path();
			ASSERT_EQ(TestSupport::runTool(render + kind + " " + TestSupport::shellQuote(description.path()) +
			                               " --room 1 --camera " + std::to_string(camera) + " " +
			                               TestSupport::shellQuote(out)),
			          0);
			RGBPicture want;
			std::string error;
			ASSERT_TRUE(readPPM(out, want, &error)) << error;
			TestSupport::JsonValue g;
			ASSERT_TRUE(TestSupport::JsonValue::parse(
			    std::string("{\"kind\": \"") + kind + "\", \"room\": 1, \"camera\": " + std::to_string(camera) + "}",
			    g));
			EXPECT_EQ(firstDifference(goldenView(game, g, kDirect, areaRows, &error), want), "");
			EXPECT_EQ(error, "");
		}
	}
}

TEST(QuarnRoomPicture, TheRenderersObjectRulesHoldInTheEngine) {
	if (!TestSupport::requireTool("python3"))
		GTEST_SKIP() << "python3 not installed";
	expectTheEngineDrawsAsTheRenderer(objectCasesGame(), 16, {160});
}

// ---- A room of a 16-colour version-4 game ----

// A room whose strips use every 16-colour run: single-colour runs and copies of the pixel to
// the left (strips of one colour a row), alternating pairs (rows of two colours by turns) and
// short runs of changing colours, with two z-planes.
std::string sixteenColourGame() {
	std::string d = "game id=monkey gid=9 version=4 features=xor|16colors pattern=%03d.LFL\n";
	d += "picture bg rows{\n";
	for (int y = 0; y < 16; ++y) {
		d += "    ";
		for (int x = 0; x < 336; ++x) {
			int c = (x / 8 + y) % 16; // one colour a strip row
			if (x >= 96 && x < 200)
				c = y % 2 ? 5 : 10; // pairs down each column
			else if (x >= 200 && x < 280)
				c = (x / 3 + y / 2 + (x % 5 == 0 ? 7 : 0)) % 16; // changing colours
			d += "0123456789abcdef"[c];
		}
		d += "\n";
	}
	d += "}\n";
	d += "picture zp1 key=\"X=1\" rows{\n" + pictureRows(336, std::vector<std::string>(16, "..X.X..X")) + "}\n";
	d += "picture zp2 key=\"X=1\" rows{\n" + pictureRows(336, std::vector<std::string>(16, ".XX.....")) + "}\n";
	d += "room 1 width=336 height=16\n";
	// The palette block: its size in bytes, then 16 colours.
	d += "  palette hex{ 30 00";
	for (int i = 0; i < 16; ++i) {
		char rgb[16];
		snprintf(rgb, sizeof(rgb), " %02x %02x %02x", i * 16, 255 - i * 16, i * 37 % 256);
		d += rgb;
	}
	d += " }\n";
	d += "  image picture=bg zplanes=zp1,zp2\n";
	d += "  entry asm{ stopObjectCode }\nend\n";
	// The reset of version 4 loads charset 1.
	d += "charset 1 bpp=1 height=8\nend\n";
	return d;
}

TEST(QuarnRoomPicture, ASixteenColourVersion4RoomIsDrawnAsTheRendererDrawsIt) {
	if (!TestSupport::requireTool("python3"))
		GTEST_SKIP() << "python3 not installed";
	expectTheEngineDrawsAsTheRenderer(sixteenColourGame(), 16, {160, 176});
}

// Version 3 decodes a room's strips over the room area's rows: once the game's script makes the
// area as tall as the room, the strips that run by columns show what those that run by rows show.
TEST(QuarnRoomPicture, AVersion3RoomRunByColumnsFillsTheAreaItsScriptSets) {
	std::string description = exampleDescription("v3_256colors.txt");
	description.replace(description.find("loadRoom 2"), 10, "roomOps W:16, W:160, sub:3; loadRoom 2");
	auto screenWith = [&](const std::string &codecs, RGBPicture &screen) {
		std::string d = description;
		d.replace(d.find("codecs=24,64,104"), 16, "codecs=" + codecs);
		WrittenGame game(d, QUARN_TESTGAME_GAMES_DIR);
		ASSERT_TRUE(game.ok()) << game.error();
		Harness h;
		Quarn::QuarnEngine &vm = h.createEngine(game.record());
		ASSERT_EQ(h.runGame(3).getCode(), Common::kNoError);
		ASSERT_EQ(vm._currentRoom, 2);
		ASSERT_EQ(vm._virtscr[Quarn::kRoomScreen].h, 144);
		screen = h.screenPicture();
	};
	RGBPicture byRows, byColumns;
	screenWith("24", byRows);
	screenWith("14,34", byColumns);
	EXPECT_EQ(firstDifference(byColumns, byRows), "");
}

} // namespace
