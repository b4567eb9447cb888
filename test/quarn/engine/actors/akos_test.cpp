// The AKOS costumes of the HE games on hand-made costumes: the three codecs drawing the same
// picture, layered cels with their conditions and extra move, the palette rules, the limb
// programs with their jumps, skips and the command queue, and damaged costumes refused or
// bounded. Also the HE actors' conditions, costume changes and background stamp.

#include "../resource_game.h"
#include "akos_bytes.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/actors/costume_akos.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/sound.h"
#include "script_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace QuarnTest;
using Quarn::ActorHE;
typedef std::vector<byte> Bytes;

void le16(Bytes &b, int v) {
	b.push_back((byte)v);
	b.push_back((byte)(v >> 8));
}
void le32(Bytes &b, uint32 v) {
	le16(b, (int)(v & 0xFFFF));
	le16(b, (int)(v >> 16));
}
void be16(Bytes &b, int v) {
	b.push_back((byte)(v >> 8));
	b.push_back((byte)v);
}

// A picture as rows of colour digits, '.' transparent.
typedef std::vector<std::string> Rows;

int colourAt(const Rows &rows, int x, int y) {
	const char c = rows[y][x];
	return c == '.' ? 0 : c <= '9' ? c - '0' : c - 'A' + 10;
}

// The picture in the codec's form: column runs of 16 colours (1), BOMP lines with 255
// transparent (5, each pixel a run of its own), or the major/minor stream of 8-bit colours with 255 transparent (16).
Bytes encodeCel(const Rows &rows, int codec) {
	const int w = (int)rows[0].size(), h = (int)rows.size();
	Bytes out;
	if (codec == 1) {
		std::vector<int> px;
		for (int x = 0; x < w; ++x)
			for (int y = 0; y < h; ++y)
				px.push_back(colourAt(rows, x, y));
		for (size_t i = 0; i < px.size();) {
			size_t n = 1;
			while (i + n < px.size() && px[i + n] == px[i] && n < 15)
				++n;
			out.push_back((byte)(px[i] << 4 | n));
			i += n;
		}
	} else if (codec == 5) {
		// Runs of one pixel each, so that a mirrored line is the line reversed.
		for (int y = 0; y < h; ++y) {
			le16(out, 2 * w);
			for (int x = 0; x < w; ++x) {
				const int c = colourAt(rows, x, y);
				out.push_back(1);
				out.push_back(c ? (byte)c : 255);
			}
		}
	} else {
		std::vector<byte> px;
		for (int y = 0; y < h; ++y)
			for (int x = 0; x < w; ++x) {
				const int c = colourAt(rows, x, y);
				px.push_back(c ? (byte)c : 255);
			}
		out = majMinStream(px);
	}
	return out;
}

struct Cel {
	Rows rows;
	int relX = 0, relY = 0, moveX = 0, moveY = 0;
};

// An AKOS costume built from its parts; blocks left empty are left out.
struct AkosCostume {
	int flags = 0, anims = 8, codec = 1;
	std::vector<Cel> cels;
	Bytes aksq, akch, akpl, akct, akst, aksf, akfo;
	// Replaces a cel's AKOF entry with an offset of its own.
	std::map<int, uint32> akofOverride;

	AkosCostume() {
		for (int i = 0; i < 16; ++i)
			akpl.push_back((byte)i);
	}
	Bytes build() const {
		Bytes akhd(12, 0), akof, akci, akcd;
		akhd[2] = (byte)flags;
		akhd[4] = (byte)anims;
		akhd[8] = (byte)codec;
		akhd[9] = (byte)(codec >> 8);
		for (size_t i = 0; i < cels.size(); ++i) {
			const Cel &c = cels[i];
			const auto o = akofOverride.find((int)i);
			le32(akof, o != akofOverride.end() ? o->second : (uint32)akcd.size());
			le16(akof, (int)akci.size());
			le16(akci, (int)c.rows[0].size());
			le16(akci, (int)c.rows.size());
			le16(akci, c.relX);
			le16(akci, c.relY);
			le16(akci, c.moveX);
			le16(akci, c.moveY);
			const Bytes d = encodeCel(c.rows, codec == 32 ? 1 : codec);
			akcd.insert(akcd.end(), d.begin(), d.end());
		}
		AkosBytes out;
		out.block("AKHD", akhd);
		out.block("AKPL", akpl);
		out.block("AKSQ", aksq);
		out.block("AKCH", akch);
		out.block("AKOF", akof);
		out.block("AKCI", akci);
		out.block("AKCD", akcd);
		out.block("AKCT", akct);
		out.block("AKST", akst);
		out.block("AKSF", aksf);
		out.block("AKFO", akfo);
		return out.finish();
	}
};

const int kW = 40, kH = 20;
const byte kBackground = 0xEE;

// An HE engine with its AKOS loader and renderer, actor 1 in room 1 wearing costume 1, and a
// surface of kW x kH to draw into.
struct AkosRig {
	explicit AkosRig(int heversion = 60) : rig(6, 0, Harness::kTestGameIdByte, Common::kPlatformWindows, 0, heversion) {
		rig.prepareActorsAndObjects();
		Quarn::QuarnEngine &e = vm();
		e._res->allocResTypeData(Quarn::rtCostume, 0, 10, Quarn::kResModeDynamic);
		e._currentRoom = e._roomResource = 1;
		e.setupCostumeRenderer();
		pixels.assign(kW * kH, kBackground);
		screen.pixels = pixels.data();
		screen.pitch = kW;
		screen.w = kW;
		screen.h = kH;
		screen.format = Graphics::PixelFormat::createFormatCLUT8();
		ActorHE &a = actor();
		a._room = 1;
		a._costume = 1;
		a._facing = 270; // old direction 0: not mirrored
		for (uint16 &p : a._palette)
			p = 0xFF;
	}
	Quarn::QuarnEngine &vm() { return rig.vm(); }
	ActorHE &actor(int n = 1) { return *static_cast<ActorHE *>(vm()._actors[n]); }
	Quarn::AkosCostumeLoader &loader() { return static_cast<Quarn::AkosCostumeLoader &>(*vm()._costumeLoader); }
	Quarn::AkosRenderer &renderer() { return static_cast<Quarn::AkosRenderer &>(*vm()._costumeRenderer); }

	void put(const AkosCostume &c, int number = 1) {
		const Bytes b = c.build();
		memcpy(vm()._res->createResource(Quarn::rtCostume, (Quarn::ResId)number, (uint32)b.size()), b.data(), b.size());
	}
	// Limb 0 running from position start to end, of the kind.
	void limb(int start, int end, int kind = 2, int limbNo = 0) {
		Quarn::CostumeData &c = actor()._cost;
		c.limbKind[limbNo] = (byte)kind;
		c.animPos[limbNo] = c.animStart[limbNo] = (uint16)start;
		c.animEnd[limbNo] = (uint16)end;
	}
	// Draws the actor's limbs with the anchor at (x, y); the draw flags.
	byte draw(int x, int y) {
		Quarn::AkosRenderer &r = renderer();
		r.setCostume(actor()._costume, 0);
		r.setPalette(actor()._palette);
		r.setFacing(&actor());
		r._posX = x;
		r._posY = y;
		r._drawTop = 0x7FFFFFFF;
		r._drawBottom = 0;
		return r.drawCostume(screen, kW / 8, &actor(), false);
	}
	// Row y of the surface from x, as colour digits ('.' the background).
	std::string row(int y, int x = 0, int n = kW) const {
		std::string s;
		for (int i = x; i < x + n; ++i) {
			const byte p = pixels[y * kW + i];
			s += p == kBackground ? '.' : p < 10 ? (char)('0' + p) : p < 16 ? (char)('A' + p - 10) : '#';
		}
		return s;
	}
	void clear() { pixels.assign(kW * kH, kBackground); }
	std::string fatal(const std::function<void()> &f) { return rig.expectFatal(f); }
	// Every warning so far, one a line.
	std::string warned() const {
		std::string all;
		for (const std::string &w : const_cast<ScriptRig &>(rig).harness().warnings())
			all += w + "\n";
		return all;
	}

	ScriptRig rig;
	Quarn::VirtScreen screen;
	std::vector<byte> pixels;
};

bool contains(const std::string &text, const std::string &part) {
	return text.find(part) != std::string::npos;
}

const Rows kPicture = {"12.", "345", ".6."};

// One cel, drawn by AKSQ's position 0.
AkosCostume oneCel(int codec, const Rows &rows = kPicture) {
	AkosCostume c;
	c.codec = codec;
	c.cels.push_back(Cel{rows, 0, 0, 0, 0});
	c.aksq = {0x00};
	return c;
}

// ---- Drawing ----

TEST(QuarnAkos, EachCodecDrawsTheSamePictureMirroredAndNot) {
	// Unmirrored, the cel's first column stands at the anchor and the rest to its left.
	const Rows unmirrored = {".21", "543", ".6."};
	for (int codec : {1, 5, 16})
		for (bool mirror : {false, true}) {
			SCOPED_TRACE(testing::Message() << "codec " << codec << (mirror ? " mirrored" : ""));
			AkosRig r;
			r.put(oneCel(codec));
			r.limb(0, 0);
			r.actor()._facing = mirror ? 90 : 270;
			r.draw(10, 5);
			const Rows &want = mirror ? kPicture : unmirrored;
			const int left = mirror ? 10 : 8;
			for (int y = 0; y < 3; ++y)
				EXPECT_EQ(r.row(5 + y, left - 1, 5), "." + want[y] + ".") << y;
			EXPECT_EQ(r.row(4), std::string(kW, '.'));
			EXPECT_EQ(r.row(8), std::string(kW, '.'));
		}
}

TEST(QuarnAkos, ACelCutAtTheScreensEdgesDrawsOnlyWhatIsOnIt) {
	for (int codec : {1, 5, 16}) {
		SCOPED_TRACE(codec);
		AkosRig r;
		r.put(oneCel(codec));
		r.limb(0, 0);
		r.actor()._facing = 90;
		r.draw(kW - 2, -1);
		EXPECT_EQ(r.row(0, kW - 3, 3), ".34");
		EXPECT_EQ(r.row(1, kW - 3, 3), "..6");
		r.clear();
		r.draw(-1, kH - 1);
		EXPECT_EQ(r.row(kH - 1, 0, 3), "2..");
	}
}

TEST(QuarnAkos, LayeredDrawsAndTheirConditions) {
	// Each layer a one-pixel cel of its own colour at its own x; C021 with conditions from AKCT.
	auto layered = [](const std::vector<uint32> &words, uint32 condBits, const std::vector<int> &list) {
		AkosRig r;
		AkosCostume c;
		c.codec = 1;
		for (int i = 0; i < 4; ++i)
			c.cels.push_back(Cel{{std::string(1, (char)('1' + i))}, 0, 0, 0, 0});
		Bytes q;
		be16(q, 0xC021);
		q.push_back(0); // length, patched below
		q.push_back((byte)list.size());
		q.insert(q.end(), list.begin(), list.end());
		q.push_back(4);
		for (int i = 0; i < 4; ++i) {
			le16(q, 2 * i);
			le16(q, 0);
			q.push_back((byte)i);
		}
		q[2] = (byte)q.size();
		c.aksq = q;
		for (uint32 w : words)
			le32(c.akct, w);
		r.put(c);
		r.limb(0, 0);
		r.actor()._heCondMask = condBits;
		r.draw(10, 2);
		return r.row(2, 4, 7);
	};
	const uint32 k01 = 0x40000000, k10 = 0x80000000;
	const struct {
		const char *name;
		std::vector<uint32> words;
		uint32 condBits;
		std::vector<int> list;
		const char *row; // columns 4 to 10: layer 3 at 4, layer 0 at 10
	} rows[] = {
	    {"words of 0 draw", {0, 0, 0, 0}, 0, {}, "4.3.2.1"},
	    {"01 with low bits 3 and both set", {k01 | 3, k01 | 3, k01 | 3, k01 | 3}, 3, {}, "4.3.2.1"},
	    {"01 with low bits 3 and one set", {k01 | 3, k01 | 3, k01 | 3, k01 | 3}, 1, {}, "......."},
	    {"10 with low bits 3 and neither set", {k10 | 3, k10 | 3, k10 | 3, k10 | 3}, 4, {}, "4.3.2.1"},
	    {"10 with low bits 3 and one set", {k10 | 3, k10 | 3, k10 | 3, k10 | 3}, 2, {}, "......."},
	    {"00 with low bits 3 and one set", {3, 3, 3, 3}, 2, {}, "4.3.2.1"},
	    {"00 with low bits 3 and neither set", {3, 3, 3, 3}, 4, {}, "......."},
	    // The list sends layers 0 and 1 to the words of 2 and 3; layers 2 and 3 keep theirs.
	    {"the layer list", {0, 0, 1, 2}, 1, {2, 3}, "..3...1"},
	    {"a list of 33 draws nothing", {0, 0, 0, 0}, 0, std::vector<int>(33, 0), "......."},
	};
	for (const auto &row : rows)
		EXPECT_EQ(layered(row.words, row.condBits, row.list), row.row) << row.name;
}

TEST(QuarnAkos, TheExtraMoveOfALayeredDrawMovesTheNextLimbsNotItsLastLayer) {
	AkosRig r;
	AkosCostume c;
	c.codec = 1;
	c.cels.push_back(Cel{{"1"}, 0, 0, 0, 0});
	c.cels.push_back(Cel{{"2"}, 0, 0, 0, 0});
	// Limb 0: C025 moving 5 to the right, one layer of cel 0; limb 1: cel 1.
	Bytes q;
	be16(q, 0xC025);
	le16(q, 5);
	le16(q, 0);
	q.push_back(1);
	le16(q, 0);
	le16(q, 0);
	q.push_back(0);
	const int second = (int)q.size();
	q.push_back(1);
	c.aksq = q;
	r.put(c);
	r.limb(0, 0);
	r.limb(second, second, 2, 1);
	r.actor()._facing = 90;
	r.draw(10, 2);
	EXPECT_EQ(r.row(2, 9, 8), ".1....2.");
}

// A single cel of codec 32 ends the game (QuarnAkosDeathTest).
TEST(QuarnAkos, Codec32DrawsNoLayer) {
	AkosRig r;
	AkosCostume c = oneCel(32);
	Bytes q;
	be16(q, 0xC020);
	q.push_back(1);
	le16(q, 0);
	le16(q, 0);
	q.push_back(0);
	c.aksq = q;
	r.put(c);
	r.limb(0, 0);
	EXPECT_EQ(r.fatal([&] { r.draw(10, 5); }), "");
	for (int y = 0; y < kH; ++y)
		EXPECT_EQ(r.row(y), std::string(kW, '.')) << y;
}

TEST(QuarnAkos, ThePaletteRules) {
	// 256 colours with the actor's entry 0 set: codec 5 goes through the palette.
	AkosRig r;
	AkosCostume c = oneCel(5, {"12"});
	c.akpl.assign(256, 0);
	for (int i = 0; i < 256; ++i)
		c.akpl[i] = (byte)i;
	r.put(c);
	r.limb(0, 0);
	r.actor()._palette[0] = 0;
	r.actor()._palette[1] = 7;
	r.actor()._palette[2] = 9;
	r.draw(10, 5);
	EXPECT_EQ(r.row(5, 9, 2), "97");
	EXPECT_FALSE(r.renderer()._useActorPalette) << "cleared after the cel";
	// With entry 0 of 255 the colours stay the cel's own.
	r.clear();
	r.actor()._palette[0] = 0xFF;
	r.draw(10, 5);
	EXPECT_EQ(r.row(5, 9, 2), "21");
}

// The modes a codec does not know end the game (QuarnAkosDeathTest).
TEST(QuarnAkos, ShadowModesPerCodec) {
	const struct {
		int codec, mode;
	} rows[] = {
	    {1, 0}, {1, 1}, {1, 3}, {1, 4}, {5, 0}, {5, 1}, {5, 3}, {16, 1}, {16, 3},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(testing::Message() << "codec " << row.codec << " mode " << row.mode);
		AkosRig r;
		r.put(oneCel(row.codec));
		r.limb(0, 0);
		r.renderer()._shadowMode = (byte)row.mode;
		EXPECT_EQ(r.fatal([&] { r.draw(10, 5); }), "");
	}
}

// Draws actor 1 at (x, y) through its own drawing pass onto a room screen of the background
// colour; row y of the room screen from x, n pixels, as colour digits ('.' the background).
std::string drawnByActor(AkosRig &r, int x, int y, int n = 5) {
	Quarn::VirtScreen &vs = r.vm()._virtscr[Quarn::kRoomScreen];
	byte *front = (byte *)vs.pixels;
	for (int i = 0; i < vs.h; ++i)
		memset(front + i * vs.pitch, kBackground, vs.w);
	ActorHE &a = r.actor();
	a._visible = true;
	a._pos = Common::Point((int16)x, (int16)y);
	a._needRedraw = true;
	a.drawActorCostume();
	std::string s;
	for (int i = x - n + 1; i <= x; ++i) {
		const byte p = front[y * vs.pitch + i];
		s += p == kBackground ? '.' : p < 10 ? (char)('0' + p) : p < 16 ? (char)('A' + p - 10) : '#';
	}
	return s;
}

// Actor 1 mirrored at (10, 5) in the rig's costume, asked through the actor's hit-test draw
// whether (x, y) is one of its pixels.
bool hitTest(AkosRig &r, int x, int y) {
	ActorHE &a = r.actor();
	a._visible = true;
	a._facing = 90;
	a._pos = Common::Point(10, 5);
	Quarn::AkosRenderer &ren = r.renderer();
	ren._actorHitMode = true;
	ren._actorHitX = (int16)x;
	ren._actorHitY = (int16)y;
	ren._actorHitResult = false;
	a.drawActorCostume(true);
	ren._actorHitMode = false;
	return ren._actorHitResult;
}

TEST(QuarnAkos, Codec1CelsAnswerTheHitTestOnTheirOwnPixelsWithoutDrawing) {
	AkosRig r;
	r.put(oneCel(1));
	r.limb(0, 0);
	const Quarn::VirtScreen &vs = r.vm()._virtscr[Quarn::kRoomScreen];
	const byte *front = (const byte *)vs.pixels;
	const std::vector<byte> before(front, front + vs.pitch * vs.h);
	r.actor()._top = 7;
	r.actor()._bottom = 9;
	// The picture stands at columns 10 to 12 of rows 5 to 7: "12.", "345", ".6.".
	const struct {
		int x, y;
		bool hit;
	} rows[] = {{10, 5, true},  {11, 7, true},  {12, 6, true}, {12, 5, false},
	            {10, 7, false}, {13, 6, false}, {11, 8, false}};
	for (const auto &row : rows)
		EXPECT_EQ(hitTest(r, row.x, row.y), row.hit) << row.x << ", " << row.y;
	EXPECT_TRUE(std::equal(before.begin(), before.end(), front)) << "the hit test drew";
	EXPECT_EQ(r.actor()._top, 7) << "nor does it change the actor's extent";
	EXPECT_EQ(r.actor()._bottom, 9);
}

TEST(QuarnAkos, HE70CelsGoThroughTheRoomsColourRemap) {
	// The remap moves colours 1 to 13 one up and the background to 5. Unmirrored, the cel's
	// first column stands at the anchor: "123" reads "321" leftwards.
	const struct {
		int heversion, codec, mode;
		const char *cel, *want;
	} rows[] = {
	    // Codec 16 looks every colour up in mode 0; codecs 1 and 5 draw their own.
	    {70, 16, 0, "123", "432"},
	    {60, 16, 0, "123", "321"},
	    {70, 1, 0, "123", "321"},
	    {70, 5, 0, "123", "321"},
	    // Colour 13 shadows the background through the remap.
	    {70, 1, 1, "1D", "51"},
	    {70, 16, 1, "1D", "51"},
	    {60, 1, 1, "1D", "D1"},
	    // Mode 3 would look past the 256 entries: the background stays.
	    {70, 1, 3, "93", ".9"},
	    {70, 16, 3, "93", ".9"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(testing::Message() << "HE " << row.heversion << " codec " << row.codec << " mode " << row.mode);
		AkosRig r(row.heversion);
		Quarn::QuarnEngine &vm = r.vm();
		for (int i = 1; i <= 13; ++i)
			vm._heRoomRemap[i] = (byte)(i + 1);
		vm._heRoomRemap[kBackground] = 5;
		r.put(oneCel(row.codec, {row.cel}));
		r.limb(0, 0);
		r.actor()._shadowMode = (byte)row.mode;
		EXPECT_EQ(drawnByActor(r, 20, 40, (int)strlen(row.cel)), row.want);
	}
}

TEST(QuarnAkos, TheRoomsRemapBlockIsReadAsFarAsItGoes) {
	const struct {
		int size; // -1: the room has no block
		int mapped;
		const char *warning;
	} rows[] = {
	    {-1, 0, ""},
	    {256, 256, ""},
	    {300, 256, ""},
	    {4, 4, "its REMP block holds 4 of its 256 colours"},
	    {0, 0, "its REMP block holds 0 of its 256 colours"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.size);
		AkosRig r(70);
		Quarn::QuarnEngine &vm = r.vm();
		for (byte &c : vm._heRoomRemap)
			c = 0x55; // what an earlier room left
		Bytes block = {'R', 'E', 'M', 'P', 0, 0, 0, 0};
		for (int i = 0; i < row.size; ++i)
			block.push_back((byte)(255 - i));
		const uint32 n = (uint32)block.size();
		block[6] = (byte)(n >> 8);
		block[7] = (byte)n;
		vm.readRoomRemap(row.size < 0 ? nullptr : block.data() + 8);
		for (int i = 0; i < 256; ++i)
			ASSERT_EQ(vm._heRoomRemap[i], i < row.mapped ? 255 - i : i) << i;
		if (*row.warning)
			EXPECT_TRUE(contains(r.warned(), row.warning)) << r.warned();
		else
			EXPECT_EQ(r.warned(), "");
	}
}

TEST(QuarnAkos, HE70ColoursPassTheActorColourMap) {
	for (int heversion : {60, 70}) {
		SCOPED_TRACE(heversion);
		AkosRig r(heversion);
		r.vm()._heActorColorMap[2] = 9;
		r.put(oneCel(1, {"12"}));
		r.limb(0, 0);
		r.draw(10, 5);
		EXPECT_EQ(r.row(5, 9, 2), heversion == 70 ? "91" : "21");
	}
}

TEST(QuarnAkos, TheScaleTableStringReplacesTheBuiltInOne) {
	// Scaled to half the built-in tables drop columns; a table of all 0 keeps all eight.
	const struct {
		int heversion;
		bool defined, loaded;
		int size;
		bool replaced;
		const char *warning;
	} rows[] = {
	    {60, false, true, 768, false, ""},
	    {60, true, true, 768, true, ""},
	    {61, true, true, 256, true, ""},
	    {60, true, false, 768, false, ""},
	    {60, true, true, 767, false, "scale table string 5 holds 767 of its 768 bytes"},
	    {61, true, true, 255, false, "scale table string 5 holds 255 of its 256 bytes"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(testing::Message() << "HE " << row.heversion << " size " << row.size
		                                << (row.defined ? "" : " undefined") << (row.loaded ? "" : " not loaded"));
		AkosRig r(row.heversion);
		Quarn::QuarnEngine &vm = r.vm();
		if (row.defined) {
			vm.VAR_COSTUME_SCALE_TABLE = 100;
			vm._quarnVars[100] = 5;
		}
		vm._res->allocResTypeData(Quarn::rtString, 0, 10, Quarn::kResModeDynamic);
		if (row.loaded) {
			byte *t = vm._res->createResource(Quarn::rtString, 5, (uint32)(6 + row.size));
			memset(t, 0, 6 + row.size);
		}
		r.put(oneCel(1, {"22222222"}));
		r.limb(0, 0);
		r.renderer()._scaleX = 128;
		r.draw(20, 5);
		const std::string got = r.row(5);
		const size_t drawn = (size_t)std::count(got.begin(), got.end(), '2');
		if (row.replaced)
			EXPECT_EQ(drawn, 8u) << got;
		else
			EXPECT_LT(drawn, 8u) << got;
		if (*row.warning)
			EXPECT_TRUE(contains(r.warned(), row.warning)) << r.warned();
		else
			EXPECT_EQ(r.warned(), "");
	}
}

TEST(QuarnAkos, AnExtraImageLendsItsXmapBlockOrIsWarnedOf) {
	AkosRig r(70);
	Quarn::QuarnEngine &vm = r.vm();
	r.put(oneCel(1));
	Quarn::AkosRenderer &ren = r.renderer();
	ren.setCostume(1, 0);
	EXPECT_EQ(ren._xmap, nullptr);
	EXPECT_EQ(r.warned(), "") << "no extra image asked for";

	vm._res->allocResTypeData(Quarn::rtImage, 0, 4, Quarn::kResModeDynamic);
	AkosBytes image;
	image.block("XMAP", Bytes(256, 7));
	const Bytes &b = image.finish();
	memcpy(vm._res->createResource(Quarn::rtImage, 2, (uint32)b.size()), b.data(), b.size());
	ren.setCostume(1, 2);
	ASSERT_NE(ren._xmap, nullptr);
	EXPECT_EQ(ren._xmap[0], 7);
	EXPECT_EQ(ren._codec, 1);
	for (int missing : {3, 9, -4}) {
		SCOPED_TRACE(missing);
		ren.setCostume(1, missing);
		EXPECT_EQ(ren._xmap, nullptr);
		EXPECT_TRUE(contains(r.warned(), "image " + std::to_string(missing) + " with its XMAP block is not there"));
	}
}

TEST(QuarnAkos, DamagedCostumesDrawNothingOrAreBounded) {
	// A cel whose AKOF offset lies past AKCD, a cel number past AKOF, and a layered draw of 255
	// layers in a program that holds one.
	AkosRig r;
	AkosCostume c = oneCel(1);
	c.cels.push_back(Cel{kPicture, 0, 0, 0, 0});
	c.akofOverride[1] = 100000;
	Bytes q = {0x01};
	be16(q, 0x8000 + 7);
	const int layers = (int)q.size();
	be16(q, 0xC020);
	q.push_back(255);
	le16(q, 0);
	le16(q, 0);
	q.push_back(0);
	c.aksq = q;
	r.put(c);
	for (int pos : {0, 1, layers}) {
		SCOPED_TRACE(pos);
		r.limb(pos, pos);
		EXPECT_EQ(r.fatal([&] { r.draw(10, 5); }), "");
	}
	EXPECT_EQ(r.row(5, 8, 3), ".21") << "the one layer there is";

	// A codec-16 cel whose colours would be 9 bits wide.
	AkosRig r16;
	AkosCostume wide = oneCel(16);
	r16.put(wide);
	const Bytes built = wide.build();
	byte *res = r16.vm().getResourceAddress(Quarn::rtCostume, 1);
	for (size_t i = 0; i + 4 <= built.size(); ++i)
		if (!memcmp(&built[i], "AKCD", 4))
			res[i + 8] = 9;
	r16.limb(0, 0);
	EXPECT_EQ(r16.fatal([&] { r16.draw(10, 5); }), "");
	EXPECT_EQ(r16.row(5), std::string(kW, '.'));
	EXPECT_TRUE(contains(r16.warned(), "reads colours of 9 bits")) << r16.warned();
	EXPECT_TRUE(contains(r.warned(), "lies past its AKCI or AKCD block")) << r.warned();
	EXPECT_TRUE(contains(r.warned(), "runs past its AKSQ block")) << r.warned();
}

// Random codec-16 cels of every colour width, drawn cut at every edge, mirrored and not,
// behind a z-plane, with a colour table and in the shadow modes: the pictures of the
// pixel-at-a-time decoder these hashes were taken from.
TEST(QuarnAkos, RandomCodec16CelsDrawAsThePixelAtATimeDecoderDid) {
	const struct {
		int heversion, shadowMode;
		bool table, mask;
		uint32 hash;
	} rows[] = {
	    {60, 0, false, false, 2561881500u}, {60, 0, false, true, 127458500u}, {70, 0, true, false, 2962815421u},
	    {70, 0, true, true, 1675946803u},   {61, 1, true, true, 2720838024u}, {61, 3, true, false, 504788766u},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(testing::Message() << "HE " << row.heversion << " mode " << row.shadowMode
		                                << (row.table ? " table" : "") << (row.mask ? " mask" : ""));
		AkosRig r(row.heversion);
		Quarn::QuarnEngine &vm = r.vm();
		uint32 seed = 12345u + (uint32)row.heversion * 7u + (uint32)row.shadowMode;
		auto next = [&]() {
			seed = seed * 1103515245u + 12345u;
			return seed >> 16;
		};
		Bytes table(256);
		for (byte &t : table)
			t = (byte)next();
		if (row.mask) {
			vm._gdi->_numStrips = kW / 8;
			vm._gdi->_maskPlaneOffsets[0] = 0;
			vm._roomHeight = kH;
			byte *m = vm._res->createResource(Quarn::rtBuffer, 9, (uint32)(kW / 8 * (kH + 4)));
			for (int i = 0; i < kW / 8 * (kH + 4); ++i)
				m[i] = (byte)(next() & next());
		}
		uint32 hash = 2166136261u;
		for (int k = 0; k < 150; ++k) {
			const int w = 1 + (int)(next() % 70), h = 1 + (int)(next() % 30);
			// Colour widths of 1 to 8 bits, now and then one too wide; codes thinned out to
			// make runs of keeps.
			Bytes cel = {(byte)(k % 23 == 0 ? 9 : 1 + next() % 8)};
			const int n = (int)(next() % 400);
			const bool sparse = next() & 1;
			for (int i = 0; i < n; ++i)
				cel.push_back((byte)(sparse ? next() & next() & next() : next()));
			Bytes akhd(12, 0);
			akhd[4] = 8;
			akhd[8] = 16;
			Bytes akci;
			le16(akci, w);
			le16(akci, h);
			akci.resize(12, 0);
			AkosBytes out;
			out.block("AKHD", akhd);
			out.block("AKPL", Bytes{(byte)(next() % 3), 1, 2, 3});
			out.block("AKSQ", Bytes{0});
			out.block("AKOF", Bytes{0, 0, 0, 0, 0, 0});
			out.block("AKCI", akci);
			out.block("AKCD", cel);
			const Bytes &b = out.finish();
			vm._res->nukeResource(Quarn::rtCostume, 1);
			memcpy(vm._res->createResource(Quarn::rtCostume, 1, (uint32)b.size()), b.data(), b.size());
			r.limb(0, 0);
			r.actor()._facing = next() & 1 ? 90 : 270;
			Quarn::AkosRenderer &ren = r.renderer();
			ren._shadowMode = (byte)row.shadowMode;
			ren._shadowTable = row.table ? table.data() : nullptr;
			ren._zPlane = row.mask ? 0 : Quarn::kMaxMaskPlanes;
			for (int i = 0; i < kW * kH; ++i)
				r.pixels[i] = (byte)(i * 7);
			r.draw((int)(next() % 120) - 40, (int)(next() % 60) - 20);
			for (byte p : r.pixels)
				hash = (hash ^ p) * 16777619u;
		}
		EXPECT_EQ(hash, row.hash);
	}
}

// ---- The limb programs ----

// AKSQ bytes from codes: values below 0x80 are one byte, the rest two big-endian bytes;
// operands as (value | kByte) for one byte and (value | kWord) for a little-endian word.
const uint32 kByte = 0x10000000, kWord = 0x20000000;
Bytes program(const std::vector<uint32> &codes) {
	Bytes q;
	for (uint32 v : codes) {
		if (v & kByte)
			q.push_back((byte)v);
		else if (v & kWord)
			le16(q, (int)(v & 0xFFFF));
		else if (v < 0x80)
			q.push_back((byte)v);
		else
			be16(q, (int)v);
	}
	return q;
}

uint32 B(int v) {
	return kByte | (uint32)(v & 0xFF);
}
uint32 W(int v) {
	return kWord | (uint32)(v & 0xFFFF);
}

// Cel 0, n hides (C086), then cel 1.
Bytes hides(int n) {
	std::vector<uint32> codes = {0};
	codes.insert(codes.end(), (size_t)n, 0xC086);
	codes.push_back(1);
	return program(codes);
}

struct Sequencer : AkosRig {
	explicit Sequencer(const Bytes &aksq, int kind = 2, int start = 0, int end = -1, int heversion = 60)
	    : AkosRig(heversion) {
		AkosCostume c = oneCel(1);
		c.aksq = aksq;
		put(c);
		limb(start, end < 0 ? (int)aksq.size() - 1 : end, kind);
		loader().loadCostume(1);
	}
	// One animation tick: whether the limb changed.
	bool tick() { return loader().increaseAnims(&actor()) != 0; }
	int pos() { return actor()._cost.animPos[0]; }
};

TEST(QuarnAkosSequencer, LoopsAndHoldsAtTheEnd) {
	const Bytes q = program({0, 1, 2});
	Sequencer loop(q, 2), hold(q, 3);
	for (int i = 0; i < 2; ++i) {
		loop.tick();
		hold.tick();
	}
	EXPECT_EQ(loop.pos(), 2);
	EXPECT_EQ(hold.pos(), 2);
	EXPECT_TRUE(loop.tick());
	EXPECT_EQ(loop.pos(), 0) << "a loop goes back to its start";
	EXPECT_FALSE(hold.tick());
	EXPECT_EQ(hold.pos(), 2) << "a once-played sequence stays on its last cel";
}

TEST(QuarnAkosSequencer, CommandsBetweenCels) {
	// Var 5 = 3; var 5 += 4; a false test skips the jump and the cel up to C09F; then var 5 = 9.
	Sequencer s(program({0, 0xC010, W(3), B(5), 0xC040, W(4), B(5), 0xC090, W(1), B(5), 0xC030, W(0), 1, 0xC09F, 0xC010,
	                     W(9), B(6), 2}),
	            2, 0, 40);
	EXPECT_TRUE(s.tick());
	EXPECT_EQ(s.actor().getAnimVar(5), 7);
	EXPECT_EQ(s.actor().getAnimVar(6), 9) << "the commands after C09F ran";
	EXPECT_EQ(s.pos(), 28) << "on the cel after them";

	// A true jump ends the run on its target.
	Sequencer j(program({0, 0xC070, W(6), B(5), W(0), 1, 2}), 2, 0, 40);
	EXPECT_TRUE(j.tick());
	EXPECT_EQ(j.pos(), 6) << "var 5 is 0: the jump went to cel 2";
}

TEST(QuarnAkosSequencer, TheQueueRunsNewestFirstAndHoldsThirtyOne) {
	// C080 (start animation 3) then C086 (hide): the hide runs first, so the start finds the
	// actor in room 0 and starts nothing.
	Sequencer s(program({0, 0xC080, B(3), 0xC086, 1}), 2, 0, 40);
	s.actor()._visible = true;
	s.tick();
	ASSERT_EQ(s.vm()._akosQueuePos, 2);
	EXPECT_EQ(s.vm()._akosQueue[1].cmd, 4);
	EXPECT_EQ(s.vm()._akosQueue[2].cmd, 1);
	s.actor()._frame = 0;
	EXPECT_EQ(s.fatal([&] { s.vm().akos_processQueue(); }), "");
	EXPECT_EQ(s.actor()._room, 0) << "hidden";
	EXPECT_EQ(s.actor()._frame, 0) << "the animation started after the hide, outside the room";
	EXPECT_EQ(s.vm()._akosQueuePos, 0);

	// Thirty-one hides between two cels fill the queue in one step, and the frame empties it.
	Sequencer full(hides(31), 2, 0, 200);
	EXPECT_EQ(full.fatal([&] { full.tick(); }), "");
	EXPECT_EQ(full.vm()._akosQueuePos, 31);
	EXPECT_EQ(full.fatal([&] { full.vm().akos_processQueue(); }), "");
	EXPECT_EQ(full.vm()._akosQueuePos, 0);
	EXPECT_EQ(full.actor()._room, 0);
}

TEST(QuarnAkosSequencer, AlwaysRunningLimbsReportTheirConditionalDraws) {
	// Kind 6 steps over C021 to a jump back to it: its position ends where it was, yet it
	// changed.
	Bytes q;
	be16(q, 0xC021);
	q.push_back(5);
	q.push_back(0);
	q.push_back(0);
	const Bytes back = program({0xC030, W(0)});
	q.insert(q.end(), back.begin(), back.end());
	Sequencer s(q, 6, 0, 0);
	EXPECT_TRUE(s.tick());
	EXPECT_EQ(s.pos(), 0);
}

TEST(QuarnAkosSequencer, SoundsStayInsideTheActorsThirtyTwo) {
	// Every one of the actor's sounds is 55, and 55 is running: an index that wrapped or was
	// cut to the 32 would play it or take the jump; one past them plays nothing.
	const struct {
		const char *name;
		Bytes (*program)(int index);
		int played, jumpedTo, fellTo;
	} rows[] = {
	    {"C042 by its byte",
	     [](int i) {
		     return program({0, 0xC042, B(i), 1, 2});
	     },
	     1, -1, 4},
	    {"C044 by var 5",
	     [](int i) {
		     return program({0, 0xC010, W(i), B(5), 0xC044, B(5), 1, 2});
	     },
	     1, -1, 9},
	    {"C016 by var 5",
	     [](int i) {
		     return program({0, 0xC010, W(i), B(5), 0xC016, W(12), B(5), 1, 2});
	     },
	     0, 12, 11},
	    {"C018 by its byte",
	     [](int i) {
		     return program({0, 0xC018, W(7), B(i), 1, 2});
	     },
	     0, 7, 6},
	};
	for (const auto &row : rows)
		for (int index : {3, 31, 32, 200}) {
			SCOPED_TRACE(testing::Message() << row.name << ", sound " << index);
			const bool inside = index < 32;
			Sequencer s(row.program(index), 2, 0, 40);
			ASSERT_TRUE(s.vm()._sound);
			for (uint16 &n : s.actor()._sound)
				n = 55;
			s.vm()._sound->addSoundToQueue(55, 0, -1, 0);
			EXPECT_EQ(s.fatal([&] { s.tick(); }), "");
			EXPECT_EQ(s.vm()._akosQueuePos, inside ? row.played : 0);
			if (inside && row.played) {
				EXPECT_EQ(s.vm()._akosQueue[1].cmd, 9);
				EXPECT_EQ(s.vm()._akosQueue[1].param1, 55);
			}
			EXPECT_EQ(s.pos(), inside && row.jumpedTo >= 0 ? row.jumpedTo : row.fellTo);
		}
}

TEST(QuarnAkosSequencer, DamagedProgramsStopWithAWarning) {
	// A jump past AKSQ: the run ends where it was.
	Sequencer jump(program({0, 0xC030, W(500), 1}), 2, 0, 40);
	EXPECT_EQ(jump.fatal([&] { jump.tick(); }), "");
	EXPECT_EQ(jump.pos(), 0);
	EXPECT_TRUE(contains(jump.warned(), "jumps to 500, past its AKSQ block")) << jump.warned();
	// A false test whose C09F never comes skips round the loop for ever: the limb stops.
	Sequencer loop(program({0, 0xC090, W(1), B(5), 0xC050, B(0)}), 2, 0, 8);
	EXPECT_EQ(loop.fatal([&] { loop.tick(); }), "");
	EXPECT_EQ(loop.actor()._cost.limbKind[0], 0);
	EXPECT_TRUE(contains(loop.warned(), "reaches no cel")) << loop.warned();
	// A command whose operands run past the block.
	Sequencer cut(program({0, 0xC010, B(1)}), 2, 0, 40);
	EXPECT_EQ(cut.fatal([&] { cut.tick(); }), "");
	EXPECT_TRUE(contains(cut.warned(), "reads past its AKSQ block")) << cut.warned();
}

TEST(QuarnAkosSequencer, AnAnimationStartsItsLimbs) {
	AkosRig r;
	AkosCostume c = oneCel(1);
	c.aksq = program({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
	// Animation 4 (frame 1 facing left): limb 0 loops 2..5, limb 1 is frozen, limb 2 is off.
	c.akch.assign(16, 0);
	c.akch[8] = 16;
	le16(c.akch, 0xE000);
	c.akch.push_back(2);
	le16(c.akch, 2);
	le16(c.akch, 3);
	c.akch.push_back(4);
	c.akch.push_back(1);
	le16(c.aksf, 2);
	le16(c.aksf, 7);
	le16(c.aksf, 8);
	le32(c.akst, 0);
	le32(c.akst, 40);
	le32(c.akst, 2);
	le32(c.akst, 12);
	r.put(c);
	r.loader().costumeDecodeData(&r.actor(), 1, 0xFFFF);
	const Quarn::CostumeData &k = r.actor()._cost;
	EXPECT_EQ(k.limbKind[0], 2);
	EXPECT_EQ(k.animPos[0], 2);
	EXPECT_EQ(k.animEnd[0], 5);
	EXPECT_EQ(k.jumpOffset[0], 7);
	EXPECT_EQ(k.jumpCount[0], 8);
	EXPECT_EQ(k.condOffset[0], 12u);
	EXPECT_EQ(k.stoppedLimbs, 2);
	EXPECT_EQ(k.condOffset[2], 40u) << "an off limb takes the words of sequence 0";
}

// ---- HE actors ----

TEST(QuarnActorHE, Conditions) {
	AkosRig r;
	ActorHE &a = r.actor();
	EXPECT_EQ(a._heCondMask, 1u) << "after initActor";
	a._heCondMask = 0x3FF | 0x30000;
	a.setTalkCondition(1);
	EXPECT_EQ(a._heCondMask, 0x30001u) << "only condition 1 of the talk group";
	a.setTalkCondition(4);
	EXPECT_EQ(a._heCondMask, 0x30008u) << "condition 4 alone, user conditions kept";
	EXPECT_TRUE(a.isTalkConditionSet(4));
	a._heCondMask = 1;
	a.setUserCondition(1, 1);
	EXPECT_EQ(a._heCondMask, 0x10001u) << "bit 16, and talk condition 1 still holds";
	EXPECT_TRUE(a.isUserConditionSet(1));
	a.setUserCondition(1, 0);
	EXPECT_EQ(a._heCondMask, 1u);
	EXPECT_TRUE(
	    contains(r.fatal([&] { a.setTalkCondition(17); }), "setTalkCondition: Condition 17 is out of bounds (1,16)"));
	EXPECT_TRUE(contains(r.fatal([&] { a.setCondition(0, 1); }), "setCondition: Condition 0 is out of bounds (1,32)"));
}

TEST(QuarnActorHE, CostumeChanges) {
	const struct {
		int heversion, costume, want;
		bool skip;
	} rows[] = {
	    {61, 0x0105, 5, false},      {62, 0x0105, 5, false}, {60, 0x0105, 0x0105, false},
	    {70, 0x0105, 0x0105, false}, {61, -1, 3, true},      {61, -2, 3, false},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(testing::Message() << "HE " << row.heversion << " costume " << row.costume);
		AkosRig r(row.heversion);
		ActorHE &a = r.actor();
		a._costume = 3;
		a._heSkipLimbs = row.costume == -2;
		a.setActorCostume(row.costume);
		EXPECT_EQ(a._costume, row.want);
		EXPECT_EQ(a._heSkipLimbs, row.skip);
	}
}

TEST(QuarnActorHE, HE70FindsTheActorStandingLowest) {
	AkosRig r(70);
	Quarn::QuarnEngine &vm = r.vm();
	for (int n : {2, 3}) {
		vm.setGfxUsageBit(2, n);
		r.actor(n)._top = 0;
		r.actor(n)._bottom = 100;
	}
	r.actor(2)._pos.y = 90;
	r.actor(3)._pos.y = 60;
	EXPECT_EQ(vm.getActorFromPos(20, 50), 2);
	r.actor(3)._pos.y = 95;
	EXPECT_EQ(vm.getActorFromPos(20, 50), 3);
	EXPECT_EQ(vm.getActorFromPos(20, 101), 0) << "below both";
}

TEST(QuarnActorHE, StampingIntoTheBackgroundKeepsBothPlacesInItsExtent) {
	AkosRig r;
	Quarn::VirtScreen &vs = r.vm()._virtscr[Quarn::kRoomScreen];
	ASSERT_TRUE(vs.backBuffer);
	r.put(oneCel(1, {"1", "1", "1"}));
	r.limb(0, 0);
	ActorHE &a = r.actor();
	a._visible = true;
	a._pos = Common::Point(20, 40);
	a._needRedraw = true;
	a.drawActorCostume();
	EXPECT_EQ(a._top, 40);
	EXPECT_EQ(a._bottom, 43);
	const byte *front = (const byte *)vs.pixels;
	EXPECT_EQ(front[41 * vs.pitch + 20], 1);
	EXPECT_NE(vs.backBuffer[41 * vs.pitch + 20], 1) << "a normal draw leaves the background";

	a.drawActorToBackground(60, 80);
	EXPECT_EQ(a._pos, Common::Point(60, 80));
	EXPECT_EQ(vs.backBuffer[81 * vs.pitch + 60], 1) << "stamped into the background";
	EXPECT_EQ(front[81 * vs.pitch + 60], 1) << "and drawn";
	EXPECT_EQ(a._top, 40) << "the extent covers the old place";
	EXPECT_EQ(a._bottom, 83) << "and the new one";
	EXPECT_FALSE(a._needRedraw);
	EXPECT_FALSE(a._drawToBackBuf);
}

// ---- Costumes of the test-game writer ----

// An HE 60 game holding the costume lines given (costume 1), the costume's written bytes.
std::vector<byte> writtenAkos(const std::string &costume, std::string *error = nullptr) {
	const std::string text = "game id=puttputt gid=18 version=6 he=60 platform=windows features=xor pattern=puttputt "
	                         "method=kGenHEPc\nroom 1\nend\nscript 1 asm{ stopObjectCode }\n" +
	                         costume;
	WrittenGame game(text);
	if (error)
		*error = game.error();
	if (!game.ok())
		return {};
	const testgame::ResourceRecord *r = game.resource("costume", 1);
	return r ? game.writtenBytes(*r) : std::vector<byte>();
}

void putBytes(AkosRig &r, const std::vector<byte> &b) {
	memcpy(r.vm()._res->createResource(Quarn::rtCostume, 1, (uint32)b.size()), b.data(), b.size());
}

TEST(QuarnAkosWritten, EachCodecsCelsDrawAndTheirLoopComesRound) {
	// Codec 1 indexes the costume's colours (0 clear); codecs 5 and 16 hold room colours (255 clear).
	const std::string pictures1 = "  cel 0 x=0 y=0 rows{\n 12.\n 345\n .6.\n }\n  cel 1 x=0 y=0 rows{\n 7\n }\n";
	const std::string pictures8 = "  cel 0 key=\"_=255\" rows{\n 12_\n 345\n _6_\n }\n  cel 1 rows{\n 7\n }\n";
	for (int codec : {1, 5, 16})
		for (bool mirror : {false, true}) {
			SCOPED_TRACE(testing::Message() << "codec " << codec << (mirror ? " mirrored" : ""));
			const std::string costume =
			    "costume 1 format=akos codec=" + std::to_string(codec) +
			    "\n  colors 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n" + (codec == 1 ? pictures1 : pictures8) +
			    "  sequence walk 0 1\n  anim 0 limb0=loop:walk\n  anim 1 limb0=loop:walk\nend\n";
			std::string error;
			const std::vector<byte> b = writtenAkos(costume, &error);
			ASSERT_FALSE(b.empty()) << error;
			AkosRig r;
			putBytes(r, b);
			r.actor()._facing = mirror ? 90 : 270;
			r.loader().costumeDecodeData(&r.actor(), 0, 0xFFFF);
			ASSERT_EQ(r.actor()._cost.limbKind[0], 2);
			EXPECT_EQ(r.actor()._cost.animEnd[0], 1) << "the loop ends on its last cel";
			const int left = mirror ? 10 : 8;
			const Rows want = mirror ? kPicture : Rows{".21", "543", ".6."};
			r.draw(10, 5);
			for (int y = 0; y < 3; ++y)
				EXPECT_EQ(r.row(5 + y, left, 3), want[y]) << y;
			for (const char *second : {"7", "1"}) {
				r.clear();
				r.loader().increaseAnims(&r.actor());
				r.draw(10, 5);
				EXPECT_EQ(r.row(5, mirror ? left : 10, 1), second);
			}
		}
}

TEST(QuarnAkosWritten, LayersSwitchByTheActorsConditionsAndCommandsAssemble) {
	// Layer 0 shows with condition 1 set, layer 1 without; the animation starts at the label
	// after C010.
	const std::string costume = "costume 1 format=akos codec=1\n"
	                            "  colors 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n"
	                            "  cel 0 rows{\n 1\n }\n  cel 1 rows{\n 2\n }\n"
	                            "  sequence layers C010 w:0 b:0 again: C021 b:0 b:2 w:0 w:0 c:0 w:2 w:0 c:1"
	                            " C030 j:again\n"
	                            "  conditions 0x40000001 0x80000001\n"
	                            "  anim 0 limb0=loop:again+0\n"
	                            "end\n";
	std::string error;
	const std::vector<byte> b = writtenAkos(costume, &error);
	ASSERT_FALSE(b.empty()) << error;
	AkosRig r;
	putBytes(r, b);
	r.loader().costumeDecodeData(&r.actor(), 0, 0xFFFF);
	EXPECT_EQ(r.actor()._cost.animPos[0], 5) << "the label lies past C010's 5 bytes";
	for (const auto &row : {std::make_pair(1u, "..1"), std::make_pair(0u, "2..")}) {
		r.clear();
		r.actor()._heCondMask = row.first;
		r.draw(10, 2);
		EXPECT_EQ(r.row(2, 8, 3), row.second) << row.first;
	}
}

// A block's bytes inside a written costume (its tag, a big-endian size, the data), or none.
std::vector<byte> blockIn(const std::vector<byte> &costume, const char *tag) {
	for (size_t at = 8; at + 8 <= costume.size();) {
		const uint32 size = READ_BE_UINT32(costume.data() + at + 4);
		if (size < 8 || at + size > costume.size())
			break;
		if (!memcmp(costume.data() + at, tag, 4))
			return std::vector<byte>(costume.begin() + (long)at + 8, costume.begin() + (long)(at + size));
		at += size;
	}
	return {};
}

TEST(QuarnAkosWritten, EachSequencesConditionsJumpTableAndTheColoursRGBAreWritten) {
	// Sequence b starts at 5 (a's cel and C030); its condition words are AKCT's second and third.
	const std::string costume = "costume 1 format=akos codec=1\n"
	                            "  colors 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n"
	                            "  rgb 10 20 30 40 50 60\n"
	                            "  cel 0 rows{\n 1\n }\n  cel 1 rows{\n 2\n }\n"
	                            "  sequence a 0 C030 j:a\n"
	                            "  sequence b C021 b:0 b:2 w:0 w:0 c:0 w:2 w:0 c:1 C030 j:b\n"
	                            "  conditions a 0\n"
	                            "  conditions b 0x40000001 0x80000001\n"
	                            "  jumptable a 0 0\n  jumptable b 7 3\n"
	                            "  anim 0 limb0=always:a limb1=always:b\n"
	                            "end\n";
	std::string error;
	const std::vector<byte> b = writtenAkos(costume, &error);
	ASSERT_FALSE(b.empty()) << error;
	EXPECT_EQ(blockIn(b, "AKST"), (std::vector<byte>{0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 4, 0, 0, 0}));
	EXPECT_EQ(blockIn(b, "AKSF"), (std::vector<byte>{0, 0, 0, 0, 0, 0, 5, 0, 7, 0, 3, 0}));
	EXPECT_EQ(blockIn(b, "RGBS"), (std::vector<byte>{10, 20, 30, 40, 50, 60}));

	AkosRig r;
	putBytes(r, b);
	r.loader().costumeDecodeData(&r.actor(), 0, 0xFFFF);
	const Quarn::CostumeData &cost = r.actor()._cost;
	EXPECT_EQ(cost.condOffset[1], 4u);
	EXPECT_EQ(cost.jumpOffset[1], 7);
	EXPECT_EQ(cost.jumpCount[1], 3);
	// a's cel always; through b's own words its layer 0 with condition 1, its layer 1 without
	// (AKCT's first two words would turn that round).
	for (const auto &row : {std::make_pair(1u, "..1"), std::make_pair(0u, "2.1")}) {
		r.clear();
		r.actor()._heCondMask = row.first;
		r.draw(10, 2);
		EXPECT_EQ(r.row(2, 8, 3), row.second) << row.first;
	}

	const std::string head = "costume 1 format=akos codec=1\n  colors 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n"
	                         "  sequence s 0\n";
	const struct {
		const char *lines;
		const char *error;
	} refused[] = {
	    {"  conditions s\n", "line 8: conditions LABEL takes the sequence's condition words"},
	    {"  conditions t 0\n", "line 8: no sequence or label 't'"},
	    {"  jumptable s 0\n", "line 8: jumptable takes a label, an offset and a count (0 to 65535)"},
	    {"  jumptable t 0 0\n", "line 8: no sequence or label 't'"},
	    {"  rgb 1 2\n", "line 8: rgb takes a red, green and blue value a colour"},
	    {"  rgb 1 2 256\n", "line 8: '256' is out of range (0 to 255)"},
	};
	for (const auto &row : refused) {
		writtenAkos(head + row.lines + "end\n", &error);
		EXPECT_EQ(error, row.error) << row.lines;
	}
}

TEST(QuarnAkosWritten, BadLinesAreRefusedWithTheirLine) {
	const std::string head = "costume 1 format=akos codec=1\n  colors 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n";
	const struct {
		const char *lines;
		const char *error;
	} rows[] = {
	    {"  sequence s C030\n", "line 7: command C030 takes 2 operand bytes, got 0"},
	    {"  sequence s C0EE\n", "line 7: 'C0EE' is no cel number (0 to 4095), label, operand or command"},
	    {"  sequence s w:1\n", "line 7: operand 'w:1' follows no command"},
	    {"  sequence s C030 j:nowhere\n", "line 7: no label 'nowhere'"},
	    {"  sequence s 0\n  sequence s 1\n", "line 8: sequence s given twice"},
	    {"  sequence s 0 s:\n", "line 7: label 's' defined twice"},
	    {"  sequence s 4096\n", "line 7: '4096' is no cel number (0 to 4095), label, operand or command"},
	    {"  anim 0 limb0=loop\n", "line 7: a running limb names its sequence: loop:LABEL"},
	    {"  anim 0 limb0=off:s\n", "line 7: an off limb names no sequence"},
	    {"  anim 0 limb0=walk:s\n",
	     "line 7: a limb's kind is off, loop, hold, freeze, unfreeze, always, constant or delta"},
	    {"  anim 0 limb0=loop:s\n", "line 7: no sequence or label 's'"},
	    {"  cel 0 key=\"x=16\" rows{\n 1x\n }\n",
	     "line 7: a codec-1 cel's pixels index the costume's 16 colours; this one holds 16"},
	    {"  commands 1\n", "line 7: unknown keyword 'commands' in an AKOS costume"},
	};
	for (const auto &row : rows) {
		std::string error;
		EXPECT_TRUE(writtenAkos(head + row.lines + "end\n", &error).empty()) << row.lines;
		EXPECT_EQ(error, row.error) << row.lines;
	}
	std::string error;
	writtenAkos("costume 1 format=akos codec=2\nend\n", &error);
	EXPECT_EQ(error, "line 5: an AKOS costume's codec is 1, 5 or 16");
	writtenAkos("costume 1 format=akos\n  colors 0 1 2\nend\n", &error);
	EXPECT_EQ(error, "line 5: a codec-1 costume has 16, 32 or 64 colours, this one 3");
	writtenAkos("costume 1 format=0x58 codec=5\nend\n", &error);
	EXPECT_EQ(error, "line 5: codec and directions are for format=akos");
}

// ---- Fatal errors ----

// A fatal error's text as the program prints it, a line of its own.
std::string fatalLine(const std::string &text) {
	return "(^|\n)" + text + "!\n";
}

TEST(QuarnAkosDeathTest, HitTestsOfCodec5And16CelsEndTheGame) {
	const struct {
		int codec;
		const char *text;
	} rows[] = {
	    {5, "paintCelCDATRLE: _actorHitMode not yet implemented"},
	    {16, "paintCelMajMin: _actorHitMode not yet implemented"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.codec);
		EXPECT_DEATH(
		    {
			    AkosRig r;
			    r.put(oneCel(row.codec));
			    r.limb(0, 0);
			    hitTest(r, 10, 5);
		    },
		    fatalLine(row.text));
	}
}

// Costume data that a draw or a limb program cannot take, worn by actor 1 as a game's actor
// wears it: animation 4 (frame 1 facing left) loops limb 0 over the whole program, a script
// gives the actor its shadow mode, and one frame's actor pass draws and animates it.
TEST(QuarnAkosDeathTest, CostumesTheDrawOrTheProgramCannotTakeEndTheGame) {
	const Bytes cel = {0x00};
	const struct {
		const char *name;
		int codec, colours;
		Bytes aksq;
		int shadowMode;
		const char *line;
	} rows[] = {
	    {"an AKPL of 300", 1, 300, cel, 0, "akos_setPalette: 300 is too many colors"},
	    {"a single cel of codec 32", 32, 16, cel, 0, "akos_drawLimb: invalid _codec 32"},
	    {"an unknown command", 1, 16, program({0, 0xC0EE, 1}), 0, "Undefined uSweat token C0EE"},
	    {"a jump onto a command", 1, 16, program({0, 0xC030, W(6), 1, 0xC010, W(3), B(5), 1}), 0,
	     "Ending with undefined uSweat token C010"},
	    {"codec 1, shadow mode 2", 1, 16, cel, 2, "AkosRenderer::byleRLEDecode\\(\\): shadowMode 2 not implemented\\."},
	    {"codec 5, shadow mode 2", 5, 16, cel, 2, "Unknown shadow mode 2"},
	    {"codec 5, shadow mode 4", 5, 16, cel, 4, "Unknown shadow mode 4"},
	    {"codec 16, shadow mode 2", 16, 16, cel, 2, "Unknown shadow mode 2"},
	    {"codec 16, shadow mode 5", 16, 16, cel, 5, "Unknown shadow mode 5"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		AkosCostume c = oneCel(row.codec);
		c.akpl.resize((size_t)row.colours, 1);
		c.aksq = row.aksq;
		c.akch.assign(16, 0);
		c.akch[8] = 16;
		le16(c.akch, 0x8000);
		c.akch.push_back(2);
		le16(c.akch, 0);
		le16(c.akch, (int)c.aksq.size() - 1);
		const std::string script = "pushByte 1\nactorOps sub:197\npushByte " + std::to_string(row.shadowMode) +
		                           "\nactorOps sub:98\nstopObjectCode";
		EXPECT_DEATH(
		    {
			    AkosRig r;
			    r.put(c);
			    ActorHE &a = r.actor();
			    a._visible = true;
			    a._pos = Common::Point(20, 20);
			    a.startAnimActor(1);
			    ASSERT_EQ(a._cost.limbKind[0], 2);
			    ASSERT_EQ(r.rig.runAs(1, script), "");
			    r.vm().processActors();
		    },
		    fatalLine(row.line));
	}
}

// The limb program of animation 4 starts animation 8 (frame 2), whose sequence has no entry
// among the costume's condition words: the frame that runs the program and its queue ends.
TEST(QuarnAkosDeathTest, AProgramStartingAnAnimationWithoutItsSequenceEntryEndsTheGame) {
	const std::string costume = "costume 1 format=akos codec=1\n"
	                            "  colors 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n"
	                            "  cel 0 rows{\n 1\n }\n  cel 1 rows{\n 2\n }\n"
	                            "  sequence a 0 C080 b:2 0\n"
	                            "  sequence b 1\n"
	                            "  conditions a 0\n"
	                            "  anim 4 limb0=loop:a\n"
	                            "  anim 8 limb0=loop:b\n"
	                            "end\n";
	std::string error;
	const std::vector<byte> b = writtenAkos(costume, &error);
	ASSERT_FALSE(b.empty()) << error;
	EXPECT_DEATH(
	    {
		    AkosRig r;
		    putBytes(r, b);
		    r.actor().startAnimActor(1);
		    r.vm().processActors();
	    },
	    fatalLine("Sequence not found in actor 0x[0-9a-f]+ costume 1"));
}

TEST(QuarnAkosDeathTest, AThirtySecondCommandQueuedInOneFrameEndsTheGame) {
	for (int n : {32, 40}) {
		SCOPED_TRACE(n);
		EXPECT_DEATH(
		    {
			    Sequencer s(hides(n), 2, 0, 200);
			    s.vm().processActors();
		    },
		    fatalLine("akos_queCommand: _akosQueuePos 32 is out of bounds \\(0,31\\)"));
	}
}

// No program queues a command the queue does not know (C089's codes are checked to 7 to 9), so
// the entry is written as a damaged queue would hold it.
TEST(QuarnAkosDeathTest, AnUnknownQueuedCommandEndsTheGame) {
	EXPECT_DEATH(
	    {
		    AkosRig r;
		    Quarn::QuarnEngine &vm = r.vm();
		    vm._akosQueuePos = 1;
		    vm._akosQueue[1].cmd = 2;
		    vm._akosQueue[1].actor = 1;
		    vm._akosQueue[1].param1 = 5;
		    vm._akosQueue[1].param2 = -3;
		    vm.akos_processQueue();
	    },
	    fatalLine("akos_queCommand\\(2,1,5,-3\\)"));
}

} // namespace
