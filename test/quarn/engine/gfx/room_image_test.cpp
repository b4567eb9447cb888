// Room and object images drawn strip by strip: which strips a camera move decodes, the
// visible part of an object, dark rooms, the z-plane masks, and the messages that refuse a
// damaged image.

#include "gfx_rig.h"

#include <gtest/gtest.h>

namespace {

using namespace QuarnTest;
using Quarn::kRoomScreen;

const int kRows = 128; // the room area's height

// Counts the strips decoded.
class CountingGdi : public Quarn::Gdi {
public:
	// The base class is built with the engine the counter will serve, so the inherited decoder
	// works on that engine's screens.
	explicit CountingGdi(Quarn::QuarnEngine *vm) : Gdi(vm) {}
	bool drawStrip(byte *dst, Quarn::VirtScreen *vs, int x, int y, int width, int height, int stripnr, const byte *smap,
	               uint32 size) override {
		// The strip is noted before the base class decodes it, so a test can check both the order
		// of decoding and the pixels it leaves. Strips of object images come through here too.
		strips.push_back(x);
		return Gdi::drawStrip(dst, vs, x, y, width, height, stripnr, smap, size);
	}
	std::vector<int> strips; // room strips, in order
};

// A room of 80 strips of raw colour: strip i has colour i + 1.
Bytes wideRoom(const std::vector<Bytes> &extra = {}) {
	// Colour i + 1 keeps strip 0 apart from an untouched buffer, which reads 0.
	std::vector<Bytes> strips;
	for (int i = 0; i < 80; ++i)
		strips.push_back(rawStrip(i + 1, kRows));
	std::vector<Bytes> blocks = {rmim(0, smap(strips))};
	blocks.insert(blocks.end(), extra.begin(), extra.end());
	return room(640, kRows, objectBlockCount(blocks), blocks);
}

// Puts a counting decoder in place of the engine's own. Call it after enterRoom: the strip count,
// the plane count and the mask offsets are copied from the old decoder, and a later frame needs
// them. No other field is carried over.
CountingGdi &countStrips(GfxRig &rig) {
	Quarn::QuarnEngine &vm = rig.vm();
	CountingGdi *gdi = new CountingGdi(&vm);
	gdi->_numStrips = vm._gdi->_numStrips;
	gdi->_numZBuffer = vm._gdi->_numZBuffer;
	memcpy(gdi->_maskPlaneOffsets, vm._gdi->_maskPlaneOffsets, sizeof(gdi->_maskPlaneOffsets));
	delete vm._gdi;
	vm._gdi = gdi;
	return *gdi;
}

// Moves the camera as a frame does, redraws the background and clears the strips' flags.
void frameAt(Quarn::QuarnEngine &vm, int x) {
	// The old position has to be saved before the new one is set, because the distance between the
	// two decides which strips are redrawn. The full redraw flag is dropped at the end, so the
	// next frame depends on the camera's move alone.
	vm._camera.lastX = vm._camera.curX;
	vm._camera.curX = (int16)x;
	vm.cameraMoved();
	vm.redrawBgStrips();
	vm.resetActorBgs();
	vm._fullRedraw = false;
}

TEST(QuarnRoomImage, ACameraStepOfOneStripDecodesOneStrip) {
	GfxRig rig;
	ASSERT_EQ(rig.enterRoom(wideRoom()), "");
	Quarn::QuarnEngine &vm = rig.vm();
	CountingGdi &gdi = countStrips(rig);
	vm._fullRedraw = true;
	// The window begins at strip x / 8 - 20, so a camera at 160 shows strips 0 to 39.
	frameAt(vm, 160);
	EXPECT_EQ(gdi.strips.size(), 40u) << "a full redraw decodes every visible strip";

	const struct {
		int x;
		// At 168 the window is strips 1 to 40, so 40 is new; at 176 it is 2 to 41. Going back to
		// 168 uncovers strip 1 on the left, staying there uncovers nothing, and 184 jumps two
		// strips to 3 to 42.
		std::vector<int> strips;
	} steps[] = {{168, {40}}, {176, {41}}, {168, {1}}, {168, {}}, {184, {}}};
	for (const auto &s : steps) {
		SCOPED_TRACE(s.x);
		gdi.strips.clear();
		frameAt(vm, s.x);
		if (s.x == 184)
			EXPECT_EQ(gdi.strips.size(), 40u) << "two strips at once redraw them all";
		else
			EXPECT_EQ(gdi.strips, s.strips);
	}
	// The picture scrolled with the window: screen column 0 shows room strip 3.
	EXPECT_EQ(rig.back(3 * 8, 0), 4);
	EXPECT_EQ(*rig.roomScreen().getPixels(0, 5), 4);
}

TEST(QuarnRoomImage, AnObjectAcrossTheScreenRedrawsOnlyTheStripTheCameraUncovered) {
	// Object 100 covers room strips 0 to 79 in state 1; its image strips have colour 200 + i.
	std::vector<Bytes> states;
	std::vector<Bytes> strips;
	// The remainder keeps the colours between 200 and 249, within a byte. Strip 40 still gets a
	// colour of its own among the visible ones, 240.
	for (int i = 0; i < 80; ++i)
		strips.push_back(rawStrip(200 + (i % 50), 8));
	GfxRig rig;
	// The object stands at strip 0, row 16 (2 units of 8), 80 strips wide and 8 rows high, so row
	// 24 is the first row below it.
	ASSERT_EQ(rig.enterRoom(wideRoom({obcd(100, 0, 2, 80, 1), obim(100, {smap(strips)})})), "");
	Quarn::QuarnEngine &vm = rig.vm();
	// The state is written straight into the table, so updateObjectStates has to run before the
	// frame that should show the object.
	vm._objectStateTable[100] = 1;
	vm.updateObjectStates();
	CountingGdi &gdi = countStrips(rig);
	vm._fullRedraw = true;
	frameAt(vm, 160);
	EXPECT_EQ(gdi.strips.size(), 80u) << "40 background strips, then 40 of the object";
	EXPECT_EQ(rig.back(8, 16), 201);
	EXPECT_EQ(rig.back(8, 24), 2) << "below the object the room shows";

	gdi.strips.clear();
	frameAt(vm, 168);
	// The order matters as much as the count: the object has to come after the room's strip, or
	// the background would cover it.
	EXPECT_EQ(gdi.strips, (std::vector<int>{40, 40})) << "the room's strip 40, then the object's";
	EXPECT_EQ(rig.back(40 * 8, 16), 240);

	gdi.strips.clear();
	// The camera moves one strip, so the room still decodes only strip 41, while the object
	// decodes its whole visible part, strips 2 to 41.
	vm._bgNeedsRedraw = true;
	frameAt(vm, 176);
	EXPECT_EQ(gdi.strips.size(), 1u + 40u) << "with a background redraw pending the object draws every strip";
}

TEST(QuarnRoomImage, AnObjectLeftOfTheWindowDrawsItsVisibleStripsWithTheirOwnImageStrips) {
	GfxRig rig;
	ASSERT_EQ(rig.enterRoom(wideRoom()), "");
	Quarn::QuarnEngine &vm = rig.vm();
	// 240 / 8 - 20 = 10, so the window's left edge cuts through an object that covers strips 8 to
	// 11.
	vm._camera.curX = 240; // strips 10 to 49 are visible
	vm.cameraMoved();
	const Bytes image = block("IM01", smap({rawStrip(90, 8), rawStrip(91, 8), rawStrip(92, 8), rawStrip(93, 8)}));
	byte *held = vm._res->createResource(Quarn::rtRoom, 2, (uint32)image.size());
	memcpy(held, image.data(), image.size());
	// No frame is drawn in this test, so whatever the call leaves alone stays 0. Image strips
	// count from the object's own left edge: room strip 10 takes image strip 10 - 8 = 2, colour
	// 92, and not image strip 0.
	vm._gdi->drawBitmap(held, &rig.roomScreen(), 8, 0, 32, 8, 0, 4, Quarn::kDrawObjectImage);
	EXPECT_EQ(rig.back(8 * 8, 0), 0) << "room strip 8 lies left of the window";
	EXPECT_EQ(rig.back(9 * 8, 0), 0);
	EXPECT_EQ(rig.back(10 * 8, 0), 92);
	EXPECT_EQ(rig.back(11 * 8, 7), 93);
	EXPECT_EQ(rig.back(12 * 8, 0), 0);
}

TEST(QuarnRoomImage, ADarkRoomKeepsItsPictureInTheBackBufferOnly) {
	GfxRig rig;
	ASSERT_EQ(rig.enterRoom(wideRoom()), "");
	Quarn::QuarnEngine &vm = rig.vm();
	// Without light the strips are still decoded, but the front buffer gets none of them.
	TVAR(vm, VAR_CURRENT_LIGHTS) = 0;
	vm._fullRedraw = true;
	frameAt(vm, 160);
	EXPECT_EQ(rig.back(5, 3), 1);
	EXPECT_EQ(rig.front(5, 3), 0);
	TVAR(vm, VAR_CURRENT_LIGHTS) = 11;
	// Rows 0 to 9 of strip 0 are restored. The bottom row is exclusive, so row 10 stays dark.
	vm._gdi->resetBackground(0, 10, 0);
	EXPECT_EQ(rig.front(5, 3), 1) << "the back buffer restores a lit strip";
	EXPECT_EQ(rig.front(5, 10), 0);
}

const int kMaskRows = 16;

// A room 16 rows high with one z-plane; strip 0's mask is the given run data.
Bytes maskedRoom(const Bytes &strip0, const Bytes &mask0) {
	// An empty entry in masks makes a strip without mask data; only strip 0 differs from its
	// neighbours.
	std::vector<Bytes> strips(40, rawStrip(3, kMaskRows)), masks(40, Bytes());
	strips[0] = strip0;
	masks[0] = mask0;
	return room(320, kMaskRows, 0, {rmim(1, cat({smap(strips), zplane(1, masks)}))});
}

// Draws the masked room's 40 strips, 16 rows high.
void drawMaskedRoom(GfxRig &rig, byte flags) {
	Quarn::QuarnEngine &vm = rig.vm();
	// Calling drawBitmap directly lets a test choose the flags, which a frame would not.
	vm._gdi->drawBitmap(vm.roomData() + vm._roomImageOffset, &rig.roomScreen(), 0, 0, 320, kMaskRows, 0, 40, flags);
}

// A transparent strip (codec 34) of one colour.
Bytes transparentStrip() {
	// The data is one bit a pixel, 8 * 16 / 8 = 16 bytes after the codec and the colour. All bits
	// are 0, so the colour stays 3 down the strip.
	Bytes s(2 + (8 * kMaskRows) / 8, 0);
	s[0] = 34;
	s[1] = 3;
	return s;
}

TEST(QuarnRoomImage, MaskRunsFillTheirPlaneRowByRow) {
	const struct {
		const char *name;
		Bytes mask;
		std::vector<int> rows; // plane 1 of strip 0, rows 0..15
	} cases[] = {
	    {"a run and literals",
	     {0x83, 0xF0, 0x02, 0x11, 0x22, 0x8B, 0x0F},
	     {0xF0, 0xF0, 0xF0, 0x11, 0x22, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
	    {"a run of count 0 is 256 rows, cut at the strip's height", {0x80, 0xAA}, std::vector<int>(16, 0xAA)},
	    {"literals of count 0 are 256, cut at the height", cat({{0x00}, Bytes(16, 0x3C)}), std::vector<int>(16, 0x3C)},
	};
	// A byte with its top bit set repeats the next byte, and one without it copies that many
	// bytes. In the first case 3 + 2 + 11 rows make exactly 16; the other two cases would run past
	// the strip if its height did not end them.
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		GfxRig rig;
		ASSERT_EQ(rig.enterRoom(maskedRoom(rawStrip(3, 16), c.mask)), "");
		Quarn::QuarnEngine &vm = rig.vm();
		// Plane 0 counts as well, so one z-plane in the room gives two buffers.
		ASSERT_EQ(vm._gdi->_numZBuffer, 2);
		drawMaskedRoom(rig, 0);
		for (int y = 0; y < kMaskRows; ++y)
			EXPECT_EQ(rig.mask(0, y, 1), c.rows[y]) << "row " << y;
		EXPECT_EQ(rig.mask(0, 16, 1), 0) << "the row below the strip";
		EXPECT_EQ(rig.mask(1, 0, 1), 0) << "strip 1 has no mask data";
	}
}

TEST(QuarnRoomImage, ATransparentStripORsItsMaskOnlyWhenAskedTo) {
	// Strip 0 has no mask data.
	for (bool orMask : {false, true}) {
		SCOPED_TRACE(orMask);
		GfxRig rig;
		ASSERT_EQ(rig.enterRoom(maskedRoom(transparentStrip(), Bytes())), "");
		Quarn::QuarnEngine &vm = rig.vm();
		// The strip's only colour becomes the transparent one, so the strip draws no pixel at all.
		vm._gdi->_transparentIndex = 3;
		// The pattern fills the 16 rows of the strip and 4 more, to tell a cleared row from one
		// that was never written.
		for (int y = 0; y < kMaskRows + 4; ++y)
			*vm._gdi->getMaskBuffer(0, y, 1) = 0x5A;
		// With the OR flag, missing mask data adds nothing and the pattern stays; without it, the
		// strip's rows are cleared.
		drawMaskedRoom(rig, orMask ? Quarn::kDrawMaskOr : 0);
		for (int y = 0; y < kMaskRows; ++y)
			EXPECT_EQ(rig.mask(0, y, 1), orMask ? 0x5A : 0) << y;
		EXPECT_EQ(rig.mask(0, kMaskRows, 1), 0x5A) << "rows below the strip stay";
		EXPECT_EQ(rig.back(0, 0), 0) << "the transparent colour drew nothing";
	}
}

TEST(QuarnRoomImage, MaskRowsBelowTheirPlaneAreNotWritten) {
	// The plane holds the room's 16 rows and 4 spare ones; the image is drawn 32 rows high.
	std::vector<Bytes> strips(40, rawStrip(3, 32)), masks(40, Bytes());
	// The run of 256 rows is cut to the image's 32, which is still 12 more than the plane holds.
	masks[0] = {0x80, 0xFF};
	GfxRig rig;
	ASSERT_EQ(rig.enterRoom(room(320, 16, 0, {rmim(1, cat({smap(strips), zplane(1, masks)}))})), "");
	Quarn::QuarnEngine &vm = rig.vm();
	vm._gdi->drawBitmap(vm.roomData() + vm._roomImageOffset, &rig.roomScreen(), 0, 0, 320, 32, 0, 40, 0);
	for (int y = 0; y < 20; ++y)
		EXPECT_EQ(rig.mask(0, y, 1), 0xFF) << y;
	// The planes take one byte for each strip and row: 2 * 40 * 20 = 1600 bytes.
	EXPECT_EQ(vm.getResourceSize(Quarn::rtBuffer, 9), 2 * 40 * 20) << "rows 20 and on would lie past the buffer";
}

TEST(QuarnRoomImage, ObjectsShowOnlyWhenTheirParentsAreInTheirState) {
	// Object 101 needs 100 in state 1; 102 and 103 are each other's parent.
	std::vector<Bytes> blocks = {obcd(100, 1, 0, 1, 1), obcd(101, 2, 0, 1, 1, 1, 1), obcd(102, 3, 0, 1, 1, 4, 1),
	                             obcd(103, 4, 0, 1, 1, 3, 1)};
	// Colours run from 50 to 53. Both states have the same image, so object 100 shows 50 in state
	// 2 as well.
	for (int n = 100; n <= 103; ++n)
		blocks.push_back(obim(n, {smap({rawStrip(n - 50, 8)}), smap({rawStrip(n - 50, 8)})}));
	for (int parentState : {1, 2}) {
		SCOPED_TRACE(parentState);
		GfxRig rig;
		ASSERT_EQ(rig.enterRoom(wideRoom(blocks)), "");
		Quarn::QuarnEngine &vm = rig.vm();
		vm._objectStateTable[100] = (byte)parentState;
		vm._objectStateTable[101] = vm._objectStateTable[102] = vm._objectStateTable[103] = 1;
		// The loop of 102 and 103 must not keep the search for parents from ending.
		vm.updateObjectStates();
		vm._fullRedraw = true;
		frameAt(vm, 160);
		EXPECT_EQ(rig.back(1 * 8, 0), 50) << "the parent itself";
		// With the parent in state 2 the child is hidden, and the room's strip 2 shows its colour
		// 3.
		EXPECT_EQ(rig.back(2 * 8, 0), parentState == 1 ? 51 : 3) << "the child of state 1";
		EXPECT_EQ(rig.back(3 * 8, 0), 4) << "a loop of parents shows neither";
		EXPECT_EQ(rig.back(4 * 8, 0), 5);
	}
}

TEST(QuarnRoomImage, ASmallHeaderRoomDrawsItsStripsAndTheZPlanesAfterTheImage) {
	std::vector<Bytes> strips, plane1(40), plane2(40);
	for (int i = 0; i < 40; ++i)
		strips.push_back(rawStrip(60 + i, kRows));
	plane1[2] = {0x80, 0xC3};
	// Two rows of 0x01, then 0x02 down to the last row.
	plane2[2] = {0x82, 0x01, 0x80, 0x02};
	const Bytes bytes = sblock("RO", cat({sblock("HD", cat({le16(320), le16(kRows), le16(0)})),
	                                      sblock("BM", smallImage(strips, {plane1, plane2}))}));
	GfxRig rig(4, Quarn::GF_SMALL_HEADER);
	ASSERT_EQ(rig.enterRoom(bytes), "");
	Quarn::QuarnEngine &vm = rig.vm();
	// Plane 0 and the two z-planes that follow the image.
	EXPECT_EQ(vm._gdi->_numZBuffer, 3);
	vm._fullRedraw = true;
	frameAt(vm, 160);
	EXPECT_EQ(rig.back(0, 0), 60);
	EXPECT_EQ(rig.back(39 * 8 + 7, kRows - 1), 99);
	EXPECT_EQ(rig.mask(2, 0, 1), 0xC3);
	EXPECT_EQ(rig.mask(2, kRows - 1, 1), 0xC3);
	EXPECT_EQ(rig.mask(2, 1, 2), 0x01);
	EXPECT_EQ(rig.mask(2, 2, 2), 0x02);
	EXPECT_EQ(rig.mask(3, 0, 1), 0) << "a strip without mask data is cleared";
}

TEST(QuarnRoomImage, ASmallHeaderImageLargerThanItsRoomIsRefused) {
	std::vector<Bytes> strips(40, rawStrip(5, kRows));
	Bytes image = smallImage(strips, {});
	const Bytes size = le32(0x100000);
	// Only the size in the image's first four bytes is changed, to 1048576, so the refusal can
	// come from nothing but its comparison with the bytes held.
	std::copy(size.begin(), size.end(), image.begin());
	const Bytes bytes = sblock("RO", cat({sblock("HD", cat({le16(320), le16(kRows), le16(0)})), sblock("BM", image)}));
	GfxRig rig(4, Quarn::GF_SMALL_HEADER);
	EXPECT_EQ(rig.enterRoom(bytes),
	          "Room 1: an image of 1048576 bytes where " + std::to_string(image.size()) + " are held");
}

} // namespace
