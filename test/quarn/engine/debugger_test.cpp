// The engine's debugger commands over the written v5_play after its boot: the exact lines and
// the state each command leaves, the refusals of bad numbers and ranges, the tables, the
// costume-script dump over built AKSQ payloads, and the fills of boxes and rectangles in the
// room area's buffer.

#include "akos_bytes.h"
#include "common/debug-channels.h"
#include "common/debug.h"
#include "common/searchman.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/debugger.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/resource/resource.h"
#include "game_folder.h"
#include "resource_game.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace QuarnTest;
using Quarn::QuarnDebugger;

// Debug lines only, joined with nothing between them: a newline in the result was printed by the
// command itself. Warnings are left out and have to be asked of the harness.
std::string debugOutput(Harness &h) {
	std::string out;
	for (const TestSupport::LogLine &l : h.system().logLines())
		if (l.type == LogMessageType::kDebug)
			out += l.text;
	return out;
}

// What a debugger printed for one line, and whether the console stays open.
std::string runLine(Harness &h, QuarnDebugger &d, const std::string &line, bool *stays = nullptr) {
	// Without this the result would also hold what the boot and earlier commands printed.
	h.system().clearLog();
	const bool open = d.parseCommand(line.c_str());
	if (stays)
		*stays = open;
	return debugOutput(h);
}

// Each test boots the game anew, so what one test changes in the engine is gone in the next. The
// engine belongs to the harness, and _vm and _d only point into it.
class QuarnDebuggerOnV5Play : public testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(_game.ok()) << _game.error();
		_vm = &_h.createEngine(_game.record());
		ASSERT_EQ(_h.runGame(20).getCode(), Common::kNoError);
		// The engine hands out its debugger by a base type, so the cast gives null if it is of
		// another kind.
		_d = dynamic_cast<QuarnDebugger *>(_vm->getDebugger());
		ASSERT_NE(_d, nullptr);
		// The tests below take room 1 as their starting point.
		ASSERT_EQ(_vm->_currentRoom, 1);
	}
	std::string run(const std::string &line, bool *stays = nullptr) { return runLine(_h, *_d, line, stays); }
	byte roomPixel(int x, int y) {
		const Quarn::VirtScreen &vs = _vm->_virtscr[Quarn::kRoomScreen];
		// One byte a pixel, with rows pitch bytes apart, which need not be the visible width. The
		// value is a palette index, not a colour.
		return ((const byte *)vs.getPixels())[y * vs.pitch + x];
	}

	WrittenGame _game{exampleDescription("v5_play.txt"), QUARN_TESTGAME_GAMES_DIR};
	Harness _h;
	Quarn::QuarnEngine *_vm = nullptr;
	QuarnDebugger *_d = nullptr;
};

TEST_F(QuarnDebuggerOnV5Play, CommandsPrintTheirLinesAndKeepOrCloseTheConsole) {
	const int actors = _vm->_numActors;
	// The text is a format: the number of actors is already in it, and the %d is left for
	// outOfRange to fill with the refused number.
	const std::string range = "Actor %d is out of range (range: 1 - " + std::to_string(actors) + ")\n";
	auto outOfRange = [&](int n) {
		char buf[128];
		snprintf(buf, sizeof(buf), range.c_str(), n);
		return std::string(buf);
	};
	struct Row {
		std::string line, want;
		bool stays;
	};
	// The lines run in this order on one engine, and the state they leave is checked after the
	// loop, so a new row can change what later rows and those checks see. Actor 0 passes the range
	// check, but the number of actors itself is refused, as the actors are counted from 0.
	const Row rows[] = {
	    {"actor -1 x 5", outOfRange(-1), true},
	    {"actor " + std::to_string(actors) + " x 5", outOfRange(actors), true},
	    {"actor 0 name", "Name of actor 0: (null)\n", true},
	    {"actor 1 x", "Actor[1].x = 0\n", true},
	    {"actor 1 y 110", "Actor[1].y = 110\n", true},
	    {"actor 1 ignoreboxes 2", "Actor[1].ignoreBoxes = 1\n", true},
	    {"actor 1 costume 9999",
	     "Costume not changed as 9999 exceeds max of " + std::to_string(_vm->_numCostumes) + "\n", true},
	    {"actor 1 costume -5", "Parameters of costume cannot be negative\n", true},
	    {"actor 1 anim -1", "Parameters of anim cannot be negative\n", true},
	    {"actor 1 animvar 2 -3", "Parameters of animvar cannot be negative\n", true},
	    {"actor 1 animvar 40 1", "Animation variable 40 is out of range (range: 0 - 26)\n", true},
	    {"actor 1 fly", "Unknown actor command 'fly'\n", true},
	    {"actor one x",
	     "Syntax: actor <actornum> <command> <parameter>\nValid commands: "
	     "animvar|anim|condmask|costume|_elevation|ignoreboxes|name|x|y\n",
	     true},
	    {"show stack", "Stack tracing on\n", true},
	    {"show sta", "Stack tracing on\n", true},
	    {"show st", "Unknown show parameter 'st'\nParameters are 'hex' for hex dumping and 'sta' for stack tracing\n",
	     true},
	    {"hide hex", "Script hex dumping off\n", true},
	    {"hide", "Syntax: hide <parameter>\n", true},
	    {"importres sound x.bin 5", "Unknown importres type 'sound'\n", true},
	    {"box 3 99",
	     "3: [0 x 136] [0 x 143] [639 x 136] [639 x 143], flags=0x00, mask=3, scale=255\n"
	     "99 is not a valid box!\n",
	     true},
	    {"imuse play 0", "Specify a music resource # from 1-255.\n", true},
	    {"imuse play tune", "Specify a music resource # from 1-255.\n", true},
	    {"imuse stop all", "Shutting down all music tracks.\n", true},
	    {"imuse panic", "AAAIIIEEEEEE!\nShutting down all music tracks\n", true},
	    {"quarn_vars[-1]",
	     "quarn_vars[-1] is out of range (array is " + std::to_string(_vm->_numVariables) + " elements big)\n", true},
	    {"quarn_vars[" + std::to_string(_vm->_numVariables) + "] 5",
	     "quarn_vars[" + std::to_string(_vm->_numVariables) + "] is out of range (array is " +
	         std::to_string(_vm->_numVariables) + " elements big)\n",
	     true},
	    {"room 9999", "Room 9999 is out of range (range: 0 - " + std::to_string(_vm->_numRooms - 1) + ")\n", true},
	    {"script 30000 run",
	     "Script 30000 is out of range (range: 1 - " +
	         std::to_string(_vm->_numGlobalScripts + Quarn::kNumLocalScriptOffsets - 1) + ")\n",
	     true},
	    {"script 1 dance", "Unknown script command 'dance'\nUse <kill/stop | run/start> as command\n", true},
	    {"savegame abc x", "Syntax: savegame <slotnum> <name>\n", true},
	    {"loadgame 7", "Slot 7 holds no save\n", true},
	    {"object 9999 name",
	     "Object 9999 is out of range (range: 1 - " + std::to_string(_vm->_numGlobalObjects) + ")\n", true},
	    {"object 100 name", "Name of object 100: shell\n", true},
	    {"cosdump -5", "Costume -5 does not have AKSQ block\n", true},
	    {"cosdump 1", "Costume 1 does not have AKSQ block\n", true},
	    {"grail", "Unknown command or variable\n", true},
	    {"continue", "", false},
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.line);
		// Starts as the opposite of what is wanted, so a value that was never written can't pass.
		bool stays = !row.stays;
		EXPECT_EQ(run(row.line, &stays), row.want);
		EXPECT_EQ(stays, row.stays);
	}
	const Quarn::Actor &ego = *_vm->_actors[1];
	EXPECT_EQ(ego._pos, Common::Point(0, 110)) << "x without a value is 0, y kept from the line after";
	EXPECT_TRUE(_vm->_showStack);
	EXPECT_FALSE(_vm->_hexdumpScripts);
	EXPECT_EQ(_vm->_currentRoom, 1) << "room 9999 changes nothing";
	EXPECT_NE(_vm->_saveLoadFlag, 1) << "savegame abc queues no save, not even to slot 0";
}

TEST_F(QuarnDebuggerOnV5Play, RoomVariablesSavesAndScriptsChangeTheGame) {
	EXPECT_EQ(run("quarn_roomresource 7"), "(int)quarn_roomresource = 7\n");
	EXPECT_EQ(_vm->_roomResource, 7);
	EXPECT_EQ(_vm->_currentRoom, 1) << "the longer name is its own variable";
	// Set to the current room's number again before the room commands below.
	_vm->_roomResource = 1;

	bool stays = false;
	EXPECT_EQ(run("savegame 3 test", &stays), "");
	EXPECT_TRUE(stays);
	// The command only queues the save: it sets the flag and the slot, which is what can be read
	// here, and the console stays open.
	EXPECT_EQ(_vm->_saveLoadFlag, 1);
	EXPECT_EQ(_vm->_saveLoadSlot, 3);

	EXPECT_EQ(run("room 2", &stays), "");
	// Going to a room closes the console, as running a script does further down, while killing a
	// script leaves it open.
	EXPECT_FALSE(stays);
	EXPECT_EQ(_vm->_currentRoom, 2);
	EXPECT_EQ(_vm->_actors[1]->_room, 2) << "the ego goes along";
	EXPECT_EQ(run("room"), "Current room: 2 [2] - use 'room <roomnum>' to switch\n");

	EXPECT_EQ(run("script 2 run", &stays), "");
	EXPECT_FALSE(stays);
	Quarn::ScriptSlot &slot = _vm->_slots[5];
	// The slot is emptied first, so that the columns not set here, such as fr, rec and cut, are
	// known to print as 0.
	slot = Quarn::ScriptSlot();
	slot.number = 42;
	slot.offset = 0x1a;
	slot.status = Quarn::ssPaused;
	slot.where = Quarn::WIO_GLOBAL;
	slot.freezeCount = 3;
	const std::string rule = "+-----------------------------------+\n";
	const std::string heading =
	    rule + "|# | num|offst|sta|typ|fr|rec|fc|cut|\n" + "+--+----+-----+---+---+--+---+--+---+\n";
	char row[64];
	// The offset 0x1a prints as five hex digits, 0001a. Status and place print as the numbers of
	// their enums, so they are taken from the enums rather than written out.
	snprintf(row, sizeof(row), "| 5|  42|0001a|%3d|%3d| 0|  0| 3|  0|\n", Quarn::ssPaused, Quarn::WIO_GLOBAL);
	// The whole table is compared, so slot 5 must be the only one listed, and the script started
	// above must no longer hold a slot.
	EXPECT_EQ(run("scripts"), heading + row + rule);
	EXPECT_EQ(run("script 42 kill", &stays), "");
	EXPECT_TRUE(stays);
	// A killed script loses its row, which leaves the heading and the closing rule.
	EXPECT_EQ(run("scripts"), heading + rule);
	// The number 150 passes the range check that refused 30000 in the test above, and is then
	// turned down because there is no code to run.
	EXPECT_EQ(run("script 150 run"), "Script 150 has no code here\n");
}

TEST_F(QuarnDebuggerOnV5Play, TablesOfActorsObjectsAndChannels) {
	const std::string actors = run("actors");
	// Only the frame, the row of actor 1 and the final newline are checked, not the values in the
	// columns.
	EXPECT_EQ(actors.substr(0, actors.find('\n') + 1),
	          "+----------------------------------------------------------------------------+\n");
	EXPECT_NE(actors.find("| 1|"), std::string::npos) << actors;
	EXPECT_EQ(actors.back(), '\n');

	const std::string objects = run("objects");
	EXPECT_NE(objects.find("| 100|shell       | 200| 112|   16|     8|"), std::string::npos) << objects;

	EXPECT_EQ(run("camera"), "Camera: cur (160,100) - dest (160,100) - accel (0,0) -- last (160,100)\n");
	// Box 0's row holds only the end byte 255.
	EXPECT_EQ(run("matrix"), "Walk matrix:\n0: \n1: [1-1=>1] [2-2=>2] [3-3=>3] \n2: [1-1=>1] [2-2=>2] [3-3=>3] \n"
	                         "3: [1-1=>1] [2-2=>2] [3-3=>3] \n");

	// DebugMan is shared by the whole program, so the channel gets a bit and a name of its own
	// here and is cleared at the end of the test.
	DebugMan.addDebugChannel(1u << 30, "zz-debugger-test", "A test channel");
	EXPECT_EQ(run("debug +zz-debugger-test"), "Enabled zz-debugger-test\n");
	EXPECT_NE(run("debug").find("+zz-debugger-test - A test channel (enabled)\n"), std::string::npos);
	EXPECT_EQ(run("debug -zz-debugger-test"), "Disabled zz-debugger-test\n");
	const std::string usage = "Usage: debug [+CHANNEL|-CHANNEL]\nEnables or disables the given debug channel.\n"
	                          "When used without parameters, lists all available debug channels and their status.\n";
	// An unknown channel and a known one without a sign both get the usage text and switch
	// nothing.
	EXPECT_EQ(run("debug +no-such-channel"), usage);
	EXPECT_EQ(run("debug zz-debugger-test"), usage);

	// debugChannel prints only an enabled channel, cut to 1023 characters.
	const std::string longText(2000, 'a');
	// The channel is still off from the "debug -" line above, so the first call must print
	// nothing.
	_h.system().clearLog();
	Quarn::debugChannel(1u << 30, "%s", longText.c_str());
	EXPECT_EQ(debugOutput(_h), "");
	DebugMan.enableDebugChannel(1u << 30);
	Quarn::debugChannel(1u << 30, "%s", longText.c_str());
	// Of the 2000 characters 1023 are left, and the newline is added after the cut, for 1024 in
	// all.
	EXPECT_EQ(debugOutput(_h), std::string(1023, 'a') + "\n");
	DebugMan.clearEngineDebugChannels();
}

struct Leaving : QuarnDebugger {
	using QuarnDebugger::QuarnDebugger;
	// Makes the protected hook callable, so that leaving can be tested without opening a console.
	void leave() { postEnter(); }
};

TEST_F(QuarnDebuggerOnV5Play, LeavingTheConsoleSetsDebugModeByTheRule) {
	// Debug mode is on when the level is 0 or more or when there is a boot parameter: level 0 is
	// enough with parameter 0, and parameter 5 is enough with level -1.
	struct Row {
		int bootParam, level;
		bool want;
	} rows[] = {{0, -1, false}, {0, 0, true}, {5, -1, true}};
	// The level is a global of the program, so it is put back after the loop for the tests that
	// follow.
	const int level = g_debugLevel;
	for (const Row &row : rows) {
		_vm->_bootParam = row.bootParam;
		g_debugLevel = row.level;
		// Set to the wrong value first, so that a hook which does nothing fails in each row.
		_vm->_debugMode = !row.want;
		Leaving(_vm).leave();
		EXPECT_EQ(_vm->_debugMode, row.want) << row.bootParam << " " << row.level;
	}
	g_debugLevel = level;
}

TEST_F(QuarnDebuggerOnV5Play, ImportresChecksTheFileBeforeAScriptSlotRunsIt) {
	// The files lie in a folder of the search path, which lists it when it is added.
	char tmpl[] = "/tmp/quarn-importres-XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	const std::string dir = tmpl;
	auto file = [&](const std::string &name, const std::vector<byte> &bytes) {
		std::ofstream(dir + "/" + name, std::ios::binary).write((const char *)bytes.data(), bytes.size());
		return name;
	};
	// Makes a script block whose stated length and real size can differ. The length is written
	// high byte first after the tag: block(11, 10) states 11 bytes in a file of 10, one past its
	// end.
	auto block = [](uint32 length, size_t total) {
		std::vector<byte> b = {
		    'S', 'C', 'R', 'P', (byte)(length >> 24), (byte)(length >> 16), (byte)(length >> 8), (byte)length};
		// The tag and the length take 8 bytes, so a total of 10 leaves room for two stop opcodes.
		b.resize(total, 0xA0); // stopObjectCode
		return b;
	};
	const std::string good = file("good.bin", block(10, 10));
	// want is only the start of the output, since the messages go on with the file's path or with
	// numbers. An empty want matches any output, so the two imports that succeed are proved by the
	// resources read after the loop.
	struct Row {
		std::string line, want;
	} rows[] = {
	    {"importres script " + good + " 2", ""},
	    {"importres scrap " + good + " 3", ""},
	    {"importres script " + file("zero.bin", block(0, 10)) + " 1", "The length of "},
	    {"importres script " + file("huge.bin", block(0xFFFFFFF0u, 10)) + " 1", "The length of "},
	    {"importres script " + file("past.bin", block(11, 10)) + " 1", "The length of "},
	    {"importres script " + file("tiny.bin", {'S', 'C', 'R'}) + " 1", "The length of "},
	    {"importres script " + good + " 9999", "Script 9999 is out of range"},
	    {"importres script none.bin 1", "Could not open file "},
	};
	// This has to stay below the rows, because building them is what writes the files. A file
	// written later would not be in the folder's listing.
	SearchMan.addDirectory("importres", Common::Path(dir.c_str()), 20);
	// Taken before the loop, as the files with bad lengths are all aimed at script 1.
	const int bootSize = _vm->getResourceSize(Quarn::rtScript, 1);
	for (const Row &row : rows) {
		SCOPED_TRACE(row.line);
		EXPECT_EQ(run(row.line).substr(0, row.want.size()), row.want);
	}
	for (int n : {2, 3}) {
		ASSERT_EQ(_vm->getResourceSize(Quarn::rtScript, n), 10) << n;
		// The last byte of the block, so the file arrived whole and not just with the right size.
		EXPECT_EQ(_vm->getResourceAddress(Quarn::rtScript, n)[9], 0xA0);
	}
	EXPECT_EQ(_vm->getResourceSize(Quarn::rtScript, 1), bootSize) << "a refused file leaves the script alone";
	// The search path outlives the test, so the folder is taken out of it before it is deleted.
	SearchMan.remove("importres");
	std::filesystem::remove_all(dir);
}

TEST_F(QuarnDebuggerOnV5Play, RandomPlaysStayInsideTheSoundTable) {
	// With four sounds the numbers 1 to 3 are allowed. If 0 or 4 could be drawn, a thousand plays
	// would almost surely show it.
	_vm->_numSounds = 4;
	for (int i = 0; i < 1000; i++) {
		const std::string out = run("imuse play random");
		int number = -1;
		// The number stands on the second line of the output. If there is no newline, find gives
		// npos, and adding 1 wraps to 0, so the text is read from its start.
		ASSERT_EQ(sscanf(out.substr(out.find('\n') + 1).c_str(), "Attempted to start music %d.", &number), 1) << out;
		ASSERT_GE(number, 1);
		ASSERT_LT(number, 4);
	}
}

// ---- Fills ----

TEST_F(QuarnDebuggerOnV5Play, BoxFillsAreTheBoxesInRingColours) {
	// The first fill after the boot, so it takes colour 1, the first of the ring.
	run("box 1");
	// On the screen at once.
	auto shownAt = [&](int x, int y) {
		const RGBPicture screen = _h.screenPicture();
		const size_t at = ((size_t)(16 + y) * screen.width + x) * 3;
		return std::vector<uint8_t>(screen.rgb.begin() + at, screen.rgb.begin() + at + 3);
	};
	// The palette holds three bytes a colour, so colour 1 lies at bytes 3 to 5.
	const std::vector<uint8_t> one(_vm->_currentPalette + 3, _vm->_currentPalette + 6);
	EXPECT_EQ(shownAt(40, 120), one);
	// These points lie on the top edge, inside and near the bottom of box 1. Row 95, just above
	// it, must not have the colour.
	EXPECT_EQ(roomPixel(0, 96), 1);
	EXPECT_EQ(roomPixel(160, 120), 1);
	EXPECT_EQ(roomPixel(300, 136), 1);
	EXPECT_NE(roomPixel(160, 95), 1);
	run("box 3");
	EXPECT_EQ(roomPixel(100, 140), 2) << "the next box takes the next colour";

	// The two boxes have taken two colours. The loop uses up the rest of the ring, so the next
	// call must begin again at 1.
	for (int i = 2; i < QuarnDebugger::kNumDebugColors; i++)
		_d->nextDebugColor();
	EXPECT_EQ(_d->nextDebugColor(), 1) << "the 33rd outline";
}

TEST_F(QuarnDebuggerOnV5Play, FillsClipToTheVisibleStripsAndTheBuffer) {
	// Both ends of a span are filled: 8 x 2 to 8 x 5.
	const Common::Point span[4] = {{16, 100}, {40, 100}, {40, 102}, {16, 102}};
	Quarn::fillQuad(_vm, span, 200);
	// Both end columns belong to the span: 16 to 40 is 25 pixels, and 15 and 41 stay as they were.
	EXPECT_EQ(roomPixel(16, 101), 200);
	EXPECT_EQ(roomPixel(40, 101), 200);
	EXPECT_NE(roomPixel(15, 101), 200);
	EXPECT_NE(roomPixel(41, 101), 200);

	// Left of the first visible strip nothing is filled.
	const int first = _vm->_firstVisibleStrip;
	// A strip is 8 pixels wide, so strip 10 begins at x = 80 and the whole rectangle lies to the
	// left of it.
	_vm->_firstVisibleStrip = 10;
	_d->drawRect(0, 60, 79, 4, 201);
	// Put back before anything is checked, so the fills below work with the real strip.
	_vm->_firstVisibleStrip = first;
	for (int x = 0; x < 80; x++)
		ASSERT_NE(roomPixel(x, 61), 201) << x;

	// Rows past the room area's buffer, and a ring whose rows cross it an odd number of times.
	const Common::Point low[4] = {{0, 186}, {100, 186}, {100, 199}, {0, 199}};
	// Nothing is read back for this ring or for the spike: they only have to return. The single
	// point after them is checked.
	Quarn::fillQuad(_vm, low, 12);
	const Common::Point spike[4] = {{10, 10}, {30, 10}, {20, 10}, {20, 40}};
	Quarn::fillQuad(_vm, spike, 12);
	// A ring with all its corners in one place still fills that one pixel.
	const Common::Point point[4] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
	Quarn::fillQuad(_vm, point, 12);
	EXPECT_EQ(roomPixel(5, 5), 12);
}

// ---- Costume-script dump ----

std::vector<std::string> dumpLines(Harness &h, QuarnDebugger &d, const std::vector<byte> &aksq) {
	h.system().clearLog();
	// The payload goes in without its block header, so the offsets printed in brackets count from
	// the first opcode.
	d.dumpCostumeScript(aksq.data(), (uint32)aksq.size());
	std::vector<std::string> lines;
	std::string line;
	for (char c : debugOutput(h)) {
		line += c;
		if (c == '\n') {
			lines.push_back(line);
			line.clear();
		}
	}
	// An opcode that ends the dump with a warning leaves its line without a newline. That line is
	// kept as it is, which is why such rows want a text with no newline at the end.
	if (!line.empty())
		lines.push_back(line);
	return lines;
}

TEST_F(QuarnDebuggerOnV5Play, CosdumpPrintsEachFamilyAndStopsInsideThePayload) {
	typedef std::vector<std::string> Lines;
	// An opcode is one byte below 0x80, otherwise two with the high byte first, while its 16-bit
	// operands have the low byte first: FE FF is -2. In the first row C0 10 takes 5 bytes and C0
	// 72 takes 7, so the third line begins at 000c.
	struct Row {
		const char *name;
		// A limb is x, y and an offset of one byte, or of two when the first is 0x80 or more: 81
		// 02 is 0x8102, or 33026. In the second row the limbs take 5 and 6 bytes after the opcode
		// and the count, so the next opcode stands at 14, 000e.
		std::vector<byte> aksq;
		// A masked draw has one byte of mask, one for the number of conditions, then the
		// conditions. In the row whose offsets run past, the two offsets would need four bytes
		// from the first condition on, and only 7, 8 and 0 are left.
		Lines want;
		// Set for opcodes that can't be decoded, where the dump gives up. Running out of bytes
		// prints TRUNCATED instead and warns of nothing.
		bool warns;
	} rows[] = {
	    {"fixed operands",
	     {0xC0, 0x10, 0xFE, 0xFF, 7, 0xC0, 0x72, 0x34, 0x12, 3, 0x05, 0x00, 0xC0, 0x45, 9, 1, 2, 0xC0, 0x01},
	     {"[0000] (c010) VAR[7] = -2\n", "[0005] (c072) IF VAR[3] < 5 GOTO [1234]\n",
	      "[000c] (c045) USER CONDITION 1 = VAR[2] GOTO [0009] \n", "[0011] (c001) RETURN\n"},
	     false},
	    {"draws and limbs",
	     {0xC0, 0x20, 2, 1, 0, 2, 0, 5, 0xFF, 0xFF, 0xFE, 0xFF, 0x81, 0x02, 0xC0, 0x25, 3, 0, 0xFC, 0xFF, 0},
	     {"[0000] (c020) DRAW:\n", "\tOFFSET 5 POS 1,2\n", "\tEXTENDED OFFSET 33026 POS -1,-2\n",
	      "[000e] (c025) DRAW AT OFFSET 3, -4:\n"},
	     false},
	    {"masked draw without conditions",
	     {0xC0, 0x21, 0x10, 0, 1, 4, 0, 5, 0, 9},
	     {"[0000] (c021) CONDITION MASK DRAW [0010] []\n", "\tOFFSET 9 POS 4,5\n"},
	     false},
	    // Its offsets and limb count lie over the conditions: 0x0807, 0, one limb.
	    {"masked draw at an offset with conditions",
	     {0xC0, 0x22, 0x02, 2, 7, 8, 0, 0, 1, 3, 0, 4, 0, 5, 0xC0, 0x01},
	     {"[0000] (c022) CONDITION MASK DRAW [0002] [7, 8] AT OFFSET 2055, 0:\n", "\tOFFSET 5 POS 3,4\n",
	      "[000e] (c001) RETURN\n"},
	     false},
	    {"masked draw whose offsets run past", {0xC0, 0x22, 0x02, 2, 7, 8, 0}, {"[0000] (c022) TRUNCATED\n"}, false},
	    {"a first byte below 0x80", {0x10, 0xC0, 0x01}, {"[0000] (0010) "}, true},
	    {"an opcode outside the table", {0xC0, 0x02}, {"[0000] (c002) "}, true},
	    {"operands past the payload", {0xC0, 0x70, 1, 2}, {"[0000] (c070) TRUNCATED\n"}, false},
	    {"a limb past the payload",
	     {0xC0, 0x20, 2, 0, 0, 0, 0, 1},
	     {"[0000] (c020) DRAW:\n", "\tOFFSET 1 POS 0,0\n", "TRUNCATED\n"},
	     false},
	    {"a lone opcode byte", {0xC0}, {"[0000] (00c0) TRUNCATED\n"}, false},
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		EXPECT_EQ(dumpLines(_h, *_d, row.aksq), row.want);
		const std::vector<std::string> warnings = _h.warnings();
		// dumpLines clears the log before each dump, so a warning from one row is not counted
		// again in the next.
		EXPECT_EQ(warnings.size(), row.warns ? 1u : 0u);
		if (row.warns && !warnings.empty())
			EXPECT_EQ(warnings[0], "DEFAULT OP, breaking...");
	}
}

TEST_F(QuarnDebuggerOnV5Play, CosdumpFindsTheAksqBlockOfACostume) {
	AkosBytes akos;
	// A block of another kind comes first, so the command has to step over it to reach AKSQ.
	akos.block("AKHD", std::vector<byte>(8, 0));
	akos.block("AKSQ", {0xC0, 0xFF});
	const std::vector<byte> &bytes = akos.finish();
	// Costume 1 must lie inside the table before a resource is put there.
	ASSERT_LT(1, _vm->_numCostumes);
	byte *res = _vm->_res->createResource(Quarn::rtCostume, 1, (uint32)bytes.size());
	ASSERT_NE(res, nullptr);
	memcpy(res, bytes.data(), bytes.size());
	// The size is that of the payload alone, the two bytes of the opcode.
	EXPECT_EQ(run("cosdump 1"), "DUMP COSTUME SCRIPT 1 (size 2)\n[0000] (c0ff) STOP\n");
	// The number of costumes is itself refused, as the costumes are counted from 0.
	EXPECT_EQ(run("cosdump " + std::to_string(_vm->_numCostumes)), "Costume " + std::to_string(_vm->_numCostumes) +
	                                                                   " is out of range (range: 1 - " +
	                                                                   std::to_string(_vm->_numCostumes) + ")\n");
	EXPECT_EQ(run("cosdump"), "Syntax: cosdump <num>\n");
}

// ---- The commands of two games ----

TEST(QuarnDebuggerGames, GrailAndDraftsReadTheirVariables) {
	{
		Harness h;
		Quarn::QuarnEngine &vm = h.createEngine(Harness::record(3, 0, Common::kPlatformDOS, 0, Quarn::GID_INDY3));
		// These engines are created but never run, so the debugger is built by hand and the
		// variables it reads are set directly.
		QuarnDebugger d(&vm);
		vm._currentRoom = 12;
		EXPECT_EQ(runLine(h, d, "grail"), "Command only works in room 86\n");
		vm._currentRoom = 86;
		vm._quarnVars[253] = 4;
		EXPECT_EQ(runLine(h, d, "grail"), "Real Grail is Grail #4\n");
		// Variable 253 holds the number. A value of 4 is printed, while 11 is not taken for a
		// Grail.
		vm._quarnVars[253] = 11;
		EXPECT_EQ(runLine(h, d, "grail"), "Couldn't find the Grail number\n");
		// Each command exists only in its own game. Here drafts is as unknown as grail was in the
		// v5 game above.
		EXPECT_EQ(runLine(h, d, "drafts"), "Unknown command or variable\n");
	}
	{
		Harness h;
		Quarn::QuarnEngine &vm = h.createEngine(Harness::record(3, 0, Common::kPlatformDOS, 0, Quarn::GID_LOOM));
		QuarnDebugger d(&vm);
		// The drafts begin at variable 50, and 122 is the highest index used below.
		ASSERT_GT(vm._numVariables, 50 + 72);
		// Three bits a note, lowest first: the digits 0, 1, 0 and 7 print as c, d, c and C. The
		// bit 0x4000 prints as U, and learning adds 0x2000, which prints as K.
		vm._quarnVars[50] = 0x4000 | (7 << 9) | (1 << 3);
		EXPECT_EQ(runLine(h, d, "drafts learn"), "Learned all drafts and notes.\n");
		EXPECT_EQ(vm._quarnVars[50 + 72], 8);
		// With a further word after learn the command prints the list instead, and the K in it
		// comes from the learning above.
		const std::string list = runLine(h, d, "drafts learn now");
		EXPECT_EQ(list.substr(0, list.find('\n') + 1), "50 Opening         cdcC KU\n");
		EXPECT_NE(list.find("80 Transcendence   cccc K \n"), std::string::npos) << list;

		// Fifty variables hold no drafts: nothing is read or written past them.
		const int count = vm._numVariables;
		// Only the count is lowered, not the array, so variable 50 is now the first one out of
		// range but can still be read below.
		vm._numVariables = 50;
		EXPECT_EQ(runLine(h, d, "drafts learn"), "The game has only 50 variables\n");
		vm._numVariables = count;
		// The value the first learning left: 0x4E08 with 0x2000 added, or 0x6E08.
		EXPECT_EQ(vm._quarnVars[50], 0x6000 | (7 << 9) | (1 << 3));
	}
}

} // namespace
