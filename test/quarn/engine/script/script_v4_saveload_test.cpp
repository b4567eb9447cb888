// The save instructions of the old games' own save screens on the script rig: the result
// codes, the slot numbering of each version, a load in and out of the save room, the names of
// saves in string resources, the save-vars file name, the IQ-points file, and the bad input
// they stop at.

#include "script_rig.h"
#include "script_v5_rows.h"

#include "engines/quarn/quarn_v2.h"
#include "engines/quarn/quarn_v3.h"
#include "engines/quarn/resource/resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using QuarnTest::contains;
using QuarnTest::Harness;
using QuarnTest::ScriptRig;
using namespace Quarn;

namespace {

int var(ScriptRig &rig, int n) {
	return rig.vm()._quarnVars[n];
}

std::string saveName(int slot) {
	return QuarnEngine::makeSavegameName(Harness::kTarget, slot, false).c_str();
}

// A rig whose engine saves and loads: the version's variable layout and string resources.
void prepare(ScriptRig &rig) {
	rig.prepareActorsAndObjects();
	QuarnEngine &vm = rig.vm();
	vm._numArray = 50;
	vm._res->allocResTypeData(rtString, 0, 50, kResModeDynamic);
	vm._currentRoom = 50;
	vm._roomResource = 0; // no room's data for a load to check
}

byte *makeString(ScriptRig &rig, int n, const std::string &text, int size) {
	byte *p = rig.vm()._res->createResource(rtString, (ResId)n, (uint32)size);
	memset(p, 0, (size_t)size);
	memcpy(p, text.data(), MIN<size_t>(text.size(), (size_t)size));
	return p;
}

TEST(ScriptOldSaves, ResultCodes) {
	const struct {
		const char *name;
		int version;
		byte id;
		const char *code;
		int result;
	} rows[] = {
	    {"slot count", 2, Harness::kTestGameIdByte, "saveLoadGame r:V30, B:0x00", 100},
	    {"0x20 in version 4", 4, Harness::kTestGameIdByte, "saveLoadGame r:V30, B:0x20", 1},
	    {"0x20 in version 3", 3, Harness::kTestGameIdByte, "saveLoadGame r:V30, B:0x20", 3},
	    {"an empty slot", 2, Harness::kTestGameIdByte, "saveLoadGame r:V30, B:0xC3", 7},
	    {"version 4 does not save", 4, Harness::kTestGameIdByte, "saveLoadGame r:V30, B:0x83", 2},
	    {"a version-3 save without its name", 3, Harness::kTestGameIdByte, "saveLoadGame r:V30, B:0x83", 2},
	    {"a load of an empty slot", 2, Harness::kTestGameIdByte, "saveLoadGame r:V30, B:0x43", 5},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		ScriptRig rig(row.version, 0, row.id);
		prepare(rig);
		EXPECT_EQ(rig.runAs(2, std::string(row.code) + "\nstopObjectCode"), "");
		EXPECT_EQ(var(rig, 30), row.result);
		EXPECT_FALSE(rig.harness().saves().has(saveName(3))) << "nothing saved";
		EXPECT_FALSE(rig.vm()._gameMenuActive);
	}
}

TEST(ScriptOldSaves, EachVersionNumbersItsSlots) {
	// Versions up to 2 count from 0 in the operand, 3 and 4 from 1.
	const struct {
		int version;
		int saved;
		int result;
	} rows[] = {{2, 2, 6}, {2, 1, 7}, {3, 1, 6}, {3, 2, 7}};
	for (const auto &row : rows) {
		SCOPED_TRACE(std::to_string(row.version) + " " + std::to_string(row.saved));
		ScriptRig rig(row.version);
		prepare(rig);
		rig.harness().putSave(row.saved, "kept");
		EXPECT_EQ(rig.runAs(2, "saveLoadGame r:V30, B:0xC1\nstopObjectCode"), "");
		EXPECT_EQ(var(rig, 30), row.result);
	}
}

TEST(ScriptOldSaves, AVersionTwoSaveLoadsInTheSaveRoomElseTheGameBootsFromIt) {
	for (int room : {50, 7}) {
		SCOPED_TRACE(room);
		ScriptRig rig(2);
		prepare(rig);
		QuarnEngine &vm = rig.vm();
		vm._currentRoom = (byte)room;
		vm._quarnVars[40] = 11;
		EXPECT_EQ(rig.runAs(2, "saveLoadGame r:V30, B:0x81\nstopObjectCode"), "");
		EXPECT_EQ(var(rig, 30), 0);
		ASSERT_TRUE(rig.harness().saves().has(saveName(2)));
		Common::String description;
		EXPECT_TRUE(vm.getSavegameName(2, description));
		EXPECT_EQ(description, "Game B");

		// The boot script stands on a hooked byte that counts its runs.
		int boots = 0;
		rig.harness().opcodeHook = [&] {
			++boots;
			vm.stopObjectCode();
		};
		rig.harness().bindOpcodeHook(0xEE);
		rig.setScript(1, "db 0xEE");
		vm._quarnVars[40] = 12;
		vm._currentRoom = 51;
		EXPECT_EQ(rig.runAs(2, "saveLoadGame r:V31, B:0x41\nmove V32, 1\nstopObjectCode"), "");
		EXPECT_EQ(var(rig, 40), 11) << "the saved state";
		EXPECT_EQ(var(rig, 31), room == 50 ? 3 : 0) << "elsewhere no result is stored";
		EXPECT_EQ(boots, room == 50 ? 0 : 1);
		EXPECT_EQ(vm._afterLoadFixupPending, room != 50);
		EXPECT_FALSE(vm._gameMenuActive);
	}
}

TEST(ScriptOldSaves, ABootScriptThatLoadsAgainIsRefused) {
	// The boot script saves once, then loads outside the save room: the load runs it again, which
	// loads again.
	ScriptRig rig(2);
	prepare(rig);
	rig.vm()._currentRoom = 7;
	const std::string fatal = rig.runAs(1, "isNotEqual V5, 1, again\nassignVarByte V5, 1\n"
	                                       "saveLoadGame r:V30, B:0x81\nagain:\nsaveLoadGame r:V31, B:0x41\n"
	                                       "stopObjectCode");
	EXPECT_TRUE(contains(fatal, "o4_saveLoadGame: the boot script of a load loads again")) << fatal;
}

TEST(ScriptOldSaves, AVersionThreeSaveIsNamedByItsStringResource) {
	ScriptRig rig(3);
	prepare(rig);
	makeString(rig, 10, "Docks", 32);
	EXPECT_EQ(rig.runAs(2, "saveLoadGame r:V30, B:0x81\nstopObjectCode"), "");
	EXPECT_EQ(var(rig, 30), 0);
	Common::String description;
	EXPECT_TRUE(rig.vm().getSavegameName(1, description));
	EXPECT_EQ(description, "Docks");
}

TEST(ScriptOldSaves, AVersionThreeLoadOf0x41IsSlotOne) {
	// Slot 2 holds a save, slot 1 none: the rename before the load fails with its warning, and
	// the load of slot 1 with its result.
	ScriptRig rig(3);
	prepare(rig);
	makeString(rig, 10, "Harbour", 32);
	rig.harness().putSave(2, "second");
	EXPECT_EQ(rig.runAs(2, "saveLoadGame r:V31, B:0x41\nstopObjectCode"), "");
	EXPECT_EQ(var(rig, 31), 5);
	bool warned = false;
	for (const std::string &w : rig.harness().warnings())
		warned = warned || w == "o4_saveLoadGame: Couldn't change savegame name";
	EXPECT_TRUE(warned);
}

TEST(ScriptOldSaves, ManiacOfVersionOneKnowsTwoParameters) {
	ScriptRig rig(1, 0, GID_MANIAC);
	prepare(rig);
	EXPECT_EQ(rig.runAs(2, "saveLoadGame r:V30, B:2\nstopObjectCode"), "");
	EXPECT_EQ(var(rig, 30), 0);
	Common::String description;
	EXPECT_TRUE(rig.vm().getSavegameName(1, description));
	EXPECT_EQ(description, "Game A");
	EXPECT_TRUE(contains(rig.runAs(2, "saveLoadGame r:V30, B:3\nstopObjectCode"), "o4_saveLoadGame: unknown param 3"));
	ScriptRig other(2);
	prepare(other);
	EXPECT_TRUE(contains(other.runAs(2, "saveLoadGame r:V30, B:0x61\nstopObjectCode"),
	                     "o4_saveLoadGame: unknown subopcode 96"));
}

TEST(ScriptOldSaves, LoadVarsNamesTheSavesInStringResources) {
	ScriptRig rig(4);
	prepare(rig);
	rig.harness().putSave(1, "a@b\tc");
	rig.harness().putSave(3, "third save");
	for (int n : {3, 4, 5})
		makeString(rig, n, "old", 8);
	EXPECT_EQ(rig.runAs(2, "saveLoadVars b:2, sub:2, B:3, B:5, sub:0\nmove V100, 1\nstopObjectCode"), "");
	EXPECT_EQ(var(rig, 100), 1);
	EXPECT_STREQ((const char *)rig.vm().getStringAddress(3), "a_b_c");
	EXPECT_STREQ((const char *)rig.vm().getStringAddress(4), "") << "slot 2 is empty";
	EXPECT_STREQ((const char *)rig.vm().getStringAddress(5), "third ") << "cut to the resource less 2";
	// A range beyond the string resources names nothing and stops at nothing.
	EXPECT_EQ(rig.runAs(2, "saveLoadVars b:2, sub:2, B:45, B:60, sub:0\nstopObjectCode"), "");
}

TEST(ScriptOldSaves, TheSaveVarsNameIsCutAt255) {
	ScriptRig rig(4);
	prepare(rig);
	QuarnEngine_v4 &vm = static_cast<QuarnEngine_v4 &>(rig.vm());
	const std::string name(300, 'n');
	EXPECT_EQ(rig.runAs(2, "saveLoadVars b:1, sub:3, s:\"" + name + "\", sub:4\nmove V100, 1\nstopObjectCode"), "");
	EXPECT_EQ(var(rig, 100), 1) << "the whole name is passed";
	EXPECT_EQ(strlen(vm._saveLoadVarsFilename), 255u);
	EXPECT_EQ(rig.runAs(2, "saveLoadVars b:1, sub:31\nstopObjectCode"), "");
	EXPECT_EQ(vm._saveLoadVarsFilename[0], 0);
}

TEST(ScriptOldSaves, IQPointsMergeIntoTheSeriesFile) {
	for (Common::Platform platform : {Common::kPlatformDOS, Common::kPlatformMacintosh}) {
		const bool mac = platform == Common::kPlatformMacintosh;
		SCOPED_TRACE(mac ? "Macintosh" : "DOS");
		ScriptRig rig(3, 0, GID_INDY3, platform);
		prepare(rig);
		QuarnEngine_v4 &vm = static_cast<QuarnEngine_v4 &>(rig.vm());
		byte *episode = makeString(rig, 7, "", 73);
		episode[0] = 0x40;
		episode[1] = 3;
		std::string series(73, '\0');
		series[0] = 5;
		series[1] = 2;
		const std::string file = std::string(Harness::kTarget) + ".iq";
		rig.harness().saves().put(file, series);
		vm.updateIQPoints();
		EXPECT_EQ(var(rig, 245), 5 + 3);
		EXPECT_EQ(episode[0], mac ? 0x40 : 5);
		if (mac)
			EXPECT_EQ(var(rig, 244), 3);
		const std::string merged = rig.harness().saves().get(file);
		ASSERT_EQ(merged.size(), 73u);
		EXPECT_EQ(merged[0], 5);
		EXPECT_EQ(merged[1], 3);

		// A zeroed series keeps only the episode's own points.
		vm.zeroSeriesIQPoints();
		EXPECT_EQ(var(rig, 245), mac ? 3 : 3 + 5);
	}
}

} // namespace
