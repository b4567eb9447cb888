// Actors: the class of each version and its reset, the lookups that stop the game on an actor
// that is not there, placing, showing and hiding, costumes and animations, the animation
// commands, turning and the re-decoding of the limbs, scale, class and name; and the drawing
// passes: the depth order with its equal keys, the actor under a point, the background
// restored where an actor was.

#include "common/debug-channels.h"
#include "engines/quarn/actors/costume.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/sound/sound.h"
#include "script_rig.h"
#include "written_room.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace QuarnTest;
using Quarn::Actor;

// An engine of a version with its actors made as the reset makes them, in room 1.
class ActorRig {
public:
	explicit ActorRig(int version, uint32 features = 0, byte id = Harness::kTestGameIdByte,
	                  Common::Platform platform = Common::kPlatformDOS, int heversion = 0)
	    : rig(version, features, id, platform) {
		Quarn::QuarnEngine &v = vm();
		Quarn::ResourceManager &res = *v._res;
		res.allocResTypeData(Quarn::rtMatrix, 0, 10, Quarn::kResModeDynamic);
		res.allocResTypeData(Quarn::rtCostume, 0, 10, Quarn::kResModeDynamic);
		res.allocResTypeData(Quarn::rtActorName, 0, 30, Quarn::kResModeDynamic);
		v._game.heversion = (byte)heversion;
		v._numActors = 13;
		v._numGlobalObjects = 100;
		v._classData = (uint32 *)calloc(100, sizeof(uint32)); // the engine frees it
		v.resetActors();
		v._currentRoom = 1;
		v._roomResource = 1;
	}
	Quarn::QuarnEngine &vm() { return rig.vm(); }
	Actor &actor(int n) { return *vm()._actors[n]; }
	std::string fatal(const std::function<void()> &f) { return rig.expectFatal(f); }

	ScriptRig rig;
};

TEST(QuarnActors, EachVersionMakesItsOwnClass) {
	const struct {
		int version, heversion;
		uint32 features;
		int speedX, speedY;
		int frames[5];
	} rows[] = {
	    {0, 0, 0, 1, 1, {2, 0, 1, 5, 4}},
	    {1, 0, 0, 1, 1, {2, 0, 1, 5, 4}},
	    {2, 0, 0, 1, 1, {2, 0, 1, 5, 4}},
	    {3, 0, 0, 8, 2, {1, 2, 3, 4, 5}},
	    {5, 0, 0, 8, 2, {1, 2, 3, 4, 5}},
	    {6, 0, 0, 8, 2, {1, 2, 3, 4, 5}},
	    {6, 60, Quarn::GF_NEW_COSTUMES, 8, 2, {1, 2, 3, 4, 5}},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(testing::Message() << "version " << r.version << " he " << r.heversion);
		ActorRig a(r.version, r.features, Harness::kTestGameIdByte, Common::kPlatformDOS, r.heversion);
		a.vm().resetActors();
		Actor &x = a.actor(7);
		EXPECT_EQ(x._number, 7);
		EXPECT_EQ(x._speedx, (uint32)r.speedX);
		EXPECT_EQ(x._speedy, (uint32)r.speedY);
		const byte frames[5] = {x._initFrame, x._walkFrame, x._standFrame, x._talkStartFrame, x._talkStopFrame};
		for (int i = 0; i < 5; ++i)
			EXPECT_EQ(frames[i], r.frames[i]) << "frame " << i;
		EXPECT_EQ(x._facing, 180);
		EXPECT_EQ(x._cost.animPos[3], 0xFFFF);
		EXPECT_EQ(x._walkdata.point3.x, 32000);
		// The first games dress each actor in the costume of its own number.
		EXPECT_EQ(x._costume, r.version <= 1 ? 7 : 0);
		const bool v0 = dynamic_cast<Quarn::Actor_v0 *>(&x) != nullptr;
		const bool v2 = dynamic_cast<Quarn::Actor_v2 *>(&x) != nullptr;
		const bool v3 = dynamic_cast<Quarn::Actor_v3 *>(&x) != nullptr;
		const bool he = dynamic_cast<Quarn::ActorHE *>(&x) != nullptr;
		EXPECT_EQ(v0, r.version == 0);
		EXPECT_EQ(v2, r.version <= 2);
		EXPECT_EQ(v3, r.version <= 3);
		EXPECT_EQ(he, r.heversion != 0);
		if (v3) {
			EXPECT_EQ(static_cast<Quarn::Actor_v3 &>(x)._facingXYratio, r.version == 3 ? 3 : 1);
		}
	}
}

TEST(QuarnActors, TheResetModesKeepWhatTheySay) {
	ActorRig r(5);
	Actor &a = r.actor(3);
	auto dirty = [&] {
		a._room = 4;
		a._pos = Common::Point(10, 20);
		a._costume = 9;
		a._facing = 90;
		a._talkColor = 3;
		a._scalex = 50;
		a._layer = 2;
		a._sound[31] = 7;
		a._frame = 6;
		r.vm()._classData[3] = 0xFF;
	};
	const struct {
		int mode;
		bool keepsPlace, keepsFacing, keepsFrame;
	} rows[] = {{0, true, true, true}, {2, true, false, true}, {1, false, false, true}, {-1, false, false, false}};
	for (const auto &m : rows) {
		SCOPED_TRACE(m.mode);
		dirty();
		a.initActor(m.mode);
		EXPECT_EQ(a._room == 4 && a._pos == Common::Point(10, 20) && a._costume == 9, m.keepsPlace);
		EXPECT_EQ(a._facing, m.keepsFacing ? 90 : 180);
		EXPECT_EQ(a._targetFacing, a._facing);
		EXPECT_EQ(a._frame == 6, m.keepsFrame);
		// Every mode resets the settings and the actor's classes.
		EXPECT_EQ(a._talkColor, 15);
		EXPECT_EQ(a._scalex, 255);
		EXPECT_EQ(a._layer, 0);
		EXPECT_EQ(a._sound[31], 0);
		EXPECT_EQ(r.vm()._classData[3], 0u);
	}
}

TEST(QuarnActors, LookingUpAnActorThatIsNotThere) {
	ActorRig r(5);
	Quarn::QuarnEngine &vm = r.vm();
	EXPECT_EQ(r.fatal([&] { vm.derefActor(13, "walkActorToActor"); }), "Invalid actor 13 in walkActorToActor");
	EXPECT_EQ(r.fatal([&] { vm.derefActor(-1, nullptr); }), "Invalid actor -1");
	vm._actors[4]->_number = 5; // a damaged slot
	EXPECT_EQ(r.fatal([&] { vm.derefActor(4, "o5_putActor"); }), "Invalid actor 4 in o5_putActor");
	EXPECT_EQ(vm.derefActorSafe(4, "o5_putActor"), nullptr);
	EXPECT_EQ(vm.derefActorSafe(40, "o5_putActor"), nullptr);
	EXPECT_FALSE(vm.isValidActorSlot(4));
	EXPECT_TRUE(vm.isValidActorSlot(0));

	// Actor 0 exists: a debug message on the actors' channel, and slot 0.
	DebugMan.enableDebugChannel(Quarn::kDebugActors);
	EXPECT_EQ(vm.derefActor(0, "o5_animateActor"), vm._actors[0]);
	EXPECT_EQ(vm.derefActorSafe(0, "o5_faceActor"), vm._actors[0]);
	DebugMan.disableDebugChannel(Quarn::kDebugActors);
	int found = 0;
	for (const TestSupport::LogLine &line : r.rig.harness().system().logLines()) {
		found += line.text.find("derefActor(0, \"o5_animateActor\") in script -1, opcode 0x") != std::string::npos;
		found += line.text.find("derefActorSafe(0, \"o5_faceActor\") in script -1, opcode 0x") != std::string::npos;
	}
	EXPECT_EQ(found, 2);
}

TEST(QuarnActors, PuttingShowingAndHiding) {
	ActorRig r(5);
	Quarn::QuarnEngine &vm = r.vm();
	Actor &a = r.actor(2);
	TVAR(vm, VAR_EGO) = 2;
	vm._egoPositioned = false;

	a.putActor(100, 110, 1);
	EXPECT_TRUE(a._visible) << "put into the current room it shows";
	EXPECT_TRUE(a._needRedraw);
	EXPECT_EQ(a._pos, Common::Point(100, 110));
	EXPECT_TRUE(vm._egoPositioned);
	EXPECT_EQ(a._walkdata.dest.x, -1);

	a._needBgReset = false;
	a.putActor(100, 110, 3);
	EXPECT_FALSE(a._visible) << "put into another room it is hidden";
	EXPECT_TRUE(a._needBgReset) << "the next pass erases it";
	EXPECT_FALSE(a._needRedraw);
	EXPECT_EQ(a._room, 3);

	// The room change hides every actor, then shows those of the room it enters.
	Actor &b = r.actor(5);
	b.putActor(50, 60, 1);
	a._room = 1;
	for (int i = 1; i < vm._numActors; ++i) // as the room change does
		vm._actors[i]->hideActor();
	EXPECT_FALSE(b._visible);
	vm.showActors();
	EXPECT_TRUE(a._visible);
	EXPECT_TRUE(b._visible);

	// A talking actor leaves the talk behind when it goes to another room.
	TVAR(vm, VAR_TALK_ACTOR) = 5;
	vm._haveMsg = 0xFF;
	b.putActor(50, 60, 7);
	EXPECT_EQ(vm._haveMsg, 0);
	EXPECT_EQ(TVAR(vm, VAR_TALK_ACTOR), 255);
	TVAR(vm, VAR_TALK_ACTOR) = 0;
	vm._haveMsg = 0xFF;
	a.putActor(1, 1, 4);
	EXPECT_EQ(vm._haveMsg, 0xFF);
}

TEST(QuarnActors, TheAnimationCommands) {
	struct Row {
		int version;
		int anim;
		int facing, target, moving, frame; // after; target and frame -1 unchecked
	};
	const Row rows[] = {
	    // Turn at once to the front (old code 2); a pending turn ends, the walk goes on.
	    {5, 250, 180, -1, Quarn::WALK_IN_LEG, -1},
	    // Start turning to the left (old code 0): versions 3 and later turn and nothing else.
	    {5, 244, 90, 270, Quarn::WALK_TURN, -1},
	    {5, 247, 90, 0, Quarn::WALK_TURN, -1}, // to the back
	    {5, 253, 90, -1, 0, 3},                // stop: the stand frame, no walk
	    {5, 9, 90, -1, Quarn::WALK_IN_LEG | Quarn::WALK_TURN, 9},
	    {2, 9, 90, -1, Quarn::WALK_IN_LEG | Quarn::WALK_TURN, 2},
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(testing::Message() << "version " << row.version << " anim " << row.anim);
		ActorRig r(row.version);
		Actor &a = r.actor(1);
		a._room = 1;
		a._costume = 1;
		a._facing = 90;
		a._frame = 77;
		a._moving = Quarn::WALK_IN_LEG | Quarn::WALK_TURN;
		a.animateActor(row.anim);
		EXPECT_EQ(a._facing, row.facing);
		EXPECT_EQ(a._moving, row.moving);
		if (row.target >= 0) {
			EXPECT_EQ(a._targetFacing, row.target);
		}
		if (row.frame >= 0) {
			EXPECT_EQ(a._frame, row.frame);
		}
	}

	// Outside the current room version 3 to 6 actors neither turn nor stop; the direction
	// command still turns them, leaving a pending turn as it is.
	ActorRig r(5);
	Actor &a = r.actor(1);
	a._room = 2;
	a._moving = Quarn::WALK_TURN;
	a.animateActor(244);
	a.animateActor(253);
	EXPECT_EQ(a._moving, Quarn::WALK_TURN);
	a.animateActor(249);
	EXPECT_EQ(a._facing, 90);
	EXPECT_EQ(a._moving, Quarn::WALK_TURN);
}

TEST(QuarnActors, TurningAndTheDirectionOfAnActor) {
	ActorRig r(5);
	Actor &a = r.actor(1);
	const struct { int dir, want; } dirs[] = {{-90, 270}, {360, 0}, {450, 90}, {-400, 320}, {179, 179}};
	for (const auto &d : dirs) {
		a.setDirection(d.dir);
		EXPECT_EQ(a._facing, d.want) << d.dir;
	}

	a._moving = Quarn::WALK_IN_LEG;
	a.turnToDirection(90);
	EXPECT_EQ(a._targetFacing, 90);
	EXPECT_EQ(a._moving, Quarn::WALK_TURN) << "versions 3 and later turn and nothing else";
	a.turnToDirection(-1);
	EXPECT_EQ(a._targetFacing, 90);
	a._ignoreTurns = true;
	a.turnToDirection(0);
	EXPECT_EQ(a._targetFacing, 90);

	ActorRig r2(2);
	Actor &b = r2.actor(1);
	b._moving = Quarn::WALK_IN_LEG;
	b.turnToDirection(270);
	EXPECT_EQ(b._moving, Quarn::WALK_IN_LEG | Quarn::WALK_TURN) << "versions 1 and 2 add the turn";
	ActorRig r0(0, 0, Harness::kTestGameIdByte, Common::kPlatformC64);
	Actor &c = r0.actor(1);
	c.turnToDirection(90);
	EXPECT_EQ(c._facing, 90) << "version 0 turns at once";
}

TEST(QuarnActors, ANewDirectionDecodesTheLimbsAgain) {
	WrittenRoom room("v5_play.txt");
	ASSERT_TRUE(room.game.ok()) << room.game.error();
	Quarn::QuarnEngine &vm = room.enter();
	Actor &ego = standActor(vm, 1, 1, 160, 120); // animation 14: stand, facing the viewer
	EXPECT_EQ(ego._cost.animFrame[0], 14);
	EXPECT_EQ(ego._cost.animFrame[1], 14);
	ego._needRedraw = false;
	ego.setDirection(90);
	EXPECT_EQ(ego._cost.animFrame[0], 13) << "stand, facing east";
	EXPECT_EQ(ego._cost.animFrame[1], 13);
	EXPECT_EQ(ego._cost.animPos[1], 6) << "the body's side cel";
	EXPECT_TRUE(ego._needRedraw);

	// The limbs already facing that way are left alone; the same facing decodes nothing.
	ego._cost.animPos[1] = 4;
	ego._cost.animFrame[1] = 13;
	ego._cost.animFrame[0] = 14;
	ego.setDirection(0);
	ego.setDirection(90);
	EXPECT_EQ(ego._cost.animFrame[0], 13);
	ego._cost.animPos[1] = 4;
	ego.setDirection(90);
	EXPECT_EQ(ego._cost.animPos[1], 4);

	// Outside the current room versions 3 to 6 only turn.
	ego._room = 2;
	ego.setDirection(270);
	EXPECT_EQ(ego._cost.animFrame[0], 13);
}

TEST(QuarnActors, StartingAndSteppingAnimations) {
	WrittenRoom room("v5_play.txt");
	ASSERT_TRUE(room.game.ok()) << room.game.error();
	Quarn::QuarnEngine &vm = room.enter();
	Actor &ego = standActor(vm, 1, 1, 160, 120);
	ego._standFrame = 4; // the end of a talk: the front-facing talking body
	ego.startAnimActor(58);
	EXPECT_EQ(ego._frame, 4) << "58 is the actor's own stand frame";
	EXPECT_EQ(ego._cost.animFrame[1], 18);
	EXPECT_EQ(ego._cost.animPos[1], 9);

	// The init frame first clears every limb.
	ego._cost.stoppedLimbs = 3;
	ego.startAnimActor(56);
	EXPECT_EQ(ego._frame, 1);
	EXPECT_EQ(ego._cost.stoppedLimbs, 0);
	EXPECT_EQ(ego._cost.animPos[0], 0);

	// Every _animSpeed calls a step; the walk's step passes over its count mark.
	ego.startAnimActor(2);
	ego._animSpeed = 2;
	EXPECT_EQ(ego._cost.animPos[0], 1);
	ego.animateCostume();
	EXPECT_EQ(ego._cost.animPos[0], 1);
	ego.animateCostume();
	EXPECT_EQ(ego._cost.animPos[0], 3);
	EXPECT_EQ(ego._cost.animCounter, 1);

	// An actor outside the room, or without a costume, is not animated.
	ego._room = 2;
	ego.startAnimActor(3);
	EXPECT_EQ(ego._frame, 2);
	ego._room = 1;
	ego._costume = 0;
	ego.startAnimActor(3);
	EXPECT_EQ(ego._frame, 2);
}

TEST(QuarnActors, ANewCostumeInitialisesThePalette) {
	const struct {
		int version;
		uint32 features;
		Common::RenderMode mode;
		uint16 e5, e6, e7, e31;
	} rows[] = {
	    {5, 0, Common::kRenderDefault, 0xFF, 0xFF, 0xFF, 0xFF},
	    {4, 0, Common::kRenderCGA, 0xFF, 5, 15, 0xFF},
	    {3, Quarn::GF_OLD_BUNDLE, Common::kRenderDefault, 5, 6, 7, 0},
	    {6, Quarn::GF_NEW_COSTUMES, Common::kRenderDefault, 0xFF, 0xFF, 0xFF, 0xFF},
	    {1, Quarn::GF_OLD_BUNDLE, Common::kRenderDefault, 0, 0, 0, 0},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.version);
		ActorRig r(row.version, row.features);
		r.vm()._renderMode = row.mode;
		Actor &a = r.actor(2);
		a.initActor(-1);
		a.setActorCostume(4);
		EXPECT_EQ(a._costume, 4);
		EXPECT_TRUE(a._costumeNeedsInit);
		EXPECT_EQ(a._palette[5], row.e5);
		EXPECT_EQ(a._palette[6], row.e6);
		EXPECT_EQ(a._palette[7], row.e7);
		EXPECT_EQ(a._palette[31], row.e31);
		EXPECT_EQ(a._palette[200], (row.features & Quarn::GF_NEW_COSTUMES) ? 0xFF : 0);
	}
}

// A costume of the AKOS form with its palette block (AKPL) and its colours (RGBS, n entries).
std::vector<byte> akosWithPalette(const std::vector<byte> &akpl, const std::vector<byte> &rgbs) {
	std::vector<byte> out;
	auto block = [&out](const char *tag, const std::vector<byte> &data) {
		out.insert(out.end(), tag, tag + 4);
		const uint32 size = (uint32)data.size() + 8;
		for (int shift = 24; shift >= 0; shift -= 8)
			out.push_back((byte)(size >> shift));
		out.insert(out.end(), data.begin(), data.end());
	};
	std::vector<byte> inner;
	std::swap(out, inner);
	block("AKPL", akpl);
	if (!rgbs.empty())
		block("RGBS", rgbs);
	std::swap(out, inner);
	block("AKOS", inner);
	return out;
}

// Each costume colour becomes the palette's nearest to its own RGB tinted by r, g, b / 256; in
// shadow mode the first 16 colours keep theirs, and a short RGBS block tints what it holds.
TEST(QuarnActors, RemappingTheActorPaletteTintsTheCostumesColours) {
	const std::vector<byte> akpl = {5, 20, 30, 12};
	const std::vector<byte> rgbs = {200, 100, 40, 80, 160, 240, 128, 64, 32, 252, 252, 252};
	const struct {
		const char *name;
		byte shadowMode;
		int room;
		std::vector<byte> rgbs;
		std::vector<uint16> palette;
	} rows[] = {
	    {"every colour", 0, 1, rgbs, {60, 61, 62, 63}},
	    {"shadow mode keeps colours 0 to 15", 1, 1, rgbs, {200, 61, 62, 203}},
	    {"an RGBS block of two colours", 0, 1, std::vector<byte>(rgbs.begin(), rgbs.begin() + 6), {60, 61, 202, 203}},
	    {"no RGBS block", 0, 1, {}, {200, 201, 202, 203}},
	    {"an actor in another room", 0, 2, rgbs, {200, 201, 202, 203}},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		ActorRig r(6);
		Quarn::QuarnEngine &vm = r.vm();
		for (int i = 0; i < 256; ++i) {
			vm._currentPalette[3 * i] = vm._currentPalette[3 * i + 2] = 252;
			vm._currentPalette[3 * i + 1] = 0;
		}
		// Half of each RGBS colour.
		const byte wanted[4][3] = {{100, 50, 20}, {40, 80, 120}, {64, 32, 16}, {124, 124, 124}};
		for (int i = 0; i < 4; ++i)
			memcpy(&vm._currentPalette[3 * (60 + i)], wanted[i], 3);
		const std::vector<byte> costume = akosWithPalette(akpl, row.rgbs);
		memcpy(vm._res->createResource(Quarn::rtCostume, 3, (uint32)costume.size()), costume.data(), costume.size());
		Actor &a = r.actor(2);
		a._costume = 3;
		a._room = (byte)row.room;
		a._shadowMode = row.shadowMode;
		for (int i = 0; i < 256; ++i)
			a._palette[i] = (uint16)(200 + i);
		a.remapActorPalette(128, 128, 128, -1);
		EXPECT_EQ(std::vector<uint16>(a._palette, a._palette + 4), row.palette);
		EXPECT_EQ(a._palette[4], 204) << "past the costume's colours";
	}
}

// The costume colour found in AKPL is replaced in the actor's palette; the search stays in the block.
TEST(QuarnActors, RemappingOneCostumeColour) {
	ActorRig r(6);
	const std::vector<byte> costume = akosWithPalette({5, 20, 30, 20}, {7, 7, 7});
	memcpy(r.vm()._res->createResource(Quarn::rtCostume, 3, (uint32)costume.size()), costume.data(), costume.size());
	Actor &a = r.actor(2);
	a._costume = 3;
	a.remapActorPaletteColor(20, 99);
	EXPECT_EQ(a._palette[1], 99);
	EXPECT_NE(a._palette[3], 99) << "only the first entry of the colour";
	a.remapActorPaletteColor('R', 98); // the first byte of the next block's tag
	for (int i = 0; i < 256; ++i)
		EXPECT_NE(a._palette[i], 98) << i;
}

TEST(QuarnActors, ScaleClassesAndTheAnimationVariables) {
	ActorRig r(5);
	Quarn::QuarnEngine &vm = r.vm();
	// Box 1 scales to 100, box 2 from its slot.
	std::vector<byte> boxes = {3, 0};
	for (int box = 0; box < 3; ++box) {
		byte rec[20] = {};
		rec[4] = rec[8] = 100;   // ur.x, lr.x
		rec[10] = rec[14] = 100; // lr.y, ll.y
		const uint16 scale = box == 1 ? 100 : box == 2 ? 0x8000 : 255;
		rec[18] = (byte)scale;
		rec[19] = (byte)(scale >> 8);
		boxes.insert(boxes.end(), rec, rec + 20);
	}
	byte *p = vm._res->createResource(Quarn::rtMatrix, 2, (uint32)boxes.size());
	memcpy(p, boxes.data(), boxes.size());
	vm.setScaleSlot(1, 0, 0, 10, 0, 100, 210);
	Actor &a = r.actor(1);
	a._pos = Common::Point(50, 50);
	a.setBox(1);
	EXPECT_EQ(a._scalex, 100);
	EXPECT_EQ(a._boxscale, 100);
	a.setBox(2);
	EXPECT_EQ(a._scaley, 110);
	EXPECT_EQ(a._boxscale, 0x8000);
	a._ignoreBoxes = true;
	a.setBox(1);
	EXPECT_EQ(a._scalex, 110) << "an actor that ignores the boxes keeps its scale";

	ActorRig r3(3);
	Actor &b = r3.actor(1);
	b._scalex = 7;
	b.setupActorScale();
	EXPECT_EQ(b._scalex, 255) << "versions 0 to 3 never scale";

	// Classes 21 and 22 of versions 1 to 4 are the actor's clipping and box freedom.
	a.classChanged(21, true);
	a.classChanged(22, false);
	EXPECT_EQ(a._forceClip, 1);
	EXPECT_FALSE(a._ignoreBoxes);
	vm._classData[1] = 1u << 30;
	EXPECT_TRUE(a.isPlayer()) << "class 31";

	a.setAnimVar(26, -5);
	EXPECT_EQ(a.getAnimVar(26), -5);
	EXPECT_EQ(r.fatal([&] { a.getAnimVar(27); }), "getAnimVar: 27 is out of bounds (0,26)");
	EXPECT_EQ(r.fatal([&] { a.setAnimVar(30, 1); }), "setAnimVar: 30 is out of bounds (0,26)");

	ActorRig r2(2);
	Quarn::QuarnEngine &vm2 = r2.vm();
	vm2._quarnVars[42] = 3;
	vm2._quarnVars[43] = 5;
	EXPECT_FALSE(r2.actor(2).isPlayer());
	EXPECT_TRUE(r2.actor(3).isPlayer());
	EXPECT_TRUE(r2.actor(5).isPlayer());
}

TEST(QuarnActors, TheNamesOfActors) {
	ActorRig r(0, 0, Harness::kTestGameIdByte, Common::kPlatformC64);
	Quarn::QuarnEngine &vm = r.vm();
	const struct {
		Common::Language language;
		int actor;
		const char *name; // null: none
	} rows[] = {{Common::kLangEnglish, 1, "Syd"},     {Common::kLangEnglish, 8, ""},
	            {Common::kLangEnglish, 23, "Sandy"},  {Common::kLangEnglish, 19, "Plant"},
	            {Common::kLangGerman, 19, "Pflanze"}, {Common::kLangGerman, 10, "Schwester Edna"},
	            {Common::kLangEnglish, 0, nullptr},   {Common::kLangEnglish, 25, nullptr}};
	vm._numActors = 26;
	vm.resetActors();
	for (const auto &row : rows) {
		vm._language = row.language;
		const byte *name = vm._actors[row.actor]->getActorName();
		if (row.name)
			EXPECT_STREQ((const char *)name, row.name) << row.actor;
		else
			EXPECT_EQ(name, nullptr) << row.actor;
	}

	ActorRig r5(5);
	byte *n = r5.vm()._res->createResource(Quarn::rtActorName, 3, 4);
	memcpy(n, "Guy", 4);
	EXPECT_STREQ((const char *)r5.actor(3).getActorName(), "Guy");
}

TEST(QuarnActors, FacingAnObjectOrAnotherActor) {
	ActorRig r(5);
	Actor &a = r.actor(1), &b = r.actor(2);
	a._room = b._room = 1;
	a._pos = Common::Point(100, 100);
	b._pos = Common::Point(140, 10);
	a.faceToObject(2);
	EXPECT_EQ(a._targetFacing, 90);
	b.faceToObject(1);
	EXPECT_EQ(b._targetFacing, 270);

	// Versions below 5 look up or down at what is nearly straight above or below.
	ActorRig r4(4);
	Actor &c = r4.actor(1), &d = r4.actor(2);
	c._room = d._room = 1;
	c._pos = Common::Point(100, 100);
	d._pos = Common::Point(105, 10);
	c.faceToObject(2);
	EXPECT_EQ(c._targetFacing, 0) << "within half the width of 24";
	d._pos = Common::Point(130, 150);
	c.faceToObject(2);
	EXPECT_EQ(c._targetFacing, 90);
	d._room = 3;
	c._targetFacing = 5;
	c.faceToObject(2);
	EXPECT_EQ(c._targetFacing, 5) << "an actor elsewhere has no position";
}

TEST(QuarnActors, TheDepthOrderOfTheDrawing) {
	struct Row {
		const char *name;
		int version;
		byte id;
		std::vector<int> ys, layers, numbers;
		std::vector<int> order;
	};
	const Row rows[] = {
	    {"by y", 5, Harness::kTestGameIdByte, {50, 80, 60}, {0, 0, 0}, {1, 2, 3}, {1, 3, 2}},
	    {"a layer before the y", 5, Harness::kTestGameIdByte, {50, 80, 60}, {0, 1, 0}, {1, 2, 3}, {2, 1, 3}},
	    // Equal keys: this exchange sort leaves 1 and 2 the other way round.
	    {"equal keys", 5, Harness::kTestGameIdByte, {50, 50, 40}, {0, 0, 0}, {1, 2, 3}, {3, 2, 1}},
	    {"samnmax: equal y by number", 6, Quarn::GID_SAMNMAX, {50, 50, 40}, {0, 0, 0}, {1, 2, 3}, {3, 1, 2}},
	    {"version 0: actor 19 first", 0, Harness::kTestGameIdByte, {10, 100, 20}, {0, 0, 0}, {1, 19, 3}, {19, 1, 3}},
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		ActorRig r(row.version, 0, row.id, row.version == 0 ? Common::kPlatformC64 : Common::kPlatformDOS);
		Quarn::QuarnEngine &vm = r.vm();
		vm._numActors = 25;
		vm.resetActors();
		for (size_t i = 0; i < row.numbers.size(); ++i) {
			Actor &a = r.actor(row.numbers[i]);
			a._room = 1;
			a._pos.y = (int16)(row.version <= 2 ? row.ys[i] / 2 : row.ys[i]);
			a._layer = row.layers[i];
		}
		vm.processActors();
		std::vector<int> order;
		for (size_t i = 0; i < row.numbers.size(); ++i)
			order.push_back(vm._sortedActors[i]->_number);
		EXPECT_EQ(order, row.order);
	}
}

TEST(QuarnActors, TheActorUnderAPoint) {
	ActorRig r(5);
	Quarn::QuarnEngine &vm = r.vm();
	memset(vm.gfxUsageBits, 0, sizeof(vm.gfxUsageBits));
	Actor &a = r.actor(3), &b = r.actor(4);
	a._top = 40;
	a._bottom = 90;
	b._top = 80;
	b._bottom = 120;
	vm.setGfxUsageBit(10, 3);
	vm.setGfxUsageBit(10, 4);
	EXPECT_EQ(vm.getActorFromPos(83, 85), 3) << "the lower number first";
	EXPECT_EQ(vm.getActorFromPos(83, 100), 4);
	EXPECT_EQ(vm.getActorFromPos(83, 30), 0);
	EXPECT_EQ(vm.getActorFromPos(91, 85), 0) << "no actor in strip 11";
	EXPECT_EQ(vm.getActorFromPos(-5, 85), 0);
	vm._classData[3] = 1u << 31; // untouchable
	EXPECT_EQ(vm.getActorFromPos(83, 85), 4);

	// Versions 0 to 2: 80 rows above the actor's real position; never the ego.
	ActorRig r2(2);
	Quarn::QuarnEngine &vm2 = r2.vm();
	memset(vm2.gfxUsageBits, 0, sizeof(vm2.gfxUsageBits));
	Actor &c = r2.actor(5);
	c._pos = Common::Point(10, 100);
	vm2.setGfxUsageBit(10, 5);
	const struct {
		int y;
		int want;
	} rows[] = {{120, 5}, {200, 5}, {119, 0}, {201, 0}};
	for (const auto &row : rows)
		EXPECT_EQ(vm2.getActorFromPos(80, row.y), row.want) << row.y;
	TVAR(vm2, VAR_EGO) = 5;
	EXPECT_EQ(vm2.getActorFromPos(80, 150), 0);
}

TEST(QuarnActors, AnActorThatMovesLeavesTheBackgroundBehind) {
	WrittenRoom room("v5_play.txt");
	ASSERT_TRUE(room.game.ok()) << room.game.error();
	Quarn::QuarnEngine &vm = room.enter();
	const RGBPicture bare = room.roomArea();
	Actor &ego = standActor(vm, 1, 1, 160, 120);
	room.step();
	EXPECT_NE(room.roomArea().rgb, bare.rgb);
	EXPECT_TRUE(vm.testGfxUsageBit(19, 1)) << "the strips it covers carry its bit";
	EXPECT_TRUE(vm.testGfxUsageBit(20, 1));
	EXPECT_FALSE(vm.testGfxUsageBit(22, 1));

	ego.putActor(250, 120, 1);
	room.step();
	const RGBPicture moved = room.roomArea();
	EXPECT_EQ(cropPicture(moved, 136, 80, 48, 48).rgb, cropPicture(bare, 136, 80, 48, 48).rgb);
	EXPECT_NE(cropPicture(moved, 226, 80, 48, 48).rgb, cropPicture(bare, 226, 80, 48, 48).rgb);
	EXPECT_FALSE(vm.testGfxUsageBit(19, 1));

	// Two actors over one strip are drawn together.
	Actor &other = standActor(vm, 2, 1, 255, 120);
	room.step();
	ego._needRedraw = other._needRedraw = false;
	vm.setActorRedrawFlags();
	EXPECT_TRUE(ego._needRedraw);
	EXPECT_TRUE(other._needRedraw);

	ego.hideActor();
	other.hideActor();
	room.step();
	EXPECT_EQ(room.roomArea().rgb, bare.rgb) << "hidden, both are erased";
}

} // namespace
