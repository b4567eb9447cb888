// The cel drawing core that every costume renderer shares, on hand-made run-length cels drawn
// into a small surface of its own: placement, runs across columns, the columns stepped over at
// the screen's edges, the scale tables, hit testing, the AKOS pixel rules, and cel data that
// ends early.

#include "engines/quarn/actors/costume.h"
#include "engines/quarn/gfx/screen.h"
#include "script_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace QuarnTest;
typedef std::vector<byte> Bytes;

// A cel given column by column as strings of colour digits ('.' transparent), encoded as
// 16-colour runs that continue across columns.
Bytes runs(const std::vector<std::string> &columns) {
	std::vector<int> pixels;
	for (const std::string &c : columns)
		for (char ch : c)
			pixels.push_back(ch == '.' ? 0 : ch <= '9' ? ch - '0' : ch - 'A' + 10);
	Bytes out;
	for (size_t i = 0; i < pixels.size();) {
		size_t n = 1;
		while (i + n < pixels.size() && pixels[i + n] == pixels[i] && n < 255)
			++n;
		if (n <= 15) {
			out.push_back((byte)(pixels[i] << 4 | n));
		} else {
			out.push_back((byte)(pixels[i] << 4));
			out.push_back((byte)n);
		}
		i += n;
	}
	return out;
}

const int kW = 40, kH = 20;
const byte kBackground = 0xEE;

// A renderer that draws one hand-made cel as limb 0, into a surface of kW x kH.
class OneCel : public Quarn::BaseCostumeRenderer {
public:
	explicit OneCel(Quarn::QuarnEngine *vm, bool akos = false) : BaseCostumeRenderer(vm) {
		_akosRendering = akos;
		for (int i = 0; i < 256; ++i)
			_palette[i] = (uint16)i;
		pixels.assign(kW * height, kBackground);
		screen.pixels = pixels.data();
		screen.pitch = kW;
		screen.w = kW;
		screen.h = (int16)height;
		screen.format = Graphics::PixelFormat::createFormatCLUT8();
	}

	void setCel(const std::vector<std::string> &columns) {
		data = runs(columns);
		width = (int)columns.size();
		celHeight = (int)columns[0].size();
	}
	// Draws at anchor (x, y): the draw flag.
	byte draw(int x, int y) {
		_posX = x;
		_posY = y;
		_drawTop = 0x7FFFFFFF;
		_drawBottom = 0;
		return drawCostume(screen, kW / 8, nullptr, false);
	}
	byte drawLimb(const Quarn::Actor *, int limb) override {
		if (limb)
			return 0;
		_celWidth = width;
		_celHeight = celHeight;
		_celSrc = data.data();
		_mirror = mirror;
		Quarn::CelDrawState st;
		st.scaleTable = Quarn::kSmallCostumeScaleTable;
		st.scaleIndexMask = 255;
		st.x = _posX;
		st.y = _posY;
		st.srcEnd = data.data() + data.size();
		decoded = true;
		const byte flag = placeCel(moveX, moveY, 16, 128, false, twoBitForm, st, decoded);
		state = st;
		if (decoded) {
			if (hitTest)
				byleRLEDecode(st, hitX, hitY, &hitResult);
			else
				byleRLEDecode(st);
		}
		return flag;
	}
	// The surface's row y from x, as colour digits ('.' the background).
	std::string row(int y, int x = 0, int n = kW) const {
		std::string s;
		for (int i = x; i < x + n; ++i) {
			const byte p = pixels[y * kW + i];
			s += p == kBackground ? '.' : p < 10 ? (char)('0' + p) : (char)('A' + p - 10);
		}
		return s;
	}
	uint16 *palette() { return _palette; }

	int height = kH;
	Bytes data;
	int width = 0, celHeight = 0;
	int moveX = 0, moveY = 0;
	bool mirror = true, twoBitForm = false;
	bool hitTest = false;
	int hitX = 0, hitY = 0;
	bool hitResult = false;
	bool decoded = false;
	Quarn::CelDrawState state;
	Quarn::VirtScreen screen;
	std::vector<byte> pixels;
};

// Three columns of four rows whose runs cross the column ends: 1112 2233 .44.
const std::vector<std::string> kCel = {"1112", "2233", ".44."};

TEST(QuarnCelCore, TheScaleTables) {
	EXPECT_EQ(sizeof(Quarn::kSmallCostumeScaleTable), 256u);
	EXPECT_EQ(sizeof(Quarn::kBigCostumeScaleTable), 768u);
	const struct {
		int index, value;
	} small[] = {{0, 0xFF},   {1, 0xFD},   {15, 0x8D},  {16, 0x0D},  {64, 0x01}, {127, 0x7F},
	             {128, 0x00}, {129, 0x80}, {130, 0x40}, {192, 0x02}, {255, 0xFE}};
	for (const auto &r : small)
		EXPECT_EQ(Quarn::kSmallCostumeScaleTable[r.index], r.value) << r.index;
	const struct {
		int index, value;
	} big[] = {{0, 0x00}, {1, 0x80}, {254, 0x7F}, {255, 0xFE}, {256, 0x00}, {384, 0x01}, {511, 0xFE}, {767, 0xFF}};
	for (const auto &r : big)
		EXPECT_EQ(Quarn::kBigCostumeScaleTable[r.index], r.value) << r.index;
}

TEST(QuarnCelCore, ACelDrawsColumnByColumnFromItsAnchor) {
	ScriptRig rig(5);
	struct Row {
		const char *name;
		bool mirror;
		int x, y, moveX, moveY;
		byte flag;
		int firstRow;
		std::vector<std::string> rows; // from x 0
	};
	const Row rows[] = {
	    {"mirrored: left to right", true, 5, 3, 0, 0, 2, 3, {".....12.", ".....124", ".....134", ".....23."}},
	    {"unmirrored: right to left", false, 5, 3, 0, 0, 2, 3, {"....21..", "...421..", "...431..", "....32.."}},
	    {"moved right and down", true, 5, 3, 2, 1, 2, 4, {".......12", ".......124"}},
	    {"unmirrored, moved against x", false, 5, 3, 2, 0, 2, 3, {"..21", ".421"}},
	    // Cut at the left: one column of runs stepped over, the cut run resumes in column 1.
	    {"cut by the left edge", true, -1, 3, 0, 0, 1, 3, {"2.", "24", "34", "3."}},
	    {"cut by the right edge", true, 38, 3, 0, 0, 1, 3, {"12", "12", "13", "23"}},
	    // Right of the screen, unmirrored: a whole column stepped over, drawing starts at the
	    // last screen column.
	    {"right of the screen, unmirrored", false, 41, 3, 0, 0, 1, 3, {".2", "42", "43", ".3"}},
	    {"cut by the top edge", true, 5, -2, 0, 0, 2, 0, {".....134", ".....23."}},
	    {"cut by the bottom edge", true, 5, 18, 0, 0, 2, 18, {".....12.", ".....124"}},
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.name);
		OneCel cel(&rig.vm());
		cel.setCel(kCel);
		cel.mirror = r.mirror;
		cel.moveX = r.moveX;
		cel.moveY = r.moveY;
		EXPECT_EQ(cel.draw(r.x, r.y), r.flag);
		for (size_t i = 0; i < r.rows.size(); ++i) {
			const int x = r.x > 30 ? 40 - (int)r.rows[i].size() : 0;
			EXPECT_EQ(cel.row(r.firstRow + (int)i, x, (int)r.rows[i].size()), r.rows[i]) << "row " << i;
		}
	}
}

TEST(QuarnCelCore, CelsWhollyOffTheScreenDrawNothing) {
	ScriptRig rig(5);
	const struct {
		int x, y;
		bool mirror;
	} rows[] = {{-3, 3, true}, {40, 3, true}, {5, -4, true}, {5, 20, true}, {-1, 3, false}};
	for (const auto &r : rows) {
		OneCel cel(&rig.vm());
		cel.setCel(kCel);
		cel.mirror = r.mirror;
		EXPECT_EQ(cel.draw(r.x, r.y), 0) << r.x << "," << r.y;
		EXPECT_FALSE(cel.decoded);
		EXPECT_EQ(cel.pixels, std::vector<byte>(kW * kH, kBackground));
	}
}

TEST(QuarnCelCore, ScaledColumnsFollowTheTableEachVersionItsOwnWay) {
	// Unmirrored at scale 128 a column is kept where its table entry is below 128; version 4
	// walks the table upward even right to left.
	const struct {
		int version;
		const char *row; // x 15 to 20
	} rows[] = {{5, ".65321"}, {4, "..6531"}};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.version);
		ScriptRig rig(r.version);
		OneCel cel(&rig.vm());
		cel.setCel({"1", "2", "3", "4", "5", "6"});
		cel.mirror = false;
		cel._scaleX = 128;
		cel.draw(20, 3);
		EXPECT_EQ(cel.row(3, 15, 6), r.row);
	}

	// Vertical scale 0 keeps no row, yet the runs are read column by column.
	ScriptRig rig(5);
	OneCel cel(&rig.vm());
	cel.setCel(kCel);
	cel._scaleY = 0;
	cel.draw(5, 3);
	EXPECT_EQ(cel.pixels, std::vector<byte>(kW * kH, kBackground));
	// Both scales 255 go the unscaled way: the start indices are the scale start.
	OneCel whole(&rig.vm());
	whole.setCel(kCel);
	whole.draw(5, 3);
	EXPECT_EQ(whole.state.scaleXIndex, 128);
	EXPECT_EQ(whole.state.scaleYIndex, 128);
	EXPECT_EQ(whole._drawTop, 3);
	EXPECT_EQ(whole._drawBottom, 7);
}

TEST(QuarnCelCore, AHitTestFindsOnlyTheCelsOwnPixelsAndDrawsNone) {
	ScriptRig rig(5);
	const struct {
		int x, y;
		bool want;
	} rows[] = {{5, 3, true}, {7, 3, false}, {7, 4, true}, {8, 3, false}, {4, 3, false}, {6, 6, true}};
	for (const auto &r : rows) {
		OneCel cel(&rig.vm());
		cel.setCel(kCel);
		cel.hitTest = true;
		cel.hitX = r.x;
		cel.hitY = r.y;
		cel.draw(5, 3);
		EXPECT_EQ(cel.hitResult, r.want) << r.x << "," << r.y;
		EXPECT_EQ(cel.pixels, std::vector<byte>(kW * kH, kBackground));
	}
}

TEST(QuarnCelCore, TheTwoBitFormIsNeverSteppedOver) {
	ScriptRig rig(1);
	OneCel cel(&rig.vm());
	cel.setCel(kCel);
	cel.twoBitForm = true;
	// Its decoder draws only the visible pixels itself; placement keeps every column.
	EXPECT_EQ(cel.draw(-2, 3) & 1, 1);
	EXPECT_EQ(cel.state.columnsLeft, 3);
	EXPECT_EQ(cel.state.x, -2);
}

TEST(QuarnCelCore, CelsReachingRow256AreNotDrawn) {
	ScriptRig rig(5);
	OneCel cel(&rig.vm());
	cel.height = 300;
	cel.pixels.assign(kW * 300, kBackground);
	cel.screen.pixels = cel.pixels.data();
	cel.screen.h = 300;
	cel.setCel(kCel);
	EXPECT_EQ(cel.draw(5, 252), 2);
	EXPECT_FALSE(cel.decoded);
	EXPECT_EQ(cel.pixels, std::vector<byte>(kW * 300, kBackground));
	EXPECT_EQ(cel.draw(5, 251), 2);
	EXPECT_TRUE(cel.decoded);
	EXPECT_EQ(cel.row(251, 5, 3), "12.");
}

TEST(QuarnCelCore, CelDataThatEndsEarlyDrawsWhatItHolds) {
	ScriptRig rig(5);
	OneCel cel(&rig.vm());
	cel.setCel(kCel);
	cel.data.resize(2); // 111, then 2 of the 2s
	cel.draw(5, 3);
	EXPECT_EQ(cel.row(3, 5, 3), "12.");
	EXPECT_EQ(cel.row(4, 5, 3), "12.");
	EXPECT_EQ(cel.row(6, 5, 3), "2..");
	// Cut by the left edge, the columns to step over run out: nothing is drawn.
	OneCel cut(&rig.vm());
	cut.setCel(kCel);
	cut.data.resize(1);
	EXPECT_EQ(cut.draw(-2, 3), 0);
	EXPECT_EQ(cut.pixels, std::vector<byte>(kW * kH, kBackground));
	// An extended run length: 20 rows of colour 5 in one run.
	OneCel tall(&rig.vm());
	tall.setCel({"55555555555555555555"});
	ASSERT_EQ(tall.data.size(), 2u);
	tall.draw(5, 0);
	EXPECT_EQ(tall.row(19, 5, 1), "5");
}

TEST(QuarnCelCore, ClassicShadowsAndTheAkosPixelRules) {
	ScriptRig rig(5);
	byte shadow[8 * 256];
	for (int i = 0; i < 8 * 256; ++i)
		shadow[i] = (byte)(0x10 + i / 256);

	// Classic: a palette value of 13 goes through the table, mode 0x20 every pixel.
	OneCel classic(&rig.vm());
	classic.setCel({"1", "D"});
	classic._shadowTable = shadow;
	classic.draw(5, 3);
	EXPECT_EQ(classic.row(3, 5, 2), "1G");

	// AKOS mode 1: 13 through the table, except on a column folded onto the one before.
	// Unmirrored at scale 128 column 3 does not move: column 4 draws where it did.
	OneCel akos(&rig.vm(), true);
	akos.setCel({"1", "2", "3", "4", "D", "6"});
	akos.mirror = false;
	akos._scaleX = 128;
	akos._shadowMode = 1;
	akos._shadowTable = shadow;
	akos.draw(20, 3);
	EXPECT_EQ(akos.row(3, 15, 6), ".64321") << "the folded shadow pixel is not stored";

	// Mode 3: values up to 7 pick their table.
	OneCel akos3(&rig.vm(), true);
	akos3.setCel({"3", "9"});
	akos3._shadowMode = 3;
	akos3._shadowTable = shadow;
	akos3.draw(5, 3);
	EXPECT_EQ(akos3.row(3, 5, 2), "J9");

	OneCel akos2(&rig.vm(), true);
	akos2.setCel({"3"});
	akos2._shadowMode = 2;
	akos2._shadowTable = shadow;
	EXPECT_EQ(rig.expectFatal([&] { akos2.draw(5, 3); }),
	          "AkosRenderer::byleRLEDecode(): shadowMode 2 not implemented.");
}

} // namespace
