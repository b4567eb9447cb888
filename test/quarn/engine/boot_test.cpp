// Start-up, restart and the room change on games the test-game writer lays out: the game boots
// through run(), its scripts record the order in which the room change runs them, and two runs
// give the same state.

#include "common/config-manager.h"
#include "common/endian.h"
#include "common/searchman.h"
#include "common/textconsole.h"
#include "engines/engine-dialogs.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/debugger.h"
#include "engines/quarn/dialogs/dialogs.h"
#include "engines/quarn/quarn_v2.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/sound.h"
#include "game_folder.h"
#include "mac_container.h"
#include "mac_executable.h"
#include "resource_game.h"
#include "support/leak_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

namespace {

using Quarn::QuarnEngine;
using QuarnTest::Harness;
using QuarnTest::WrittenGame;

bool contains(const std::string &text, const std::string &part) {
	return text.find(part) != std::string::npos;
}

jmp_buf *s_jump = nullptr;
std::string s_fatal;

bool catchFatal(const char *message) {
	s_fatal = message;
	if (s_jump)
		longjmp(*s_jump, 1);
	return false;
}

// Runs f; the text of the fatal error it raised, or "".
std::string fatalOf(const std::function<void()> &f) {
	jmp_buf here;
	s_fatal.clear();
	s_jump = &here;
	Common::installErrorHandler(catchFatal);
	if (setjmp(here) == 0)
		f();
	s_jump = nullptr;
	Common::installErrorHandler(nullptr);
	return s_fatal;
}

// Each recorder writes its number into the log at V300 on, counted by V250.
std::string recorder(int id, const std::string &extra = "") {
	return "asm{ move V300[V250], " + std::to_string(id) + "\nincrement V250\n" + extra + "\nstopObjectCode }";
}

std::string bootGame() {
	return "game id=boot5 version=5 features=xor pattern=boot5.%03d\n"
	       "maxs variables=800 bitvariables=2048 localobjects=200 charsets=3 inventory=80\n"
	       "room 1 name=start width=640 height=144\n"
	       "  exit " +
	       recorder(2, "isScriptRunning V240, 200") +
	       "\n"
	       "  entry " +
	       recorder(5, "startScript 200, []") +
	       "\n"
	       "  local 200 asm{ top:\nincrement V260\nbreakHere\njumpRelative top }\n"
	       "  object 100 name=\"door\" x=64 y=32 width=16 height=48 walkx=72 walky=80 dir=2\n"
	       "end\n"
	       "room 2 name=next width=480 height=144\n"
	       "  exit " +
	       recorder(2) +
	       "\n"
	       "  entry " +
	       recorder(5, "isScriptRunning V242, 200\nmove V243, V4") +
	       "\n"
	       "end\n"
	       "script 1 room=1 asm{\n"
	       "  move V200, L0\n"
	       "  move V30, 10\nmove V31, 11\nmove V28, 12\nmove V29, 13\n"
	       "  loadRoom 1\n"
	       "  breakHere\n"
	       "  loadRoom 2\n"
	       "  move V270, 1\n"
	       "  stopObjectCode\n"
	       "}\n"
	       "script 9 room=1 asm{ move V201, 9\nstopObjectCode }\n"
	       "script 10 room=1 " +
	       recorder(1) +
	       "\n"
	       "script 11 room=1 " +
	       recorder(3) +
	       "\n"
	       "script 12 room=1 " +
	       recorder(4) +
	       "\n"
	       "script 13 room=1 " +
	       recorder(6) +
	       "\n"
	       "charset 1 room=1 zeros{32}\n"
	       "charset 2 room=1 zeros{32}\n";
}

std::vector<int> logOf(QuarnEngine &vm) {
	std::vector<int> out;
	for (int i = 0; i < vm._quarnVars[250]; ++i)
		out.push_back(vm._quarnVars[300 + i]);
	return out;
}

TEST(QuarnBoot, AGameBootsEntersItsRoomsInOrderAndRunsTheSameTwice) {
	WrittenGame game(bootGame());
	ASSERT_TRUE(game.ok()) << game.error();
	std::vector<uint64_t> hashes[2];
	for (int run = 0; run < 2; ++run) {
		SCOPED_TRACE(run);
		Harness h;
		ConfMan.setInt("boot_param", 7, Harness::kTarget);
		QuarnEngine &vm = h.createEngine(game.record());
		ASSERT_EQ(h.runGame(4).getCode(), Common::kNoError);
		EXPECT_TRUE(vm._setupIsComplete);
		EXPECT_EQ(vm._quarnVars[200], 7) << "the boot script gets the boot parameter";
		EXPECT_EQ(vm._quarnVars[201], 0) << "script 9 is the demo's";
		// Entering room 1 from no room, then room 2 from room 1.
		EXPECT_EQ(logOf(vm), (std::vector<int>{1, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6}));
		EXPECT_EQ(vm._quarnVars[240], 1) << "the room's scripts still run during its exit code";
		EXPECT_EQ(vm._quarnVars[242], 0) << "and are gone when the next room's entry code runs";
		EXPECT_EQ(vm._quarnVars[243], 2) << "by then the room variable names the new room";
		EXPECT_EQ(vm._quarnVars[260], 1) << "the local script ran one frame in room 1";
		EXPECT_EQ(vm._quarnVars[270], 1);
		EXPECT_EQ(TVAR(vm, VAR_ROOM), 2);
		EXPECT_EQ(TVAR(vm, VAR_ROOM_RESOURCE), 2);
		EXPECT_EQ(TVAR(vm, VAR_NEW_ROOM), 2);
		EXPECT_EQ(TVAR(vm, VAR_CAMERA_MIN_X), 160);
		EXPECT_EQ(TVAR(vm, VAR_CAMERA_MAX_X), 480 - 160);
		EXPECT_EQ(vm._currentRoom, 2);
		EXPECT_EQ(vm._roomResource, 2);
		EXPECT_EQ(vm._roomWidth, 480);
		EXPECT_EQ(vm._roomHeight, 144);
		EXPECT_EQ(vm._camera.curX, 160);
		hashes[run] = h.stateHashes();
		ASSERT_EQ(hashes[run].size(), 4u);
	}
	EXPECT_EQ(hashes[0], hashes[1]);
}

TEST(QuarnBoot, DemoModeBootsScript9AndRestartBootsAgain) {
	WrittenGame game(bootGame());
	ASSERT_TRUE(game.ok()) << game.error();
	{
		Harness h;
		ConfMan.setBool("enable_demo_mode", true, Harness::kTarget);
		QuarnEngine &vm = h.createEngine(game.record());
		ASSERT_EQ(h.runGame(1).getCode(), Common::kNoError);
		EXPECT_EQ(vm._quarnVars[201], 9);
		EXPECT_EQ(vm._quarnVars[250], 0) << "script 1 never ran";
	}
	Harness h;
	ConfMan.setInt("boot_param", 3, Harness::kTarget);
	QuarnEngine &vm = h.createEngine(game.record());
	ASSERT_EQ(h.runGame(3).getCode(), Common::kNoError);
	ASSERT_EQ(vm._quarnVars[270], 1);
	vm._quarnVars[777] = 5;
	// Owners of 25- and 30-actor games have bits above the low four.
	const std::vector<byte> owners(vm._objectOwnerTable, vm._objectOwnerTable + vm._numGlobalObjects);
	ASSERT_GE(vm._numGlobalObjects, 4);
	vm.putOwner(1, 3);
	vm.putOwner(2, 17);
	vm.putOwner(3, 29);
	vm.restart();
	EXPECT_EQ(std::vector<byte>(vm._objectOwnerTable, vm._objectOwnerTable + vm._numGlobalObjects), owners)
	    << "no object is left with an actor";
	EXPECT_EQ(vm._quarnVars[777], 0) << "every variable is cleared";
	EXPECT_EQ(vm._quarnVars[270], 0);
	EXPECT_EQ(vm._quarnVars[260], 1) << "room 1's local script started again";
	EXPECT_EQ(vm._quarnVars[200], 3) << "the boot script runs again with the same parameter";
	EXPECT_EQ(logOf(vm), (std::vector<int>{1, 3, 4, 5, 6})) << "no exit code of the room left behind";
	EXPECT_EQ(vm._currentRoom, 1);
	EXPECT_TRUE(vm.isScriptRunning(1)) << "waiting in its first frame";
	EXPECT_EQ(TVAR(vm, VAR_CHARINC), 4) << "the reset values are back";
}

size_t blockPos(const WrittenGame &game, const std::string &path) {
	for (const testgame::BlockRecord &b : game.out.blocks)
		if (b.path == path)
			return b.pos;
	ADD_FAILURE() << "no block " << path;
	return 0;
}

// A game whose first room holds the blocks under test, entered straight after start-up.
struct RoomGame {
	explicit RoomGame(const std::string &roomBody, const std::string &extra = "")
	    : game("game id=room5 version=5 features=xor pattern=room5.%03d\n"
	           "maxs variables=800 bitvariables=2048 localobjects=200 charsets=3 inventory=80\n"
	           "room 1 name=r width=320 height=144\n  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\n" +
	           roomBody +
	           "end\nroom 2 name=s\n  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\nend\n"
	           "script 1 room=1 asm{ stopObjectCode }\n" +
	           extra) {}
	QuarnEngine &start(Harness &h) { return start(h, game.record()); }
	QuarnEngine &start(Harness &h, const Quarn::DetectorResult &record) {
		QuarnEngine &vm = h.createEngine(record);
		const Common::Error err = vm.init();
		EXPECT_EQ(err.getCode(), Common::kNoError);
		return vm;
	}
	WrittenGame game;
};

// Monkey Island on the FM-Towns leaves no text of the last game on its text layer after a
// restart; other FM-Towns games keep theirs until their scripts clear it.
TEST(QuarnBoot, MonkeyIslandOnTheFmTownsRestartsWithAnEmptyTextSurface) {
	for (byte id : {Quarn::GID_MONKEY, Quarn::GID_MONKEY2}) {
		SCOPED_TRACE(id);
		RoomGame rg("");
		ASSERT_TRUE(rg.game.ok()) << rg.game.error();
		Harness h;
		// The FM-Towns reset shows its layers through the screen's lent bytes.
		h.system().lendScreen = true;
		Quarn::DetectorResult dr = rg.game.record();
		dr.game.platform = Common::kPlatformFMTowns;
		dr.game.id = id;
		QuarnEngine &vm = rg.start(h, dr);
		Graphics::Surface &text = vm._textSurface;
		ASSERT_NE(text.getPixels(), nullptr);
		memset(text.getPixels(), 7, (size_t)text.pitch * text.h);
		vm.restart();
		const byte *p = (const byte *)text.getPixels();
		const size_t size = (size_t)text.pitch * text.h;
		EXPECT_EQ((size_t)std::count(p, p + size, id == Quarn::GID_MONKEY ? 0 : 7), size);
	}
}

// FM-Towns Zak entering room 138 on its own clears the flags of box 4 there; another room, or
// an entry with an actor, keeps them.
TEST(QuarnRoomChange, FmTownsZakFreesBox4OfRoom138) {
	std::string boxes;
	for (int i = 0; i < 5; ++i)
		boxes += "  box 0,0 10,0 10,10 0,10 flags=0x80\n";
	// Rooms above 127 are room 3 through the mapper.
	RoomGame rg("", "room 3 name=t\n" + boxes + "  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\nend\n");
	ASSERT_TRUE(rg.game.ok()) << rg.game.error();
	for (int number : {138, 137}) {
		SCOPED_TRACE(number);
		Harness h;
		h.system().lendScreen = true;
		Quarn::DetectorResult dr = rg.game.record();
		dr.game.platform = Common::kPlatformFMTowns;
		dr.game.id = Quarn::GID_ZAK;
		QuarnEngine &vm = rg.start(h, dr);
		vm._resourceMapper[number & 0x7F] = 3;
		EXPECT_EQ(fatalOf([&] { vm.startScene(number, nullptr, 0); }), "");
		EXPECT_EQ(vm.getBoxFlags(4), number == 138 ? 0 : 0x80);
		EXPECT_EQ(vm.getBoxFlags(3), 0x80);
	}
}

TEST(QuarnRoomChange, OptionalBlocksAndTheirShortForms) {
	// Scale records 1 and 3 are set, 2 is all zeros; record 4 is cut short by the payload's end.
	RoomGame rg(
	    "  boxes hex{ 02 00 01 02 }\n  boxmatrix hex{ 00 ff }\n"
	    "  scale hex{ 10 00 20 00 30 00 40 00  00 00 00 00 00 00 00 00  50 00 60 00 70 00 80 00  01 00 02 00 }\n"
	    "  cycle hex{ 00 01 02 }\n");
	ASSERT_TRUE(rg.game.ok()) << rg.game.error();
	Harness h;
	QuarnEngine &vm = rg.start(h);
	EXPECT_EQ(fatalOf([&] { vm.startScene(1, nullptr, 0); }), "");
	ASSERT_TRUE(vm._res->isResourceLoaded(Quarn::rtMatrix, 2));
	EXPECT_EQ(vm._res->_types[Quarn::rtMatrix][2]._size, 4u);
	EXPECT_EQ(vm._res->_types[Quarn::rtMatrix][1]._size, 2u);
	EXPECT_EQ(vm._scaleSlots[0].scale1, 0x10);
	EXPECT_EQ(vm._scaleSlots[0].y1, 0x20);
	EXPECT_EQ(vm._scaleSlots[0].scale2, 0x30);
	EXPECT_EQ(vm._scaleSlots[0].y2, 0x40);
	EXPECT_EQ(vm._scaleSlots[1].scale1, 0) << "a record of zeros leaves its slot empty";
	EXPECT_EQ(vm._scaleSlots[2].y2, 0x80);
	EXPECT_EQ(vm._scaleSlots[3].scale1, 0) << "a record cut short is not read";
	EXPECT_EQ(vm._colorCycleBytes, 3);

	// The next room has none of them: each reads as empty.
	vm._scaleSlots[3].scale1 = 99;
	EXPECT_EQ(fatalOf([&] { vm.startScene(2, nullptr, 0); }), "");
	EXPECT_FALSE(vm._res->isResourceLoaded(Quarn::rtMatrix, 1));
	EXPECT_FALSE(vm._res->isResourceLoaded(Quarn::rtMatrix, 2));
	EXPECT_EQ(vm._scaleSlots[0].scale1, 0);
	EXPECT_EQ(vm._scaleSlots[3].scale1, 0);
	EXPECT_EQ(vm._colorCycleBytes, 0);
}

TEST(QuarnRoomChange, RoomZeroLocalScriptsAndTheEnteringActor) {
	RoomGame rg("  local 200 asm{ stopObjectCode }\n  local 203 asm{ stopObjectCode }\n"
	            "  object 100 name=\"door\" x=64 y=32 width=16 height=48 walkx=72 walky=80 dir=2\n");
	ASSERT_TRUE(rg.game.ok()) << rg.game.error();
	Harness h;
	QuarnEngine &vm = rg.start(h);
	EXPECT_EQ(fatalOf([&] { vm.startScene(1, vm._actors[1], 100); }), "");
	// The code offsets where the writer put the blocks, from the room's start.
	const size_t roomPos = blockPos(rg.game, "room:1");
	std::vector<uint32> lscr;
	for (const testgame::BlockRecord &b : rg.game.out.blocks)
		if (b.path.compare(0, 11, "room:1/LSCR") == 0)
			lscr.push_back((uint32)(b.pos - roomPos + 8 + 1));
	ASSERT_EQ(lscr.size(), 2u);
	EXPECT_EQ(vm._roomLocalScripts[0], lscr[0]);
	EXPECT_EQ(vm._roomLocalScripts[1], 0u);
	EXPECT_EQ(vm._roomLocalScripts[3], lscr[1]);
	EXPECT_EQ(vm._roomEntryCodeOffset, blockPos(rg.game, "room:1/ENCD") - roomPos + 8);
	EXPECT_EQ(vm._roomExitCodeOffset, blockPos(rg.game, "room:1/EXCD") - roomPos + 8);
	EXPECT_EQ(fatalOf([&] { vm.runScript(203, false, false, nullptr); }), "");
	EXPECT_TRUE(
	    contains(fatalOf([&] { vm.runScript(201, false, false, nullptr); }), "Local script 201 is not in room 1"));

	// The actor stands at the object's walk position, turned to face into the room.
	EXPECT_EQ(vm._actors[1]->_pos.x, 72);
	EXPECT_EQ(vm._actors[1]->_pos.y, 80);
	EXPECT_EQ(vm._actors[1]->_room, 1);
	EXPECT_TRUE(
	    contains(fatalOf([&] { vm.startScene(1, vm._actors[1], 999); }), "startScene: Object 999 is not in room 1"));

	// Room 0 clears the room and reads nothing.
	EXPECT_EQ(fatalOf([&] { vm.startScene(0, nullptr, 0); }), "");
	EXPECT_EQ(vm._currentRoom, 0);
	EXPECT_EQ(vm._roomEntryCodeOffset, 0u);
	EXPECT_EQ(vm._roomExitCodeOffset, 0u);
	EXPECT_EQ(vm._numObjectsInRoom, 0);
	EXPECT_EQ(vm._roomWidth, 320) << "the room's header is not read";
}

TEST(QuarnRoomChange, RoomsAbove127GoThroughTheMapper) {
	RoomGame rg("");
	ASSERT_TRUE(rg.game.ok()) << rg.game.error();
	Harness h;
	QuarnEngine &vm = rg.start(h);
	vm._resourceMapper[200 & 0x7F] = 2;
	EXPECT_EQ(fatalOf([&] { vm.startScene(200, nullptr, 0); }), "");
	EXPECT_EQ(vm._roomResource, 2);
	EXPECT_EQ(TVAR(vm, VAR_ROOM), 200);
	EXPECT_EQ(vm._currentRoom, 200);
}

TEST(QuarnRoomChange, DamagedRoomsStopWithAMessage) {
	const struct {
		const char *name;
		const char *damage;
		const char *message;
	} rows[] = {
	    {"no header block", "damage swaptag room:1/RMHD XXXX\n", "Room 1 has no RMHD block"},
	    {"a header of 2 bytes", "damage setsize room:1/RMHD 10\n", "Room 1"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		RoomGame rg("", row.damage);
		ASSERT_TRUE(rg.game.ok()) << rg.game.error();
		Harness h;
		QuarnEngine &vm = rg.start(h);
		const std::string err = fatalOf([&] { vm.startScene(1, nullptr, 0); });
		EXPECT_TRUE(contains(err, row.message)) << err;
	}
}

TEST(QuarnRoomChange, ACutsceneOpenInTheLeavingRoomsCodeIsFatal) {
	RoomGame rg("  local 200 asm{ cutscene []\nloadRoom 2\nstopObjectCode }\n");
	ASSERT_TRUE(rg.game.ok()) << rg.game.error();
	Harness h;
	QuarnEngine &vm = rg.start(h);
	ASSERT_EQ(fatalOf([&] { vm.startScene(1, nullptr, 0); }), "");
	const std::string err = fatalOf([&] { vm.runScript(200, false, false, nullptr); });
	EXPECT_TRUE(contains(err, "Script 200 stopped with active cutscene/override in exit")) << err;
}

TEST(QuarnStartUp, TheMacintoshExecutable) {
	const struct {
		byte id;
		const char *message;
	} rows[] = {
	    {Quarn::GID_MONKEY, "Could not find the 'The Secret of Monkey Island' Macintosh executable to read resources "
	                        "from. The music and the Mac GUI will be disabled."},
	    {Quarn::GID_TENTACLE, "This game requires the 'The Day of the Tentacle' Macintosh executable for its music "
	                          "and fonts."},
	    {Quarn::GID_INDY3, "This game requires the 'Indiana Jones and the Last Crusade' Macintosh executable for "
	                       "its fonts."},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.message);
		RoomGame rg("");
		ASSERT_TRUE(rg.game.ok()) << rg.game.error();
		Harness h;
		Quarn::DetectorResult dr = rg.game.record();
		dr.game.platform = Common::kPlatformMacintosh;
		dr.game.id = row.id;
		QuarnEngine &vm = h.createEngine(dr);
		Common::Error err;
		EXPECT_EQ(fatalOf([&] { err = vm.init(); }), "");
		EXPECT_EQ(err.getCode(), Common::kNoError);
		EXPECT_EQ(vm._lastMessageDialogText.encode(), row.message) << "start-up goes on without it";
		EXPECT_TRUE(vm._macCursorFile.empty());
	}
	// Loom takes its cursors from the executable it finds; a load later rebuilds them from it.
	{
		RoomGame rg("");
		ASSERT_TRUE(rg.game.ok()) << rg.game.error();
		ASSERT_TRUE(QuarnTest::writeMacExecutable(rg.game.dir(), "Loom"));
		Harness h;
		Quarn::DetectorResult dr = rg.game.record();
		dr.game.platform = Common::kPlatformMacintosh;
		dr.game.id = Quarn::GID_LOOM;
		QuarnEngine &vm = h.createEngine(dr);
		Common::Error err;
		EXPECT_EQ(fatalOf([&] { err = vm.init(); }), "");
		EXPECT_EQ(err.getCode(), Common::kNoError);
		EXPECT_EQ(vm._macCursorFile.toString(), "Loom");
	}
	// One that is there but holds no resources stops the start.
	RoomGame rg("");
	ASSERT_TRUE(rg.game.ok()) << rg.game.error();
	{
		std::ofstream exe(rg.game.dir() + "/Monkey_Island", std::ios::binary);
		exe << "not a resource fork";
	}
	Harness h;
	Quarn::DetectorResult dr = rg.game.record();
	dr.game.platform = Common::kPlatformMacintosh;
	dr.game.id = Quarn::GID_MONKEY;
	QuarnEngine &vm = h.createEngine(dr);
	const Common::Error err = vm.init();
	EXPECT_NE(err.getCode(), Common::kNoError);
	EXPECT_TRUE(
	    contains(err.getDesc().c_str(), "Could not find resource fork in Macintosh resource file Monkey_Island"))
	    << err.getDesc().c_str();
}

TEST(QuarnStartUp, SubtitlesTalkSpeedAndDebuggerOnceTheIndexIsRead) {
	const struct {
		const char *name;
		bool subtitles; // set in the target before start-up
		int talkspeed;  // -1: the target has none
		int wantTalkspeed;
	} rows[] = {
	    {"no speech forces subtitles on; the default text speed", false, -1, (6 * 255 + 4) / 9},
	    {"the target's own text speed stays", true, 30, 30},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		RoomGame rg("");
		ASSERT_TRUE(rg.game.ok()) << rg.game.error();
		Harness h;
		ConfMan.setBool("subtitles", row.subtitles, Harness::kTarget);
		if (row.talkspeed >= 0)
			ConfMan.setInt("talkspeed", row.talkspeed, Harness::kTarget);
		QuarnEngine &vm = rg.start(h);
		EXPECT_FALSE(vm._sound->hasSfxFile());
		EXPECT_TRUE(ConfMan.getBool("subtitles", Harness::kTarget));
		EXPECT_EQ(ConfMan.getInt("talkspeed", Harness::kTarget), row.wantTalkspeed);
		EXPECT_NE(dynamic_cast<Quarn::QuarnDebugger *>(vm.getDebugger()), nullptr);
		// A restart looks for the speech file again.
		vm._sound->_sfxFilename = "stale.sou";
		vm.restart();
		EXPECT_FALSE(vm._sound->hasSfxFile());
	}
}

// A start in the process of an earlier game finds no menu control that game left set up.
TEST(QuarnStartUp, TheStartClearsTheMenuControls) {
	RoomGame rg("");
	ASSERT_TRUE(rg.game.ok()) << rg.game.error();
	Harness h;
	QuarnEngine &vm = h.createEngine(rg.game.record());
	for (int id : {0, 14, 29}) {
		vm._guiControls[id].left = 20;
		vm._guiControls[id].label = "OK";
	}
	ASSERT_EQ(vm.init().getCode(), Common::kNoError);
	for (int id = 0; id < QuarnEngine::kGuiControlCount; ++id) {
		EXPECT_EQ(vm._guiControls[id].left, -1) << id;
		EXPECT_EQ(vm._guiControls[id].label, "") << id;
	}
}

// Without the GUI's dialogs, which take the framework's debuggers, the engine's own still goes
// with the engine.
TEST(QuarnStartUpDeathTest, TheEngineDeletesTheDebuggerItMade) {
#ifdef VANTREL_HAS_LSAN
	const char *options = getenv("ASAN_OPTIONS");
	if (options && strstr(options, "detect_leaks=0"))
		GTEST_SKIP() << "LeakSanitizer is switched off";
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	RoomGame rg("");
	ASSERT_TRUE(rg.game.ok()) << rg.game.error();
	EXPECT_EXIT(
	    {
		    // As a program without the GUI: no dialogs, and it says so.
		    EngineDialogs *dialogs = EngineDialogs::install(nullptr);
		    EngineDialogs::declareNone();
		    {
			    Harness h;
			    QuarnEngine &vm = rg.start(h);
			    if (!dynamic_cast<Quarn::QuarnDebugger *>(vm.getDebugger()))
				    _exit(4);
			    h.destroyEngine();
		    }
		    EngineDialogs::install(dialogs);
		    _exit(__lsan_do_recoverable_leak_check() ? 3 : 0);
	    },
	    testing::ExitedWithCode(0), "");
#else
	GTEST_SKIP() << "no LeakSanitizer in this build";
#endif
}

TEST(QuarnStartUp, TheResetPlacesTheCameraTriggersAndTheVersionsAddTheirOwn) {
	const struct {
		int version;
		Common::Platform platform;
		int left, right;
	} cameras[] = {
	    {5, Common::kPlatformDOS, 10, 30}, {1, Common::kPlatformNES, 6, 21}, {6, Common::kPlatformAmiga, 10, 30}};
	for (const auto &c : cameras) {
		SCOPED_TRACE(c.version);
		Harness h;
		QuarnEngine &vm = h.createEngine(Harness::record(c.version, 0, c.platform, 0, Quarn::GID_MANIAC));
		vm.setupQuarnVars();
		vm._camera.leftTrigger = vm._camera.rightTrigger = -1;
		vm.resetQuarn();
		EXPECT_EQ(vm._camera.leftTrigger, c.left);
		EXPECT_EQ(vm._camera.rightTrigger, c.right);
	}
	// Loom (version 4 and 3) gets an empty string 12 on every reset; other games none.
	for (byte id : {(byte)Quarn::GID_LOOM, (byte)Quarn::GID_INDY3}) {
		for (int version : {4, 3}) {
			SCOPED_TRACE(std::to_string(id) + " v" + std::to_string(version));
			Harness h;
			QuarnEngine &vm =
			    h.createEngine(Harness::record(version, 0, Common::kPlatformDOS, Quarn::GF_V3_256COLORS, id));
			vm._res->allocResTypeData(Quarn::rtString, 0, 50, Quarn::kResModeDynamic);
			vm.storeStringResource(Quarn::rtString, 12, (const byte *)"old text");
			vm.resetQuarn();
			const bool loom = id == Quarn::GID_LOOM;
			ASSERT_EQ(vm._res->isResourceLoaded(Quarn::rtString, 12), true);
			EXPECT_EQ(vm.getResourceSize(Quarn::rtString, 12), loom ? 1 : 9);
			EXPECT_EQ(vm.getResourceAddress(Quarn::rtString, 12)[0], loom ? 0 : 'o');
		}
	}
	// Versions 1 and 2 reset their sentence line: the verb goes back to the backup verb.
	Harness h;
	QuarnEngine &v2 = h.createEngine(Harness::record(2));
	v2.setupQuarnVars();
	auto &vm = static_cast<Quarn::QuarnEngine_v2 &>(v2);
	TVAR(vm, VAR_BACKUP_VERB) = 7;
	TVAR(vm, VAR_SENTENCE_VERB) = 3;
	TVAR(vm, VAR_SENTENCE_OBJECT1) = TVAR(vm, VAR_SENTENCE_OBJECT2) = TVAR(vm, VAR_SENTENCE_PREPOSITION) = 9;
	vm.resetQuarn();
	EXPECT_EQ(TVAR(vm, VAR_SENTENCE_VERB), 7);
	EXPECT_EQ(TVAR(vm, VAR_SENTENCE_OBJECT1), 0);
	EXPECT_EQ(TVAR(vm, VAR_SENTENCE_OBJECT2), 0);
	EXPECT_EQ(TVAR(vm, VAR_SENTENCE_PREPOSITION), 0);
}

// The reset empties the message being built and the actor's speech flag; the Maniac Mansion
// version-2 demo gives its actors their talk colours; the Amiga Atlantis starts its lower band's
// colour map blank once and keeps it across restarts.
TEST(QuarnStartUp, TheResetClearsTheMessageAndSetsTheGamesOwnColours) {
	{
		Harness h;
		QuarnEngine &vm = h.createEngine(Harness::record(5));
		vm.setupQuarnVars();
		memset(vm._charsetBuffer, 'x', sizeof(vm._charsetBuffer));
		vm._charsetBufPos = 40;
		vm._haveActorSpeechMsg = true;
		vm.resetQuarn();
		EXPECT_EQ(vm._charsetBufPos, 0);
		EXPECT_FALSE(vm._haveActorSpeechMsg);
		EXPECT_EQ(std::count(std::begin(vm._charsetBuffer), std::end(vm._charsetBuffer), 0),
		          (long)sizeof(vm._charsetBuffer));
	}
	const struct {
		const char *name;
		uint32 features;
		std::vector<int> colours; // of actors 9, 10, 11, 13 and 23
	} demos[] = {{"the demo", Quarn::GF_DEMO, {15, 7, 2, 5, 14}}, {"the full game", 0, {15, 15, 15, 15, 15}}};
	for (const auto &d : demos) {
		SCOPED_TRACE(d.name);
		Harness h;
		QuarnEngine &vm = h.createEngine(Harness::record(2, 0, Common::kPlatformDOS, d.features, Quarn::GID_MANIAC));
		vm.setupQuarnVars();
		vm._numActors = 25; // as the start-up gives Maniac Mansion
		vm.resetQuarn();
		std::vector<int> got;
		for (int a : {9, 10, 11, 13, 23})
			got.push_back(vm._actors[a]->_talkColor);
		EXPECT_EQ(got, d.colours);
		EXPECT_EQ(vm._actors[12]->_talkColor, 15);
	}
	for (const Common::Platform platform : {Common::kPlatformAmiga, Common::kPlatformDOS}) {
		SCOPED_TRACE(platform);
		Harness h;
		QuarnEngine &vm = h.createEngine(Harness::record(5, 0, platform, 0, Quarn::GID_ATLANTIS));
		vm.setupQuarnVars();
		vm.resetQuarn();
		const bool amiga = platform == Common::kPlatformAmiga;
		EXPECT_EQ(vm._verbColorMap[7], amiga ? 0 : 7);
		EXPECT_EQ(vm._verbColorMap[255], amiga ? 0 : 255);
		vm._verbColorMap[7] = 40;
		vm.resetQuarn();
		EXPECT_EQ(vm._verbColorMap[7], 40) << "a restart keeps the map its palettes built";
	}
}

// Version 6 and the HE games start with their default cursor; the 16-bit games' table of 512
// output colours starts empty on every reset.
TEST(QuarnStartUp, TheResetGivesTheDefaultCursorAndAnEmpty16BitPalette) {
	const struct {
		const char *name;
		int version, heversion;
		byte id;
		uint32 w, h;
		int hotspotX, hotspotY;
	} rows[] = {
	    {"version 5 has none", 5, 0, Quarn::GID_MONKEY, 0, 0, 0, 0},
	    {"version 6", 6, 0, Quarn::GID_SAMNMAX, 16, 13, 7, 6},
	    {"HE 60", 6, 60, Quarn::GID_HE_ANY, 16, 13, 7, 6},
	    {"HE 70", 6, 70, Quarn::GID_HE_ANY, 32, 32, 2, 2},
	    {"the HE fun pack", 6, 70, Quarn::GID_FUNPACK, 32, 32, 16, 16},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		Harness h;
		QuarnEngine &vm = h.createEngine(Harness::record(r.version, r.heversion, Common::kPlatformDOS, 0, r.id));
		vm.setupQuarnVars();
		const int given = h.system().cursorCount;
		vm.resetQuarn();
		EXPECT_EQ(h.system().cursorCount > given, r.w != 0);
		EXPECT_EQ(h.system().cursor.w, r.w);
		EXPECT_EQ(h.system().cursor.h, r.h);
		EXPECT_EQ(vm._cursor.hotspotX, r.hotspotX);
		EXPECT_EQ(vm._cursor.hotspotY, r.hotspotY);
	}
	// The FM-Towns output composes in 16 bits, as the 16-bit colour games do.
	for (const Common::Platform platform : {Common::kPlatformDOS, Common::kPlatformFMTowns}) {
		SCOPED_TRACE(platform);
		Harness h;
		// The FM-Towns reset shows its layers through the screen's lent bytes.
		h.system().lendScreen = true;
		QuarnEngine &vm = h.createEngine(Harness::record(5, 0, platform));
		vm.setupQuarnVars();
		vm._16BitPalette[3] = vm._16BitPalette[511] = 0x7FFF;
		vm.resetQuarn();
		const uint16 kept = platform == Common::kPlatformFMTowns ? 0 : 0x7FFF;
		EXPECT_EQ(vm._16BitPalette[3], kept);
		EXPECT_EQ(vm._16BitPalette[511], kept);
	}
}

TEST(QuarnStartUp, TheOldVersionsReadTheirIndexAndStartTheirBootScript) {
	// The boot scripts load a room, whose entry code runs to its end in each version's own
	// instruction set.
	const struct {
		const char *game;
		byte id;
		const char *fatal; // of the boot script; "" when it runs
	} rows[] = {{"v1_classic.txt", Quarn::GID_ZAK, ""},
	            {"v2_enhanced.txt", Quarn::GID_MANIAC, ""},
	            {"v3_old.txt", Quarn::GID_LOOM, ""},
	            {"v3_256colors.txt", Quarn::GID_INDY3, ""},
	            {"v4_minimal.txt", Quarn::GID_MONKEY_EGA, ""}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.game);
		std::ifstream in(std::string(QUARN_TESTGAME_GAMES_DIR) + "/" + row.game);
		std::stringstream description;
		description << in.rdbuf();
		WrittenGame game(description.str());
		ASSERT_TRUE(game.ok()) << game.error();
		Harness h;
		Quarn::DetectorResult dr = game.record();
		dr.game.id = row.id;
		QuarnEngine &vm = h.createEngine(dr);
		Common::Error err;
		EXPECT_EQ(fatalOf([&] { err = vm.init(); }), "");
		EXPECT_EQ(err.getCode(), Common::kNoError);
		EXPECT_TRUE(vm._setupIsComplete);
		EXPECT_GT(vm._numRooms, 1);
		// The boot script runs up to its first break, or stops with its own fault.
		const std::string fatal = fatalOf([&] { vm.runBootScript(); });
		if (*row.fatal)
			EXPECT_TRUE(contains(fatal, row.fatal)) << fatal;
		else
			EXPECT_EQ(fatal, "");
	}
}

const char kTentacleContainer[] = R"(
game id=tentacle gid=15 version=6 features=mac_container
room 1 name=lab width=640 height=144 disk=1
  entry asm{ stopObjectCode }
end
script 1 asm{
    pushByte 7
    writeWordVar V101
    stopObjectCode
}
)";

std::vector<byte> readBytes(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	return std::vector<byte>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(QuarnStartUp, MacintoshContainersStartFromTheirIndexMember) {
	const struct {
		const char *name;
		uint32 writtenFeatures; // demo: the members are the demo's
		const char *members;    // the pattern the start finds
		bool demo;
	} rows[] = {{"full", 0, "tentacle.%03d", false}, {"demo members only", 0x1, "dottdemo.%03d", true}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		std::string description = kTentacleContainer;
		if (row.writtenFeatures)
			description.replace(description.find("mac_container"), 13, "mac_container|demo");
		WrittenGame game(description);
		ASSERT_TRUE(game.ok()) << game.error();
		ASSERT_EQ(game.out.files.size(), 1u);
		Harness h;
		Quarn::DetectorResult dr = game.record();
		dr.game.features &= ~(uint32)Quarn::GF_DEMO;
		QuarnEngine &vm = h.createEngine(dr);
		Common::Error err;
		EXPECT_EQ(fatalOf([&] { err = vm.init(); }), "");
		EXPECT_EQ(err.getCode(), Common::kNoError) << err.getDesc().c_str();
		EXPECT_STREQ(vm._filenamePattern.pattern, row.members);
		EXPECT_EQ((vm._game.features & Quarn::GF_DEMO) != 0, row.demo);
		EXPECT_GT(vm._numRooms, 1);
		EXPECT_EQ(fatalOf([&] { vm.runBootScript(); }), "");
		EXPECT_EQ(vm._quarnVars[101], 7) << "the boot script ran";
	}
}

// A two-room game of a Steam release whose boot script enters room 2.
std::string steamGame(const std::string &game, const std::string &more = "") {
	return "game " + game +
	       "\nroom 1\n  entry asm{ stopObjectCode }\nend\nroom 2 disk=2\n  entry asm{ stopObjectCode }\nend\n"
	       "script 1 asm{ loadRoom 2; stopObjectCode }\n" +
	       more;
}

// The Steam copies read their index out of the executable and their rooms from the release's own
// folder, which is found only through the game's path; from then on they are the DOS release.
// The index is found by its name in any case ("000.lfl" is "000.LFL"), and read with the XOR of
// its version.
TEST(QuarnStartUp, SteamCopiesStartFromTheIndexInTheirExecutable) {
	const std::string v4Charsets = "charset 1 zeros{16}\ncharset 3 zeros{16}\n";
	const struct {
		std::string name, description;
		Common::Platform platform;
		byte id;
		const char *roomFile; // where the writer put room 2
	} rows[] = {
	    {"v3_steam.txt", QuarnTest::exampleDescription("v3_steam.txt"), Common::kPlatformWindows, Quarn::GID_INDY3,
	     "indy3/02.LFL"},
	    {"v3_steam_mac.txt", QuarnTest::exampleDescription("v3_steam_mac.txt"), Common::kPlatformMacintosh,
	     Quarn::GID_INDY3, "Contents/Resources/02.LFL"},
	    {"Loom on Windows",
	     steamGame("id=loom gid=7 version=4 platform=windows pattern=%03d.LFL method=kGenRoomNumberSteam", v4Charsets),
	     Common::kPlatformWindows, Quarn::GID_LOOM, "loom/disk02.lec"},
	    {"Fate of Atlantis on the Macintosh",
	     steamGame("id=atlantis gid=6 version=5 platform=mac pattern=atlantis.%03d method=kGenDiskNumberSteam"),
	     Common::kPlatformMacintosh, Quarn::GID_ATLANTIS, "Contents/Resources/atlantis.002"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		WrittenGame game(row.description);
		ASSERT_TRUE(game.ok()) << game.error();
		ASSERT_TRUE(std::ifstream(game.dir() + "/" + row.roomFile).good());
		Harness h;
		Quarn::DetectorResult dr = game.record();
		dr.game.id = row.id;
		dr.game.platform = row.platform;
		ConfMan.set("path", game.dir().c_str(), Harness::kTarget);
		QuarnEngine &vm = h.createEngine(dr);
		Common::Error err;
		EXPECT_EQ(fatalOf([&] { err = vm.init(); }), "");
		EXPECT_EQ(err.getCode(), Common::kNoError) << err.getDesc().c_str();
		EXPECT_EQ(vm._game.platform, Common::kPlatformDOS);
		EXPECT_EQ(vm._numRooms, 3) << "the index came out of the executable";
		EXPECT_EQ(fatalOf([&] { vm.runBootScript(); }), "");
		EXPECT_EQ(vm._currentRoom, 2) << "the room came out of the release's folder";
		// The start put the folders on the search path by their names; the next game has its own.
		for (const char *folder : {"indy3", "loom", "Contents", "MacOS", "Resources"})
			SearchMan.remove(folder);
	}
}

TEST(QuarnStartUp, DamagedMacintoshContainersEndTheStartWithTheirName) {
	WrittenGame game(kTentacleContainer);
	ASSERT_TRUE(game.ok()) << game.error();
	const std::string path = game.dir() + "/Day of the Tentacle Data";
	const std::vector<byte> good = readBytes(path);
	ASSERT_GT(good.size(), 8u);
	// The index first, then the room's file.
	std::vector<std::pair<std::string, testgame::Bytes>> members(2);
	for (const testgame::OutFile &f : game.out.inner)
		members[f.name == "tentacle.000" ? 0 : 1] = {f.name, f.data};
	ASSERT_EQ(members[0].first, "tentacle.000");
	ASSERT_EQ(members[1].first, "tentacle.001");
	const std::string name32(32, 'x');
	std::vector<byte> pastEnd = good;
	pastEnd[0] = 0x7F; // the directory lies far past the file

	const std::string notFound = "Couldn't find known subfile inside container file 'Day of the Tentacle Data'";
	const struct {
		const char *name;
		std::vector<byte> bytes; // empty: no container at all
		std::string fatal;       // "" when it starts
	} rows[] = {
	    {"directory past the file", pastEnd, notFound},
	    {"a 32-character name alone", testgame::macContainer({{name32, members[0].second}}), notFound},
	    {"a 32-character name before the index", testgame::macContainer({{name32, {1, 2, 3}}, members[0], members[1]}),
	     ""},
	    {"no index", testgame::macContainer({members[1]}), notFound},
	    {"shorter than its header", {0, 0, 0}, notFound},
	    {"no container", {}, "Couldn't open container file 'Day of the Tentacle Data'"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		std::remove(path.c_str());
		if (!row.bytes.empty())
			std::ofstream(path, std::ios::binary)
			    .write((const char *)row.bytes.data(), (std::streamsize)row.bytes.size());
		Harness h;
		QuarnEngine &vm = h.createEngine(game.record());
		Common::Error err;
		EXPECT_EQ(fatalOf([&] { err = vm.init(); }), row.fatal.empty() ? "" : row.fatal + "!\n");
	}
	// Games other than the three the containers hold have no member to look for.
	std::ofstream(path, std::ios::binary).write((const char *)good.data(), (std::streamsize)good.size());
	Harness h;
	Quarn::DetectorResult dr = game.record();
	dr.game.id = Quarn::GID_MONKEY2;
	QuarnEngine &vm = h.createEngine(dr);
	EXPECT_EQ(fatalOf([&] { vm.init(); }), notFound + "!\n");
}

TEST(QuarnStartUp, PackagingsThatDoNotFitTheGameEndTheStart) {
	const char kNoSteam[] = "Couldn't find index file description for Steam version";
	const struct {
		Quarn::FileNameMethod method;
		Common::Platform platform;
		byte id;
		uint32 features;
		const char *text; // of the fatal error
		const char *pattern = nullptr;
	} rows[] = {
	    // Loom's Steam executables are known by Loom's own pattern only, and on their platforms.
	    {Quarn::kGenRoomNumberSteam, Common::kPlatformWindows, Quarn::GID_LOOM, 0, kNoSteam, "%02d.LFL"},
	    {Quarn::kGenRoomNumberSteam, Common::kPlatformDOS, Quarn::GID_LOOM, 0, kNoSteam, "%03d.LFL"},
	    {Quarn::kGenDiskNumberSteam, Common::kPlatformMacintosh, Quarn::GID_LOOM, 0, kNoSteam, "loom.%03d"},
	    {Quarn::kGenUnchanged, Common::kPlatformNES, Quarn::GID_ZAK, 0, "Only Maniac Mansion"},
	    {Quarn::kGenUnchanged, Common::kPlatformC64, Quarn::GID_LOOM, 0, "released for the C64"},
	    {Quarn::kGenUnchanged, Common::kPlatformApple2GS, Quarn::GID_ZAK, 0, "Apple II"},
	    {Quarn::kGenUnchanged, Common::kPlatformWindows, Quarn::GID_TENTACLE, 0x100000, "Couldn't open container file"},
	    {Quarn::kGenUnchanged, Common::kPlatformWindows, Quarn::GID_LOOM, 0x100000,
	     "Unsupported Doublefine packed game"},
	    {Quarn::kGenUnchanged, Common::kPlatformAmiga, Quarn::GID_LOOM, 0,
	     "kGenUnchanged used with unsupported platform"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(std::string(row.text) + (row.pattern ? std::string(" ") + row.pattern : ""));
		Harness h;
		Quarn::DetectorResult dr =
		    Harness::record(row.platform == Common::kPlatformMacintosh ? 6 : 5, 0, row.platform, row.features, row.id);
		dr.fp.genMethod = row.method;
		if (row.pattern)
			dr.fp.pattern = row.pattern;
		QuarnEngine &vm = h.createEngine(dr);
		const std::string fatal = fatalOf([&] { vm.run(); });
		EXPECT_TRUE(contains(fatal, row.text)) << fatal;
	}
}

} // namespace

namespace {

// An engine of the version with one room resource of the given bytes, current as room n.
QuarnEngine &flatRoomEngine(Harness &h, int version, const std::vector<byte> &bytes, int n = 1,
                            Common::Platform platform = Common::kPlatformDOS, byte id = Harness::kTestGameIdByte) {
	QuarnEngine &vm = h.createEngine(Harness::record(version, 0, platform, 0, id));
	Quarn::ResourceManager &res = *vm._res;
	res.allocResTypeData(Quarn::rtRoom, 0, n + 1, Quarn::kResModeStatic);
	res.allocResTypeData(Quarn::rtMatrix, 0, 10, Quarn::kResModeDynamic);
	res.allocResTypeData(Quarn::rtScaleTable, 0, 5, Quarn::kResModeDynamic);
	res.setHeapThreshold(400000, 550000);
	byte *room = res.createResource(Quarn::rtRoom, (Quarn::ResId)n, (uint32)bytes.size());
	memcpy(room, bytes.data(), bytes.size());
	vm._numGlobalScripts = 200;
	vm._roomResource = n;
	return vm;
}

void put16(std::vector<byte> &b, size_t at, int v) {
	b[at] = (byte)v;
	b[at + 1] = (byte)(v >> 8);
}

uint32 matrixSize(QuarnEngine &vm, int slot) {
	return vm._res->isResourceLoaded(Quarn::rtMatrix, (Quarn::ResId)slot) ? vm._res->_types[Quarn::rtMatrix][slot]._size
	                                                                      : 0;
}

TEST(QuarnRoomChange, FlatRoomsOfTheOldVersions) {
	// Version 2: a 28-byte header, one object, exit and entry code, two boxes and their matrix.
	std::vector<byte> v2(60, 0);
	put16(v2, 4, 320);
	put16(v2, 6, 144);
	v2[20] = 1;
	v2[21] = 36;
	put16(v2, 24, 32);
	put16(v2, 26, 33);
	v2[36] = 2;
	{
		Harness h;
		QuarnEngine &vm = flatRoomEngine(h, 2, v2);
		EXPECT_EQ(fatalOf([&] {
			          vm.initRoomSubBlocks();
			          vm.resetRoomSubBlocks();
		          }),
		          "");
		EXPECT_EQ(vm._roomWidth, 320);
		EXPECT_EQ(vm._roomHeight, 144);
		EXPECT_EQ(vm._numObjectsInRoom, 1);
		EXPECT_EQ(vm._roomExitCodeOffset, 32u);
		EXPECT_EQ(vm._roomEntryCodeOffset, 33u);
		EXPECT_EQ(matrixSize(vm, 2), 17u);
		EXPECT_EQ(matrixSize(vm, 1), 6u);
	}
	// A box count that asks for more than the room holds takes what it holds.
	{
		std::vector<byte> shortRoom(v2);
		shortRoom[36] = 5;
		Harness h;
		QuarnEngine &vm = flatRoomEngine(h, 2, shortRoom);
		EXPECT_EQ(fatalOf([&] { vm.resetRoomSubBlocks(); }), "");
		EXPECT_EQ(matrixSize(vm, 2), 24u);
		EXPECT_EQ(matrixSize(vm, 1), 0u);
	}
	// Old version 3: a 29-byte header, two lists, the local-script table and a matrix up to the image.
	std::vector<byte> v3(64, 0);
	put16(v3, 4, 1793);
	put16(v3, 6, 144);
	put16(v3, 10, 62);
	put16(v3, 21, 40);
	v3[23] = 1;
	put16(v3, 25, 34);
	put16(v3, 27, 35);
	v3[30] = 200;
	put16(v3, 31, 60);
	v3[33] = 203;
	put16(v3, 34, 61);
	v3[36] = 0;
	v3[40] = 1;
	for (int id : {(int)Harness::kTestGameIdByte, (int)Quarn::GID_INDY3}) {
		Harness h;
		QuarnEngine &vm = flatRoomEngine(h, 3, v3, 64, Common::kPlatformDOS, (byte)id);
		EXPECT_EQ(fatalOf([&] {
			          vm.initRoomSubBlocks();
			          vm.resetRoomSubBlocks();
		          }),
		          "");
		EXPECT_EQ(vm._roomWidth, id == Quarn::GID_INDY3 ? 320 : 1793) << "indy3's room 64 is 320 wide";
		EXPECT_EQ(vm._roomExitCodeOffset, 34u);
		EXPECT_EQ(vm._roomLocalScripts[0], 60u);
		EXPECT_EQ(vm._roomLocalScripts[3], 61u);
		EXPECT_EQ(matrixSize(vm, 2), 19u);
		EXPECT_EQ(matrixSize(vm, 1), 3u);
	}
	// Without local scripts the table stays empty.
	{
		std::vector<byte> none(v3);
		none[30] = 0;
		Harness h;
		QuarnEngine &vm = flatRoomEngine(h, 3, none);
		EXPECT_EQ(fatalOf([&] { vm.initRoomSubBlocks(); }), "");
		for (uint32 offset : vm._roomLocalScripts)
			ASSERT_EQ(offset, 0u);
	}
	// Version 1 counts in units of 8 pixels; on the NES in words, and never below 256 wide.
	std::vector<byte> v1(40, 0);
	v1[4] = 40;
	v1[5] = 18;
	{
		Harness h;
		QuarnEngine &vm = flatRoomEngine(h, 1, v1);
		EXPECT_EQ(fatalOf([&] { vm.initRoomSubBlocks(); }), "");
		EXPECT_EQ(vm._roomWidth, 320);
		EXPECT_EQ(vm._roomHeight, 144);
	}
	{
		std::vector<byte> nes(40, 0);
		put16(nes, 4, 20);
		put16(nes, 6, 18);
		Harness h;
		QuarnEngine &vm = flatRoomEngine(h, 1, nes, 1, Common::kPlatformNES, Quarn::GID_MANIAC);
		EXPECT_EQ(fatalOf([&] { vm.initRoomSubBlocks(); }), "");
		EXPECT_EQ(vm._roomWidth, 256);
		EXPECT_EQ(vm._roomHeight, 144);
	}
	// Version 0: boxes of five bytes up to a 0xFF mark, then one list per box.
	{
		std::vector<byte> v0(48, 0);
		v0[21] = 30;
		for (int i = 0; i < 10; ++i)
			v0[30 + i] = 1;
		v0[40] = 0xFF;
		v0[41] = 1;
		v0[42] = 0xFF;
		v0[43] = 0;
		v0[44] = 0xFF;
		Harness h;
		QuarnEngine &vm = flatRoomEngine(h, 0, v0);
		EXPECT_EQ(fatalOf([&] { vm.resetRoomSubBlocks(); }), "");
		ASSERT_EQ(matrixSize(vm, 2), 12u);
		EXPECT_EQ(vm._res->_types[Quarn::rtMatrix][2]._address[0], 2) << "the count leads";
		EXPECT_EQ(vm._res->_types[Quarn::rtMatrix][2]._address[11], 0xFF);
		EXPECT_EQ(matrixSize(vm, 1), 4u);
	}
}

TEST(QuarnRoomChange, SmallHeaderBoxesAreClampedToTheirBlock) {
	// Version 4 rooms: a box block of count 2 (20 bytes a box) that holds only 10 bytes.
	auto blk = [](const char *tag, const std::vector<byte> &payload) {
		std::vector<byte> b(6, 0);
		b[0] = (byte)(6 + payload.size());
		b[4] = (byte)tag[0];
		b[5] = (byte)tag[1];
		b.insert(b.end(), payload.begin(), payload.end());
		return b;
	};
	const struct {
		byte count;
		size_t payload;
		uint32 m2, m1;
	} rows[] = {{2, 10, 10, 0}, {1, 24, 21, 3}};
	for (const auto &row : rows) {
		std::vector<byte> boxes(row.payload, 7);
		boxes[0] = row.count;
		std::vector<byte> body = blk("HD", {0x40, 1, 144, 0, 0, 0});
		const std::vector<byte> boxd = blk("BX", boxes);
		body.insert(body.end(), boxd.begin(), boxd.end());
		std::vector<byte> room = blk("RO", body);
		Harness h;
		QuarnEngine &vm = flatRoomEngine(h, 4, room);
		EXPECT_EQ(fatalOf([&] {
			          vm.initRoomSubBlocks();
			          vm.resetRoomSubBlocks();
		          }),
		          "");
		EXPECT_EQ(vm._roomWidth, 320);
		EXPECT_EQ(matrixSize(vm, 2), row.m2);
		EXPECT_EQ(matrixSize(vm, 1), row.m1);
	}
}

} // namespace
