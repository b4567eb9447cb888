// The object pass: the draw queue of objects whose state changed, the strips an object asks
// to be redrawn, the objects too narrow or too tall for whole strips, and version 6's blast
// objects, drawn over the finished frame on the system screen and gone from the room's
// buffer before the next one.

#include "gfx_rig.h"

#include <gtest/gtest.h>

namespace {

using namespace QuarnTest;
using Quarn::kRoomScreen;

const int kRows = 128;

// A room of 40 strips of raw colour: strip i has colour i + 1.
Bytes plainRoom(const std::vector<Bytes> &extra) {
	std::vector<Bytes> strips;
	for (int i = 0; i < 40; ++i)
		strips.push_back(rawStrip(i + 1, kRows));
	std::vector<Bytes> blocks = {rmim(0, smap(strips))};
	blocks.insert(blocks.end(), extra.begin(), extra.end());
	return room(320, kRows, objectBlockCount(blocks), blocks);
}

// The room's background drawn whole, its objects in state 0 left out.
void drawBackground(Quarn::QuarnEngine &vm) {
	vm._camera.curY = 100;
	vm.cameraMoved();
	vm._fullRedraw = true;
	vm.redrawBgStrips();
	vm._fullRedraw = false;
}

bool has(const std::string &fatal, const std::string &text) {
	return fatal.find(text) != std::string::npos;
}

TEST(QuarnObjectDraw, TheDrawQueueDrawsWhatIsLeftInItOnce) {
	GfxRig rig;
	ASSERT_EQ(rig.enterRoom(plainRoom({obcd(100, 2, 0, 1, 1), obcd(101, 4, 0, 1, 1),
	                                   obim(100, {smap({rawStrip(70, 8)})}), obim(101, {smap({rawStrip(71, 8)})})})),
	          "");
	Quarn::QuarnEngine &vm = rig.vm();
	drawBackground(vm);
	vm._objectStateTable[100] = vm._objectStateTable[101] = 1;
	vm.updateObjectStates();
	vm.addObjectToDrawQue(1);
	vm.addObjectToDrawQue(2);
	vm.removeObjectFromDrawQue(1);
	EXPECT_EQ(vm._drawObjectQueNr, 2) << "a removed entry stays, as 0";
	EXPECT_EQ(vm._drawObjectQue[0], 0);
	vm.processDrawQue();
	EXPECT_EQ(vm._drawObjectQueNr, 0);
	EXPECT_EQ(rig.back(2 * 8, 0), 3) << "the removed object is not drawn";
	EXPECT_EQ(rig.back(4 * 8, 0), 71);
	EXPECT_TRUE(vm.testGfxUsageBit(4, Quarn::kUsageBitDirty));

	for (int i = 0; i < Quarn::QuarnEngine::kMaxDrawObjects; ++i)
		vm.addObjectToDrawQue(1);
	EXPECT_TRUE(has(rig.expectFatal([&] { vm.addObjectToDrawQue(1); }), "Draw Object Que overflow"));
}

TEST(QuarnObjectDraw, AnObjectsRectangleAsksForItsVisibleStrips) {
	GfxRig rig;
	ASSERT_EQ(rig.enterRoom(plainRoom(
	              {obcd(100, 2, 0, 2, 1), obcd(101, 38, 0, 4, 1), obim(100, {smap({rawStrip(70, 8), rawStrip(70, 8)})}),
	               obim(101, {smap({rawStrip(71, 8), rawStrip(71, 8), rawStrip(71, 8), rawStrip(71, 8)})})})),
	          "");
	Quarn::QuarnEngine &vm = rig.vm();
	memset(vm.gfxUsageBits, 0, sizeof(vm.gfxUsageBits));
	vm._bgNeedsRedraw = false;
	vm.markObjectRectAsDirty(100);
	EXPECT_TRUE(vm.testGfxUsageBit(2, Quarn::kUsageBitDirty));
	EXPECT_TRUE(vm.testGfxUsageBit(3, Quarn::kUsageBitDirty));
	EXPECT_FALSE(vm.testGfxUsageBit(4, Quarn::kUsageBitDirty));
	EXPECT_TRUE(vm._bgNeedsRedraw);
	EXPECT_EQ(vm._drawWorkCounters[0], 1u);
	EXPECT_EQ(vm._drawWorkCounters[1], 2u);
	// Past the right edge only the visible strips count; an object not in the room, nothing.
	vm.markObjectRectAsDirty(101);
	vm.markObjectRectAsDirty(555);
	EXPECT_TRUE(vm.testGfxUsageBit(39, Quarn::kUsageBitDirty));
	EXPECT_FALSE(vm.testGfxUsageBit(40, Quarn::kUsageBitDirty));
	EXPECT_EQ(vm._drawWorkCounters[0], 3u);
	EXPECT_EQ(vm._drawWorkCounters[1], 4u);
}

TEST(QuarnObjectDraw, OnlyWholeStripsAndWholeRowsOfEightAreDrawn) {
	GfxRig rig;
	Bytes image = smap({rawStrip(70, 16)});
	ASSERT_EQ(rig.enterRoom(plainRoom({obcd(100, 2, 0, 1, 2), obim(100, {image})})), "");
	Quarn::QuarnEngine &vm = rig.vm();
	drawBackground(vm);
	vm._objectStateTable[100] = 1;
	vm.updateObjectStates();
	Quarn::RoomObject &o = vm._roomObjects[0];
	o.width = 7;
	vm.drawObject(1, 0);
	EXPECT_EQ(rig.back(16, 0), 3) << "narrower than a strip";
	o.width = 8;
	o.height = 13;
	vm.drawObject(1, 0);
	EXPECT_EQ(o.height, 8);
	EXPECT_EQ(rig.back(16, 7), 70);
	EXPECT_EQ(rig.back(16, 8), 3);
}

// ---- Blast objects ----

Bytes obcd6(int number, int x, int y, int w, int h) {
	return block("OBCD", block("CDHD", cat({le16(number), le16(x), le16(y), le16(w), le16(h), {0, 0}, Bytes(7, 0)})));
}

// A BOMP image of w x h pixels, every line a run of one colour.
Bytes bomp(int w, int h, byte colour) {
	Bytes out = cat({le16(0), le16(w), le16(h), le32(0)});
	for (int y = 0; y < h; ++y)
		out = cat({out, le16(2), {(byte)(((w - 1) << 1) | 1), colour}});
	return block("BOMP", out);
}

class BlastRig : public GfxRig {
public:
	BlastRig() : GfxRig(6) {
		EXPECT_EQ(enterRoom(plainRoom({obcd6(100, 16, 8, 16, 8), obim(100, {bomp(16, 8, 13)}), obcd6(101, 0, 0, 8, 8),
		                               obim(101, {smap({rawStrip(9, 8)})}), obcd6(102, 0, 0, 8, 8),
		                               obim(102, {smap({rawStrip(9, 8)})})})),
		          "");
		Quarn::QuarnEngine &v = vm();
		if (!v._shadowPalette)
			v._shadowPalette = (byte *)calloc(256, 1); // the engine frees it
		for (int i = 0; i < 256; ++i)
			v._shadowPalette[i] = (byte)(i + 100);
		drawBackground(v);
	}
};

TEST(QuarnObjectDraw, ABlastObjectShowsInTheFrameAndIsGoneAfterIt) {
	BlastRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	vm.enqueueObject(100, 20, 4, 0, 0, 255, 255, 1, 0);
	vm.enqueueObject(555, 20, 4, 0, 0, 255, 255, 1, 0);
	ASSERT_EQ(vm._blastObjectQueuePos, 1) << "an object not in the room is not queued";
	const Quarn::QuarnEngine::BlastObject &bo = vm._blastObjectQueue[0];
	EXPECT_EQ(bo.rect, Common::Rect(20, 4, 36, 12)) << "the object's own size";
	rig.system().copies.clear();
	vm.drawDirtyScreenParts();
	// On the system screen the image lies over the room; the room's buffer has its strips back.
	const int top = rig.roomScreen().top;
	EXPECT_EQ(rig.system().screen()[(size_t)(top + 4) * 320 + 20], 13);
	EXPECT_EQ(rig.system().screen()[(size_t)(top + 4) * 320 + 36], 5);
	EXPECT_EQ(rig.front(20, 4), 3);
	EXPECT_EQ(rig.front(35, 11), 5);
	EXPECT_EQ(vm._blastObjectQueuePos, 0);
	EXPECT_TRUE(vm.testGfxUsageBit(2, Quarn::kUsageBitRestored));
}

TEST(QuarnObjectDraw, ABlastObjectsShadowAndItsEdges) {
	const struct {
		const char *name;
		int x, scaleX, scaleY, mode;
		int want; // at (x + 8, 4), colour 13 over strip colour
	} rows[] = {
	    {"unscaled, plain", 40, 255, 255, 0, 13},
	    {"unscaled, shadow mode 1", 40, 255, 255, 1, 100 + 6},
	    {"scaled across: no shadow", 40, 128, 255, 1, 13},
	    {"scaled down: no shadow", 40, 255, 128, 1, 13},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		BlastRig rig;
		Quarn::QuarnEngine &vm = rig.vm();
		vm.enqueueObject(100, row.x, 4, 0, 0, row.scaleX, row.scaleY, 1, row.mode);
		vm.drawBlastObjects();
		EXPECT_EQ(rig.front(row.x, 4), row.want);
		vm.removeBlastObjects();
		EXPECT_EQ(rig.front(row.x, 4), 6);
	}
	// Left of the screen: clipped at column 0, the background put back from there.
	BlastRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	vm.enqueueObject(100, -12, 0, 0, 0, 255, 255, 1, 0);
	vm.drawBlastObjects();
	EXPECT_EQ(rig.front(0, 0), 13);
	EXPECT_EQ(rig.front(3, 7), 13);
	EXPECT_EQ(rig.front(4, 0), 1);
	vm.removeBlastObjects();
	EXPECT_EQ(rig.front(0, 0), 1);
	EXPECT_EQ(rig.front(3, 7), 1);
}

TEST(QuarnObjectDraw, ABlastObjectThatCannotBeDrawnStopsTheGame) {
	const struct {
		int number;
		const char *fatal;
	} rows[] = {
	    {20, "blast object 20 is out of bounds (30,299)"},
	    {101, "BlastObject object 101 image not found"},
	    {102, "object 102 is not a blast object"},
	    {103, "drawBlastObject: getObjectIndex on BlastObject 103 failed"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.fatal);
		BlastRig rig;
		Quarn::QuarnEngine &vm = rig.vm();
		Quarn::QuarnEngine::BlastObject &bo = vm._blastObjectQueue[0];
		bo.number = (uint16)row.number;
		bo.image = 1;
		bo.rect = Common::Rect(0, 0, 8, 8);
		vm._blastObjectQueuePos = 1;
		// Rooms hold an image block for every object: take 101's away.
		for (Quarn::RoomObject &o : vm._roomObjects)
			if (o.number == 101)
				o.obimOffset = 0;
		const std::string fatal = rig.expectFatal([&] { vm.drawBlastObjects(); });
		EXPECT_TRUE(has(fatal, row.fatal)) << fatal;
	}
	BlastRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	for (int i = 0; i < Quarn::QuarnEngine::kMaxBlastObjects; ++i)
		vm.enqueueObject(100, 0, 0, 0, 0, 255, 255, 1, 0);
	EXPECT_TRUE(
	    has(rig.expectFatal([&] { vm.enqueueObject(100, 0, 0, 0, 0, 255, 255, 1, 0); }), "enqueueObject: overflow"));
	vm.clearDrawObjectQue();
	EXPECT_EQ(vm._blastObjectQueuePos, 0) << "version 6 clears the blast objects with the queue";
}

} // namespace
