// The classic cels that are not column-ordered runs: version 1's two-bit groups, the Amiga's
// rows and the PC-Engine's planar tiles, each drawn from a one-cel costume into the room screen
// of an engine of its game; and damaged cels, drawn within their bounds.

#include "common/endian.h"
#include "engines/quarn/actors/costume_classic.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/util.h"
#include "script_rig.h"

#include <gtest/gtest.h>

namespace {

using namespace QuarnTest;
using Quarn::Actor;

void le16(std::vector<byte> &b, size_t at, int v) {
	if (b.size() < at + 2)
		b.resize(at + 2);
	b[at] = (byte)v;
	b[at + 1] = (byte)(v >> 8);
}

// One limb with one cel: the costume's tables laid out for the form, the cel's header and
// pixels appended at the end.
std::vector<byte> twoBitCostume(const std::vector<byte> &cel) {
	std::vector<byte> b(30, 0);
	b[4] = 0;
	b[5] = 0x57;
	le16(b, 6, 26 - 4); // commands at 26: cel 0
	le16(b, 8, 28 - 4); // limb 0's cel table at 28
	le16(b, 28, 30 - 4);
	b.insert(b.end(), cel.begin(), cel.end());
	return b;
}

std::vector<byte> amigaCostume(const std::vector<byte> &cel) {
	std::vector<byte> b(68, 0);
	b[8] = 0;
	b[9] = 0x58;
	for (int i = 0; i < 16; ++i)
		b[10 + i] = (byte)i;
	le16(b, 26, 64 - 2);
	le16(b, 28, 66 - 2);
	le16(b, 66, 68 - 2);
	b.insert(b.end(), cel.begin(), cel.end());
	return b;
}

std::vector<byte> pceCostume(const std::vector<byte> &cel) {
	std::vector<byte> b(65, 0);
	b[6] = 0;
	b[7] = 0x58;
	le16(b, 25, 61 - 27); // PC-Engine offsets count from after their own field
	le16(b, 27, 63 - 29);
	le16(b, 63, 0);
	b.insert(b.end(), cel.begin(), cel.end());
	return b;
}

class FormRig {
public:
	FormRig(int version, uint32 features, byte id, Common::Platform platform, const std::vector<byte> &bytes)
	    : rig(version, features, id, platform), renderer(&rig.vm()), actor(&rig.vm(), 1) {
		Quarn::QuarnEngine &vm = rig.vm();
		// The harness gives each version its usual bundle; the PC-Engine's has small blocks only.
		if (features)
			vm._game.features = features;
		vm._res->allocResTypeData(Quarn::rtCostume, 0, 4, Quarn::kResModeDynamic);
		byte *p = vm._res->createResource(Quarn::rtCostume, 1, (uint32)bytes.size());
		memcpy(p, bytes.data(), bytes.size());
		actor._costume = 1;
		actor._room = vm._currentRoom = 1;
		actor.resetCostumeState();
		actor._cost.animPos[0] = 0;
		if (vm.VAR_CURRENT_LIGHTS != 0xFF)
			TVAR(vm, VAR_CURRENT_LIGHTS) = 11;
		static const byte identity[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
		vm._gdi->setRenderModeColorMap(identity);
		Quarn::VirtScreen &vs = screen();
		memset(vs.pixels, 0x77, (size_t)vs.pitch * vs.h);
	}
	Quarn::VirtScreen &screen() { return rig.vm()._virtscr[Quarn::kRoomScreen]; }
	byte draw(int x, int y, bool mirror, byte scaleY = 255) {
		for (int i = 0; i < 16; ++i)
			actor._palette[i] = (uint16)i;
		renderer._actorId = 5;
		renderer._posX = x;
		renderer._posY = y;
		renderer._scaleX = 255;
		renderer._scaleY = scaleY;
		renderer.setCostume(1, 0);
		renderer.setPalette(actor._palette);
		renderer.setMirror(mirror);
		return renderer.drawCostume(screen(), rig.vm()._gdi->_numStrips, &actor, false);
	}
	byte at(int x, int y) {
		Quarn::VirtScreen &vs = screen();
		return ((byte *)vs.pixels)[y * vs.pitch + x];
	}
	// The pixels of one row from x, as a string of hex digits ('.' untouched).
	std::string row(int x, int y, int n) {
		std::string s;
		for (int i = 0; i < n; ++i) {
			const byte v = at(x + i, y);
			s += v == 0x77 ? '.' : "0123456789ABCDEF"[v & 15];
		}
		return s;
	}

	ScriptRig rig;
	Quarn::ClassicCostumeRenderer renderer;
	Actor actor;
};

const uint32 kOld = Quarn::GF_SMALL_HEADER | Quarn::GF_OLD_BUNDLE | Quarn::GF_16COLORS;

TEST(QuarnCelForms, TwoBitGroupsAreEightPixelsWideWithTheActorsColours) {
	// Three groups one row high; the first lies at x = -8 when mirrored.
	const std::vector<byte> cel = {3, 1, 0xFF, 0, 0, 0, 0x03, 0xE4, 0xE4, 0x1B};
	struct Row {
		const char *what;
		int x;
		bool mirror;
		const char *pixels; // from x = 0
	} rows[] = {
	    // 0xE4 is colours 3 2 1 0 from the left, 0x1B 0 1 2 3; colour 3 is black, 2 the actor's.
	    {"mirrored, the first group off the left edge", 0, true, "005588....885500................"},
	    {"mirrored on the screen", 16, true, "........005588..005588....885500"},
	    {"unmirrored, groups go left", 16, false, "........005588....885500..885500"},
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.what);
		FormRig f(1, kOld, QuarnTest::Harness::kTestGameIdByte, Common::kPlatformDOS, twoBitCostume(cel));
		EXPECT_NE(f.draw(r.x, 10, r.mirror), 0);
		EXPECT_EQ(f.row(0, 11, 32), r.pixels) << "version 1 draws a row lower";
		EXPECT_EQ(f.row(0, 12, 32), std::string(32, '.'));
	}
}

TEST(QuarnCelForms, TwoBitColoursWithoutTheActorColoursAndInManiacMansion) {
	const std::vector<byte> cel = {1, 1, 0, 0, 0, 0, 0x01, 0x1B};
	FormRig dark(1, kOld, QuarnTest::Harness::kTestGameIdByte, Common::kPlatformDOS, twoBitCostume(cel));
	TVAR(dark.rig.vm(), VAR_CURRENT_LIGHTS) = 3;
	dark.draw(40, 10, true);
	EXPECT_EQ(dark.row(40, 11, 8), "..00BBBB") << "without actor colours 1 is 0, 2 and 3 are 11";

	FormRig maniac(1, kOld, Quarn::GID_MANIAC, Common::kPlatformDOS, twoBitCostume(cel));
	maniac.draw(40, 10, true);
	EXPECT_EQ(maniac.row(40, 11, 8), "..881100") << "actor 5: first colour 8, second 1";
}

TEST(QuarnCelForms, AmigaRowsRunLeftToRightAndADroppedRowTakesNoPlace) {
	// 3 x 3: rows of colours 1, 2 and 3 (runs cross the row ends).
	std::vector<byte> cel(12, 0);
	cel[0] = 3;
	cel[2] = 3;
	const byte runs[] = {0x13, 0x23, 0x33};
	cel.insert(cel.end(), runs, runs + 3);
	{
		FormRig f(5, 0, QuarnTest::Harness::kTestGameIdByte, Common::kPlatformAmiga, amigaCostume(cel));
		f.draw(50, 20, true);
		EXPECT_EQ(f.row(49, 20, 5), ".111.");
		EXPECT_EQ(f.row(49, 21, 5), ".222.");
		EXPECT_EQ(f.row(49, 22, 5), ".333.");
	}
	{
		FormRig f(5, 0, QuarnTest::Harness::kTestGameIdByte, Common::kPlatformAmiga, amigaCostume(cel));
		f.draw(50, 20, false);
		EXPECT_EQ(f.row(47, 20, 5), ".111.") << "unmirrored from x leftwards";
	}
	// A scale that keeps rows 0 and 2 of the table from 128 and drops row 1.
	const byte *t = Quarn::kSmallCostumeScaleTable;
	int scale = -1;
	for (int s = 1; s < 255 && scale < 0; ++s)
		if (t[128] < s && t[129] >= s && t[130] < s)
			scale = s;
	ASSERT_GT(scale, 0);
	FormRig f(5, 0, QuarnTest::Harness::kTestGameIdByte, Common::kPlatformAmiga, amigaCostume(cel));
	f.draw(50, 20, true, (byte)scale);
	EXPECT_EQ(f.row(49, 20, 5), ".111.");
	EXPECT_EQ(f.row(49, 21, 5), ".333.") << "the dropped row's pixels are read without moving down";
	EXPECT_EQ(f.row(49, 22, 5), ".....");
}

// A PC-Engine tile: colour 2 in the rightmost column of rows 0 and 1, colour 1 in the leftmost
// column of every row.
const byte kTile[] = {0x0F, 0x81, 0x01, 0x2D, 0x8F, 0x80, 0x2F};

TEST(QuarnCelForms, PCEngineTilesAreFourPlanesAndEmptyBlocksMoveDown) {
	// 16 x 32: an empty block, then a tile.
	std::vector<byte> cel = {2, 1, 2, 0, 0, 0, 0, 0xFF, 0};
	cel.insert(cel.end(), kTile, kTile + sizeof(kTile));
	struct Row {
		bool mirror;
		int left, right; // the columns of the tile's left and right pixels
	} rows[] = {{true, 40, 55}, {false, 40, 25}};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.mirror);
		FormRig f(3, Quarn::GF_SMALL_HEADER, Quarn::GID_LOOM, Common::kPlatformPCEngine, pceCostume(cel));
		f.draw(40, 10, r.mirror);
		for (int y = 10; y < 26; ++y)
			ASSERT_EQ(f.at(r.left, y), 0x77) << "the empty block, row " << y;
		for (int y = 26; y < 42; ++y)
			EXPECT_EQ(f.at(r.left, y), 1) << "row " << y;
		EXPECT_EQ(f.at(r.right, 26), 2);
		EXPECT_EQ(f.at(r.right, 27), 2);
		EXPECT_EQ(f.at(r.right, 28), 0x77);
		EXPECT_EQ(f.at(r.left + (r.mirror ? 1 : -1), 26), 0x77);
		for (const std::string &w : f.rig.harness().warnings())
			EXPECT_EQ(w.find("procPCEngine"), std::string::npos) << w;
	}
}

TEST(QuarnCelForms, DamagedCelsAreDrawnWithinTheirBounds) {
	struct Row {
		const char *what;
		int version;
		uint32 features;
		byte id;
		Common::Platform platform;
		std::vector<byte> costume;
		const char *warning;
	} rows[] = {
	    // 130 plane bytes: warned and cut at 128.
	    {"a PC-Engine tile of 130 bytes", 3, Quarn::GF_SMALL_HEADER, Quarn::GID_LOOM, Common::kPlatformPCEngine,
	     pceCostume({1, 1, 1, 0, 0, 0, 0, 0, 0x3F, 0x3E, 0xC2, 0x0F}), "index 130 != 128"},
	    {"a PC-Engine tile cut short", 3, Quarn::GF_SMALL_HEADER, Quarn::GID_LOOM, Common::kPlatformPCEngine,
	     pceCostume({4, 2, 2, 0, 0, 0, 0, 0, 0x3F}), "index 64 != 128"},
	    {"no PC-Engine blocks", 3, Quarn::GF_SMALL_HEADER, Quarn::GID_LOOM, Common::kPlatformPCEngine,
	     pceCostume({0, 1, 1, 0, 0, 0, 0, 0, 0x8F}), nullptr},
	    {"two-bit runs past the data", 1, kOld, QuarnTest::Harness::kTestGameIdByte, Common::kPlatformDOS,
	     twoBitCostume({4, 100, 0, 0, 0, 0, 0xFF}), nullptr},
	    {"a two-bit literal past the data", 1, kOld, QuarnTest::Harness::kTestGameIdByte, Common::kPlatformDOS,
	     twoBitCostume({4, 100, 0, 0, 0, 0, 0x7F, 0x55}), nullptr},
	    {"Amiga runs past the data", 5, 0, QuarnTest::Harness::kTestGameIdByte, Common::kPlatformAmiga,
	     amigaCostume({100, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0xFF, 0x1F}), nullptr},
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.what);
		FormRig f(r.version, r.features, r.id, r.platform, r.costume);
		// At the screen's edges too.
		const int places[][2] = {{4, 4}, {310, 100}, {-20, 120}, {160, 130}};
		for (const auto &p : places) {
			f.draw(p[0], p[1], true);
			f.draw(p[0], p[1], false);
		}
		bool warned = false;
		for (const std::string &w : f.rig.harness().warnings())
			warned |= r.warning && w.find(r.warning) != std::string::npos;
		EXPECT_EQ(warned, r.warning != nullptr);
	}
}

TEST(QuarnCelForms, ThePCEngineRendererTakesTheCostumesPackedColours) {
	// Colours 1 to 15 of nine bits: the first 0x1FF (white), the second 0 (black), ...
	std::vector<byte> b = pceCostume({1, 1, 1, 0, 0, 0, 0, 0, 0x8F, 0x80, 0x3F, 0x2E});
	b[8] = 0x01; // high bits of colours 1 to 8
	b[9] = 0xFF;
	b[10] = 0x00;
	FormRig f(3, Quarn::GF_SMALL_HEADER, Quarn::GID_LOOM, Common::kPlatformPCEngine, b);
	struct Probe : Quarn::PCEngineCostumeRenderer {
		using PCEngineCostumeRenderer::PCEngineCostumeRenderer;
		uint16 entry(int i) const { return _palette[i]; }
		void load() { _loader.loadCostume(1); }
	} probe(&f.rig.vm());
	probe.load();
	uint16 actorPalette[16] = {0, 0, 5, 5, 0, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
	probe.setPalette(actorPalette);
	Quarn::QuarnEngine &vm = f.rig.vm();
	byte rgb[15 * 3];
	const byte *src = &b[8];
	byte *dst = rgb;
	Quarn::QuarnEngine::readPCEPalette(src, dst, 15);
	const uint16 white = vm.rgbToNativeColor(rgb[0], rgb[1], rgb[2]);
	const uint16 black = vm.rgbToNativeColor(rgb[3], rgb[4], rgb[5]);
	ASSERT_NE(white, black);
	EXPECT_EQ(probe.entry(0), 0);
	EXPECT_EQ(probe.entry(1), white) << "an actor entry 0 takes the first colour";
	EXPECT_EQ(probe.entry(2), white) << "the first entry that is not 0 takes the first colour too";
	EXPECT_EQ(probe.entry(3), black);
	EXPECT_EQ(probe.entry(4), white);
}

} // namespace
