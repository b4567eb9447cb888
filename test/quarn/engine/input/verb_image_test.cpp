// Image verbs on the engine's own canvas: the picture of an object grabbed into a verb is drawn
// into the verb screen at the verb's place, with its mask, and marked for the next update; one
// that does not fit, one of no rows and a damaged one change nothing or are refused by name.

#include "../gfx/gfx_rig.h"
#include "../resource_game.h"
#include "engines/quarn/input/verbs.h"

#include <gtest/gtest.h>

namespace {

using namespace QuarnTest;
using Quarn::QuarnEngine;
using Quarn::VerbSlot;

const int kShellW = 24, kShellH = 16;
const byte kVerbBackground = 9;

char shellColour(int x, int y) {
	return (char)('1' + (x / 3 + y) % 4);
}
bool shellMasked(int x, int y) {
	return (x + y / 4) % 3 == 0;
}

// A room with one z-plane and object 100 (three strips of 16 rows, every strip a codec of its
// own, with a z-plane), of the given version.
std::string shellGame(int version, const std::string &damage = "") {
	return "game version=" + std::to_string(version) + " pattern=verbimg.%03d\n" + "picture bg rows{\n" +
	       pictureRows(320, 128, [](int, int) { return '1'; }) + "}\npicture zp key=\"X=1\" rows{\n" +
	       pictureRows(320, 128, [](int, int) { return '.'; }) + "}\npicture shell rows{\n" +
	       pictureRows(kShellW, kShellH, shellColour) + "}\npicture shellmask key=\"X=1\" rows{\n" +
	       pictureRows(kShellW, kShellH, [](int x, int y) { return shellMasked(x, y) ? 'X' : '.'; }) +
	       "}\n"
	       "room 1 width=320 height=128 transparent=15\n"
	       "  palette hex{ 00 00 00  10 10 10  20 20 20  30 30 30  40 40 40 }\n"
	       "  image picture=bg codecs=1 zplanes=zp\n"
	       "  object 100 x=16 y=16 width=24 height=16 state=1\n"
	       "    state 1 picture=shell codecs=1,24,104 zplanes=shellmask\n"
	       "end\n" +
	       damage;
}

// The rig with room 1 of the game entered, verb slots, the engine's own canvas and a verb
// screen of one colour.
struct VerbRig {
	explicit VerbRig(int version) : rig(version) {
		QuarnEngine &v = rig.vm();
		v._numVerbs = 20;
		v._res->allocResTypeData(Quarn::rtVerb, 0, 20, Quarn::kResModeDynamic);
		v.resetVerbs();
		v.setVerbCanvas(new Quarn::ScreenVerbCanvas(&v));
		v._objectOwnerTable = (byte *)calloc(300, 1); // the engine frees it
		v._objectOwnerTable[100] = QuarnEngine::kOwnerRoom;
		v._objectStateTable[100] = 1;
		Quarn::VirtScreen &vs = verbScreen();
		for (int y = 0; y < vs.h; ++y)
			memset(vs.getPixels(0, y), kVerbBackground, vs.w);
		for (int i = 0; i < vs.w / 8; ++i) {
			vs.dirtyTop[i] = (uint16)vs.h;
			vs.dirtyBottom[i] = 0;
		}
	}
	Quarn::VirtScreen &verbScreen() { return rig.vm()._virtscr[Quarn::kLowerBand]; }
	VerbSlot &imageVerb(int slot, int x, int y) {
		VerbSlot &vs = rig.vm()._verbs[slot];
		vs.verbid = 7;
		vs.curmode = Quarn::kVerbActive;
		vs.type = Quarn::kImageVerbType;
		vs.curRect.left = (int16)x;
		vs.curRect.top = (int16)y;
		vs.oldRect.left = -1;
		return vs;
	}
	// Every pixel of the verb screen that is not the background, as "x,y=colour" lines.
	std::string drawn() {
		Quarn::VirtScreen &vs = verbScreen();
		std::string out;
		for (int y = 0; y < vs.h; ++y)
			for (int x = 0; x < vs.w; ++x)
				if (*vs.getPixels(x, y) != kVerbBackground)
					out +=
					    std::to_string(x) + "," + std::to_string(y) + "=" + std::to_string(*vs.getPixels(x, y)) + "\n";
		return out;
	}
	GfxRig rig;
};

// The written room entered into the rig; "" or the fatal text.
std::string enter(VerbRig &r, WrittenGame &game) {
	return r.rig.enterRoom(game.writtenBytes(*game.resource("room", 1)));
}

TEST(QuarnVerbImages, AGrabbedObjectPictureIsDrawnAtTheVerbsPlace) {
	for (int version : {5, 6}) {
		SCOPED_TRACE("version " + std::to_string(version));
		WrittenGame game(shellGame(version));
		ASSERT_TRUE(game.ok()) << game.error();
		VerbRig r(version);
		QuarnEngine &vm = r.rig.vm();
		ASSERT_EQ(enter(r, game), "");
		VerbSlot &verb = r.imageVerb(3, 40, 152);
		vm.grabVerbImageFromObject(1, 100, 3);
		ASSERT_NE(vm.getResourceAddress(Quarn::rtVerb, 3), nullptr);
		ASSERT_EQ(r.rig.expectFatal([&] { vm.drawVerb(3, false); }), "");

		// The verb screen starts at row 144: the picture stands at (40, 8) of it.
		Quarn::VirtScreen &vs = r.verbScreen();
		std::string expected;
		for (int y = 0; y < vs.h; ++y)
			for (int x = 0; x < vs.w; ++x)
				if (x >= 40 && x < 40 + kShellW && y >= 8 && y < 8 + kShellH)
					expected += std::to_string(x) + "," + std::to_string(y) + "=" +
					            std::to_string(shellColour(x - 40, y - 8) - '0') + "\n";
		EXPECT_EQ(r.drawn(), expected);
		EXPECT_EQ(verb.curRect, Common::Rect(40, 152, 64, 168));
		EXPECT_EQ(verb.oldRect, verb.curRect);

		// The strips' columns are marked for the update, the others are not.
		for (int s = 0; s < vs.w / 8; ++s) {
			SCOPED_TRACE("strip " + std::to_string(s));
			const bool drawnStrip = s >= 5 && s < 8;
			EXPECT_EQ(vs.dirtyTop[s], drawnStrip ? 8 : vs.h);
			EXPECT_EQ(vs.dirtyBottom[s], drawnStrip ? 8 + kShellH : 0);
		}
		// The picture's mask comes with it.
		for (int s = 0; s < 3; ++s)
			for (int y = 0; y < kShellH; ++y) {
				byte bits = 0;
				for (int px = 0; px < 8; ++px)
					bits = (byte)(bits << 1 | (shellMasked(8 * s + px, y) ? 1 : 0));
				EXPECT_EQ(r.rig.mask(5 + s, 8 + y, 1), bits) << "strip " << s << " row " << y;
			}
	}
}

TEST(QuarnVerbImages, AnImageThatDoesNotFitOrHasNoRowsDrawsNothing) {
	WrittenGame game(shellGame(5));
	ASSERT_TRUE(game.ok()) << game.error();
	VerbRig r(5);
	QuarnEngine &vm = r.rig.vm();
	ASSERT_EQ(enter(r, game), "");

	// Past the verb screen's right edge.
	r.imageVerb(3, 304, 152);
	vm.grabVerbImageFromObject(1, 100, 3);
	ASSERT_EQ(r.rig.expectFatal([&] { vm.drawVerb(3, false); }), "");
	EXPECT_EQ(r.drawn(), "");
	const std::vector<std::string> warnings = r.rig.harness().warnings();
	ASSERT_FALSE(warnings.empty());
	EXPECT_EQ(warnings.back(),
	          "drawVerbBitmap: verb 7's image of 3x2 strips does not fit the verb screen at (304, 152)");

	// One strip wide and 4 rows high: no whole row of 8 to draw.
	Bytes image = obim(100, {smap({rawStrip(5, 8)})});
	const size_t imhd = 8 + 8; // OBIM's header, IMHD's header
	image[imhd + 12] = 8;
	image[imhd + 14] = 4;
	byte *dst = vm._res->createResource(Quarn::rtVerb, 4, (uint32)image.size());
	memcpy(dst, image.data(), image.size());
	VerbSlot &flat = r.imageVerb(4, 80, 152);
	ASSERT_EQ(r.rig.expectFatal([&] { vm.drawVerb(4, false); }), "");
	EXPECT_EQ(r.drawn(), "");
	EXPECT_EQ(flat.curRect, Common::Rect(80, 152, 88, 152));
}

// The writer's damage to the object's picture reaches the verb's copy: the draw is refused by
// the decoder's message, reading nothing outside the verb's resource.
TEST(QuarnVerbImages, ADamagedImageIsRefusedByItsMessage) {
	const struct {
		const char *damage;
		std::string fatal; // "" for the out-of-bounds text, which holds the strip table's size
	} cases[] = {
	    {"damage stripoffset room:1/OBIM/IM01/SMAP 1", ""},
	    {"damage truncstrip room:1/OBIM/IM01/SMAP 0", "Room 1: screen strip 0 ends before its 16 rows"},
	    {"damage codec room:1/OBIM/IM01/SMAP 2 5", "Gdi::decompressBitmap: default case 5"},
	    {"damage zplanetable room:1/OBIM/IM01/ZP01", "Room 1: z-plane 1 has no entry for strip 1"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.damage);
		WrittenGame game(shellGame(5, std::string(c.damage) + "\n"));
		ASSERT_TRUE(game.ok()) << game.error();
		VerbRig r(5);
		QuarnEngine &vm = r.rig.vm();
		ASSERT_EQ(enter(r, game), "");
		r.imageVerb(3, 40, 152);
		vm.grabVerbImageFromObject(1, 100, 3);
		std::string fatal = c.fatal;
		if (fatal.empty()) {
			const testgame::BlockRecord *smapBlock = game.block("room:1/OBIM/IM01/SMAP");
			ASSERT_NE(smapBlock, nullptr);
			const int64_t size = (int64_t)smapBlock->size;
			fatal = "Room 1: screen strip " + std::to_string(size) + " is out of bounds (0," +
			        std::to_string(size - 1) + ")";
		}
		EXPECT_EQ(r.rig.expectFatal([&] { vm.drawVerb(3, false); }), fatal);
	}
}

} // namespace
