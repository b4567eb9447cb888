// The version-6 verb instructions on the script rig: the verb chosen by id and its slot, a new
// verb in its own or the first free slot, each setting, names from the code and from string
// arrays, parking and bringing back, the look-ups, and the bad input they refuse.

#include "engines/quarn/input/verbs.h"
#include "engines/quarn/quarn_v6.h"
#include "engines/quarn/resource/resource.h"
#include "recording_verb_canvas.h"
#include "script_rig.h"

#include <gtest/gtest.h>

#include <cstring>

using QuarnTest::RecordingVerbCanvas;
using QuarnTest::ScriptRig;
using namespace Quarn;

namespace {

bool contains(const std::string &text, const std::string &part) {
	return text.find(part) != std::string::npos;
}

struct VerbRig {
	explicit VerbRig(int heversion = 0) : rig(6) {
		rig.prepareActorsAndObjects();
		QuarnEngine &vm = rig.vm();
		vm._game.heversion = (byte)heversion;
		vm._currentRoom = vm._roomResource = 1;
		vm._numVerbs = 10;
		vm._res->allocResTypeData(rtVerb, 0, 10, kResModeDynamic);
		vm.resetVerbs();
		vm.setVerbCanvas(new RecordingVerbCanvas(vm));
		vm._numArray = 8;
		vm._res->allocResTypeData(rtString, 0, 8, kResModeDynamic);
	}
	QuarnEngine_v6 &vm() { return static_cast<QuarnEngine_v6 &>(rig.vm()); }
	std::string run(const std::string &source, int number = 1) {
		vm()._quarnVars[100] = 0;
		vm()._quarnStackPos = 0;
		const std::string err = rig.runAs(number, source + "\npushByte 1\nwriteWordVar V100\nstopObjectCode");
		if (!err.empty())
			return err;
		if (vm()._quarnVars[100] != 1)
			return "the mark did not run";
		return vm()._quarnStackPos ? "the stack is not level" : "";
	}
	int result(const std::string &source) {
		EXPECT_EQ(run(source + "\nwriteWordVar V101"), "") << source;
		return vm()._quarnVars[101];
	}
	VerbSlot &slot(int n) { return vm()._verbs[n]; }
	std::string name(int n) {
		const byte *p = vm().getResourceAddress(rtVerb, n);
		return p ? std::string((const char *)p) : "<none>";
	}
	ScriptRig rig;
};

std::string select(int verb) {
	return "pushWord " + std::to_string(verb) + "\nverbOps sub:196\n";
}

TEST(V6Verbs, ANewVerbTakesItsOwnOrTheFirstFreeSlot) {
	VerbRig v;
	v.slot(1).verbid = 50;
	v.slot(3).verbid = 60;
	v.slot(3).color = 9;
	v.slot(3).curRect = Common::Rect(10, 20, 30, 40);
	v.slot(3).bkcolor = 4;
	// A new id selects slot 0; 132 takes slot 2 and works on it from then on.
	ASSERT_EQ(v.run(select(70) + "verbOps sub:132\npushByte 5\nverbOps sub:126"), "");
	EXPECT_EQ(v.vm()._verbOpsVerb, 70);
	EXPECT_EQ(v.vm()._verbOpsSlot, 2);
	EXPECT_EQ(v.slot(2).verbid, 70);
	EXPECT_EQ(v.slot(2).color, 5);
	EXPECT_EQ(v.slot(2).dimcolor, 8);
	EXPECT_EQ(v.slot(2).curmode, kVerbHidden);
	// An id that stands already: 132 sets its own slot afresh, keeping rectangle and background.
	ASSERT_EQ(v.run(select(60) + "verbOps sub:132"), "");
	EXPECT_EQ(v.vm()._verbOpsSlot, 3);
	EXPECT_EQ(v.slot(3).color, 2);
	EXPECT_EQ(v.slot(3).curRect, Common::Rect(10, 20, 30, 40));
	EXPECT_EQ(v.slot(3).bkcolor, 4);
	// The choice outlives the script.
	ASSERT_EQ(v.run("pushByte 12\nverbOps sub:127", 2), "");
	EXPECT_EQ(v.slot(3).hicolor, 12);

	for (int i = 4; i < 10; ++i)
		v.slot(i).verbid = (uint16)(100 + i);
	EXPECT_TRUE(contains(v.run(select(80) + "verbOps sub:132"), "Too many verbs"));
}

TEST(V6Verbs, SettingsOfTheChosenSlot) {
	VerbRig v;
	v.slot(2).verbid = 40;
	ASSERT_EQ(v.run(select(40) + "pushByte 3\nverbOps sub:126\npushByte 4\nverbOps sub:127\n"
	                             "pushWord 120\npushByte 150\nverbOps sub:128\nverbOps sub:129\n"
	                             "pushByte 6\nverbOps sub:133\npushByte 65\nverbOps sub:135\nverbOps sub:136\n"
	                             "pushByte 7\nverbOps sub:140\nverbOps sub:125, s:\"Open\"\nverbOps sub:255"),
	          "");
	const VerbSlot &s = v.slot(2);
	EXPECT_EQ(s.color, 3);
	EXPECT_EQ(s.hicolor, 4);
	EXPECT_EQ(s.curRect.left, 120);
	EXPECT_EQ(s.origLeft, 120);
	EXPECT_EQ(s.curRect.top, 150);
	EXPECT_EQ(s.curmode, kVerbActive);
	EXPECT_EQ(s.dimcolor, 6);
	EXPECT_EQ(s.key, 65);
	EXPECT_TRUE(s.center);
	EXPECT_EQ(s.bkcolor, 7);
	EXPECT_EQ(s.type, kTextVerbType);
	EXPECT_EQ(v.name(2), "Open");
	ASSERT_EQ(v.run("verbOps sub:134"), "");
	EXPECT_EQ(s.curmode, kVerbDimmed);
	ASSERT_EQ(v.run("verbOps sub:130"), "");
	EXPECT_EQ(s.curmode, kVerbHidden);
	ASSERT_EQ(v.run("verbOps sub:131"), "");
	EXPECT_EQ(s.verbid, 0);

	// Version-6 HE names the verb to delete.
	VerbRig he(60);
	he.slot(2).verbid = 40;
	he.slot(5).verbid = 41;
	ASSERT_EQ(he.run(select(40) + "pushByte 41\nverbOps sub:131"), "");
	EXPECT_EQ(he.slot(2).verbid, 40);
	EXPECT_EQ(he.slot(5).verbid, 0);
}

TEST(V6Verbs, NamesFromStringArrays) {
	VerbRig v;
	v.slot(2).verbid = 40;
	v.slot(2).type = kImageVerbType;
	v.slot(2).imgindex = 9;
	QuarnEngine_v6 &vm = v.vm();
	byte *cell = vm.defineArray(200, QuarnEngine_v6::kStringArray, 0, 5);
	ASSERT_NE(cell, nullptr);
	memcpy(cell, "Push", 5);
	const int res = vm._quarnVars[200];
	ASSERT_EQ(v.run(select(40) + "pushByte " + std::to_string(res) + "\nverbOps sub:137"), "");
	EXPECT_EQ(v.name(2), "Push");
	EXPECT_EQ(v.slot(2).type, kTextVerbType);
	EXPECT_EQ(v.slot(2).imgindex, 0);
	ASSERT_EQ(v.run("pushByte 0\nverbOps sub:137"), "");
	EXPECT_EQ(v.name(2), "");

	// A full array with no end in it is cut at its end; a number with no array is an empty
	// name, with a warning.
	memcpy(cell, "Pulls", 5);
	cell[5] = 0xFF; // past the cells the array holds, the resource may keep bytes of its own
	ASSERT_EQ(v.run("pushByte " + std::to_string(res) + "\nverbOps sub:137"), "");
	EXPECT_EQ(v.name(2).substr(0, 5), "Pulls");
	ASSERT_EQ(v.run("pushByte 7\nverbOps sub:137"), "");
	EXPECT_EQ(v.name(2), "");
	const std::vector<std::string> w = v.rig.harness().warnings();
	ASSERT_FALSE(w.empty());
	EXPECT_EQ(w.back(), "o6_verbOps: string array 7 holds no text");
}

TEST(V6Verbs, ImagesFromObjects) {
	VerbRig v;
	v.slot(2).verbid = 40;
	v.slot(2).imgindex = 30;
	ASSERT_EQ(v.run(select(40) + "pushByte 30\npushByte 1\nverbOps sub:139"), "");
	EXPECT_EQ(v.slot(2).type, kTextVerbType) << "the object it shows already";
	ASSERT_EQ(v.run("pushByte 31\npushByte 1\nverbOps sub:139"), "");
	EXPECT_EQ(v.slot(2).type, kImageVerbType);
	EXPECT_EQ(v.slot(2).imgindex, 31);
	ASSERT_EQ(v.run("pushByte 32\nverbOps sub:124"), "");
	EXPECT_EQ(v.slot(2).imgindex, 31) << "below HE 61 the image object stays";
	VerbRig he(61);
	he.slot(2).verbid = 40;
	ASSERT_EQ(he.run(select(40) + "pushByte 32\nverbOps sub:124"), "");
	EXPECT_EQ(he.slot(2).imgindex, 32);
	EXPECT_EQ(he.slot(2).type, kImageVerbType);

	// Slot 0 is written by the settings but never given an image.
	ASSERT_EQ(v.run(select(99) + "pushByte 32\nverbOps sub:124\npushByte 33\npushByte 1\nverbOps sub:139\n"
	                             "pushByte 5\nverbOps sub:126"),
	          "");
	EXPECT_EQ(v.slot(0).type, kTextVerbType);
	EXPECT_EQ(v.slot(0).color, 5);
}

TEST(V6Verbs, BadVerbInputIsRefused) {
	VerbRig v;
	EXPECT_TRUE(contains(v.run("verbOps sub:138"), "o6_verbops: default case 138"));
	EXPECT_TRUE(contains(v.run("pushByte 1\npushByte 2\npushByte 3\nsaveRestoreVerbs sub:144"),
	                     "o6_saveRestoreVerbs: default case"));
	// A slot chosen before the slots shrank is refused, not written past the table.
	v.vm()._verbOpsSlot = 12;
	EXPECT_TRUE(contains(v.run("pushByte 5\nverbOps sub:126"), "new verb slot 12 is out of bounds (0,9)"));
}

TEST(V6Verbs, ParkingBringingBackAndDeleting) {
	VerbRig v;
	v.slot(1).verbid = 100;
	v.slot(2).verbid = 105;
	v.slot(3).verbid = 110;
	v.slot(3).saveid = 2; // parked under another id
	v.slot(4).verbid = 120;
	// Pops the save id, then the last and the first verb id.
	ASSERT_EQ(v.run("pushByte 100\npushByte 110\npushByte 1\nsaveRestoreVerbs sub:141"), "");
	EXPECT_EQ(v.slot(1).saveid, 1);
	EXPECT_EQ(v.slot(2).saveid, 1);
	EXPECT_EQ(v.slot(3).saveid, 2);
	EXPECT_EQ(v.slot(4).saveid, 0);
	EXPECT_EQ(v.result("pushByte 1\npushByte 1\ngetVerbFromXY"), 0) << "nothing there";

	// A live verb of the same id goes first.
	v.slot(5).verbid = 105;
	ASSERT_EQ(v.run("pushByte 100\npushByte 110\npushByte 1\nsaveRestoreVerbs sub:142"), "");
	EXPECT_EQ(v.slot(5).verbid, 0);
	EXPECT_EQ(v.slot(1).saveid, 0);
	EXPECT_EQ(v.slot(2).saveid, 0);
	EXPECT_EQ(v.slot(3).saveid, 2);

	ASSERT_EQ(v.run("pushByte 110\npushByte 110\npushByte 2\nsaveRestoreVerbs sub:143"), "");
	EXPECT_EQ(v.slot(3).verbid, 0);
	EXPECT_EQ(v.slot(1).verbid, 100);

	VerbSlot &s = v.slot(1);
	s.curmode = kVerbActive;
	s.curRect = Common::Rect(10, 100, 50, 110);
	EXPECT_EQ(v.result("pushByte 20\npushByte 105\ngetVerbFromXY"), 100);
}

TEST(V6Verbs, TheEntryPointOfAnObjectsVerb) {
	VerbRig v;
	EXPECT_EQ(v.result("pushWord 500\npushByte 3\ngetVerbEntrypoint"), 0) << "no such object here";
}

} // namespace
