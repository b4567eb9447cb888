// The actor's record in saves: every class round-trips its fields, and records of older
// formats, written here as the format lays them out, load with their repairs.
#include "../state_record.h"
#include "engines/quarn/actors/actor.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Quarn::Actor;
using Quarn::QuarnEngine;
using QuarnTest::Harness;
using namespace QuarnTest;

// The format number under which freshly saved records are loaded back. Tests whose repairs do not
// depend on the format also write their hand-made records with it.
const uint32 kCurrent = 124;

// Builds an engine of the given game version inside the harness, with actor slots 0 to 2; the
// tests use slots 1 and 2. The harness must outlive the returned reference.
QuarnEngine &makeEngine(Harness &h, int version, int heversion = 0, Common::Platform platform = Common::kPlatformDOS,
                        byte id = Harness::kTestGameIdByte) {
	QuarnEngine &vm = h.createEngine(Harness::record(version, heversion, platform, 0, id));
	// The count is set before resetActors, so that the reset works on all three actors.
	vm._numActors = 3;
	vm.resetActors();
	return vm;
}

// Saving and loading go through the same saveLoadWithSerializer; the serializer handed in decides
// the direction. This one returns the record as a string of bytes.
std::string saveActor(Actor &a) {
	return QuarnTest::saveRecord([&](Common::Serializer &s) { a.saveLoadWithSerializer(s); });
}

// Reads the bytes as a record of the given format. The format must match the one they were written
// in, as it decides which fields are present and how wide they are. Returns false when the actor
// refuses the record, as it does for a box queue that is too long.
bool loadActor(Actor &a, const std::string &bytes, uint32 version) {
	return QuarnTest::loadRecord(bytes, version, [&](Common::Serializer &s) { a.saveLoadWithSerializer(s); });
}

// ---- Round trip ----

void eachField(Actor &a, const FieldVisitor &f) {
	// One list serves both filling and reading: the visitor decides whether a field is set or
	// collected, and the order gives both passes the same positions. The last two numbers are the
	// lowest and highest value a field may be given. A new saved field needs a line here, or the
	// round trip does not check it by name.
	visit(f, "pos.x", a._pos.x, kI16Lo, kI16Hi);
	visit(f, "pos.y", a._pos.y, kI16Lo, kI16Hi);
	visit(f, "heOffsX", a._heOffsX, kI16Lo, kI16Hi);
	visit(f, "heOffsY", a._heOffsY, kI16Lo, kI16Hi);
	visit(f, "top", a._top, kI16Lo, kI16Hi);
	visit(f, "bottom", a._bottom, kI16Lo, kI16Hi);
	visit(f, "elevation", a._elevation, kI16Lo, kI16Hi);
	visit(f, "width", a._width, 0, kU16);
	// Facing and target facing stay within one turn in degrees. The destination direction and the
	// walk data's facing further down use the full 16-bit range.
	visit(f, "facing", a._facing, 0, 359);
	visit(f, "costume", a._costume, 0, kU16);
	visit(f, "room", a._room, 0, kU8);
	visit(f, "talkColor", a._talkColor, 0, kU8);
	visit(f, "talkFrequency", a._talkFrequency, kI16Lo, kI16Hi);
	visit(f, "talkPan", a._talkPan, 0, kU8);
	visit(f, "talkVolume", a._talkVolume, 0, kU8);
	visit(f, "boxscale", a._boxscale, 0, kU16);
	visit(f, "scalex", a._scalex, 0, kU8);
	visit(f, "scaley", a._scaley, 0, kU8);
	visit(f, "charset", a._charset, 0, kU8);
	visitArray(f, "sound", a._sound, 32, 0, kU16);
	visitArray(f, "animVariable", a._animVariable, 27, kI16Lo, kI16Hi);
	visit(f, "targetFacing", a._targetFacing, 0, 359);
	visit(f, "moving", a._moving, 0, kU8);
	visit(f, "ignoreBoxes", a._ignoreBoxes, 0, 1);
	visit(f, "forceClip", a._forceClip, 0, kU8);
	visit(f, "initFrame", a._initFrame, 0, kU8);
	visit(f, "walkFrame", a._walkFrame, 0, kU8);
	visit(f, "standFrame", a._standFrame, 0, kU8);
	visit(f, "talkStartFrame", a._talkStartFrame, 0, kU8);
	visit(f, "talkStopFrame", a._talkStopFrame, 0, kU8);
	visit(f, "speedx", a._speedx, 0, kU16);
	visit(f, "speedy", a._speedy, 0, kU16);
	visit(f, "cost.animCounter", a._cost.animCounter, 0, kU16);
	visit(f, "cost.soundCounter", a._cost.soundCounter, 0, kU8);
	visit(f, "drawToBackBuf", a._drawToBackBuf, 0, 1);
	visit(f, "flip", a._flip, 0, 1);
	visit(f, "heSkipLimbs", a._heSkipLimbs, 0, 1);
	visitArray(f, "palette", a._palette, 256, 0, kU16);
	visit(f, "shadowMode", a._shadowMode, 0, kU8);
	visit(f, "visible", a._visible, 0, 1);
	visit(f, "frame", a._frame, 0, kU8);
	visit(f, "animSpeed", a._animSpeed, 0, kU8);
	visit(f, "animProgress", a._animProgress, 0, kU8);
	visit(f, "walkbox", a._walkbox, 0, kU8);
	visit(f, "needRedraw", a._needRedraw, 0, 1);
	visit(f, "needBgReset", a._needBgReset, 0, 1);
	visit(f, "costumeNeedsInit", a._costumeNeedsInit, 0, 1);
	visit(f, "heCondMask", a._heCondMask, 0, kU32);
	visit(f, "hePaletteNum", a._hePaletteNum, 0, kU32);
	visit(f, "heXmapNum", a._heXmapNum, 0, kU32);
	visit(f, "talkPosY", a._talkPosY, kI16Lo, kI16Hi);
	visit(f, "talkPosX", a._talkPosX, kI16Lo, kI16Hi);
	visit(f, "ignoreTurns", a._ignoreTurns, 0, 1);
	visit(f, "layer", a._layer, kI32Lo, kI32Hi);
	visit(f, "talkScript", a._talkScript, 0, kU16);
	visit(f, "walkScript", a._walkScript, 0, kU16);
	// The walk data is part of every actor. Its xAdd and yAdd are left for the block below,
	// because only the records of games up to version 3 hold them.
	Quarn::ActorWalkData &w = a._walkdata;
	visit(f, "dest.x", w.dest.x, kI16Lo, kI16Hi);
	visit(f, "dest.y", w.dest.y, kI16Lo, kI16Hi);
	visit(f, "destbox", w.destbox, 0, kU8);
	visit(f, "destdir", w.destdir, kI16Lo, kI16Hi);
	visit(f, "curbox", w.curbox, 0, kU8);
	visit(f, "cur.x", w.cur.x, kI16Lo, kI16Hi);
	visit(f, "cur.y", w.cur.y, kI16Lo, kI16Hi);
	visit(f, "next.x", w.next.x, kI16Lo, kI16Hi);
	visit(f, "next.y", w.next.y, kI16Lo, kI16Hi);
	visit(f, "deltaXFactor", w.deltaXFactor, kI32Lo, kI32Hi);
	visit(f, "deltaYFactor", w.deltaYFactor, kI32Lo, kI32Hi);
	visit(f, "xfrac", w.xfrac, 0, kU16);
	visit(f, "yfrac", w.yfrac, 0, kU16);
	visit(f, "walkdata.facing", w.facing, kI16Lo, kI16Hi);
	visit(f, "point3.x", w.point3.x, kI16Lo, kI16Hi);
	visit(f, "point3.y", w.point3.y, kI16Lo, kI16Hi);
	visitArray(f, "limbKind", a._cost.limbKind, 16, 0, kU8);
	visit(f, "stoppedLimbs", a._cost.stoppedLimbs, 0, kU16);
	visitArray(f, "animPos", a._cost.animPos, 16, 0, kU16);
	visitArray(f, "animStart", a._cost.animStart, 16, 0, kU16);
	visitArray(f, "animEnd", a._cost.animEnd, 16, 0, kU16);
	visitArray(f, "animFrame", a._cost.animFrame, 16, 0, kU16);
	visitArray(f, "jumpOffset", a._cost.jumpOffset, 16, 0, kU16);
	visitArray(f, "jumpCount", a._cost.jumpCount, 16, 0, kU16);
	visitArray(f, "condOffset", a._cost.condOffset, 16, 0, kU32);

	// The cast goes by the object's real class and also succeeds for classes derived from
	// Actor_v3, so these fields are visited wherever they exist without asking for the game
	// version.
	if (Quarn::Actor_v3 *a3 = dynamic_cast<Quarn::Actor_v3 *>(&a)) {
		visit(f, "xAdd", w.xAdd, 0, kU16);
		visit(f, "yAdd", w.yAdd, 0, kU16);
		visit(f, "stepX", a3->_stepX, 0, kU16);
		visit(f, "stepThreshold", a3->_stepThreshold, 0, kU16);
	}
	if (Quarn::Actor_v0 *a0 = dynamic_cast<Quarn::Actor_v0 *>(&a)) {
		// A running command is issued again after loading (its own test): none runs here.
		visit(f, "currentCommand", a0->_currentCommand, 255, 255);
		visit(f, "stateFlags", a0->_stateFlags, 0, kU8);
		visit(f, "talkFlags", a0->_talkFlags, 0, kU8);
		visit(f, "frameRepeat", a0->_frameRepeat, 0, kU8);
		visitArray(f, "limbRepeatInit", a0->_limbRepeatInit, 8, 0, kU8);
		visitArray(f, "limbRepeat", a0->_limbRepeat, 8, 0, kU8);
		visit(f, "walkTarget.x", a0->_walkTarget.x, kI16Lo, kI16Hi);
		visit(f, "walkTarget.y", a0->_walkTarget.y, kI16Lo, kI16Hi);
		visit(f, "walkTargetNew.x", a0->_walkTargetNew.x, kI16Lo, kI16Hi);
		visit(f, "walkTargetNew.y", a0->_walkTargetNew.y, kI16Lo, kI16Hi);
		visit(f, "stepModulo", a0->_stepModulo, 0, kU8);
		visit(f, "enteredNewBox", a0->_enteredNewBox, 0, 1);
		visit(f, "stepDirX", a0->_stepDirX, 0, kU8);
		visit(f, "stepDirY", a0->_stepDirY, 0, kU8);
		visit(f, "yDominant", a0->_yDominant, 0, kU8);
		visit(f, "stepXCount", a0->_stepXCount, 0, kU8);
		visit(f, "stepXInc", a0->_stepXInc, 0, kU8);
		visit(f, "stepYCount", a0->_stepYCount, 0, kU8);
		visit(f, "stepYInc", a0->_stepYInc, 0, kU8);
		visit(f, "stepMaxInc", a0->_stepMaxInc, 0, kU8);
		visitArray(f, "boxQueue", a0->_boxQueue, 16, 0, kU8);
		// The index is a count of entries, so 16, a full queue, is still valid. A larger value
		// makes loading fail.
		visit(f, "boxQueueIndex", a0->_boxQueueIndex, 0, 16);
	}
}

TEST(ActorSaveRecord, EveryClassRoundTripsItsFields) {
	struct Case {
		const char *name;
		int version, heversion;
		const char *cls;
	} const kCases[] = {
	    {"version 5", 5, 0, "Actor"},    {"HE 60", 6, 60, "ActorHE"},     {"version 3", 3, 0, "Actor_v3"},
	    {"version 2", 2, 0, "Actor_v2"}, {"version 0", 0, 0, "Actor_v0"},
	};
	// Each class is filled, saved, loaded into an actor of a second engine and compared field by
	// field. A field that the record drops keeps its reset value there and shows up as a
	// difference.
	for (const Case &c : kCases) {
		SCOPED_TRACE(c.name);
		Harness a;
		QuarnEngine &src = makeEngine(a, c.version, c.heversion);
		Actor &actor = *src._actors[2];
		fillFields([&](const FieldVisitor &f) { eachField(actor, f); });
		// The expected values are read back from the actor rather than taken from the filler, so
		// they are what the fields really hold after being stored in their own types.
		const FieldValues expected = collectFields([&](const FieldVisitor &f) { eachField(actor, f); });
		const std::string bytes = saveActor(actor);

		Harness b;
		QuarnEngine &dst = makeEngine(b, c.version, c.heversion);
		ASSERT_TRUE(loadActor(*dst._actors[2], bytes, kCurrent));
		const FieldValues actual = collectFields([&](const FieldVisitor &f) { eachField(*dst._actors[2], f); });
		// Both lists are indexed together below, so they must have the same length.
		ASSERT_EQ(actual.size(), expected.size());
		for (size_t i = 0; i < expected.size(); ++i)
			EXPECT_EQ(actual[i].second, expected[i].second) << expected[i].first;
		// Saving the loaded actor again must give identical bytes, which shows that loading a
		// current record changes nothing that is saved.
		EXPECT_EQ(saveActor(*dst._actors[2]), bytes);
	}
}

// ---- Records of older formats ----

struct OldActor {
	// The pixel values divide evenly by the cell size of version 2 games, 8 across and 2 down, so
	// the converted values are exact: x 160 becomes 20, y 100 becomes 50, elevation 10 becomes 5.
	int16 x = 160, y = 100, elevation = 10, facing = 90;
	uint16 speedx = 8, speedy = 4;
	// -1 stands for no destination and must survive the conversion to cells unscaled.
	int16 destX = -1, destY = 7;
	int16 curX = 16, curY = 20, nextX = 24, nextY = 30;
	// 32000 is likewise kept as it is when the other positions are converted.
	int16 point3X = 32000, point3Y = 9;
	// Entries start at 1, so a sound that reads as 0 after loading was not in the record.
	std::function<uint16(int)> sound = [](int i) { return (uint16)(i + 1); };
	std::function<uint16(int)> palette = [](int i) { return (uint16)(i & 0xFF); };
	uint16 animFrame0 = 3;
	bool ignoreTurns = true;
	// A distinctive value late in the record. It is read correctly only if the fields before it
	// were read at their right widths.
	uint16 stoppedLimbs = 0xBEEF;
	uint16 xAdd = 11, yAdd = 12, stepX = 13, stepThreshold = 14;
	byte boxQueueIndex = 5;
	byte currentCommand = 0;
};

// The record of an actor of a game of that version (0 to 6), as a file of format v holds it.
std::string oldRecord(uint32 v, int gameVersion, const OldActor &a) {
	// The numbers after a value are the first and last format that hold it, both included. A
	// single number means from that format on, and none means every format. The calls follow the
	// order of the record, so they cannot be rearranged.
	OldRecordWriter w(v);
	w.u16(a.x);
	w.u16(a.y);
	w.zeros(4, 32);
	w.zeros(4); // top, bottom
	w.u16(a.elevation);
	w.u16(24);
	w.u16(a.facing);
	w.u16(0);
	w.zeros(2); // room, talk colour
	// Talk frequency, pan, volume and box scale, each present from its own format on. Scale x,
	// scale y and the charset follow as three zero bytes.
	w.u16(256, 16);
	w.u16(64, 24);
	w.u16(127, 29);
	w.u16(255, 34);
	w.zeros(3);
	// The sounds have three layouts, and just one of these loops writes for a given format: eight
	// bytes up to 36, thirty-two bytes up to 61, and thirty-two words from 62. A byte entry keeps
	// only the low eight bits, so 300 is stored as 44.
	for (int i = 0; i < 8; ++i)
		w.u8(a.sound(i), 8, 36);
	for (int i = 0; i < 32; ++i)
		w.u8(a.sound(i), 37, 61);
	for (int i = 0; i < 32; ++i)
		w.u16(a.sound(i), 62);
	// The animation variables take 16 bytes up to format 40 and 27 words, 54 bytes, after that.
	w.zeros(16, 8, 40);
	w.zeros(54, 41);
	// The target facing, given the same value as the facing, so the actor is not in the middle of
	// a turn.
	w.u16(a.facing);
	w.zeros(8);
	w.u16(a.speedx);
	w.u16(a.speedy);
	w.zeros(3); // anim counter, sound counter
	w.zeros(3, 32);
	// The palette is 64 bytes in formats 8 and 9, 256 bytes from 10 to 79, and 256 words from 80.
	for (int i = 0; i < 64; ++i)
		w.u8(a.palette(i), 8, 9);
	for (int i = 0; i < 256; ++i)
		w.u8(a.palette(i), 10, 79);
	for (int i = 0; i < 256; ++i)
		w.u16(a.palette(i), 80);
	// A byte that only formats 8 and 9 hold. The reader has to step over it, or every later field
	// is read one byte off.
	w.u8(0x5A, 8, 9);
	// The nine single bytes from the shadow mode to the costume's init flag, in the order of
	// eachField. The condition mask follows from format 38, and the palette and xmap numbers from
	// 59.
	w.zeros(9);
	w.zeros(4, 38);
	w.zeros(8, 59);
	w.zeros(4); // talk position
	w.u8(a.ignoreTurns);
	// The layer is one byte up to format 57 and four bytes from 58.
	w.u8(0, 8, 57);
	w.u32(0, 58);
	w.zeros(4); // talk and walk scripts
	w.u16(a.destX);
	w.u16(a.destY);
	// The destination's box, its direction as a word, and the current box.
	w.u8(0);
	w.u16(0);
	w.u8(0);
	w.u16(a.curX);
	w.u16(a.curY);
	w.u16(a.nextX);
	w.u16(a.nextY);
	w.zeros(8 + 4); // factors, fractions
	// The walk data's own facing exists from format 111; without it the third point follows the
	// fractions directly.
	w.u16(0, 111);
	w.u16(a.point3X, 42);
	w.u16(a.point3Y, 42);
	// Sixteen limb kinds, one byte each.
	w.zeros(16);
	w.u16(a.stoppedLimbs);
	w.zeros(32); // animPos
	w.zeros(32); // animStart
	w.zeros(32); // animEnd
	// Only the first limb has a frame. The others hold 0xFFFF, which marks an unused limb and must
	// come through the frame repair unchanged.
	w.u16(a.animFrame0);
	for (int i = 1; i < 16; ++i)
		w.u16(0xFFFF);
	// Jump offsets and counts are 16 words each, 64 bytes together; the condition offsets are 16
	// four-byte values, another 64.
	w.zeros(64, 65);
	w.zeros(64, 65);
	if (gameVersion <= 3) {
		// The step values are stored from format 101 for version 3 games, but from 102 for older
		// ones. A version 1 record of format 101 therefore lacks them, and loading has to compute
		// them.
		const uint32 since = gameVersion == 3 ? 101 : 102;
		w.u16(a.xAdd, since);
		w.u16(a.yAdd, since);
		w.u16(a.stepX, since);
		w.u16(a.stepThreshold, since);
	}
	if (gameVersion == 0) {
		// The version 0 fields come last. The bytes whose range ends at 89 are gone from later
		// formats, so the reader must skip them in the old ones and must not look for them in the
		// new.
		w.u8(a.currentCommand, 84);
		w.u8(0, 84, 89);
		w.zeros(2, 84);
		w.u8(0, 84, 89);
		w.u8(0, 89, 89);
		w.u8(0, 89);
		w.zeros(8, 89);
		w.zeros(8, 90);
		// Eight bytes for the two walk targets and ten for the single-byte step fields.
		w.zeros(8 + 10, 97);
		w.zeros(16, 98);
		// The very last byte of the record, so it also shows whether the reader ended in the right
		// place.
		w.u8(a.boxQueueIndex, 98);
	}
	return w.bytes();
}

TEST(ActorSaveRecord, EachFormatIsReadToItsEnd) {
	// Many of these formats stand on either side of a layout change, such as 36 and 37 for the
	// sounds, 79 and 80 for the palette, or 97 and 98 for the box queue.
	const uint32 kVersions[] = {8,  9,  10, 15, 16, 24, 29, 32, 34, 36, 37, 38, 40, 41,  42,  57,  58,  59,  61, 62,
	                            64, 65, 69, 70, 79, 80, 83, 84, 89, 90, 96, 97, 98, 100, 101, 102, 110, 111, 124};
	for (int gameVersion : {5, 3, 2, 0}) {
		for (uint32 v : kVersions) {
			SCOPED_TRACE(std::to_string(gameVersion) + " " + std::to_string(v));
			Harness h;
			QuarnEngine &vm = makeEngine(h, gameVersion);
			Actor &a = *vm._actors[1];
			// The ignoreTurns flag lies after the sounds and the palette, and the stopped limbs
			// after the walk data. A wrong width before them shifts what they read, so checking
			// these few values covers the layout in front of them.
			ASSERT_TRUE(loadActor(a, oldRecord(v, gameVersion, OldActor()), v));
			EXPECT_TRUE(a._ignoreTurns);
			EXPECT_EQ(a._cost.stoppedLimbs, 0xBEEF);
			if (gameVersion == 0) {
				// Formats before 98 hold no queue, and the actor is then left with an empty one.
				EXPECT_EQ(static_cast<Quarn::Actor_v0 &>(a)._boxQueueIndex, v >= 98 ? 5 : 0);
			}
		}
	}
}

TEST(ActorSaveRecord, VersionZeroRoutesAndCommandsAfterLoading) {
	// A route longer than the queue is refused, and leaves no queue behind.
	{
		Harness h;
		QuarnEngine &vm = makeEngine(h, 0);
		OldActor old;
		// The queue has 16 entries, so an index of 40 would point far behind it. Loading must fail
		// and set the index to 0 instead of keeping it.
		old.boxQueueIndex = 40;
		auto &a = static_cast<Quarn::Actor_v0 &>(*vm._actors[1]);
		EXPECT_FALSE(loadActor(a, oldRecord(124, 0, old), 124));
		EXPECT_EQ(a._boxQueueIndex, 0);
	}
	// A standing kid with a command running stands again facing its way, its head at rest.
	Harness h;
	QuarnEngine &vm = makeEngine(h, 0);
	OldActor old;
	// With an empty queue the kid has no route to follow, so only the effect of the command
	// remains.
	old.boxQueueIndex = 0;
	old.currentCommand = 5;
	auto &a = static_cast<Quarn::Actor_v0 &>(*vm._actors[1]);
	ASSERT_TRUE(loadActor(a, oldRecord(124, 0, old), 124));
	// 255 means that no command is running: the stored command 5 has been used up by the load.
	EXPECT_EQ(a._currentCommand, 255);
	EXPECT_EQ(a._facing, 90);
	// The record stores 0 for the frame repeat, so 255 can only come from the command that was
	// issued again after reading.
	EXPECT_EQ(a._frameRepeat, 255);
	// No command: nothing is issued.
	Harness h2;
	QuarnEngine &vm2 = makeEngine(h2, 0);
	old.currentCommand = 255;
	auto &b = static_cast<Quarn::Actor_v0 &>(*vm2._actors[1]);
	ASSERT_TRUE(loadActor(b, oldRecord(124, 0, old), 124));
	// The stored 0 is still there, unlike above, which shows that no command was issued.
	EXPECT_EQ(b._frameRepeat, 0);
}

TEST(ActorSaveRecord, SoundAndPaletteEntriesByFormat) {
	struct Case {
		uint32 version;
		int soundEntries, paletteEntries;
		uint16 wide; // what a stored sound and palette entry 300 becomes
	} const kCases[] = {{9, 8, 64, 44},    {10, 8, 256, 44},   {36, 8, 256, 44},  {37, 32, 256, 44},
	                    {61, 32, 256, 44}, {62, 32, 256, 300}, {80, 32, 256, 300}};
	for (const Case &c : kCases) {
		SCOPED_TRACE(c.version);
		Harness h;
		QuarnEngine &vm = makeEngine(h, 5);
		Actor &a = *vm._actors[1];
		OldActor old;
		// The first entry does not fit into a byte: 300 - 256 leaves 44. The others equal their
		// position plus one, so the last one read equals the number of entries.
		old.sound = [](int i) { return (uint16)(i == 0 ? 300 : i + 1); };
		// Values from 1 to 128 fit the byte layouts and are never 0, so a 0 after loading marks an
		// entry that was not in the record.
		old.palette = [](int i) { return (uint16)(i == 0 ? 300 : 1 + (i & 0x7F)); };
		ASSERT_TRUE(loadActor(a, oldRecord(c.version, 5, old), c.version));
		EXPECT_EQ(a._sound[0], c.version >= 62 ? 300 : 44);
		// With eight entries, number 7 holds 8 and number 8 must still be 0.
		EXPECT_EQ(a._sound[c.soundEntries - 1], c.soundEntries);
		if (c.soundEntries < 32) {
			EXPECT_EQ(a._sound[c.soundEntries], 0);
		}
		// The palette changes to words at format 80, later than the sounds at 62, so in format 62
		// the sound keeps 300 while the palette entry is 44.
		EXPECT_EQ(a._palette[0], c.version >= 80 ? 300 : 44);
		// For 64 entries the last is 1 + 63 = 64. For 256 it is 1 + (255 & 127) = 128.
		EXPECT_EQ(a._palette[c.paletteEntries - 1], 1 + ((c.paletteEntries - 1) & 0x7F));
		if (c.paletteEntries < 256) {
			EXPECT_EQ(a._palette[c.paletteEntries], 0);
		}
	}
}

// Version 2 games from formats before 70 hold pixels: x values are divided by 8 and y values by 2,
// speeds and elevation included. Format 70 already holds cells, and version 5 games keep pixels in
// every format, so neither may be scaled.
TEST(ActorSaveRecord, PixelPositionsOfOldFilesBecomeCells) {
	struct Case {
		const char *name;
		int gameVersion;
		uint32 version;
		int16 destX;
		int x, y, speedx, speedy, elevation, destX2, curX, nextY, point3X;
	} const kCases[] = {
	    {"version 2 from 60", 2, 60, -1, 20, 50, 1, 2, 5, -1, 2, 15, 32000},
	    {"version 2 from 69, a destination", 2, 69, 40, 20, 50, 1, 2, 5, 5, 2, 15, 32000},
	    {"version 2 from 70", 2, 70, 40, 160, 100, 8, 4, 10, 40, 16, 30, 32000},
	    {"version 5 from 60", 5, 60, 40, 160, 100, 8, 4, 10, 40, 16, 30, 32000},
	};
	for (const Case &c : kCases) {
		SCOPED_TRACE(c.name);
		Harness h;
		QuarnEngine &vm = makeEngine(h, c.gameVersion);
		Actor &a = *vm._actors[1];
		OldActor old;
		// A destination of 40 becomes column 5, while -1 stays -1 instead of being divided.
		old.destX = c.destX;
		ASSERT_TRUE(loadActor(a, oldRecord(c.version, c.gameVersion, old), c.version));
		EXPECT_EQ(a._pos.x, c.x);
		EXPECT_EQ(a._pos.y, c.y);
		EXPECT_EQ((int)a._speedx, c.speedx);
		EXPECT_EQ((int)a._speedy, c.speedy);
		EXPECT_EQ(a._elevation, c.elevation);
		EXPECT_EQ(a._walkdata.dest.x, c.destX2);
		EXPECT_EQ(a._walkdata.cur.x, c.curX);
		EXPECT_EQ(a._walkdata.next.y, c.nextY);
		// Unlike the other walk points, 32000 here is expected unscaled in each case.
		EXPECT_EQ(a._walkdata.point3.x, c.point3X);
	}
}

// Up to format 104 a classic costume's frame is stored without its direction. Loading shifts it up
// two bits and puts the direction in the low two: frame 3 with facing 90 gives 3 << 2 | 1 = 13.
// From format 105 the stored value is final, and AKOS costumes are left alone in either case.
TEST(ActorSaveRecord, ClassicFramesOfOldFilesTakeTheirDirection) {
	struct Case {
		const char *name;
		int version, heversion;
		uint32 fileVersion;
		uint16 frame;
	} const kCases[] = {
	    {"classic from 100", 5, 0, 100, 3 << 2 | 1},
	    {"classic from 104", 5, 0, 104, 3 << 2 | 1},
	    {"classic from 105", 5, 0, 105, 3},
	    {"AKOS from 100", 6, 61, 100, 3},
	};
	for (const Case &c : kCases) {
		SCOPED_TRACE(c.name);
		Harness h;
		QuarnEngine &vm = makeEngine(h, c.version, c.heversion);
		Actor &a = *vm._actors[1];
		ASSERT_TRUE(loadActor(a, oldRecord(c.fileVersion, c.version, OldActor()), c.fileVersion));
		EXPECT_EQ(a._cost.animFrame[0], c.frame);
		// Shifting the marker of an unused limb would turn it into a frame number, so it has to
		// stay 0xFFFF.
		EXPECT_EQ(a._cost.animFrame[1], 0xFFFF);
	}
}

// Entries 6 and 7 are translated as a pair between render modes: 6 and 7 in EGA correspond to 5
// and 15 in CGA. Other pairs, such as 6 and 8, are kept. An unset pair of 255 is filled in only
// for GID_MONKEY_EGA. For GID_LOOM, entry 8 of actor 1 also switches between 8 in EGA and 0 in
// CGA, but not for actor 2. Amiga games keep their palette.
TEST(ActorSaveRecord, SixteenColourPalettesFollowTheRenderMode) {
	struct Case {
		const char *name;
		int version;
		byte id;
		Common::Platform platform;
		Common::RenderMode mode;
		int actor;
		uint16 p6, p7, p8;    // stored
		uint16 p6b, p7b, p8b; // loaded
	} const kCases[] = {
	    {"CGA", 3, Harness::kTestGameIdByte, Common::kPlatformDOS, Common::kRenderCGA, 1, 6, 7, 8, 5, 15, 8},
	    {"EGA keeps", 3, Harness::kTestGameIdByte, Common::kPlatformDOS, Common::kRenderEGA, 1, 6, 7, 8, 6, 7, 8},
	    {"EGA from CGA", 3, Harness::kTestGameIdByte, Common::kPlatformDOS, Common::kRenderEGA, 1, 5, 15, 8, 6, 7, 8},
	    {"CGA other pair", 3, Harness::kTestGameIdByte, Common::kPlatformDOS, Common::kRenderCGA, 1, 6, 8, 8, 6, 8, 8},
	    {"monkey EGA unset", 4, Quarn::GID_MONKEY_EGA, Common::kPlatformDOS, Common::kRenderCGA, 1, 255, 255, 8, 5, 15,
	     8},
	    {"unset elsewhere", 3, Harness::kTestGameIdByte, Common::kPlatformDOS, Common::kRenderCGA, 1, 255, 255, 8, 255,
	     255, 8},
	    {"loom CGA", 3, Quarn::GID_LOOM, Common::kPlatformDOS, Common::kRenderCGA, 1, 6, 7, 8, 5, 15, 0},
	    {"loom EGA", 3, Quarn::GID_LOOM, Common::kPlatformDOS, Common::kRenderEGA, 1, 6, 7, 0, 6, 7, 8},
	    {"loom CGA actor 2", 3, Quarn::GID_LOOM, Common::kPlatformDOS, Common::kRenderCGA, 2, 6, 7, 8, 5, 15, 8},
	    {"Amiga", 3, Harness::kTestGameIdByte, Common::kPlatformAmiga, Common::kRenderCGA, 1, 6, 7, 8, 6, 7, 8},
	};
	for (const Case &c : kCases) {
		SCOPED_TRACE(c.name);
		Harness h;
		QuarnEngine &vm = makeEngine(h, c.version, 0, c.platform, c.id);
		// The mode must be set before loading, because the palette is adapted to it while the
		// record is read.
		vm._renderMode = c.mode;
		Actor &a = *vm._actors[c.actor];
		OldActor old;
		// The remaining entries map to themselves, so only the three under test can differ from a
		// plain palette.
		old.palette = [&](int i) { return i == 6 ? c.p6 : i == 7 ? c.p7 : i == 8 ? c.p8 : (uint16)i; };
		ASSERT_TRUE(loadActor(a, oldRecord(kCurrent, c.version, old), kCurrent));
		EXPECT_EQ(a._palette[6], c.p6b);
		EXPECT_EQ(a._palette[7], c.p7b);
		EXPECT_EQ(a._palette[8], c.p8b);
	}
}

// When a record lacks the step values, loading works them out from the way still to go. In version
// 3, going from (0, 0) to (80, 10) at speeds 8 and 4 gives xAdd 80 / 8 = 10 and yAdd 10 / 4 = 2,
// and the threshold is the larger, 10. In version 1 the distances are used directly: from (10, 10)
// to (7, 14) they are 3 and 4, with a threshold of 4.
TEST(ActorSaveRecord, StepValuesOfOldFilesAreComputed) {
	struct Case {
		const char *name;
		int gameVersion;
		uint32 fileVersion;
		int16 x, y, nextX, nextY;
		// Stored step values are 11 to 14, so a case that expects these numbers shows that the
		// record's own values were kept.
		int stepX, stepThreshold, deltaX, deltaY, xAdd, yAdd;
	} const kCases[] = {
	    {"version 1 from 101", 1, 101, 10, 10, 7, 14, 1, 4, -1, 1, 3, 4},
	    {"version 1 from 102", 1, 102, 10, 10, 7, 14, 13, 14, 0, 0, 11, 12},
	    {"version 3 from 100", 3, 100, 0, 0, 80, 10, 8, 10, 8, 4, 10, 2},
	    {"version 3, mostly down", 3, 100, 0, 0, -8, 40, 5, 10, -5, 4, 1, 10},
	    {"version 3 from 101", 3, 101, 0, 0, 80, 10, 13, 14, 0, 0, 11, 12},
	};
	for (const Case &c : kCases) {
		SCOPED_TRACE(c.name);
		Harness h;
		QuarnEngine &vm = makeEngine(h, c.gameVersion);
		// Games of versions 1 and 3 both use Actor_v3 or a class derived from it, which the cast
		// relies on.
		Quarn::Actor_v3 &a = static_cast<Quarn::Actor_v3 &>(*vm._actors[1]);
		OldActor old;
		old.x = c.x;
		old.y = c.y;
		old.nextX = c.nextX;
		old.nextY = c.nextY;
		ASSERT_TRUE(loadActor(a, oldRecord(c.fileVersion, c.gameVersion, old), c.fileVersion));
		EXPECT_EQ(a._stepX, c.stepX);
		EXPECT_EQ((int)a._stepThreshold, c.stepThreshold);
		EXPECT_EQ(a._walkdata.xAdd, c.xAdd);
		EXPECT_EQ(a._walkdata.yAdd, c.yAdd);
		// A deltaX of 0 marks the cases that keep stored values, where the factors are not
		// checked. Where they are computed, their signs give the direction of the walk, and the
		// fractions start out equal to xAdd and yAdd.
		if (c.deltaX) {
			EXPECT_EQ(a._walkdata.deltaXFactor, c.deltaX);
			EXPECT_EQ(a._walkdata.deltaYFactor, c.deltaY);
			EXPECT_EQ(a._walkdata.xfrac, c.xAdd);
			EXPECT_EQ(a._walkdata.yfrac, c.yAdd);
		}
	}
}

} // namespace
