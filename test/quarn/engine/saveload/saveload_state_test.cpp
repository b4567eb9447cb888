// The first section of the saved state: a round trip restores every field, and saves of older
// formats, written here byte by byte as the format lays them out, load with their conversions.
#include "../state_record.h"
#include "engines/quarn/sound/sound.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Quarn::QuarnEngine;
using QuarnTest::Harness;
using namespace QuarnTest;

// Both kinds of input load under this version: the bytes saveSection produces and those
// oldSection(kCurrent, ...) writes with its open-ended ranges active.
const uint32 kCurrent = 124;

// Saving and loading both go through saveLoadFirstSection; the serializer passed in decides the
// direction. The engine is taken by non-const reference because a save may change it, as the FM
// Towns test below shows for the camera.
std::string saveSection(QuarnEngine &vm) {
	return QuarnTest::saveRecord([&](Common::Serializer &s) { vm.saveLoadFirstSection(s); });
}

bool loadSection(QuarnEngine &vm, const std::string &bytes, uint32 version) {
	return QuarnTest::loadRecord(bytes, version, [&](Common::Serializer &s) { vm.saveLoadFirstSection(s); });
}

// The record counts the sections below are written for.
QuarnEngine &makeEngine(Harness &h, Quarn::DetectorResult record, int actors = 0) {
	QuarnEngine &vm = h.createEngine(record);
	// oldSection writes no actor positions, so it fits engines with the default of 0 actors. The
	// round trip asks for 3 so that its actor loop has something to compare.
	vm._numActors = (byte)actors;
	vm.resetActors();
	// Five records make four room objects, since record 0 has no entry in _roomObjects. oldSection
	// writes five records for the same reason.
	vm._numLocalObjects = 5;
	vm._numVerbs = 3;
	// Must match _numVerbs: eachField indexes _verbs up to that count.
	vm._verbs.resize(3);
	vm._numLocalScripts = 2;
	return vm;
}

// Builds the plain engine most tests load into. Its last three arguments matter to the conversions
// that depend on the game's version, platform or id.
QuarnEngine &makeEngine(Harness &h, int version = 5, Common::Platform platform = Common::kPlatformDOS,
                        byte id = Harness::kTestGameIdByte) {
	return makeEngine(h, Harness::record(version, 0, platform, 0, id));
}

// ---- Round trip ----

// Every field of the section with the values its encoding holds.
void eachField(QuarnEngine &vm, const FieldVisitor &f) {
	// The same walk fills the source engine and collects values from both engines, so a field
	// listed here is both given a value and compared, and one left out is neither. The two numbers
	// at the end of a call bound the values tried; they have to stay within what the save can hold
	// and the load accepts, or the round trip fails for a reason other than a broken field.
	visit(f, "curPalIndex", vm._curPalIndex, 0, kU8);
	visit(f, "currentRoom", vm._currentRoom, 0, kU8);
	visit(f, "roomResource", vm._roomResource, 0, kU8);
	visit(f, "numObjectsInRoom", vm._numObjectsInRoom, 0, kU8);
	// 79 is the last of the 80 slots; 80 is refused on load. The value 0xFF, which OldState uses,
	// is accepted too but lies outside this range.
	visit(f, "currentScript", vm._currentScript, 0, 79);
	// The two-dimensional table is walked as one run of 80 * 26 = 2080 cells, starting from its
	// first element.
	visitArray(f, "localVars", &vm._localVars[0][0], 80 * 26, -2000000000, 2000000000);
	visitArray(f, "resourceMapper", vm._resourceMapper, 128, 0, kU8);
	visitArray(f, "charsetColorMap", vm._charsetColorMap, 16, 0, kU8);
	visitArray(f, "charsetData", &vm._charsetData[0][0], 23 * 16, 0, kU8);
	Quarn::Camera &c = vm._camera;
	visit(f, "camera.destX", c.destX, kI16Lo, kI16Hi);
	visit(f, "camera.destY", c.destY, kI16Lo, kI16Hi);
	visit(f, "camera.curX", c.curX, kI16Lo, kI16Hi);
	visit(f, "camera.curY", c.curY, kI16Lo, kI16Hi);
	visit(f, "camera.lastX", c.lastX, kI16Lo, kI16Hi);
	visit(f, "camera.lastY", c.lastY, kI16Lo, kI16Hi);
	visit(f, "camera.accelX", c.accelX, kI16Lo, kI16Hi);
	visit(f, "camera.accelY", c.accelY, kI16Lo, kI16Hi);
	visit(f, "firstVisibleStrip", vm._firstVisibleStrip, kI16Lo, kI16Hi);
	visit(f, "lastVisibleStrip", vm._lastVisibleStrip, kI16Lo, kI16Hi);
	visit(f, "camera.mode", c.mode, 0, kU8);
	visit(f, "camera.follows", c.follows, 0, kU8);
	visit(f, "camera.leftTrigger", c.leftTrigger, kI16Lo, kI16Hi);
	visit(f, "camera.rightTrigger", c.rightTrigger, kI16Lo, kI16Hi);
	visit(f, "camera.movingToActor", c.movingToActor, 0, 1);
	visit(f, "savedStateFlag", vm._savedStateFlag, 0, 1);
	visit(f, "macScreenHas480Lines", vm._macScreenHas480Lines, 0, 1);
	visit(f, "actorToPrintStrFor", vm._actorToPrintStrFor, 0, kU8);
	visit(f, "charsetColor", vm._charsetColor, 0, kU8);
	visit(f, "charsetBufPos", vm._charsetBufPos, kI16Lo, kI16Hi);
	visit(f, "haveMsg", vm._haveMsg, 0, kU8);
	visit(f, "haveActorSpeechMsg", vm._haveActorSpeechMsg, 0, 1);
	visit(f, "useTalkAnims", vm._useTalkAnims, 0, 1);
	visit(f, "talkDelay", vm._talkDelay, 0, kU16);
	visit(f, "defaultTextSpeed", vm._defaultTextSpeed, kI16Lo, kI16Hi);
	// The upper ends of sentenceNum, cutsceneStackPos and numNestedScripts are the largest values
	// the load takes; 7, 5 and 41 are refused in DepthsAndSizesBeyondTheEnginesTablesAreRefused.
	visit(f, "sentenceNum", vm._sentenceNum, 0, 6);
	visit(f, "cutsceneStackPos", vm._cutsceneStackPos, 0, 4);
	visitArray(f, "cutsceneOffset", vm._cutsceneOffset, 5, 0, kU32);
	visitArray(f, "cutsceneSlot", vm._cutsceneSlot, 5, 0, kU8);
	visitArray(f, "cutsceneData", vm._cutsceneData, 5, kI16Lo, kI16Hi);
	visit(f, "cutsceneStartSlot", vm._cutsceneStartSlot, 0, kU8);
	visit(f, "numNestedScripts", vm._numNestedScripts, 0, 40);
	visit(f, "userPut", vm._userPut, -128, 127);
	visit(f, "userState", vm._userState, 0, kU16);
	visit(f, "cursorState", vm._cursorState, -128, 127);
	visit(f, "currentCursor", vm._currentCursor, 0, kU8);
	visitArray(f, "grabbedCursor", vm._grabbedCursor, 8192, 0, kU8);
	// Starting at 1 keeps clear of the zero sizes that the load replaces for some games, and 128
	// by 128 is a size the load is shown to accept.
	visit(f, "cursor.width", vm._cursor.width, 1, 128);
	visit(f, "cursor.height", vm._cursor.height, 1, 128);
	visit(f, "cursor.hotspotX", vm._cursor.hotspotX, kI16Lo, kI16Hi);
	visit(f, "cursor.hotspotY", vm._cursor.hotspotY, kI16Lo, kI16Hi);
	visit(f, "cursor.animate", vm._cursor.animate, 0, kU8);
	visit(f, "cursor.animateIndex", vm._cursor.animateIndex, 0, kU8);
	visit(f, "mouse.x", vm._mouse.x, 0, 319);
	visit(f, "mouse.y", vm._mouse.y, 0, 199);
	visitArray(f, "colorUsedByCycle", vm._colorUsedByCycle, 256, 0, kU8);
	visit(f, "screenEffectDue", vm._screenEffectDue, 0, 1);
	visit(f, "switchRoomEffect", vm._switchRoomEffect, 0, kU8);
	visit(f, "newEffect", vm._newEffect, 0, kU8);
	visit(f, "switchRoomEffect2", vm._switchRoomEffect2, 0, kU8);
	visit(f, "bgNeedsRedraw", vm._bgNeedsRedraw, 0, 1);
	visit(f, "palManipStart", vm._palManipStart, 0, kU8);
	visit(f, "palManipEnd", vm._palManipEnd, 0, kU8);
	visit(f, "palManipCounter", vm._palManipCounter, 0, kU16);
	visitArray(f, "gfxUsageBits", vm.gfxUsageBits, 410 * 3, 0, kU32);
	visitArray(f, "currentPalette", vm._currentPalette, 768, 0, kU8);
	visitArray(f, "darkenPalette", vm._darkenPalette, 768, 0, kU8);
	visitArray(f, "charsetBuffer", vm._charsetBuffer, 256, 0, kU8);
	visit(f, "egoPositioned", vm._egoPositioned, 0, 1);
	visit(f, "screenEffectFlag", vm._screenEffectFlag, 0, 1);
	visit(f, "shakeEnabled", vm._shakeEnabled, 0, 1);
	visit(f, "shakeFrame", vm._shakeFrame, 0, 0x7FFFFFFF);
	visit(f, "keepText", vm._keepText, 0, 1);
	// A room area that lies on the screen: the load refuses any other.
	visit(f, "roomAreaTop", vm._roomAreaTop, 0, 100);
	// The two ranges meet at 100, so whichever values are picked, the bottom edge is not above the
	// top one.
	visit(f, "roomAreaBottom", vm._roomAreaBottom, 100, 200);
	visit(f, "nesCostumeSet", vm._nesCostumeSet, 0, kU16);
	for (int i = 0; i < vm._numActors; ++i)
		visit(f, "actor" + std::to_string(i) + ".pos.x", vm._actors[i]->_pos.x, kI16Lo, kI16Hi);
	visit(f, "sound.currentCDSound", vm._sound->_currentCDSound, kI16Lo, kI16Hi);
	visit(f, "sound.savedMusic", vm._sound->_savedMusic, kI16Lo, kI16Hi);

	for (int i = 0; i < Quarn::NUM_SCRIPT_SLOT; ++i) {
		Quarn::ScriptSlot &s = vm._slots[i];
		const std::string n = "slot" + std::to_string(i) + ".";
		visit(f, n + "offset", s.offset, 0, kU32);
		visit(f, n + "delay", s.delay, -2000000000, 2000000000);
		visit(f, n + "number", s.number, 0, kU16);
		visit(f, n + "delayFrames", s.delayFrames, 0, kU16);
		visit(f, n + "status", s.status, 0, kU8);
		visit(f, n + "where", s.where, 0, kU8);
		visit(f, n + "freezeResistant", s.freezeResistant, 0, 1);
		visit(f, n + "recursive", s.recursive, 0, 1);
		visit(f, n + "freezeCount", s.freezeCount, 0, kU8);
		visit(f, n + "ranThisFrame", s.ranThisFrame, 0, 1);
		visit(f, n + "cutsceneOverride", s.cutsceneOverride, 0, kU8);
		visit(f, n + "priority", s.priority, 0, kU8);
	}
	// Makes the objects exist before they are filled. On the loaded engine it changes nothing if
	// all four came back; if the load dropped some, the added blanks keep the field count equal
	// and the loss shows up as differing values instead.
	vm._roomObjects.resize(vm._numLocalObjects - 1);
	for (uint i = 0; i < vm._roomObjects.size(); ++i) {
		Quarn::RoomObject &o = vm._roomObjects[i];
		// The name uses the record's number, which is one more than the index because record 0 is
		// left out.
		const std::string n = "object" + std::to_string(i + 1) + ".";
		visit(f, n + "obimOffset", o.obimOffset, 0, kU32);
		visit(f, n + "obcdOffset", o.obcdOffset, 0, kU32);
		visit(f, n + "walkX", o.walkX, kI16Lo, kI16Hi);
		visit(f, n + "walkY", o.walkY, kI16Lo, kI16Hi);
		// Starts at 1 because 0 stands for a slot without an object: ObjectNumbersOfOldFormats
		// expects such slots to be missing from _roomObjects.
		visit(f, n + "number", o.number, 1, kU16);
		visit(f, n + "xPos", o.xPos, kI16Lo, kI16Hi);
		visit(f, n + "yPos", o.yPos, kI16Lo, kI16Hi);
		visit(f, n + "width", o.width, 0, kU16);
		visit(f, n + "height", o.height, 0, kU16);
		visit(f, n + "actorDir", o.actorDir, 0, kU8);
		visit(f, n + "parentState", o.parentState, 0, kU8);
		visit(f, n + "parent", o.parent, 0, kU8);
		visit(f, n + "state", o.state, 0, kU8);
		visit(f, n + "flObjectIndex", o.flObjectIndex, 0, kU8);
		visit(f, n + "drawFlags", o.drawFlags, 0, kU8);
	}
	for (int i = 0; i < vm._numVerbs; ++i) {
		Quarn::VerbSlot &v = vm._verbs[i];
		const std::string n = "verb" + std::to_string(i) + ".";
		// origLeft is not in this walk, because the save has room for one left edge per verb.
		// RightToLeftVerbsKeepTheirScriptLeftEdge covers it.
		visit(f, n + "curRect.left", v.curRect.left, kI16Lo, kI16Hi);
		visit(f, n + "curRect.top", v.curRect.top, kI16Lo, kI16Hi);
		visit(f, n + "curRect.right", v.curRect.right, kI16Lo, kI16Hi);
		visit(f, n + "curRect.bottom", v.curRect.bottom, kI16Lo, kI16Hi);
		visit(f, n + "oldRect.left", v.oldRect.left, kI16Lo, kI16Hi);
		visit(f, n + "oldRect.top", v.oldRect.top, kI16Lo, kI16Hi);
		visit(f, n + "oldRect.right", v.oldRect.right, kI16Lo, kI16Hi);
		visit(f, n + "oldRect.bottom", v.oldRect.bottom, kI16Lo, kI16Hi);
		visit(f, n + "verbid", v.verbid, 0, kU16);
		visit(f, n + "color", v.color, 0, kU8);
		visit(f, n + "hicolor", v.hicolor, 0, kU8);
		visit(f, n + "dimcolor", v.dimcolor, 0, kU8);
		visit(f, n + "bkcolor", v.bkcolor, 0, kU8);
		visit(f, n + "type", v.type, 0, kU8);
		visit(f, n + "charset", v.charset, 0, kU8);
		visit(f, n + "curmode", v.curmode, 0, kU8);
		visit(f, n + "saveid", v.saveid, 0, kU8);
		visit(f, n + "key", v.key, 0, kU8);
		visit(f, n + "center", v.center, 0, 1);
		visit(f, n + "prep", v.prep, 0, kU8);
		visit(f, n + "imgindex", v.imgindex, 0, kU16);
	}
	for (int i = 0; i < Quarn::kMaxScriptNesting; ++i) {
		const std::string n = "nest" + std::to_string(i) + ".";
		visit(f, n + "number", vm._nest[i].number, 0, kU16);
		visit(f, n + "where", vm._nest[i].where, 0, kU8);
		visit(f, n + "slot", vm._nest[i].slot, 0, kU8);
	}
	for (int i = 0; i < Quarn::NUM_SENTENCE; ++i) {
		Quarn::Sentence &st = vm._sentence[i];
		const std::string n = "sentence" + std::to_string(i) + ".";
		visit(f, n + "verb", st.verb, 0, kU8);
		visit(f, n + "preposition", st.preposition, 0, 1);
		visit(f, n + "objectA", st.objectA, 0, kU16);
		visit(f, n + "objectB", st.objectB, 0, kU16);
		visit(f, n + "freezeCount", st.freezeCount, 0, kU8);
	}
	for (int i = 0; i < Quarn::kNumStringSlots; ++i) {
		// Both the live text slot and its default are saved. Each takes three 16-bit values and
		// six bytes, 12 bytes, so a slot takes 24 in the current format.
		for (int d = 0; d < 2; ++d) {
			Quarn::StringSlot &st = d ? vm._string[i]._default : vm._string[i];
			const std::string n = "string" + std::to_string(i) + (d ? ".default." : ".");
			visit(f, n + "xpos", st.xpos, kI16Lo, kI16Hi);
			visit(f, n + "ypos", st.ypos, kI16Lo, kI16Hi);
			visit(f, n + "right", st.right, kI16Lo, kI16Hi);
			visit(f, n + "color", st.color, 0, kU8);
			visit(f, n + "charset", st.charset, 0, kU8);
			visit(f, n + "center", st.center, 0, 1);
			visit(f, n + "overhead", st.overhead, 0, 1);
			visit(f, n + "no_talk_anim", st.no_talk_anim, 0, 1);
			visit(f, n + "wrapping", st.wrapping, 0, 1);
		}
	}
	for (int i = 0; i < QuarnEngine::kNumColorCycles; ++i) {
		QuarnEngine::ColorCycle &cc = vm._colorCycle[i];
		const std::string n = "colorCycle" + std::to_string(i) + ".";
		visit(f, n + "delay", cc.delay, 0, kU16);
		visit(f, n + "counter", cc.counter, 0, kU16);
		visit(f, n + "flags", cc.flags, 0, kU16);
		visit(f, n + "start", cc.start, 0, kU8);
		visit(f, n + "end", cc.end, 0, kU8);
	}
	for (int i = 0; i < Quarn::kNumScaleSlots; ++i) {
		Quarn::ScaleSlot &ss = vm._scaleSlots[i];
		const std::string n = "scaleSlot" + std::to_string(i) + ".";
		visit(f, n + "x1", ss.x1, 0, kU16);
		visit(f, n + "y1", ss.y1, 0, kU16);
		visit(f, n + "scale1", ss.scale1, 0, kU16);
		visit(f, n + "x2", ss.x2, 0, kU16);
		visit(f, n + "y2", ss.y2, 0, kU16);
		visit(f, n + "scale2", ss.scale2, 0, kU16);
	}
}

TEST(SaveStateSection, RoundTripRestoresEveryField) {
	Harness a;
	// Source and target come from separate harnesses, so a value can reach the target only through
	// the bytes.
	QuarnEngine &src = makeEngine(a, Harness::record(5), 3);
	fillFields([&](const FieldVisitor &f) { eachField(src, f); });
	// Collected before the save, so a field that saving itself altered would differ from what the
	// target loads.
	const auto expected = collectFields([&](const FieldVisitor &f) { eachField(src, f); });
	const std::string bytes = saveSection(src);

	Harness b;
	QuarnEngine &dst = makeEngine(b, Harness::record(5), 3);
	ASSERT_TRUE(loadSection(dst, bytes, kCurrent));
	const auto actual = collectFields([&](const FieldVisitor &f) { eachField(dst, f); });
	// Stops here on a mismatch, since the loop below indexes both lists by the length of the
	// expected one.
	ASSERT_EQ(actual.size(), expected.size());
	for (size_t i = 0; i < expected.size(); ++i)
		EXPECT_EQ(actual[i].second, expected[i].second) << expected[i].first;
	EXPECT_TRUE(b.warnings().empty());
	// The same state writes the same bytes again.
	EXPECT_EQ(saveSection(dst), bytes);
}

TEST(SaveStateSection, FMTownsCameraYIsAlwaysHalfTheScreen) {
	Harness a;
	QuarnEngine &src = makeEngine(a, 5, Common::kPlatformFMTowns);
	// Any value but half the screen height will do. The save is expected to correct it in the
	// running engine, not just in the bytes it writes.
	src._camera.curY = 17;
	src._camera.curX = 99;
	const std::string bytes = saveSection(src);
	EXPECT_EQ(src._camera.curY, src._screenHeight / 2);

	Harness b;
	QuarnEngine &dst = makeEngine(b, 5, Common::kPlatformFMTowns);
	// A wrong value in the target as well, so that the load has to set it. curX, which has no such
	// rule, shows that the rest of the camera is still restored.
	dst._camera.curY = 3;
	ASSERT_TRUE(loadSection(dst, bytes, kCurrent));
	EXPECT_EQ(dst._camera.curY, dst._screenHeight / 2);
	EXPECT_EQ(dst._camera.curX, 99);
}

TEST(SaveStateSection, AnotherGameDataWarnsAndKeepsTheRunningChecksum) {
	Harness a;
	QuarnEngine &src = makeEngine(a);
	// Flipping bits with a nonzero mask is certain to change the byte, so the save carries a
	// checksum that differs from the target's, whatever the original value was.
	src._gameMD5[3] ^= 0x55;
	const std::string bytes = saveSection(src);

	Harness b;
	QuarnEngine &dst = makeEngine(b);
	byte running[16];
	memcpy(running, dst._gameMD5, 16);
	// A different checksum is a warning and not a refusal: the load still succeeds.
	ASSERT_TRUE(loadSection(dst, bytes, kCurrent));
	// The target must keep its own checksum, because the next save writes _gameMD5 and would
	// otherwise pass on the one from the other game data.
	EXPECT_EQ(memcmp(dst._gameMD5, running, 16), 0);
	ASSERT_EQ(b.warnings().size(), 1u);
	EXPECT_EQ(b.warnings()[0], "Game was saved with different gamedata - you may encounter problems");
}

// ---- Saves of older formats ----

// The values the writer below puts into an old save; everything else is written as 0.
struct OldState {
	// The harness game's checksum.
	byte md5[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
	// Matters to formats up to 12, where the load keeps objects by this count: of records 0 and 1,
	// record 1 is the one that reaches _roomObjects.
	byte objectsInRoom = 2;
	// 0xFF is accepted as a running script although it is no slot number; 80 is refused.
	byte currentScript = 0xFF, sentenceNum = 1, cutsceneStackPos = 1, numNestedScripts = 2;
	// Gives each cell its own value, since the cell part stays below 100: slot 1 cell 2 holds 103,
	// and slot 79 cell 25 holds 7926, which still fits in 16 bits. A shifted or transposed read
	// therefore shows.
	std::function<int64(int slot, int cell)> localVar = [](int slot, int cell) { return slot * 100 + cell + 1; };
	int16 cameraCurY = 50, cameraLastY = 60;
	byte haveMsg = 1;
	bool actorSpeech = false;
	// An uneven pattern between long runs of zeros: reading one byte too few or too many before it
	// would give another value.
	uint16 talkDelay = 0x1234;
	byte currentCursor = 2;
	// All bytes are equal, so the byte swap of old cursors cannot change this default picture.
	std::string cursorImage = std::string(8192, '\x11'); // as stored
	int16 cursorWidth = 16, cursorHeight = 16, hotspotX = 1, hotspotY = 2;
	uint16 mouseX = 40, mouseY = 30;
	bool keepText = true;
	int16 screenTop = 16, screenBottom = 144;
	byte slotPriority = 7;
	// Entry 0 is the record that the engine does not keep in _roomObjects; records beyond the end
	// of the list are written with number and flags 0.
	std::vector<std::pair<uint16, byte>> objects; // number and flags of the records from 0
	int16 verbFirstValue = 33, verbLeft2 = 0;
	// This value and the two below go into the last entry of their tables, near the end of the
	// section, so they come out right only if everything before them was read at its proper width.
	uint16 lastSentenceObjectB = 0x4321;
	byte lastCycleEnd = 0x77;
	uint16 lastScaleSlotScale2 = 0x2468;
};

// The section for an engine of 0 actors, 2 local scripts, 5 local objects and 3 verbs.
std::string oldSection(uint32 v, const OldState &st) {
	// The numbers after a value are the first and last version that contain it, both included,
	// with no upper end if one is given. For example, the verb id is u8(0, 8, 11) followed by
	// u16(0, 12): one byte up to version 11, two from 12. The section has no tags, so a missing,
	// extra or misplaced write shifts all that follows.
	QuarnTest::OldRecordWriter w(v);
	w.raw(std::string((const char *)st.md5, 16), 39);
	w.zeros(4, 8, 50);
	w.zeros(16, 8, 50);
	w.zeros(4, 8, 9);
	w.zeros(4, 8, 50);
	w.zeros(3); // palette index, room, room resource
	w.u8(st.objectsInRoom);
	w.u8(st.currentScript);
	w.zeros(4 * 2, 8, 50);
	// The size of this block depends on the version: 80 slots of 26 cells in 32 bits from 20, 40
	// such slots in 18 and 19, 38 slots in 16 bits from 15 to 17, and before that 17 cells per
	// slot with 40 slots, or 25 in version 8.
	if (v >= 20) {
		for (int s = 0; s < 80; ++s)
			for (int c = 0; c < 26; ++c)
				w.u32(st.localVar(s, c));
	} else if (v >= 18) {
		for (int s = 0; s < 40; ++s)
			for (int c = 0; c < 26; ++c)
				w.u32(st.localVar(s, c));
	} else if (v >= 15) {
		for (int s = 0; s < 38; ++s)
			for (int c = 0; c < 26; ++c)
				w.u16(st.localVar(s, c));
		// The 38 slots take 38 * 26 * 2 = 1976 bytes; these 24 fill the block up to 2000 and
		// belong to no variable. LocalVariablesByFormat checks that slot 38 stays untouched.
		w.zeros(24);
	} else {
		for (int s = 0; s < (v == 8 ? 25 : 40); ++s)
			for (int c = 0; c < 17; ++c)
				w.u16(st.localVar(s, c));
	}
	// The last 160 bytes are the first 10 rows of charsetData. With the 80 added from version 10
	// and the 128 from 67 it reaches 368 bytes, the 23 * 16 of the current table.
	w.zeros(128 + 16 + 160);
	w.zeros(80, 10);
	w.zeros(128, 67);
	w.zeros(2, 8, 62);
	w.zeros(4); // camera destination
	w.u16(0);
	w.u16(st.cameraCurY);
	w.u16(0);
	w.u16(st.cameraLastY);
	w.zeros(4 + 4 + 2 + 4 + 2); // acceleration, strips, mode and actor, triggers, moving flag
	w.zeros(1, 108);
	w.zeros(2, 112, 121);
	w.zeros(1, 112);
	w.zeros(2); // actor to print for, charset colour
	w.u8(0, 8, 9);
	w.u16(0, 10);
	w.u8(st.haveMsg);
	// Written from version 61 on. For older formats the load has to work the flag out from
	// haveMsg, so setting actorSpeech there has no effect on the bytes.
	w.u8(st.actorSpeech, 61);
	w.u8(0);
	w.u16(st.talkDelay);
	w.u16(0);
	w.zeros(2, 8, 27);
	w.u8(st.sentenceNum);
	w.u8(st.cutsceneStackPos);
	w.zeros(20 + 5 + 10 + 2); // cutscene stack, its start slot
	w.u8(st.numNestedScripts);
	w.u8(0);
	w.u16(0, 17);
	w.u8(0);
	w.zeros(1, 8, 20);
	w.u8(st.currentCursor);
	// The cursor picture, its sizes and the mouse position first appear in version 20. A save of
	// version 19 therefore leaves the pointer where it is.
	w.raw(st.cursorImage, 20);
	w.u16(st.cursorWidth, 20);
	w.u16(st.cursorHeight, 20);
	w.u16(st.hotspotX, 20);
	w.u16(st.hotspotY, 20);
	w.zeros(2, 20);
	w.u16(st.mouseX, 20);
	w.u16(st.mouseY, 20);
	w.zeros(256, 60);
	w.zeros(1 + 3 + 1);
	w.zeros(2 + 2, 10);
	// One 32-bit word per entry: 200 entries, then 410 from version 10, then 410 * 3 = 1230 from
	// version 14.
	w.zeros(4 * (v >= 14 ? 1230 : v >= 10 ? 410 : 200));
	w.zeros(1, 8, 50);
	w.zeros(768);
	w.zeros(768, 53);
	w.zeros(256, 8, 33);
	w.zeros(256 + 1);
	w.zeros(8, 8, 9);
	w.zeros(10, 10, 26);
	w.zeros(1, 8, 26);
	w.zeros(1);
	w.zeros(8, 8, 9);
	w.u16(0, 8, 9);
	w.u8(0, 10);
	w.u32(0, 10);
	w.u8(st.keepText);
	w.u16(st.screenTop);
	w.u16(st.screenBottom);
	w.u16(0, 47);
	w.zeros(8, 9, 9);
	w.zeros(4, 35); // the sound object
	// These counts do not follow the local variable block throughout: versions 15 to 17 have 40
	// slots here but variables for just 38.
	for (int i = 0; i < (v >= 20 ? 80 : v >= 9 ? 40 : 25); ++i) {
		// Offset, delay, number and delayFrames, then the seven bytes from status to
		// cutsceneOverride. The priority follows from version 46 on.
		w.zeros(4 + 4 + 2 + 2 + 7);
		w.u8(st.slotPriority, 46);
		w.zeros(1, 8, 10);
	}
	for (int i = 0; i < 5; ++i) {
		const std::pair<uint16, byte> o =
		    i < (int)st.objects.size() ? st.objects[i] : std::make_pair<uint16, byte>(0, 0);
		w.zeros(4 + 4 + 2 + 2);
		// The number comes after the two offsets and the walk position, and the flags come last,
		// from version 46 on. The conversions of object numbers depend on both.
		w.u16(o.first);
		w.zeros(2 + 2 + 2 + 2 + 5);
		w.u8(o.second, 46);
	}
	for (int i = 0; i < 3; ++i) {
		// The first value of a verb record is its left edge. It loads into curRect.left, and for a
		// right-to-left language into origLeft too.
		w.u16(i == 0 ? st.verbFirstValue : 0);
		w.zeros(14);
		w.u8(0, 8, 11);
		w.u16(0, 12);
		w.zeros(7 + 1 + 1 + 1 + 1 + 2);
	}
	// Four bytes for each nested call: a 16-bit number, where and slot. The depth grew from 16 to
	// 40 at version 120.
	w.zeros(4 * (v >= 120 ? 40 : 16));
	for (int i = 0; i < 6; ++i) {
		w.zeros(4);
		w.u16(i == 5 ? st.lastSentenceObjectB : 0);
		w.zeros(1);
	}
	for (int i = 0; i < 6; ++i) {
		w.zeros(12 + 4 + 6);
		// With these two bytes a text slot and its default take 24 bytes; up to version 70 they
		// take 22.
		w.zeros(2, 71);
	}
	for (int i = 0; i < 16; ++i) {
		w.zeros(7);
		w.u8(i == 15 ? st.lastCycleEnd : 0);
	}
	// Scale slots end the section from version 13 on. In older formats the colour cycles are its
	// last part.
	for (int i = 0; i < 20; ++i) {
		w.zeros(10, 13);
		w.u16(i == 19 ? st.lastScaleSlotScale2 : 0, 13);
	}
	return w.bytes();
}

TEST(SaveStateSection, EachFormatIsReadToItsEnd) {
	// Holds the versions at and beside the limits used in oldSection, along with some that matter
	// to conversions, such as 106 and 107. A new limit there needs the version on both sides of it
	// in this list, or a mistake at the change goes unnoticed.
	const uint32 kVersions[] = {8,  9,  10, 11, 12, 13, 14,  15,  17,  18,  19,  20,  21,  26,  27,  28,
	                            33, 34, 35, 38, 39, 45, 46,  47,  50,  51,  52,  53,  59,  60,  61,  62,
	                            63, 66, 67, 70, 71, 90, 106, 107, 108, 111, 112, 119, 120, 121, 122, 124};
	for (uint32 v : kVersions) {
		SCOPED_TRACE(v);
		Harness h;
		QuarnEngine &vm = makeEngine(h);
		ASSERT_TRUE(loadSection(vm, oldSection(v, OldState()), v));
		EXPECT_TRUE(h.warnings().empty());
		// The checks run from the middle of the section to its end, so the first one to fail hints
		// at where the layout and the load part ways.
		EXPECT_EQ(vm._talkDelay, 0x1234);
		EXPECT_EQ(vm._keepText, true);
		EXPECT_EQ(vm._roomAreaBottom, 144);
		EXPECT_EQ(vm._sentence[5].objectB, 0x4321);
		EXPECT_EQ(vm._colorCycle[15].end, 0x77);
		EXPECT_EQ(vm._currentCursor, 2);
		// Versions before 13 hold no scale slots, so the new engine's 0 must remain.
		EXPECT_EQ(vm._scaleSlots[19].scale2, v >= 13 ? 0x2468 : 0);
	}
}

TEST(SaveStateSection, LocalVariablesByFormat) {
	struct Case {
		uint32 version;
		int slots, cells;
		int64 stored, loaded; // the value written to slot 1 cell 2 and what it becomes
	} const kCases[] = {
	    {8, 25, 17, 0xFFFF, 65535}, {9, 40, 17, 0xFFFE, 65534}, {17, 38, 26, 0xFFFF, 65535},
	    {18, 40, 26, -1, -1},       {20, 80, 26, -7, -7},
	};
	for (const Case &c : kCases) {
		SCOPED_TRACE(c.version);
		Harness h;
		QuarnEngine &vm = makeEngine(h);
		// -99 is a value that oldSection does not store here, so cells that still hold it after
		// loading were not written to.
		for (auto &slot : vm._localVars)
			for (int32 &cell : slot)
				cell = -99;
		OldState st;
		st.localVar = [&](int slot, int cell) { return slot == 1 && cell == 2 ? c.stored : slot * 100 + cell + 1; };
		ASSERT_TRUE(loadSection(vm, oldSection(c.version, st), c.version));
		EXPECT_EQ(vm._localVars[1][2], c.loaded);
		// The last stored cell: for version 9 that is slot 39 cell 16, holding 39 * 100 + 17 =
		// 3917.
		EXPECT_EQ(vm._localVars[c.slots - 1][c.cells - 1], (c.slots - 1) * 100 + c.cells);
		// With all 80 slots stored there is no slot after the last, so the index would lie outside
		// the table. The test on 26 cells below is there for the same reason.
		if (c.slots < 80) {
			EXPECT_EQ(vm._localVars[c.slots][0], -99);
		}
		if (c.cells < 26) {
			EXPECT_EQ(vm._localVars[0][c.cells], -99);
		}
	}
}

TEST(SaveStateSection, SixteenBitCursorsOfOldFormatsAreByteSwapped) {
	// Pixel 0 stored as bytes 12 34; pixel 1023 as 00 FF, the mark of the other byte order.
	std::string image(8192, '\0');
	image[0] = 0x12;
	image[1] = 0x34;
	// Pixel 1023 occupies bytes 2046 and 2047, and the first of them is already zero.
	image[2 * 1023 + 1] = (char)0xFF;
	struct Case {
		uint32 version;
		int bytesPerPixel;
		uint16 pixel0; // as the engine holds it
	} const kCases[] = {{106, 2, 0x1234}, {107, 2, 0x3412}, {106, 1, 0x3412}};
	for (const Case &c : kCases) {
		SCOPED_TRACE(c.version);
		Harness h;
		QuarnEngine &vm = makeEngine(h);
		vm._bytesPerPixel = (byte)c.bytesPerPixel;
		OldState st;
		st.cursorImage = image;
		ASSERT_TRUE(loadSection(vm, oldSection(c.version, st), c.version));
		uint16 pixel0;
		// Copies the first two bytes into a 16-bit value in the order of the host. The unswapped
		// 12 34 reads as 0x3412 on a little-endian machine, which is what the table assumes.
		memcpy(&pixel0, vm._grabbedCursor, 2);
		if (c.bytesPerPixel == 2) {
			EXPECT_EQ(pixel0, c.pixel0);
		} else {
			EXPECT_EQ(vm._grabbedCursor[0], 0x12);
			EXPECT_EQ(vm._grabbedCursor[1], 0x34);
		}
	}
}

TEST(SaveStateSection, CursorSizesThatCannotBeGetDefaults) {
	struct Case {
		const char *name;
		int version;
		Common::Platform platform;
		byte id;
		int16 width, height;
		// OldState stores the hotspot as 1, 2, so a case that expects 1, 2 says the load left it
		// alone, while other pairs come from defaults.
		int width2, height2, hotX, hotY; // after loading
	} const kCases[] = {
	    {"version 6", 6, Common::kPlatformDOS, Harness::kTestGameIdByte, 0, 20, 15, 15, 7, 7},
	    {"indy3 Macintosh", 3, Common::kPlatformMacintosh, Quarn::GID_INDY3, 20, 0, 15, 15, 7, 7},
	    {"indy3 DOS", 3, Common::kPlatformDOS, Quarn::GID_INDY3, 20, 0, 20, 0, 1, 2},
	    {"loom Macintosh", 3, Common::kPlatformMacintosh, Quarn::GID_LOOM, 0, 0, 16, 16, 3, 2},
	    {"loom DOS", 3, Common::kPlatformDOS, Quarn::GID_LOOM, 0, 9, 16, 16, 0, 0},
	    {"other DOS", 5, Common::kPlatformDOS, Harness::kTestGameIdByte, 0, 9, 0, 9, 1, 2},
	    {"too wide on Macintosh", 5, Common::kPlatformMacintosh, Harness::kTestGameIdByte, 700, 9, 11, 16, 1, 1},
	    {"negative on Macintosh", 5, Common::kPlatformMacintosh, Harness::kTestGameIdByte, 9, -3, 11, 16, 1, 1},
	    {"too wide on DOS", 5, Common::kPlatformDOS, Harness::kTestGameIdByte, 700, 9, 700, 9, 1, 2},
	};
	// Two rules meet here. On Macintosh a size of 700 x 9 or 9 x -3 is replaced by a default and
	// so is not refused. On DOS 700 x 9 is kept, at 6300 pixels, although 640 x 480 is refused in
	// a later test, so width alone does not decide.
	for (const Case &c : kCases) {
		SCOPED_TRACE(c.name);
		Harness h;
		QuarnEngine &vm = makeEngine(h, c.version, c.platform, c.id);
		OldState st;
		st.cursorWidth = c.width;
		st.cursorHeight = c.height;
		// Uses the current format, so the defaults apply to new saves as well and not just to old
		// ones.
		ASSERT_TRUE(loadSection(vm, oldSection(kCurrent, st), kCurrent));
		EXPECT_EQ(vm._cursor.width, c.width2);
		EXPECT_EQ(vm._cursor.height, c.height2);
		EXPECT_EQ(vm._cursor.hotspotX, c.hotX);
		EXPECT_EQ(vm._cursor.hotspotY, c.hotY);
	}
}

// Up to version 60 one byte covers both message fields: 0xFE loads as 0xFF without actor speech,
// and 1 loads as 1 with it. From 61 both are read as stored, so the same inputs come back
// unchanged. Priorities are reset to 1 up to version 45.
TEST(SaveStateSection, OldFormatConversions) {
	struct Case {
		const char *name;
		uint32 version;
		byte haveMsg;
		bool actorSpeech;
		int haveMsg2;
		bool actorSpeech2;
		int priority; // of every slot after loading
	} const kCases[] = {
	    {"60, printing", 60, 0xFE, true, 0xFF, false, 7},   {"60, waiting", 60, 1, false, 1, true, 7},
	    {"61, kept", 61, 0xFE, true, 0xFE, true, 7},        {"61, kept too", 61, 1, false, 1, false, 7},
	    {"45, priorities reset", 45, 1, false, 1, true, 1}, {"46, priorities kept", 46, 1, false, 1, true, 7},
	};
	for (const Case &c : kCases) {
		SCOPED_TRACE(c.name);
		Harness h;
		QuarnEngine &vm = makeEngine(h);
		OldState st;
		st.haveMsg = c.haveMsg;
		st.actorSpeech = c.actorSpeech;
		ASSERT_TRUE(loadSection(vm, oldSection(c.version, st), c.version));
		EXPECT_EQ(vm._haveMsg, c.haveMsg2);
		EXPECT_EQ(vm._haveActorSpeechMsg, c.actorSpeech2);
		EXPECT_EQ(vm._slots[0].priority, c.priority);
		// Both formats at this limit store 80 slots, so checking the first and the last shows that
		// the rule reaches across the table.
		EXPECT_EQ(vm._slots[79].priority, c.priority);
	}
}

// In a version 0 game, saves up to format 90 join a small number and its flags: 5 with flags 2
// becomes 5 + 2 * 256 = 517 and the flags are cleared. 300 does not fit in the low byte and stays
// 300, though its flags are cleared too. From 91 number and flags stay apart.
TEST(SaveStateSection, ObjectNumbersOfOldFormats) {
	struct Case {
		const char *name;
		int gameVersion;
		uint32 version;
		std::vector<uint16> numbers; // of slots 1 to 4 after loading
		std::vector<byte> flags;
	} const kCases[] = {
	    {"12 drops what lies past the room's objects", 5, 12, {5, 0, 0, 0}, {0, 0, 0, 0}},
	    {"13 keeps them", 5, 13, {5, 6, 300, 7}, {0, 0, 0, 0}},
	    {"version 0 from 90 joins the type", 0, 90, {5 + 2 * 256, 6, 300, 7 + 1 * 256}, {0, 0, 0, 0}},
	    {"version 0 from 91 keeps it", 0, 91, {5, 6, 300, 7}, {2, 0, 1, 1}},
	    {"version 0 from 45 has no flags", 0, 45, {5, 6, 300, 7}, {0, 0, 0, 0}},
	};
	for (const Case &c : kCases) {
		SCOPED_TRACE(c.name);
		Harness h;
		QuarnEngine &vm = makeEngine(h, c.gameVersion);
		OldState st;
		// The first pair is record 0, so the results start with 5. The room count of 2 in OldState
		// covers records 0 and 1, which is why format 12 keeps 5 and drops the rest.
		st.objects = {{0, 0}, {5, 2}, {6, 0}, {300, 1}, {7, 1}};
		ASSERT_TRUE(loadSection(vm, oldSection(c.version, st), c.version));
		// Gives 1 for the case that ends in 0 and 4 for the others. It has to hold before the
		// loop, which runs over the loaded objects and would pass without a check on an empty
		// list.
		ASSERT_EQ(vm._roomObjects.size(), 4u - (c.numbers[3] == 0 ? 3 : 0));
		for (uint i = 0; i < vm._roomObjects.size(); ++i) {
			EXPECT_EQ(vm._roomObjects[i].number, c.numbers[i]) << i;
			EXPECT_EQ(vm._roomObjects[i].drawFlags, c.flags[i]) << i;
		}
	}
}

TEST(SaveStateSection, RightToLeftVerbsKeepTheirScriptLeftEdge) {
	Harness a;
	QuarnEngine &src = makeEngine(a);
	src._language = Common::kLangHebrew;
	// Different values for the two edges, so the byte in the save tells which one was written.
	src._verbs[0].origLeft = 77;
	src._verbs[0].curRect.left = 5;
	const std::string bytes = saveSection(src);
	Harness b;
	QuarnEngine &plain = makeEngine(b);
	plain._verbs[0].origLeft = 77;
	plain._verbs[0].curRect.left = 5;
	const std::string plainBytes = saveSection(plain);
	// Equal lengths let one offset, counted from the end, find the first verb in both saves.
	ASSERT_EQ(bytes.size(), plainBytes.size());
	// The verb records start where the nested calls' 160 bytes, 6 sentences of 7, 6 text slots
	// of 24, 16 cycles of 8 and 20 scale slots of 12 end, counted from the back; a verb takes 31.
	const size_t verbs = bytes.size() - (160 + 42 + 144 + 128 + 240) - 3 * 31;
	// The low byte of a 16-bit value comes first, so 77 and 5 can be read from a single byte.
	EXPECT_EQ((byte)bytes[verbs], 77);
	EXPECT_EQ((byte)plainBytes[verbs], 5);

	Harness c;
	QuarnEngine &dst = makeEngine(c);
	dst._language = Common::kLangHebrew;
	OldState st;
	st.verbFirstValue = 88;
	ASSERT_TRUE(loadSection(dst, oldSection(kCurrent, st), kCurrent));
	// The save holds one left edge, so both fields start from it after loading.
	EXPECT_EQ(dst._verbs[0].origLeft, 88);
	EXPECT_EQ(dst._verbs[0].curRect.left, 88);
}

TEST(SaveStateSection, MacintoshVersion3SavesOfSomeFormatsMoveUp) {
	const struct {
		uint32 version;
		int shift;
	} kCases[] = {{111, 0}, {112, 20}, {120, 20}, {121, 0}};
	for (const auto &c : kCases) {
		SCOPED_TRACE(c.version);
		Harness h;
		QuarnEngine &vm = makeEngine(h, 3, Common::kPlatformMacintosh);
		// Counted from the top border, the room area starts 20 lines further down.
		OldState st;
		st.screenTop = 36;
		st.screenBottom = 164;
		ASSERT_TRUE(loadSection(vm, oldSection(c.version, st), c.version));
		// In the shifted formats curY goes from 50 to 30, lastY from 60 to 40, and the room area
		// from 36..164 to 16..144. The camera and both edges must move by the same amount, which
		// leaves the area 128 lines high.
		EXPECT_EQ(vm._camera.curY, 50 - c.shift);
		EXPECT_EQ(vm._camera.lastY, 60 - c.shift);
		EXPECT_EQ(vm._roomAreaTop, 36 - c.shift);
		EXPECT_EQ(vm._roomAreaBottom, 164 - c.shift);
	}
}

TEST(SaveStateSection, TheGamesOwnInterfaceKeepsThePointer) {
	for (bool original : {false, true}) {
		SCOPED_TRACE(original);
		Harness h;
		QuarnEngine &vm = makeEngine(h);
		vm._useOriginalGUI = original;
		// Differs from the saved 40, 30, so the check can tell a kept pointer from a restored one.
		vm._mouse = Common::Point(3, 4);
		ASSERT_TRUE(loadSection(vm, oldSection(kCurrent, OldState()), kCurrent));
		EXPECT_EQ(vm._mouse, original ? Common::Point(3, 4) : Common::Point(40, 30));
		// The cursor number is loaded in both cases; the setting holds back just the position.
		EXPECT_EQ(vm._currentCursor, 2);
	}
}

TEST(SaveStateSection, ThePointerMovesToTheRestoredMouseInOutputPixels) {
	struct Case {
		const char *name;
		uint32 version;
		Common::RenderMode mode;
		int multiplier;
		bool warped;
		int x, y; // of the restored mouse at 40, 30
	} const kCases[] = {
	    {"plain", kCurrent, Common::kRenderDefault, 1, true, 40, 30},
	    {"Hercules", kCurrent, Common::kRenderHercG, 1, true, 360 - 320 + 80, 52},
	    {"Hercules amber", kCurrent, Common::kRenderHercA, 2, true, 360 - 320 + 80, 52},
	    {"double text", kCurrent, Common::kRenderDefault, 2, true, 80, 60},
	    {"CGA black and white", kCurrent, Common::kRenderCGA_BW, 1, true, 80, 60},
	    {"no mouse in the save", 19, Common::kRenderDefault, 1, false, 0, 0},
	};
	for (const Case &c : kCases) {
		SCOPED_TRACE(c.name);
		Harness h;
		QuarnEngine &vm = makeEngine(h);
		vm._renderMode = c.mode;
		vm._textSurfaceMultiplier = c.multiplier;
		// Counted just before loading, so warps made while the engine was set up do not matter.
		const size_t before = h.system().mouseWarps().size();
		ASSERT_TRUE(loadSection(vm, oldSection(c.version, OldState()), c.version));
		// Demands exactly one warp, or none for a save without a mouse, and also makes sure that
		// there is a last entry to read below.
		ASSERT_EQ(h.system().mouseWarps().size(), before + (c.warped ? 1 : 0));
		if (c.warped) {
			EXPECT_EQ(h.system().mouseWarps().back(), Common::Point(c.x, c.y));
		}
	}
}

TEST(SaveStateSection, DepthsAndSizesBeyondTheEnginesTablesAreRefused) {
	struct Case {
		const char *name;
		std::function<void(OldState &)> damage;
		const char *warning;
	} const kCases[] = {
	    {"running slot", [](OldState &st) { st.currentScript = 80; }, "running script slot 80"},
	    {"cutscene depth", [](OldState &st) { st.cutsceneStackPos = 5; }, "cutscene depth 5"},
	    {"nested calls", [](OldState &st) { st.numNestedScripts = 41; }, "nested call depth 41"},
	    {"sentences", [](OldState &st) { st.sentenceNum = 7; }, "sentence count 7"},
	    {"cursor", [](OldState &st) { st.cursorWidth = 640, st.cursorHeight = 480; }, "a cursor of 640 x 480"},
	    {"negative cursor", [](OldState &st) { st.cursorHeight = -2; }, "a cursor of 16 x -2"},
	};
	for (const Case &c : kCases) {
		SCOPED_TRACE(c.name);
		Harness h;
		QuarnEngine &vm = makeEngine(h);
		OldState st;
		c.damage(st);
		const std::string bytes = oldSection(kCurrent, st);
		Common::MemoryReadStream in((const byte *)bytes.data(), (uint32)bytes.size());
		// The test drives the serializer itself, because it needs refusal() afterwards and
		// loadSection returns just a bool. With an input stream and no output stream the section
		// is loaded.
		Quarn::Serializer s(&in, nullptr);
		// Has to come before the section is read, since the version decides which fields are
		// expected in the bytes.
		s.setVersion(kCurrent);
		vm.saveLoadFirstSection(s);
		EXPECT_TRUE(s.err());
		EXPECT_EQ(s.refusal(), c.warning);
		// One damaged value must lead to one warning, with none added by the fields that follow
		// it.
		ASSERT_EQ(h.warnings().size(), 1u);
		EXPECT_EQ(h.warnings()[0], std::string("Saved game refused: ") + c.warning);
	}
	// The largest that fit load.
	Harness h;
	QuarnEngine &vm = makeEngine(h);
	OldState st;
	st.currentScript = 79;
	st.cutsceneStackPos = 4;
	st.numNestedScripts = 40;
	st.sentenceNum = 6;
	st.cursorWidth = 128;
	st.cursorHeight = 128;
	EXPECT_TRUE(loadSection(vm, oldSection(kCurrent, st), kCurrent));
	EXPECT_TRUE(h.warnings().empty());
}

TEST(SaveStateSection, ChecksumsOfOldFormats) {
	// 39 is the first format to store a checksum. In 38 the altered byte does not reach the save,
	// so there is nothing to compare and no warning, and in both cases the engine keeps its own
	// first byte, 0x01.
	for (uint32 v : {38u, 39u}) {
		SCOPED_TRACE(v);
		Harness h;
		QuarnEngine &vm = makeEngine(h);
		OldState st;
		st.md5[0] = 0x02;
		ASSERT_TRUE(loadSection(vm, oldSection(v, st), v));
		EXPECT_EQ(h.warnings().size(), v >= 39 ? 1u : 0u);
		EXPECT_EQ(vm._gameMD5[0], 0x01);
	}
}

} // namespace
