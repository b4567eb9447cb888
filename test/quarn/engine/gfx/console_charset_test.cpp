// The console releases' text: NES characters from the background tiles through the translation
// table, their pen rules, and the PC-Engine's text colour with its shadow.

#include "engines/quarn/gfx/charset.h"
#include "gfx_rig.h"

#include <gtest/gtest.h>

namespace {

using namespace QuarnTest;

// A version 1 NES engine with just enough data for two characters: a translation table, a
// one-colour tile for each character and the palette entries they use.
class NESTextRig : public GfxRig {
public:
	NESTextRig()
	    : GfxRig(1, Quarn::GF_SMALL_HEADER | Quarn::GF_OLD_BUNDLE, Common::kPlatformNES, 0, Quarn::GID_MANIAC) {
		Quarn::QuarnEngine &v = vm();
		// The translation table is read from costume 77, so the type needs at least 78 entries.
		v._res->allocResTypeData(Quarn::rtCostume, 0, 80, Quarn::kResModeDynamic);
		// Character 32 is tile 5, 33 tile 6; the table holds nothing further.
		const Bytes table = {6, 0, 5, 6};
		memcpy(v._res->createResource(Quarn::rtCostume, 77, (uint32)table.size()), table.data(), table.size());
		// A tile is 16 bytes, eight rows of plane 0 and then eight of plane 1. With one plane
		// filled, every pixel of the tile has the same colour.
		memset(v._nesPatternTables[1] + 16 * 5, 0xFF, 8);     // plane 0 only: colour 1
		memset(v._nesPatternTables[1] + 16 * 6 + 8, 0xFF, 8); // plane 1 only: colour 2
		// Text colour 0 starts at entry 8 and the other at entry 12, and the pixel's colour is
		// added: 8 + 1, 8 + 2 and 12 + 1.
		v._nesRoomPalette[9] = 0x21;
		v._nesRoomPalette[10] = 0x22;
		v._nesRoomPalette[13] = 0x25;
		delete v._charset;
		v._charset = text = new Quarn::CharsetRendererNES(&v);
	}
	Quarn::CharsetRendererNES *text;
	// The coordinates are those of the virtual screen itself: pen row 32 is row 0 of the room
	// screen.
	byte at(Quarn::VirtScreenNumber n, int x, int y) {
		Quarn::VirtScreen &vs = vm()._virtscr[n];
		return *vs.getPixels(x, y);
	}
};

TEST(QuarnNESText, CharactersTakeTheirTileThroughTheTableAndThePensRules) {
	// 29 is what a pixel holds when nothing was drawn there. In the first two rows the pen is at
	// column 40 while the tile lands at 40 + 16 = 56.
	struct Row {
		int top, color, chr;
		Quarn::VirtScreenNumber screen;
		int x, y;
		byte expected;
		const char *what;
	} rows[] = {
	    {0, 0, 32, Quarn::kUpperBand, 56, 0, 0x21, "pen row 0 is row 16, in the upper band: 16 pixels right"},
	    {0, 0, 32, Quarn::kUpperBand, 40, 0, 29, "nothing at the pen itself"},
	    {32, 0, 32, Quarn::kRoomScreen, 40, 0, 0x21, "the room area: colour 1 of entries 8 to 11"},
	    {32, 1, 32, Quarn::kRoomScreen, 47, 7, 0x25, "a colour other than 0 takes entries 12 to 15"},
	    {32, 0, 33, Quarn::kRoomScreen, 40, 0, 0x22, "plane 1 gives colour 2"},
	    {32, 0, 34, Quarn::kRoomScreen, 40, 0, 29, "a code past the table draws nothing"},
	    {32, 0, 31, Quarn::kRoomScreen, 40, 0, 29, "the table starts at code 32: code 31 draws nothing"},
	};
	// A new rig for each row, so that no earlier character is left on the screen where "draws
	// nothing" is checked.
	for (const Row &r : rows) {
		NESTextRig rig;
		rig.text->_top = r.top;
		rig.text->_left = 40;
		rig.text->_color = (byte)r.color;
		rig.text->_firstChar = true;
		rig.text->printChar(r.chr, true);
		EXPECT_EQ(rig.at(r.screen, r.x, r.y), r.expected) << r.what;
		EXPECT_EQ(rig.text->_left, 48) << "the pen moves 8 whatever the band";
		// The move from row 0 to row 16 is stored in the pen, not just applied to this character.
		if (r.top == 0)
			EXPECT_EQ(rig.text->_top, 16);
	}

	// Row 8 is not corrected as row 0 is. The pen stays where it was, unlike for an unknown code
	// inside a screen, which still advances it by 8.
	NESTextRig outside;
	outside.text->_top = 8;
	outside.text->_left = 40;
	outside.text->printChar(32, true);
	EXPECT_EQ(outside.text->_left, 40) << "a pen row outside every screen draws nothing";
}

TEST(QuarnPCEText, SetColorPutsTheTextColourInEntry15AndDrawsWithAShadow) {
	GfxRig rig(3, Quarn::GF_SMALL_HEADER | Quarn::GF_V3_256COLORS | Quarn::GF_16BIT_COLOR, Common::kPlatformPCEngine, 0,
	           Quarn::GID_LOOM);
	Quarn::QuarnEngine &vm = rig.vm();
	Quarn::CharsetRendererPCE text(&vm);
	// Entry 0 gets a value that can be recognised as the shadow, and entry 15 is cleared so that a
	// change by setColor shows.
	vm._16BitPalette[0] = 0x0123;
	vm._16BitPalette[15] = 0;
	// The colour asked for is not the one kept: _color becomes 15 whatever the 3 says, and the
	// visible colour goes into palette entry 15.
	text.setColor(3);
	EXPECT_EQ(text._color, 15);
	EXPECT_EQ(text._shadowMode, 1);
	const uint16 colour = vm._16BitPalette[15];
	EXPECT_NE(colour, 0) << "entry 15 took the PC-Engine text colour";

	Graphics::Surface s;
	// Two bytes a pixel, because the renderer writes the 16-bit palette values themselves and not
	// their indexes.
	s.create(8, 8, Graphics::PixelFormat(2, 5, 5, 5, 0, 10, 5, 0, 0));
	const byte glyph[8] = {0x80, 0, 0, 0, 0, 0, 0, 0};
	text.drawBits1(s, 0, 0, glyph, 0, 8, 8);
	EXPECT_EQ(READ_UINT16(s.getBasePtr(0, 0)), colour);
	EXPECT_EQ(READ_UINT16(s.getBasePtr(1, 1)), 0x0123) << "the shadow, below and to the right";
	EXPECT_EQ(READ_UINT16(s.getBasePtr(1, 0)), 0) << "the shadow is the one diagonal pixel";
	EXPECT_EQ(READ_UINT16(s.getBasePtr(0, 1)), 0);
	s.free();
}

} // namespace
