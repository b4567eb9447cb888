// The NES costumes: animations started by frame and facing, their loops, sprite frames of the
// costume set drawn in their palette groups or in greys, mirrored, cut at the screen's right
// edge, and costumes or frames past their tables.

#include "engines/quarn/actors/actor.h"
#include "engines/quarn/actors/costume_nes.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "script_rig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace QuarnTest;

typedef std::vector<byte> Bytes;

// The size word is little-endian and counts itself: the 50 animation bytes get 52, 0 in front.
Bytes withSize(const Bytes &data) {
	Bytes out = {(byte)(data.size() + 2), (byte)((data.size() + 2) >> 8)};
	out.insert(out.end(), data.begin(), data.end());
	return out;
}

// Two bit planes of an 8 by 8 tile, one byte a row. A pixel's colour is its bit in p0 plus twice
// its bit in p1: tile(0x80, 0) has colour 1 in the left column, tile(0xFF, 0xFF) is 3 throughout.
Bytes tile(byte p0, byte p1) {
	Bytes t(8, p0);
	t.insert(t.end(), 8, p1);
	return t;
}

// Costume 1 (slot 3 of the set): every animation one frame long at list 48, animation 2 (frame
// 0 facing south) and 1 (east) two frames long. Slot 3 starts at frame 5: two sprites, tile 1
// at (0, 0) and tile 2 at (8, 0) in palette group 1; frame 6 one flipped sprite of tile 1.
struct NESCostumeRig {
	ScriptRig rig{1, Quarn::GF_SMALL_HEADER | Quarn::GF_OLD_BUNDLE, Quarn::GID_MANIAC, Common::kPlatformNES};
	Quarn::NESCostumeLoader *loader = nullptr;
	Quarn::Actor *actor = nullptr;

	NESCostumeRig() {
		Quarn::QuarnEngine &vm = rig.vm();
		rig.prepareActorsAndObjects();
		vm._res->allocResTypeData(Quarn::rtCostume, 0, 80, Quarn::kResModeDynamic);
		Bytes anims;
		// Each pair is the offset and length of an animation's frame list; six frames in four
		// directions make 24.
		for (int n = 0; n < 24; ++n) {
			anims.push_back(48);
			anims.push_back(n == 1 || n == 2 ? 2 : 1);
		}
		anims.insert(anims.end(), {0, 1});
		put(1, withSize(anims));
		Bytes first(48, 0);
		first[6] = 5;
		put(25, withSize(first));
		// The number of sprites less one, by frame: frame 5 has 1 for two sprites, frame 6 has 0
		// for one.
		put(27, withSize({0, 0, 0, 0, 0, 1, 0}));
		// Where each frame's sprites start, two bytes an entry: frame 5 at 0, and frame 6 at 6,
		// after two sprites of three bytes.
		put(29, withSize({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0}));
		// The third byte of a sprite holds x above its low two bits, which pick the palette group:
		// 0x21 is x 8, group 1.
		put(31, withSize({0x00, 1, 0x00, 0x00, 2, 0x21, 0x80, 1, 0x00}));
		Bytes sprites = {0, 0, 3};
		for (const Bytes &t : {tile(0, 0), tile(0x80, 0), tile(0xFF, 0xFF)}) {
			sprites.push_back(0x90);
			sprites.insert(sprites.end(), t.begin(), t.end());
		}
		// Filled in once the length is known: 3 + 3 * 17 = 54, which fits the low byte.
		sprites[0] = (byte)sprites.size();
		put(33, sprites);
		Bytes palette;
		// Entry i is 0x30 + i, so a drawn pixel shows which entry it came from.
		for (int i = 0; i < 16; ++i)
			palette.push_back((byte)(0x30 + i));
		put(35, withSize(palette));
		// Has to follow the puts above, whose resources hold the set's tables.
		vm.NES_loadCostumeSet(0);
		delete vm._costumeLoader;
		delete vm._costumeRenderer;
		vm._costumeLoader = loader = new Quarn::NESCostumeLoader(&vm);
		vm._costumeRenderer = new Quarn::NESCostumeRenderer(&vm);
		actor = vm._actors[1];
		actor->_costume = 1;
		actor->_facing = 180;
		actor->_room = vm._currentRoom = 1;
	}
	void put(int n, const Bytes &b) {
		byte *p = rig.vm()._res->createResource(Quarn::rtCostume, (Quarn::ResId)n, (uint32)b.size());
		memcpy(p, b.data(), b.size());
	}
	Quarn::VirtScreen &vs() { return rig.vm()._virtscr[Quarn::kRoomScreen]; }
	void draw(int x, int y, int lights) {
		Quarn::QuarnEngine &vm = rig.vm();
		// 99 marks untouched pixels; it lies outside the palette's 0x30 to 0x3F and is neither of
		// the greys expected below. No mirror flag is set in this method: the actor's facing
		// decides.
		std::memset(vs().pixels, 99, (size_t)vs().pitch * vs().h);
		TVAR(vm, VAR_CURRENT_LIGHTS) = lights;
		Quarn::BaseCostumeRenderer &r = *vm._costumeRenderer;
		r._actorId = 1;
		r._posX = x;
		r._posY = y;
		r._zPlane = 0;
		r.setCostume(actor->_costume, 0);
		r.drawCostume(vs(), vm._gdi->_numStrips, actor, false);
	}
	int at(int x, int y) { return ((byte *)vs().pixels)[y * vs().pitch + x]; }
};

TEST(QuarnNESCostume, FramesDrawTheirSpritesInTheSetsPaletteOrInGreys) {
	// In the rows facing east, tile 1's left column moves from 100 to 107 and tile 2's offset from
	// +8 to -8, so it covers 92 to 99 and leaves 108 untouched.
	struct Row {
		int facing, frame, lights, x, y, expected;
		const char *what;
	} rows[] = {
	    {180, 0, 3, 100, 50, 0x31, "tile 1's opaque pixel, colour 1"},
	    {180, 0, 3, 101, 50, 99, "plane bits 0 and 0 are transparent"},
	    {180, 0, 3, 108, 57, 0x37, "palette group 1 adds 4 to colour 3"},
	    {180, 0, 2, 100, 50, 0x1D, "lights flag 1 clear: the greys"},
	    {180, 0, 2, 108, 50, 0x3D, "the greys whatever the group"},
	    {90, 0, 3, 107, 50, 0x31, "facing east mirrors each sprite"},
	    {90, 0, 3, 92, 50, 0x37, "and its offset"},
	    {90, 0, 3, 108, 50, 99, ""},
	};
	for (const Row &r : rows) {
		NESCostumeRig rig;
		rig.actor->_facing = (uint16)r.facing;
		rig.loader->costumeDecodeData(rig.actor, r.frame, 0);
		rig.draw(100, 50, r.lights);
		EXPECT_EQ(rig.at(r.x, r.y), r.expected) << r.what << " (" << r.x << ", " << r.y << ")";
	}
}

TEST(QuarnNESCostume, ASpriteTouchingTheRightEdgeIsLeftOut) {
	NESCostumeRig rig;
	rig.loader->costumeDecodeData(rig.actor, 0, 0);
	const int w = rig.vs().w;
	rig.draw(w - 16, 50, 3);
	EXPECT_EQ(rig.at(w - 16, 50), 0x31);
	EXPECT_EQ(rig.at(w - 8, 50), 99) << "its left edge plus 8 is the width";
	EXPECT_EQ(rig.at(w - 1, 50), 99);
}

TEST(QuarnNESCostume, AnimationsStartByFrameAndFacingAndLoop) {
	NESCostumeRig rig;
	Quarn::CostumeData &c = rig.actor->_cost;
	// 0xFFFF is the value of a limb that is off, set here so that an ignored animation can be told
	// from one started at 0.
	c.animPos[0] = 0xFFFF;
	rig.actor->_facing = 0; // north: 6 * 4 + 3 = 27
	rig.loader->costumeDecodeData(rig.actor, 6, 0);
	EXPECT_EQ(c.animPos[0], 0xFFFF) << "animation 27 leaves the limb alone";
	rig.loader->costumeDecodeData(rig.actor, 5, 0);
	// animFrame holds the animation's number, 5 * 4 + 3, and not the frame passed in.
	EXPECT_EQ(c.animFrame[0], 23) << "the last animation starts";

	rig.actor->_facing = 180;
	rig.loader->costumeDecodeData(rig.actor, 1, 0);
	EXPECT_EQ(c.animFrame[0], 6);
	EXPECT_EQ(rig.loader->increaseAnims(rig.actor), 0) << "a one-frame loop does not change";
	EXPECT_EQ(c.animPos[0], 0);

	rig.loader->costumeDecodeData(rig.actor, 0, 0);
	EXPECT_EQ(rig.loader->increaseAnims(rig.actor), 1);
	EXPECT_EQ(c.animPos[0], 1);
	EXPECT_EQ(rig.loader->increaseAnims(rig.actor), 1) << "back to its start";
	EXPECT_EQ(c.animPos[0], 0);
}

TEST(QuarnNESCostume, CostumesAndFramesPastTheirTablesDrawNothing) {
	struct Row {
		int costume;
		int frameEntry; // the first frame-list entry, or -1 to keep it
		const char *what;
	} rows[] = {{30, -1, "costume 30 is past the set's table"}, {1, 200, "a frame past the sprite counts"}};
	for (const Row &r : rows) {
		NESCostumeRig rig;
		if (r.frameEntry >= 0) {
			byte *d = rig.rig.vm().getResourceAddress(Quarn::rtCostume, 1);
			// Skips the size word and the 24 pairs. The entry counts from the slot's first frame,
			// so 200 asks for frame 205 where the counts cover 7.
			d[2 + 48] = (byte)r.frameEntry;
		}
		rig.loader->costumeDecodeData(rig.actor, 0, 0);
		// Changed only after the decode, so the limb is already running and it is the renderer
		// that meets costume 30.
		rig.actor->_costume = (uint16)r.costume;
		rig.draw(100, 50, 3);
		EXPECT_EQ(rig.at(100, 50), 99) << r.what;
	}
}

} // namespace
