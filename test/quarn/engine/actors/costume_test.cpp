// The classic costume loader and renderer: the layouts of every version's resource, the
// animation definitions that start the limbs, the limbs' steps through counts, sound marks and
// holds, the sounds that reach the sound queue, the renderer's palette, mirror and shadow rules;
// and costumes whose offsets lie outside their resource, refused with a message.

#include "common/endian.h"
#include "engines/quarn/actors/costume_classic.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/sound/sound.h"
#include "engines/quarn/util.h"
#include "script_rig.h"
#include "written_room.h"

#include <gtest/gtest.h>

namespace {

using namespace QuarnTest;
using Quarn::Actor;
using Quarn::ClassicCostumeLoader;

ClassicCostumeLoader &loaderOf(Quarn::QuarnEngine &vm) {
	return static_cast<ClassicCostumeLoader &>(*vm._costumeLoader);
}

// Actor 1 in room 1 wearing a costume, every limb off, facing the old direction dir.
Actor &dressed(Quarn::QuarnEngine &vm, int costume, int dir = 2) {
	Actor &a = *vm._actors[1];
	a._costume = (uint16)costume;
	a._room = 1;
	a.resetCostumeState();
	a._facing = (uint16)Quarn::oldDirToNewDir(dir);
	return a;
}

// Decodes animation frame in the direction of the old code dir.
void decode(Quarn::QuarnEngine &vm, Actor &a, int frame, int dir, uint mask = 0xFFFF) {
	a._facing = (uint16)Quarn::oldDirToNewDir(dir);
	vm._costumeLoader->costumeDecodeData(&a, frame, mask);
}

TEST(QuarnClassicCostume, TheLoaderReadsEachFormsLayout) {
	struct Row {
		const char *game;
		int costume;
		int format, colors, anims;
		bool mirror;
		int color1;
	};
	const Row rows[] = {
	    {"v5_play.txt", 1, 0x58, 16, 24, false, 16},
	    {"costume_forms_v5.txt", 1, 0x59, 32, 10, true, 9},
	    {"costume_forms_v6.txt", 1, 0x60, 16, 6, false, 16},
	    {"costume_forms_v6.txt", 2, 0x61, 32, 6, false, 9},
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(testing::Message() << r.game << " costume " << r.costume);
		WrittenRoom room(r.game);
		ASSERT_TRUE(room.game.ok()) << room.game.error();
		Quarn::QuarnEngine &vm = room.enter();
		ClassicCostumeLoader &l = loaderOf(vm);
		l.loadCostume(r.costume);
		ASSERT_TRUE(l.isValid());
		EXPECT_EQ(l._format, r.format);
		EXPECT_EQ(l._numColors, r.colors);
		EXPECT_EQ(l._numAnim, r.anims);
		EXPECT_EQ(l._costumeMirror, r.mirror);
		EXPECT_EQ(l._colorTable[1], r.color1);
	}
}

class FormsV5 : public testing::Test {
protected:
	FormsV5() : room("costume_forms_v5.txt") {}
	void SetUp() override {
		ASSERT_TRUE(room.game.ok()) << room.game.error();
		vm = &room.enter();
	}
	WrittenRoom room;
	Quarn::QuarnEngine *vm = nullptr;
};

TEST_F(FormsV5, AnAnimationStartsTheLimbsItNames) {
	Actor &a = dressed(*vm, 1);
	const Quarn::CostumeData &c = a._cost;

	decode(*vm, a, 1, 0); // animation 4
	EXPECT_EQ(c.animStart[0], 0);
	EXPECT_EQ(c.animEnd[0], 4);
	EXPECT_EQ(c.animPos[0], 0);
	EXPECT_EQ(c.animFrame[0], 4);
	EXPECT_EQ(c.animStart[1], 5);
	EXPECT_EQ(c.animEnd[1], 6);
	EXPECT_EQ(c.animPos[1], 5);
	EXPECT_EQ(c.animPos[2], 0xFFFF) << "a limb the animation does not name";

	decode(*vm, a, 1, 1); // animation 5: limb 1 plays once and holds
	EXPECT_EQ(c.animPos[1], 0x8000 | 5);
	EXPECT_EQ(c.animFrame[1], 5);

	decode(*vm, a, 1, 2); // animation 6 switches the base off and records it
	EXPECT_EQ(c.animPos[0], 0xFFFF);
	EXPECT_EQ(c.animStart[0], 0);
	EXPECT_EQ(c.animFrame[0], 6);
	EXPECT_EQ(c.animPos[1], 6);

	// The use mask leaves the limbs it does not name alone.
	decode(*vm, a, 1, 3, 0x8000); // animation 7 names limb 1 only
	EXPECT_EQ(c.animPos[1], 6);
	decode(*vm, a, 1, 3, 0x4000);
	EXPECT_EQ(c.animPos[1], 5);
	EXPECT_EQ(c.animFrame[1], 7);

	// Commands 0x79 and 0x7A freeze and thaw; the limb keeps its place.
	decode(*vm, a, 2, 0); // animation 8
	EXPECT_EQ(c.stoppedLimbs, 1 << 1);
	EXPECT_EQ(c.animPos[1], 5);
	decode(*vm, a, 2, 1); // animation 9
	EXPECT_EQ(c.stoppedLimbs, 0);

	// The count is the highest animation: 10 is there, 11 and the empty 0 to 3 are ignored.
	decode(*vm, a, 2, 2); // animation 10
	EXPECT_EQ(c.animStart[0], 10);
	const Quarn::CostumeData before = a._cost;
	decode(*vm, a, 2, 3); // animation 11
	decode(*vm, a, 0, 1); // animation 1
	EXPECT_EQ(memcmp(&before, &a._cost, sizeof(before)), 0);
}

TEST_F(FormsV5, LimbsStepThroughCountsAndSoundMarks) {
	Actor &a = dressed(*vm, 1);
	decode(*vm, a, 1, 0); // limb 0: 0, count, 1, sound, 0; limb 1: 5, 6 looping
	const struct {
		int pos0, pos1, counts, sounds;
	} steps[] = {{2, 6, 1, 0}, {4, 5, 1, 1}, {0, 6, 1, 1}, {2, 5, 2, 1}, {4, 6, 2, 2}};
	for (const auto &s : steps) {
		vm->_costumeLoader->loadCostume(1);
		EXPECT_TRUE(vm->_costumeLoader->increaseAnims(&a));
		EXPECT_EQ(a._cost.animPos[0], s.pos0);
		EXPECT_EQ(a._cost.animPos[1], s.pos1);
		EXPECT_EQ(a._cost.animCounter, s.counts);
		EXPECT_EQ(a._cost.soundCounter, s.sounds);
	}

	// A held limb stays on its last command and reports no change.
	decode(*vm, a, 1, 1);
	a._cost.animPos[0] = 0xFFFF;
	EXPECT_TRUE(vm->_costumeLoader->increaseAnims(&a));
	EXPECT_EQ(a._cost.animPos[1], 0x8000 | 6);
	EXPECT_FALSE(vm->_costumeLoader->increaseAnims(&a));
	EXPECT_EQ(a._cost.animPos[1], 0x8000 | 6);

	// A limb whose start is its end passes a marker once a step.
	a.resetCostumeState();
	a._cost.animStart[0] = a._cost.animEnd[0] = a._cost.animPos[0] = 1;
	vm->_costumeLoader->increaseAnims(&a);
	vm->_costumeLoader->increaseAnims(&a);
	EXPECT_EQ(a._cost.animCounter, 2);

	// A loop of nothing but counts ends the step after one pass instead of never.
	a.resetCostumeState();
	decode(*vm, a, 2, 2); // animation 10
	vm->_costumeLoader->increaseAnims(&a);
	EXPECT_GE(a._cost.animPos[0], 10);
	EXPECT_LE(a._cost.animPos[0], 11);
	EXPECT_LE(a._cost.animCounter, 4);
}

TEST_F(FormsV5, ACostumesSoundMarkPlaysTheActorsSoundOncePerFrame) {
	Actor &a = *vm->_actors[1];
	Actor &b = *vm->_actors[2];
	for (Actor *x : {&a, &b}) {
		x->setActorCostume(1);
		x->putActor(200, 120, 1);
		x->setDirection(270); // animation 4: the base passes a sound mark every second step
	}
	a._sound[0] = 31;
	b._sound[0] = 32;
	vm->_sound->_lastSound = 0;
	// Each frame draws and then steps the limbs: the second step passes the sound mark.
	room.step();
	EXPECT_EQ(vm->_sound->_lastSound, 0);
	room.step();
	EXPECT_EQ(a._cost.soundCounter, 0) << "cleared once the sound is queued";
	EXPECT_EQ(b._cost.soundCounter, 0);
	EXPECT_EQ(vm->_sound->_lastSound, 31) << "the lower-numbered actor's only";
	EXPECT_FALSE(vm->_sound->isSoundInQueue(32));
}

TEST(QuarnClassicCostume, VersionSixSoundCommandsQueueTheActorsSounds) {
	WrittenRoom room("costume_forms_v6.txt");
	ASSERT_TRUE(room.game.ok()) << room.game.error();
	Quarn::QuarnEngine &vm = room.enter();
	Actor &a = dressed(vm, 1);
	a._sound[0] = 40;
	a._sound[2] = 42;
	decode(vm, a, 1, 0); // limb 0: 0, sound 0, 1, sound 2
	vm._sound->_soundQueuePos = 0;
	for (int i = 0; i < 3; ++i) {
		vm._costumeLoader->loadCostume(1);
		vm._costumeLoader->increaseAnims(&a);
	}
	ASSERT_EQ(vm._sound->_soundQueuePos, 3);
	EXPECT_EQ(vm._sound->_soundQueue[0].sound, 40);
	EXPECT_EQ(vm._sound->_soundQueue[1].sound, 42);
	EXPECT_EQ(vm._sound->_soundQueue[2].sound, 40);
	EXPECT_EQ(a._cost.soundCounter, 0) << "version 6 counts no sound";
}

// A costume resource in an engine of a version, without a game: the loader and renderer of the
// test's own read it from costume slot 1.
class CostumeBytes {
public:
	CostumeBytes(int version, uint32 features, const std::vector<byte> &bytes)
	    : rig(version, features), loader(&rig.vm()), renderer(&rig.vm()), actor(&rig.vm(), 1) {
		put(bytes);
	}
	// A costume of the writer's, written once the rig's system stands.
	CostumeBytes(int version, uint32 features, std::vector<byte> (*written)())
	    : rig(version, features), loader(&rig.vm()), renderer(&rig.vm()), actor(&rig.vm(), 1) {
		const std::vector<byte> bytes = written();
		writtenOk = !bytes.empty();
		put(bytes);
	}
	void put(const std::vector<byte> &bytes) {
		Quarn::QuarnEngine &vm = rig.vm();
		vm._res->allocResTypeData(Quarn::rtCostume, 0, 4, Quarn::kResModeDynamic);
		byte *p = vm._res->createResource(Quarn::rtCostume, 1, (uint32)bytes.size());
		memcpy(p, bytes.data(), bytes.size());
		actor._costume = 1;
		actor._room = vm._currentRoom = 1;
		actor.resetCostumeState();
		if (vm.VAR_CURRENT_LIGHTS != 0xFF)
			TVAR(vm, VAR_CURRENT_LIGHTS) = 11; // the actors' own colours
	}
	void decode(int frame, int dir) {
		actor._facing = (uint16)Quarn::oldDirToNewDir(dir);
		loader.costumeDecodeData(&actor, frame, 0xFFFF);
	}
	// Draws the costume with the anchor at (x, y) of the room screen, mirrored.
	byte draw(int x, int y) {
		for (int i = 0; i < 16; ++i)
			actor._palette[i] = (uint16)i;
		renderer._posX = x;
		renderer._posY = y;
		renderer._scaleX = renderer._scaleY = 255;
		renderer.setCostume(1, 0);
		renderer.setPalette(actor._palette);
		renderer.setMirror(true);
		return renderer.drawCostume(rig.vm()._virtscr[Quarn::kRoomScreen], rig.vm()._gdi->_numStrips, &actor, false);
	}
	byte pixel(int x, int y) {
		Quarn::VirtScreen &vs = rig.vm()._virtscr[Quarn::kRoomScreen];
		return ((byte *)vs.pixels)[y * vs.pitch + x];
	}

	ScriptRig rig;
	ClassicCostumeLoader loader;
	Quarn::ClassicCostumeRenderer renderer;
	Actor actor;
	bool writtenOk = true;
};

// A small-header costume as the writer lays it out for version 4.
std::vector<byte> smallHeaderCostume() {
	const std::string text = "game id=monkey gid=9 version=4 features=xor|16colors pattern=%03d.LFL\n"
	                         "room 1 name=r width=320 height=144\nend\n"
	                         "script 1 asm{ stopObjectCode }\n"
	                         "costume 1 room=1 format=0x58\n"
	                         "  colors 0 16 17 18 19 20 0 13 0 0 0 0 0 0 0 0\n"
	                         "  cel 0 0 x=-1 y=-2 rows{\n    12\n    34\n  }\n"
	                         "  cel 0 1 x=0 y=-1 rows{\n    5\n  }\n"
	                         "  commands 0 0x81 0x7C 0x7B 0x7A\n"
	                         "  anim 4 limb0=0+2\n"
	                         "  anim 5 limb0=3\n"
	                         "  anim 6 limb0=4\n"
	                         "end\n";
	WrittenGame game(text);
	EXPECT_TRUE(game.ok()) << game.error();
	const testgame::ResourceRecord *r = game.resource("costume", 1);
	EXPECT_NE(r, nullptr);
	return r ? game.writtenBytes(*r) : std::vector<byte>();
}

TEST(QuarnClassicCostume, SmallHeaderCostumesOfVersionFour) {
	CostumeBytes c(4, 0, smallHeaderCostume);
	ASSERT_TRUE(c.writtenOk);
	c.loader.loadCostume(1);
	ASSERT_TRUE(c.loader.isValid());
	EXPECT_EQ(c.loader._format, 0x58);
	EXPECT_EQ(c.loader._numAnim, 6);
	EXPECT_EQ(c.loader._colorTable[2], 17);

	c.decode(1, 0);
	EXPECT_EQ(c.actor._cost.animStart[0], 0);
	EXPECT_EQ(c.actor._cost.animEnd[0], 2);
	c.loader.increaseAnims(&c.actor);
	EXPECT_EQ(c.actor._cost.animPos[0], 1);
	// Bit 7 marks a sound only in versions 1 to 3; 0x81 & 0x7F names cel 1.
	c.loader.increaseAnims(&c.actor);
	EXPECT_EQ(c.actor._cost.soundCounter, 0);
	EXPECT_EQ(c.actor._cost.animCounter, 1);
	EXPECT_EQ(c.actor._cost.animPos[0], 0);

	EXPECT_EQ(c.draw(60, 60), 2) << "cel 0 draws whole";
	EXPECT_EQ(c.pixel(59, 58), 1);
	EXPECT_EQ(c.pixel(60, 59), 4);
	c.actor._cost.animPos[0] = 3; // 0x7B shows nothing
	EXPECT_EQ(c.draw(60, 60), 0);
}

TEST(QuarnClassicCostume, TwoHundredFiftySixColourVersionThreeGamesDrawNoCommandAbove0x78) {
	// The small-header layout is version 4's; the limb is placed by hand.
	CostumeBytes c(3, Quarn::GF_V3_256COLORS, smallHeaderCostume);
	ASSERT_TRUE(c.writtenOk);
	Quarn::CostumeData &cost = c.actor._cost;
	cost.animStart[0] = 0;
	cost.animEnd[0] = 4;
	cost.animPos[0] = 0;
	EXPECT_EQ(c.draw(60, 60), 2);
	cost.animPos[0] = 4; // 0x7A
	EXPECT_EQ(c.draw(60, 60), 0);
	cost.animPos[0] = 1; // 0x81 is cel 1
	EXPECT_EQ(c.draw(60, 60), 2);
}

void le16(std::vector<byte> &b, size_t at, int v) {
	b[at] = (byte)v;
	b[at + 1] = (byte)(v >> 8);
}

TEST(QuarnClassicCostume, OldBundleCostumesCountFromTheirOwnBases) {
	// Version 3 in the old bundle: a 4-byte header, one colour byte, offsets from the
	// resource's start, byte commands; its cels are drawn 72 left and 100 up of the anchor.
	std::vector<byte> b(87, 0);
	le16(b, 0, 87);
	b[4] = 4;            // the highest animation
	b[5] = 0x58;         // format
	b[6] = 5;            // the one colour
	le16(b, 7, 55);      // commands
	le16(b, 9, 57);      // limb 0's cel table
	le16(b, 41 + 8, 51); // animation 4
	b[52] = 0x80;        // limb 0 (mask 0x8000) ...
	b[53] = 0;           // ... from command 0 ...
	b[54] = 1;           // ... and one more
	b[55] = 0;
	b[56] = 0x81; // cel 1, with a sound mark
	le16(b, 57, 61);
	le16(b, 59, 74);
	const byte cel0[] = {1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x12}; // 1 x 2 in colour 1
	const byte cel1[] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x21}; // 1 x 1 in colour 2
	memcpy(&b[61], cel0, sizeof(cel0));
	memcpy(&b[74], cel1, sizeof(cel1));

	CostumeBytes c(3, Quarn::GF_OLD_BUNDLE, b);
	c.loader.loadCostume(1);
	ASSERT_TRUE(c.loader.isValid());
	EXPECT_EQ(c.loader._numColors, 1);
	EXPECT_EQ(c.loader._colorTable[0], 5);
	c.decode(1, 0);
	EXPECT_EQ(c.actor._cost.animStart[0], 0);
	EXPECT_EQ(c.actor._cost.animEnd[0], 1);
	EXPECT_EQ(c.draw(100, 120), 2);
	EXPECT_EQ(c.pixel(28, 20), 1);
	EXPECT_EQ(c.pixel(28, 21), 1);
	c.loader.increaseAnims(&c.actor);
	EXPECT_EQ(c.draw(100, 120), 2);
	EXPECT_EQ(c.pixel(28, 20), 2);
	EXPECT_EQ(c.actor._cost.soundCounter, 0);
	c.loader.increaseAnims(&c.actor);
	EXPECT_EQ(c.actor._cost.soundCounter, 1) << "counted as the step leaves the marked command";
	EXPECT_EQ(c.actor._cost.animPos[0], 0);
}

TEST(QuarnClassicCostume, VersionOneAnimationsNameTheirLimbsInOneByte) {
	// Format 0x57: no colours, eight limbs, offsets from 4 bytes into the resource.
	std::vector<byte> b(40, 0);
	b[4] = 4;
	b[5] = 0x57;
	le16(b, 6, 33);      // commands at 37
	le16(b, 24 + 8, 30); // animation 4 at 34
	b[34] = 0x40;        // limb 1
	b[35] = 0;           // command 0
	b[36] = 0x81;        // hold, one more
	b[37] = 3;
	b[38] = 4;
	CostumeBytes c(1, Quarn::GF_OLD_BUNDLE, b);
	c.loader.loadCostume(1);
	ASSERT_TRUE(c.loader.isValid());
	EXPECT_EQ(c.loader._format, 0x57);
	EXPECT_EQ(c.loader._numColors, 0);
	c.decode(1, 0);
	EXPECT_EQ(c.actor._cost.animPos[0], 0xFFFF);
	EXPECT_EQ(c.actor._cost.animPos[1], 0x8000);
	EXPECT_EQ(c.actor._cost.animEnd[1], 1);
	EXPECT_EQ(c.loader.command(1), 4);
}

// The room screen's front buffer at room point (x, y) with the camera at 160.
byte front(Quarn::QuarnEngine &vm, int x, int y) {
	Quarn::VirtScreen &vs = vm._virtscr[Quarn::kRoomScreen];
	return ((byte *)vs.pixels)[y * vs.pitch + x];
}

TEST(QuarnClassicCostume, ThePaletteMirrorAndShadowOfTheRenderer) {
	WrittenRoom room("v5_play.txt");
	ASSERT_TRUE(room.game.ok()) << room.game.error();
	Quarn::QuarnEngine &vm = room.enter();
	Actor &ego = standActor(vm, 1, 1, 160, 120);
	auto draw = [&] {
		ego._needRedraw = true;
		ego.drawActorCostume();
	};

	// The legs' last row, "7555..5557": costume colour 7 is 13, which the shadow table maps.
	for (int i = 0; i < 256; ++i)
		vm._shadowPalette[i] = 30;
	draw();
	EXPECT_EQ(front(vm, 155, 119), 30);
	EXPECT_EQ(front(vm, 164, 119), 30);
	EXPECT_EQ(front(vm, 156, 119), 20) << "costume colour 5 is palette entry 20";
	// The actor's palette remaps a colour; 0xFF keeps the costume's.
	ego._palette[5] = 3;
	draw();
	EXPECT_EQ(front(vm, 156, 119), 3);
	// Shadow mode 0x20 puts every pixel through the table.
	ego._shadowMode = 0x20;
	draw();
	EXPECT_EQ(front(vm, 156, 119), 30);
	ego._shadowMode = 0;
	ego._palette[5] = 0xFF;

	// Without the actor colours of the lights every colour is 8, except 12, which is 0.
	TVAR(vm, VAR_CURRENT_LIGHTS) = 3;
	draw();
	EXPECT_EQ(front(vm, 156, 119), 8);
	TVAR(vm, VAR_CURRENT_LIGHTS) = 11;

	// Facing west the costume's own mirror flag decides; any other way is mirrored.
	ego._facing = 270;
	draw();
	EXPECT_EQ(front(vm, 165, 119), 30) << "unmirrored: the row runs right to left";
	EXPECT_EQ(front(vm, 164, 119), 20);

	// A cel cut by an edge is drawn again the next frame.
	ego.putActor(2, 120, 1);
	room.step();
	EXPECT_TRUE(ego._needRedraw);
	ego.putActor(160, 120, 1);
	room.step();
	EXPECT_FALSE(ego._needRedraw);
}

// ---- Damaged costumes ----

TEST(QuarnClassicCostume, ACelOffsetPastTheResourceIsRefusedWithAWarning) {
	const struct {
		const char *damage;
		const char *warning;
	} rows[] = {
	    {"damage celoffset costume:1 1 0\n", "Costume 1: cel 0 of limb 1 lies outside its"},
	    {"damage celoffset costume:1 0 0 65535\n", "Costume 1: cel 0 of limb 0 lies outside its"},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.damage);
		WrittenRoom room("v5_play.txt", r.damage);
		ASSERT_TRUE(room.game.ok()) << room.game.error();
		standActor(room.enter(), 1, 1, 160, 120);
		room.step();
		room.step();
		const std::vector<std::string> warnings = room.h.warnings();
		int found = 0;
		for (const std::string &w : warnings)
			found += w.rfind(r.warning, 0) == 0;
		EXPECT_EQ(found, 1) << "one warning for the costume, however often it is drawn";
	}
}

// A costume resource of v5_play patched in memory: the patch gets the costume's bytes and the
// loader that found its tables.
void patchAndDraw(WrittenRoom &room, const std::function<void(byte *, ClassicCostumeLoader &)> &patch) {
	Quarn::QuarnEngine &vm = *room.h.engine();
	ClassicCostumeLoader &l = loaderOf(vm);
	l.loadCostume(1);
	patch(vm.getResourceAddress(Quarn::rtCostume, 1), l);
	standActor(vm, 1, 1, 160, 120);
	room.step();
}

TEST(QuarnClassicCostume, DamagedTablesAreRefusedWithAWarning) {
	struct Row {
		const char *name;
		std::function<void(byte *, ClassicCostumeLoader &)> patch;
		const char *warning;
	};
	const Row rows[] = {
	    {"a limb table past the end",
	     [](byte *p, ClassicCostumeLoader &l) { WRITE_LE_UINT16(p + l._limbOffsets + 2, 0xFFF0); },
	     "Costume 1: cel 0 of limb 1 lies outside its"},
	    {"an animation definition past the end",
	     [](byte *p, ClassicCostumeLoader &l) { WRITE_LE_UINT16(p + l._animOffsets + 2 * 14, 0xFFF0); },
	     "Costume 1: animation 14 runs past its"},
	    {"commands past the end",
	     [](byte *p, ClassicCostumeLoader &l) { WRITE_LE_UINT16(p + l._base + 8 + l._numColors, 0xFFF0); }, nullptr},
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.name);
		WrittenRoom room("v5_play.txt");
		ASSERT_TRUE(room.game.ok()) << room.game.error();
		room.enter();
		patchAndDraw(room, r.patch);
		if (r.warning) {
			ASSERT_FALSE(room.h.warnings().empty());
			EXPECT_EQ(room.h.warnings().back().rfind(r.warning, 0), 0u) << room.h.warnings().back();
		}
	}
}

TEST(QuarnClassicCostume, AVersion6RedirectBeyondTheLimbsIsRefused) {
	WrittenRoom room("costume_forms_v6.txt");
	ASSERT_TRUE(room.game.ok()) << room.game.error();
	Quarn::QuarnEngine &vm = room.enter();
	ClassicCostumeLoader &l = loaderOf(vm);
	l.loadCostume(2);
	byte *p = vm.getResourceAddress(Quarn::rtCostume, 2);
	const int32 cel0 = l.celPosition(0, 0), cel2 = l.celPosition(0, 2);
	ASSERT_GT(cel0, 0);
	EXPECT_EQ(p[cel0 + 12], 0xFF) << "the writer's cels use their own pixels";
	EXPECT_EQ(p[cel0 + 13], 0xFF);

	Actor &a = *vm._actors[1];
	a.setActorCostume(2);
	a.putActor(200, 120, 1);
	a.setDirection(270); // animation 4, unmirrored: cel 0's first column at x 208
	auto draw = [&] {
		a._needRedraw = true;
		a.drawActorCostume();
	};
	draw();
	EXPECT_EQ(front(vm, 208, 104), 24) << "the rings' corner, colour 16";

	// Cel 0 taking cel 2's pixels: the bands' corner, colour 1.
	p[cel0 + 12] = 0;
	p[cel0 + 13] = 2;
	draw();
	EXPECT_EQ(front(vm, 208, 104), 9);
	EXPECT_GT(cel2, cel0);

	p[cel0 + 12] = 16;
	draw();
	EXPECT_EQ(room.h.warnings().back(),
	          "Costume 2: cel 0 of limb 0 takes its pixels from limb 16, which no costume has");
}

TEST(QuarnClassicCostumeDeathTest, AnUnknownFormatEndsTheGame) {
	EXPECT_DEATH(
	    {
		    WrittenRoom room("v5_play.txt");
		    Quarn::QuarnEngine &vm = room.enter();
		    ClassicCostumeLoader &l = loaderOf(vm);
		    l.loadCostume(1);
		    vm.getResourceAddress(Quarn::rtCostume, 1)[l._base + 7] = 0x5A;
		    l.loadCostume(1);
	    },
	    "Costume 1 with format 0x5A is invalid!");
}

} // namespace
