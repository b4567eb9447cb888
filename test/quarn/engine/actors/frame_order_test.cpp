// One frame's drawing in its order, recorded by a room decoder and a costume renderer that
// note what they are asked to draw: the room's strips, then its objects, then the actors in
// the order of their depth (the layer before the y); and the actor under a point never looked
// for outside the usage bits' strips.

#include "engines/quarn/actors/costume_classic.h"
#include "engines/quarn/gfx/gdi.h"
#include "script_rig.h"
#include "written_room.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace QuarnTest;

typedef std::vector<std::string> Log;

class RecordingGdi : public Quarn::Gdi {
public:
	RecordingGdi(Quarn::QuarnEngine *vm, Log &log) : Gdi(vm), _log(log) {}
	void prepareDrawBitmap(const byte *image, Quarn::VirtScreen *vs, int x, int y, int width, int height, int stripnr,
	                       int numstrip) override {
		// The room's picture is as high as its area; the beach's one object, the shell, is not.
		_log.push_back(height == vs->h ? "room" : "object");
		Gdi::prepareDrawBitmap(image, vs, x, y, width, height, stripnr, numstrip);
	}

private:
	Log &_log;
};

class RecordingRenderer : public Quarn::ClassicCostumeRenderer {
public:
	RecordingRenderer(Quarn::QuarnEngine *vm, Log &log) : ClassicCostumeRenderer(vm), _log(log) {}
	void setFacing(const Quarn::Actor *a) override {
		_log.push_back("actor " + std::to_string(a->_number));
		ClassicCostumeRenderer::setFacing(a);
	}

private:
	Log &_log;
};

void record(Quarn::QuarnEngine &vm, Log &log) {
	RecordingGdi *gdi = new RecordingGdi(&vm, log);
	gdi->_numStrips = vm._gdi->_numStrips;
	gdi->_numZBuffer = vm._gdi->_numZBuffer;
	memcpy(gdi->_maskPlaneOffsets, vm._gdi->_maskPlaneOffsets, sizeof(gdi->_maskPlaneOffsets));
	delete vm._gdi;
	vm._gdi = gdi;
	delete vm._costumeRenderer;
	vm._costumeRenderer = new RecordingRenderer(&vm, log);
}

TEST(QuarnFrameOrder, StripsThenObjectsThenActorsByDepth) {
	const struct {
		const char *name;
		int layer1;
		Log actors;
	} rows[] = {
	    {"by y: 100, 115, 130", 0, {"actor 2", "actor 3", "actor 1"}},
	    {"a layer counts 2000 rows", 1, {"actor 1", "actor 2", "actor 3"}},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		WrittenRoom room("v5_play.txt");
		ASSERT_TRUE(room.game.ok()) << room.game.error();
		Quarn::QuarnEngine &vm = room.enter(160);
		Log log;
		record(vm, log);
		standActor(vm, 1, 1, 150, 130)._layer = row.layer1;
		standActor(vm, 2, 1, 200, 100);
		standActor(vm, 3, 1, 250, 115);
		vm._fullRedraw = true;
		room.step();

		Log want = {"room", "object"};
		want.insert(want.end(), row.actors.begin(), row.actors.end());
		EXPECT_EQ(log, want);
		// Nothing moved: the next frame draws nothing again.
		log.clear();
		room.step();
		EXPECT_EQ(log, Log()) << "a still frame";
	}
}

TEST(QuarnFrameOrder, AHitTestAsksTheRendererWithoutARedraw) {
	WrittenRoom room("v5_play.txt");
	ASSERT_TRUE(room.game.ok()) << room.game.error();
	Quarn::QuarnEngine &vm = room.enter(160);
	Log log;
	record(vm, log);
	Quarn::Actor &ego = standActor(vm, 1, 1, 160, 120);
	room.step();
	log.clear();
	const int top = ego._top;
	ego._top = 7;
	ego.drawActorCostume(true);
	EXPECT_EQ(log, Log{"actor 1"});
	EXPECT_FALSE(ego._needRedraw);
	EXPECT_EQ(ego._top, 7) << "the drawn rows are a drawing's";
	ego._top = top;
	ego.drawActorCostume(false);
	EXPECT_EQ(log, Log{"actor 1"}) << "outside a hit test, nothing without a redraw";
}

TEST(QuarnFrameOrder, VersionZeroCountsItsSoundMarksEveryThirdFrame) {
	const struct {
		const char *name;
		int room, moving, sound;
		std::vector<int> counters; // after each of six passes
	} rows[] = {
	    {"standing", 3, 0, 5, {1, 1, 1, 2, 2, 2}},
	    {"in a leg of its walk", 3, 2, 5, {0, 0, 0, 0, 0, 0}},
	    {"in room 44", 44, 0, 5, {0, 0, 0, 0, 0, 0}},
	    {"without a sound: every frame", 3, 0, 0x40, {1, 2, 3, 4, 5, 6}},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		ScriptRig rig(0, 0, Harness::kTestGameIdByte, Common::kPlatformC64);
		rig.prepareActorsAndObjects();
		Quarn::QuarnEngine &vm = rig.vm();
		vm._currentRoom = (byte)row.room;
		Quarn::Actor &a = *vm._actors[2];
		a._room = (byte)row.room;
		a._moving = (byte)row.moving;
		a._sound[0] = (byte)row.sound;
		std::vector<int> counters;
		for (int i = 0; i < 6; ++i) {
			vm.processActors();
			counters.push_back(a._cost.soundCounter);
		}
		EXPECT_EQ(counters, row.counters);
	}
}

TEST(QuarnFrameOrder, VersionZeroTalkFlagsBlinkEachPass) {
	const struct {
		const char *name;
		byte talkFlags, stateFlags;
		std::vector<int> flags; // after each of four passes
		uint32 redraws;
	} rows[] = {
	    {"talking", 1, 0, {255, 1, 255, 1}, 4},
	    {"talking while hidden: the blink comes before the skip", 1, Quarn::kActorMiscFlagHide, {255, 1, 255, 1}, 4},
	    {"silent", 0, 0, {0, 0, 0, 0}, 0},
	    {"bit 0 clear: left alone", 0x80, 0, {0x80, 0x80, 0x80, 0x80}, 0},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		ScriptRig rig(0, 0, Harness::kTestGameIdByte, Common::kPlatformC64);
		rig.prepareActorsAndObjects();
		Quarn::QuarnEngine &vm = rig.vm();
		vm._currentRoom = 3;
		Quarn::Actor_v0 &a = *static_cast<Quarn::Actor_v0 *>(vm._actors[2]);
		a._room = 3;
		a._talkFlags = row.talkFlags;
		a._stateFlags = row.stateFlags;
		std::vector<int> flags;
		for (int i = 0; i < 4; ++i) {
			vm.processActors();
			flags.push_back(a._talkFlags);
		}
		EXPECT_EQ(flags, row.flags);
		EXPECT_EQ(vm._talkRedrawCounter, row.redraws);
	}
}

TEST(QuarnFrameOrder, TheActorUnderAPointOnlyInsideTheRoomsStrips) {
	WrittenRoom room("v5_play.txt");
	ASSERT_TRUE(room.game.ok()) << room.game.error();
	Quarn::QuarnEngine &vm = room.enter(160);
	standActor(vm, 1, 1, 160, 120);
	room.step();
	EXPECT_EQ(vm.getActorFromPos(160, 110), 1);
	// The usage bits cover 410 strips: x at 3280 and beyond, and below 0, find nobody.
	for (int x : {3279, 3280, 3287, 40000, -1})
		EXPECT_EQ(vm.getActorFromPos(x, 110), 0) << x;
}

} // namespace
