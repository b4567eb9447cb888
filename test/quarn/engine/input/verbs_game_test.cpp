// The verb interface end to end in written version-5 games: in v5_verbs, through run() and the
// frame's events, a click on the verb and one in the room make the sentence whose script starts
// the object's verb code, and a key reaches the input script; in v5_play every verb of every
// object starts its code from a sentence; in v2_pictures the carried chest's name shows in the
// inventory.
#include "../actors/written_room.h"
#include "../resource_game.h"
#include "engines/quarn/quarn_v2.h"
#include "game_folder.h"
#include "support/json_value.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Quarn::QuarnEngine;
using QuarnTest::Harness;
using QuarnTest::WrittenGame;

TEST(QuarnVerbsGame, AVerbAndAnObjectRunTheObjectsVerbCode) {
	WrittenGame game(QuarnTest::exampleDescription("v5_verbs.txt"));
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	QuarnEngine &vm = h.createEngine(game.record());
	// The verb "Use" stands at (16, 150); the lamp covers (16, 32) to (48, 64) of the room,
	// whose first screen row is 16.
	ASSERT_TRUE(h.setEventScript("frame 2: mousemove 20 152\n"
	                             "frame 2: lbuttondown 20 152\n"
	                             "frame 3: lbuttonup 20 152\n"
	                             "frame 4: mousemove 30 60\n"
	                             "frame 4: lbuttondown 30 60\n"
	                             "frame 5: lbuttonup 30 60\n"
	                             "frame 7: keydown 107 107\n"));
	ASSERT_EQ(h.runGame(8).getCode(), Common::kNoError);
	EXPECT_EQ(vm.getVerbSlot(1, 0), 1) << "the boot script made the verb";
	EXPECT_EQ(vm._userPut, 1);
	EXPECT_EQ(vm._quarnVars[200], 1) << "the click on the verb reached the input script";
	EXPECT_EQ(vm._quarnVars[201], 4242) << "the lamp's verb code ran";
	EXPECT_EQ(vm._quarnVars[202], 10107) << "the key reached the input script";
	EXPECT_EQ(vm._sentenceNum, 0);
}

// Every verb of every object of the written v5_play: the sentence of the verb and its object
// starts the object's code for that verb where the writer put it (its manifest's account: the
// code block's offset in the room and the code's offset in the block). The test binds the
// opcode of each verb's first instruction to an instruction of its own, which notes where it ran
// and stops the object's code; instead of the boot script it names the sentence script as its
// "move V33, 3" would, and enters each room as loadRoom does.
TEST(QuarnVerbsGame, TheV5PlayVerbsRunTheirCodeThroughASentence) {
	WrittenGame game(QuarnTest::exampleDescription("v5_play.txt"), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	TestSupport::JsonValue manifest;
	std::string error;
	ASSERT_TRUE(TestSupport::JsonValue::parse(game.out.manifest, manifest, &error)) << error;

	Harness h;
	QuarnEngine &vm = h.createEngine(game.record());
	ASSERT_EQ(vm.init().getCode(), Common::kNoError);
	TVAR(vm, VAR_SENTENCE_SCRIPT) = 3;
	struct Ran {
		int object = -1;
		long at = -1;
	} ran;
	h.opcodeHook = [&] {
		ran.object = vm._slots[vm._currentScript].number;
		ran.at = (long)(vm._scriptPointer - vm._scriptBase) - 1;
		vm.stopObjectCode();
	};
	// The sentence script's own instructions must stay what they are.
	const std::set<int> scriptOpcodes = {0x00, 0x37, 0x77, 0xB7, 0xF7, 0xA0};
	int verbs = 0;
	for (const TestSupport::JsonValue &room : manifest["rooms"].items()) {
		const int number = room["room"].asInt();
		const testgame::ResourceRecord *res = game.resource("room", number);
		ASSERT_NE(res, nullptr);
		const std::vector<byte> bytes = game.writtenBytes(*res);
		vm.startScene(number, nullptr, 0);
		for (const TestSupport::JsonValue &o : room["objectBlocks"].items()) {
			for (const auto &verb : o["verbs"].members()) {
				SCOPED_TRACE("object " + std::to_string(o["id"].asInt()) + ", verb " + verb.first);
				const long at = o["code"].asInt() + verb.second.asInt();
				ASSERT_LT((size_t)at, bytes.size());
				ASSERT_EQ(scriptOpcodes.count(bytes[at]), 0u);
				h.bindOpcodeHook(bytes[at]);
				ran = Ran();
				vm.doSentence(atoi(verb.first.c_str()), o["id"].asInt(), 0);
				vm.checkAndRunSentenceScript();
				EXPECT_EQ(ran.object, o["id"].asInt());
				EXPECT_EQ(ran.at, at);
				++verbs;
			}
		}
	}
	EXPECT_EQ(verbs, 5);
}

// A version-2 game started afresh writes a carried object's name into the first inventory box,
// in the box's colour (13), and nowhere else in the verb screen.
TEST(QuarnVerbsGame, TheVersion2InventoryShowsTheCarriedName) {
	QuarnTest::WrittenRoom room("v2_pictures.txt");
	ASSERT_TRUE(room.game.ok()) << room.game.error();
	auto &vm = static_cast<Quarn::QuarnEngine_v2 &>(room.enter(160, Quarn::GID_MANIAC));
	TVAR(vm, VAR_EGO) = 1;
	vm.putOwner(40, 1);
	vm.addObjectToInventory(40, 1);
	vm._userState = 0x40;
	vm.redrawV2Inventory();
	vm.drawDirtyScreenParts();

	const QuarnTest::RGBPicture screen = room.h.screenPicture();
	const int verbTop = vm._virtscr[Quarn::kLowerBand].top;
	int inBox = 0, elsewhere = 0;
	for (int y = verbTop; y < screen.height; ++y)
		for (int x = 0; x < screen.width; ++x) {
			const uint8_t *p = &screen.rgb[((size_t)y * screen.width + x) * 3];
			if (p[0] == 255 && p[1] == 85 && p[2] == 255)
				++(y >= verbTop + 32 && y < verbTop + 40 && x < 144 ? inBox : elsewhere);
		}
	EXPECT_GT(inBox, 20) << "\"chest\" in light magenta";
	EXPECT_EQ(elsewhere, 0);
}

} // namespace
