// Damaged room and object images: every length and offset of a strip table, a strip, a
// z-plane table and a mask is checked against its block, and the room is refused with a
// message that names it; nothing is read or written outside the data.

#include "gfx_rig.h"

#include <gtest/gtest.h>

namespace {

using namespace QuarnTest;

const int kRows = 128;

std::vector<Bytes> plainStrips(int n) {
	std::vector<Bytes> strips;
	for (int i = 0; i < n; ++i)
		strips.push_back(rawStrip(i + 1, kRows));
	return strips;
}

// A run-length mask strip of 128 rows.
Bytes fullMask() {
	return {0x80, 0x0F};
}

Bytes roomWith(const Bytes &im00, int zplanes = 0, const std::vector<Bytes> &extra = {}, int width = 320) {
	std::vector<Bytes> blocks = {rmim(zplanes, im00)};
	blocks.insert(blocks.end(), extra.begin(), extra.end());
	return room(width, kRows, 0, blocks);
}

// The strip table with strip 3's offset moved to the given value.
Bytes smapWithOffset(uint32 offset) {
	Bytes s = smap(plainStrips(40));
	const Bytes off = le32(offset);
	std::copy(off.begin(), off.end(), s.begin() + 8 + 4 * 3);
	return s;
}

struct Damage {
	const char *name;
	Bytes room;
	std::string fatal;
	bool atEntry = false; // refused when the room is entered, before anything is drawn
};

std::vector<Damage> damages() {
	std::vector<Damage> d;
	{
		// The last strip of the block: the others run on into their neighbours' bytes.
		std::vector<Bytes> strips = plainStrips(40);
		strips[39].resize(10);
		d.push_back({"a truncated strip", roomWith(smap(strips)), "Room 1: screen strip 39 ends before its 128 rows"});
	}
	{
		const Bytes s = smapWithOffset(0x7FFF0);
		d.push_back({"a strip offset beyond the block", roomWith(s),
		             "Room 1: screen strip 524272 is out of bounds (0," + std::to_string(s.size() - 1) + ")"});
	}
	{
		std::vector<Bytes> strips = plainStrips(40);
		strips[7] = Bytes(200, 0);
		strips[7][0] = 42;
		d.push_back({"an unknown codec", roomWith(smap(strips)), "Gdi::decompressBitmap: default case 42"});
	}
	d.push_back({"an image without its strip table", roomWith(zplane(1, {fullMask()})),
	             "Room 1: an image without its strip table (SMAP)"});
	{
		// Strips 0 to 2 have no mask data; the block ends with their entries.
		std::vector<Bytes> masks(3, Bytes());
		d.push_back({"a z-plane table beyond its block", roomWith(cat({smap(plainStrips(40)), zplane(1, masks)}), 1),
		             "Room 1: z-plane 1 has no entry for strip 3"});
	}
	{
		Bytes z = zplane(1, std::vector<Bytes>(40, fullMask()));
		const Bytes off = le16(0x7000);
		std::copy(off.begin(), off.end(), z.begin() + 8);
		d.push_back({"a mask offset beyond its block", roomWith(cat({smap(plainStrips(40)), z}), 1),
		             "Room 1: z-plane 1 strip 0 at 28672 lies beyond its " + std::to_string(z.size()) + " bytes"});
	}
	{
		std::vector<Bytes> masks(40, fullMask());
		masks[39] = {0x05, 0x01};
		d.push_back({"a mask that ends early", roomWith(cat({smap(plainStrips(40)), zplane(1, masks)}), 1),
		             "Room 1: z-plane 1 strip 39 ends before its 128 rows"});
	}
	d.push_back({"a z-plane count above the limit", roomWith(smap(plainStrips(40)), 8),
	             "Room 1 declares 8 z-planes; at most 7 are possible", true});
	d.push_back({"a room wider than its screen can scroll", roomWith(smap(plainStrips(201)), 0, {}, 1608),
	             "Room 1 is 1608 pixels wide; at most 1600 fit its screen", true});
	d.push_back({"a room without its image header",
	             room(320, kRows, 0, {block("RMIM", block("IM00", smap(plainStrips(40))))}),
	             "Room 1 has no image header (RMIH)", true});
	d.push_back({"an object taller than the screen",
	             roomWith(smap(plainStrips(40)), 0, {obcd(100, 2, 0, 1, 20), obim(100, {smap({rawStrip(9, 160)})})}),
	             "Room 1: an image of 160 rows is taller than its screen of 128"});
	d.push_back({"an object below the screen's spare rows",
	             roomWith(smap(plainStrips(40)), 0, {obcd(100, 2, 16, 1, 1), obim(100, {smap({rawStrip(9, 8)})})}),
	             "Room 1: strips 2 to 2 drawn at row 128, 8 rows high, lie outside the screen"});
	return d;
}

TEST(QuarnDamagedImages, EachDamageIsRefusedNamingTheRoom) {
	for (const Damage &c : damages()) {
		SCOPED_TRACE(c.name);
		GfxRig rig;
		Quarn::QuarnEngine &vm = rig.vm();
		vm._objectStateTable[100] = 1;
		const std::string entry = rig.enterRoom(c.room);
		if (c.atEntry) {
			EXPECT_EQ(entry, c.fatal);
			continue;
		}
		ASSERT_EQ(entry, "");
		vm.updateObjectStates();
		vm._fullRedraw = true;
		EXPECT_EQ(rig.expectFatal([&] { vm.redrawBgStrips(); }), c.fatal);
	}
}

TEST(QuarnDamagedImages, AnObjectPastTheWindowBottomIsWarnedAbout) {
	GfxRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	vm._objectStateTable[100] = 1;
	ASSERT_EQ(rig.enterRoom(
	              roomWith(smap(plainStrips(40)), 0, {obcd(100, 2, 16, 1, 1), obim(100, {smap({rawStrip(9, 8)})})})),
	          "");
	vm.updateObjectStates();
	vm._fullRedraw = true;
	rig.expectFatal([&] { vm.redrawBgStrips(); });
	const std::vector<std::string> warnings = rig.harness().warnings();
	EXPECT_NE(
	    std::find(warnings.begin(), warnings.end(), "Gdi::drawBitmap, strip drawn to 136 below window bottom 128"),
	    warnings.end());
}

TEST(QuarnDamagedImagesDeathTest, ATruncatedStripEndsTheGameWithItsRoom) {
	std::vector<Bytes> strips = plainStrips(40);
	strips[39].resize(10);
	const Bytes bytes = roomWith(smap(strips));
	EXPECT_DEATH(
	    {
		    GfxRig rig;
		    Common::installErrorHandler(nullptr);
		    Quarn::QuarnEngine &vm = rig.vm();
		    byte *r = vm._res->createResource(Quarn::rtRoom, 1, (uint32)bytes.size());
		    memcpy(r, bytes.data(), bytes.size());
		    vm._roomResource = vm._currentRoom = 1;
		    vm.initRoomSubBlocks();
		    vm.initBGBuffers(vm._roomHeight);
		    vm.cameraMoved();
		    vm.redrawBgStrip(0, 40);
	    },
	    "Room 1: screen strip 39 ends before its 128 rows!");
}

} // namespace
