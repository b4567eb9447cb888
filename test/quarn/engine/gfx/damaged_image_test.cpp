// Damaged room and object images: every length and offset of a strip table, a strip, a
// z-plane table and a mask is checked against its block, and the room is refused with a
// message that names it; nothing is read or written outside the data.

#include "../resource_game.h"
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
	return room(width, kRows, objectBlockCount(blocks), blocks);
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

// ---- The test-game writer's damaged pictures ----

// A room of 128 rows with one z-plane and object 100 (state 1, two strips) with a z-plane of
// its own.
std::string pictureGame(const std::string &damage) {
	auto colour = [](int x, int y) { return (char)('1' + (x / 8 + y / 16) % 4); };
	auto stripes = [](int x, int) { return (x / 8) % 3 ? '.' : 'X'; };
	auto dots = [](int x, int y) { return (x + y) % 2 ? '.' : 'X'; };
	return "game version=5 pattern=damaged.%03d\n"
	       "picture bg rows{\n" +
	       pictureRows(320, kRows, colour) + "}\npicture zp key=\"X=1\" rows{\n" + pictureRows(320, kRows, stripes) +
	       "}\npicture shell rows{\n" + pictureRows(16, 8, colour) + "}\npicture shellmask key=\"X=1\" rows{\n" +
	       pictureRows(16, 8, dots) +
	       "}\n"
	       "room 1 width=320 height=128\n"
	       "  palette hex{ 00 00 00  10 10 10  20 20 20  30 30 30  40 40 40 }\n"
	       "  image picture=bg codecs=1,24,14 zplanes=zp\n"
	       "  object 100 x=16 y=16 width=16 height=8 state=1\n"
	       "    state 1 picture=shell codecs=24 zplanes=shellmask\n"
	       "end\n" +
	       damage;
}

// Each damage directive of the writer for strips and z-planes, on the room's picture and on an
// object's: the engine refuses the room with its message, reading nothing outside the data.
TEST(QuarnDamagedImages, TheWritersDamagedPicturesAreRefusedNamingTheRoom) {
	const struct {
		const char *damage;
		std::string fatal; // "" for the out-of-bounds text of the strip table, which holds its size
		const char *table = nullptr;
	} rows[] = {
	    {"damage stripoffset room:1/RMIM/IM00/SMAP 3", "", "room:1/RMIM/IM00/SMAP"},
	    {"damage stripoffset room:1/OBIM/IM01/SMAP 1", "", "room:1/OBIM/IM01/SMAP"},
	    {"damage truncstrip room:1/RMIM/IM00/SMAP 5", "Room 1: screen strip 5 ends before its 128 rows"},
	    {"damage codec room:1/RMIM/IM00/SMAP 7 42", "Gdi::decompressBitmap: default case 42"},
	    {"damage zplanetable room:1/RMIM/IM00/ZP01 3", "Room 1: z-plane 1 has no entry for strip 3"},
	    {"damage codec room:1/OBIM/IM01/SMAP 0 5", "Gdi::decompressBitmap: default case 5"},
	    {"damage truncstrip room:1/OBIM/IM01/SMAP 0", "Room 1: screen strip 0 ends before its 8 rows"},
	    {"damage zplanetable room:1/OBIM/IM01/ZP01", "Room 1: z-plane 1 has no entry for strip 1"},
	};
	// The room entered and drawn whole: "" or the fatal text.
	auto draw = [](WrittenGame &game) {
		GfxRig rig;
		Quarn::QuarnEngine &vm = rig.vm();
		vm._objectStateTable[100] = 1;
		const std::string entry = rig.enterRoom(game.writtenBytes(*game.resource("room", 1)));
		if (!entry.empty())
			return entry;
		vm.updateObjectStates();
		vm._fullRedraw = true;
		return rig.expectFatal([&] { vm.redrawBgStrips(); });
	};
	WrittenGame good(pictureGame(""));
	ASSERT_TRUE(good.ok()) << good.error();
	EXPECT_EQ(draw(good), "") << "the good copy draws";
	for (const auto &row : rows) {
		SCOPED_TRACE(row.damage);
		WrittenGame game(pictureGame(std::string(row.damage) + "\n"));
		ASSERT_TRUE(game.ok()) << game.error();
		std::string fatal = row.fatal;
		if (fatal.empty()) {
			ASSERT_NE(game.block(row.table), nullptr) << row.table;
			const int64_t size = (int64_t)game.block(row.table)->size;
			fatal = "Room 1: screen strip " + std::to_string(size) + " is out of bounds (0," +
			        std::to_string(size - 1) + ")";
		}
		EXPECT_EQ(draw(game), fatal);
	}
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
