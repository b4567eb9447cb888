// The Commodore 64 costumes: commands choosing and mirroring each limb's sequence, repeats
// and the freeze after them, the four colours by the lights, mirrored cels, the moves of a
// cel that draws nothing, and costumes whose tables or cels lie past their end.

#include "engines/quarn/actors/actor.h"
#include "engines/quarn/actors/costume_v0.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn_v0.h"
#include "script_rig.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using namespace QuarnTest;

// A costume laid out as the C64 games hold it: cels (header and bitmap), each limb's frame
// sequences as lists of cel numbers, and the commands' eight limb bytes.
struct V0CostumeText {
	std::vector<std::vector<byte>> cels;
	std::vector<std::vector<std::vector<int>>> limbs = std::vector<std::vector<std::vector<int>>>(8);
	std::vector<std::array<byte, 8>> commands;

	std::vector<byte> bytes() const {
		const int n = (int)cels.size();
		const int hiPos = 2 + n, frames = 2 + 2 * n, table = frames + n;
		// The frame table: the limbs' starts, then each limb's sequence starts and sequences.
		std::vector<byte> f(8);
		for (int limb = 0; limb < 8; ++limb) {
			const std::vector<std::vector<int>> &seqs = limbs[limb];
			f[limb] = (byte)f.size();
			const size_t starts = f.size();
			f.resize(f.size() + (seqs.empty() ? 1 : seqs.size()));
			if (seqs.empty()) {
				f[starts] = (byte)f.size();
				f.push_back(0xFF);
			}
			for (size_t s = 0; s < seqs.size(); ++s) {
				f[starts + s] = (byte)f.size();
				for (int cel : seqs[s])
					f.push_back((byte)(frames + cel));
				f.push_back(0xFF);
			}
		}
		const int cmds = table + (int)f.size();
		std::vector<byte> q(cmds);
		std::memcpy(q.data() + table, f.data(), f.size());
		for (const std::array<byte, 8> &c : commands)
			q.insert(q.end(), c.begin(), c.end());
		for (int i = 0; i < n; ++i) {
			const int at = (int)q.size();
			q[2 + i] = (byte)at;
			q[hiPos + i] = (byte)(at >> 8);
			q[frames + i] = (byte)i;
			q.insert(q.end(), cels[i].begin(), cels[i].end());
		}
		std::vector<byte> r = {0, 0, 0, 0, (byte)hiPos, (byte)table, (byte)(table >> 8), (byte)cmds, (byte)(cmds >> 8)};
		r.insert(r.end(), q.begin(), q.end());
		return r;
	}
};

std::vector<byte> cel(int w, int h, int gx, int gy, int mx, int my, const std::vector<byte> &bits) {
	std::vector<byte> c = {(byte)w, (byte)h, (byte)gx, (byte)gy, (byte)(int8)mx, (byte)(int8)my};
	c.insert(c.end(), bits.begin(), bits.end());
	return c;
}

const byte kKeep = 0xFF;

struct V0CostumeRig {
	ScriptRig rig{0, 0, Harness::kTestGameIdByte, Common::kPlatformC64};
	Quarn::V0CostumeLoader *loader = nullptr;
	Quarn::Actor_v0 *actor = nullptr;

	explicit V0CostumeRig(const std::vector<byte> &bytes) {
		Quarn::QuarnEngine &vm = rig.vm();
		rig.prepareActorsAndObjects();
		vm._res->allocResTypeData(Quarn::rtCostume, 0, 4, Quarn::kResModeDynamic);
		byte *p = vm._res->createResource(Quarn::rtCostume, 1, (uint32)bytes.size());
		std::memcpy(p, bytes.data(), bytes.size());
		delete vm._costumeLoader;
		delete vm._costumeRenderer;
		vm._costumeLoader = loader = new Quarn::V0CostumeLoader(&vm);
		vm._costumeRenderer = new Quarn::V0CostumeRenderer(&vm);
		actor = static_cast<Quarn::Actor_v0 *>(vm._actors[1]);
		actor->_costume = 1;
		actor->_room = vm._currentRoom = 1;
		actor->resetCostumeState();
	}
	void command(int c, int repeat = 0) {
		actor->_frameRepeat = (byte)repeat;
		actor->_pendingCommand = (byte)c;
		loader->costumeDecodeData(actor, 0, 0);
	}
	// The renderer drawing the actor's limbs with the anchor at (x, y) of the room screen.
	void draw(int x, int y, int lights) {
		Quarn::QuarnEngine &vm = rig.vm();
		Quarn::VirtScreen &vs = vm._virtscr[Quarn::kRoomScreen];
		std::memset(vs.pixels, 99, (size_t)vs.pitch * vs.h);
		static_cast<Quarn::QuarnEngine_v0 &>(vm)._currentLights = (byte)lights;
		Quarn::BaseCostumeRenderer &r = *vm._costumeRenderer;
		r._actorId = 1;
		r._posX = x;
		r._posY = y;
		r._zPlane = 0;
		r.setCostume(1, 0);
		r.drawCostume(vs, vm._gdi->_numStrips, actor, false);
	}
	std::vector<int> row(int x, int y, int n) {
		Quarn::VirtScreen &vs = rig.vm()._virtscr[Quarn::kRoomScreen];
		std::vector<int> out;
		for (int i = 0; i < n; ++i)
			out.push_back(((byte *)vs.pixels)[y * vs.pitch + x + i]);
		return out;
	}
};

TEST(QuarnV0Costume, CommandsStartEachLimbsSequenceAndAMirrorChangeRestartsIt) {
	V0CostumeText t;
	t.cels = {cel(1, 1, 0, 0, 0, 0, {1}), cel(1, 1, 0, 0, 0, 0, {2}), cel(1, 1, 0, 0, 0, 0, {3})};
	t.limbs[0] = {{0, 1, 2}, {2}};
	t.limbs[1] = {{1, 2, 0}};
	t.commands = {{0, 0, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep},
	              {1, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep},
	              {0x81, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep}};
	V0CostumeRig r(t.bytes());
	Quarn::CostumeData &c = r.actor->_cost;
	r.command(0, 255);
	EXPECT_EQ(r.loader->increaseAnims(r.actor), 1);
	EXPECT_EQ(r.loader->increaseAnims(r.actor), 1);
	EXPECT_EQ(c.animPos[1], 2);
	// Limb 1's 0xFF keeps its sequence where it is while limb 0 changes.
	r.command(1, 255);
	r.loader->increaseAnims(r.actor);
	EXPECT_EQ(c.animStart[0], 1);
	EXPECT_EQ(c.animPos[0], 0) << "one frame long: back at its start";
	EXPECT_EQ(c.animPos[1], 0) << "limb 1 went on to its end and round";
	EXPECT_EQ(c.animFrame[1], 0);
	// The same sequence mirrored starts again.
	r.command(2, 255);
	EXPECT_TRUE(r.actor->_limbFlipped[0]);
	EXPECT_EQ(c.animStart[0], 0xFFFF);
	r.loader->increaseAnims(r.actor);
	EXPECT_EQ(c.animStart[0], 1);
	EXPECT_FALSE(r.actor->_limbFlipped[1]);
	// The command running again changes nothing.
	r.command(2, 255);
	EXPECT_EQ(c.animStart[0], 1);
}

TEST(QuarnV0Costume, ARepeatOfTwoPlaysThreeTimesThenFreezesOnTheLastFrame) {
	V0CostumeText t;
	t.cels = {cel(1, 1, 0, 0, 0, 0, {1}), cel(1, 1, 0, 0, 0, 0, {2})};
	t.limbs[0] = {{0, 1}};
	t.commands = {{0, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep}};
	V0CostumeRig r(t.bytes());
	r.command(0, 2);
	std::vector<int> pos, changed;
	for (int i = 0; i < 8; ++i) {
		changed.push_back(r.loader->increaseAnims(r.actor));
		pos.push_back(r.actor->_cost.animPos[0]);
	}
	EXPECT_EQ(pos, (std::vector<int>{1, 0, 1, 0, 1, 1, 1, 1}));
	EXPECT_EQ(changed, (std::vector<int>{1, 1, 1, 1, 1, 0, 0, 0}));
	EXPECT_EQ(r.actor->_pendingCommand, 255);
	EXPECT_EQ(r.actor->_currentCommand, 255);
	EXPECT_EQ(r.actor->_cost.animFrame[0], 0xFFFF);
	// A limb no command started stays off.
	EXPECT_EQ(r.actor->_cost.animPos[1], 0xFFFF);
}

TEST(QuarnV0Costume, TheLightsChooseTheFourColoursAndMirroringReversesTheBytes) {
	V0CostumeText t;
	// Pixel values 3, 2, 1, 0.
	t.cels = {cel(1, 1, 0, 0, 0, 0, {0xE4})};
	t.limbs[0] = {{0}};
	t.commands = {{0, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep},
	              {0x80, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep}};
	V0CostumeRig r(t.bytes());
	r.command(0);
	r.loader->increaseAnims(r.actor);
	// Actor 1's colour is 7; the cel's first column is the anchor less half the width (12).
	const struct {
		int lights;
		std::vector<int> row;
	} rows[] = {
	    {8, {0, 0, 7, 7, 10, 10, 99, 99}},
	    {4, {11, 11, 7, 7, 0, 0, 99, 99}},
	    {0, {11, 11, 11, 11, 0, 0, 99, 99}},
	};
	for (const auto &row : rows) {
		r.draw(112, 50, row.lights);
		EXPECT_EQ(r.row(100, 51, 8), row.row) << "lights " << row.lights;
	}
	EXPECT_EQ(r.rig.vm()._costumeRenderer->_drawTop, 51);
	EXPECT_EQ(r.rig.vm()._costumeRenderer->_drawBottom, 52);

	// Mirrored the byte lies left of the anchor plus half the width, its pixels reversed.
	r.command(1);
	r.loader->increaseAnims(r.actor);
	r.draw(112, 50, 8);
	EXPECT_EQ(r.row(116, 51, 8), (std::vector<int>{99, 99, 10, 10, 7, 7, 0, 0}));
}

TEST(QuarnV0Costume, ACelOfHeightZeroStillMovesTheLimbsAfterIt) {
	V0CostumeText t;
	t.cels = {cel(1, 0, 0, 0, 2, 3, {}), cel(1, 1, 0, 0, 0, 0, {0x55})};
	t.limbs[0] = {{0}};
	t.limbs[1] = {{1}};
	t.commands = {{0, 0, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep}};
	V0CostumeRig r(t.bytes());
	r.command(0);
	r.loader->increaseAnims(r.actor);
	r.draw(112, 50, 8);
	// Two columns of 8 to the right and three rows up.
	EXPECT_EQ(r.row(116, 48, 8), (std::vector<int>(8, 10)));
	EXPECT_EQ(r.row(100, 51, 8), (std::vector<int>(8, 99)));
}

TEST(QuarnV0Costume, TablesAndCelsPastTheCostumeShowNothing) {
	V0CostumeText t;
	t.cels = {cel(2, 2, 0, 0, 0, 0, {0xFF, 0xFF, 0xFF, 0xFF})};
	t.limbs[0] = {{0}};
	t.commands = {{0, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep}};
	const std::vector<byte> good = t.bytes();
	const struct {
		const char *what;
		std::vector<byte> bytes;
	} rows[] = {
	    {"bitmap cut short", std::vector<byte>(good.begin(), good.end() - 1)},
	    {"cel header cut short", std::vector<byte>(good.begin(), good.end() - 6)},
	    {"header only", std::vector<byte>(good.begin(), good.begin() + 9)},
	    {"shorter than its header", std::vector<byte>(good.begin(), good.begin() + 4)},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.what);
		V0CostumeRig r(row.bytes);
		r.command(0);
		for (int i = 0; i < 3; ++i)
			r.loader->increaseAnims(r.actor);
		r.draw(112, 50, 8);
		EXPECT_EQ(r.row(96, 51, 24), (std::vector<int>(24, 99)));
		// A command past the command table leaves every limb alone.
		r.command(40);
		EXPECT_EQ(r.actor->_cost.animFrame[1], 0xFFFF);
	}
}

} // namespace
