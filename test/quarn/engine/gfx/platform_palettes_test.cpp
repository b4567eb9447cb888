// The fixed palettes of the platforms and render modes as tables, the start-up palette each
// platform and mode gets, the version-1 colour maps, the PC-Engine's packed colours and the
// Amiga Fate of Atlantis's two small palettes.

#include "common/config-manager.h"
#include "engines/quarn/gfx/palette_tables.h"
#include "palette_helpers.h"

#include <gtest/gtest.h>

namespace {

using namespace QuarnTest;
using namespace Quarn;

// Pins the size of the palette tables and spot-checks a few values in them, so an entry that was
// dropped, added or shifted shows up here before the start-up tests below compare whole palettes
// against the same tables. A table may have two rows when a second position is worth checking, as
// EGA has with entries 6 and 15.
TEST(QuarnPlatformPalettes, TheTablesHoldTheirEntries) {
	const struct {
		const char *name;
		const byte *table;
		size_t bytes;
		int entries;
		// Index of the entry to check, counted in colours and not in bytes.
		int spot;
		Bytes colour;
	} rows[] = {
	    {"Hercules green", &kHerculesGreenPalette[0][0], sizeof(kHerculesGreenPalette), 2, 1, rgb(0, 255, 0)},
	    {"Hercules amber", &kHerculesAmberPalette[0][0], sizeof(kHerculesAmberPalette), 2, 1, rgb(174, 105, 56)},
	    {"CGA", &kCGAPalette[0][0], sizeof(kCGAPalette), 4, 2, rgb(255, 85, 255)},
	    {"EGA", &kEGAPalette[0][0], sizeof(kEGAPalette), 16, 6, rgb(170, 85, 0)},
	    {"EGA last", &kEGAPalette[0][0], sizeof(kEGAPalette), 16, 15, rgb(255, 255, 255)},
	    {"Amiga", &kAmiga16Palette[0][0], sizeof(kAmiga16Palette), 16, 12, rgb(255, 136, 136)},
	    {"Amiga version 4", &kAmigaV4Palette[0][0], sizeof(kAmigaV4Palette), 16, 11, rgb(0, 204, 255)},
	    {"Apple II", &kAppleIIPalette[0][0], sizeof(kAppleIIPalette), 17, 16, rgb(127, 59, 166)},
	    {"Commodore 64", &kC64Palette[0][0], sizeof(kC64Palette), 17, 2, rgb(126, 53, 43)},
	    {"FM-Towns A", &kTownsTextPaletteA[0][0], sizeof(kTownsTextPaletteA), 16, 13, rgb(214, 148, 64)},
	    {"FM-Towns B", &kTownsTextPaletteB[0][0], sizeof(kTownsTextPaletteB), 16, 15, rgb(224, 224, 224)},
	    {"NES default", &kNESDefaultPalette[0][0], sizeof(kNESDefaultPalette), 64, 0x21, rgb(100, 176, 255)},
	    {"NES default last", &kNESDefaultPalette[0][0], sizeof(kNESDefaultPalette), 64, 0x3D, rgb(184, 184, 184)},
	    {"NES classic", &kNESClassicPalette[0][0], sizeof(kNESClassicPalette), 64, 0x2A, rgb(96, 227, 79)},
	    {"EGA dithering", &kEGADitherColors[0][0], sizeof(kEGADitherColors), 16, 6, rgb(171, 87, 0)},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		// The sizes come from sizeof on the arrays themselves, so they count bytes at three per
		// entry: CGA's 4 colours must give 12.
		EXPECT_EQ(r.bytes, 3u * r.entries);
		// Entry n starts at byte 3 * n, so spot 2 of the CGA table reads bytes 6 to 8.
		EXPECT_EQ(Bytes(r.table + 3 * r.spot, r.table + 3 * r.spot + 3), r.colour);
	}
	EXPECT_EQ(sizeof(kV1ColorMaps), 5u * 16);
	EXPECT_EQ(kV1ColorMaps[1][15], 7);
	EXPECT_EQ(kV1ColorMaps[3][10], 12);
	// Maps 2 and 4 hold the same 16 bytes. Version1PicksItsColourMapByGameMachineAndMode therefore
	// has to tell them apart by address.
	EXPECT_EQ(Bytes(kV1ColorMaps[2], kV1ColorMaps[2] + 16), Bytes(kV1ColorMaps[4], kV1ColorMaps[4] + 16));
	EXPECT_EQ(ARRAYSIZE(kPCETextColors), 16u);
	EXPECT_EQ(kPCETextColors[11], 0x1DF);
	EXPECT_EQ(kCGATextColors[9], 3);
	EXPECT_EQ(kCGATextColors[14], 15);
	EXPECT_EQ(kHerculesTextColors[8], 8);
	EXPECT_EQ(kHerculesTextColors[9], 15);
	EXPECT_EQ(Bytes(kSegaShadowLevels, kSegaShadowLevels + 8), Bytes({0, 27, 49, 71, 87, 103, 119, 130}));
}

// Expected bytes are read from the tables themselves, so this test covers the choice of table,
// while TheTablesHoldTheirEntries covers the contents. The two rows for 16 colours on the Amiga
// differ only in render mode and show that EGA mode outranks the platform.
TEST(QuarnPlatformPalettes, EachPlatformAndRenderModeStartsWithItsTable) {
	const struct {
		const char *name;
		int version;
		Common::Platform platform;
		uint32 features;
		Common::RenderMode mode;
		const byte *table;
		int entries;
	} rows[] = {
	    {"Hercules green", 5, Common::kPlatformDOS, 0, Common::kRenderHercG, &kHerculesGreenPalette[0][0], 2},
	    {"Hercules amber", 5, Common::kPlatformDOS, 0, Common::kRenderHercA, &kHerculesAmberPalette[0][0], 2},
	    {"CGA", 2, Common::kPlatformDOS, 0, Common::kRenderCGA, &kCGAPalette[0][0], 4},
	    {"CGA composite", 2, Common::kPlatformDOS, 0, Common::kRenderCGAComp, &kCGAPalette[0][0], 4},
	    {"Apple II", 1, Common::kPlatformApple2GS, 0, Common::kRenderDefault, &kAppleIIPalette[0][0], 17},
	    {"Commodore 64", 1, Common::kPlatformC64, 0, Common::kRenderDefault, &kC64Palette[0][0], 17},
	    {"NES", 1, Common::kPlatformNES, 0, Common::kRenderDefault, &kNESDefaultPalette[0][0], 64},
	    {"version 1 on DOS", 1, Common::kPlatformDOS, 0, Common::kRenderDefault, &kEGAPalette[0][0], 16},
	    {"16 colours in EGA", 3, Common::kPlatformAmiga, Quarn::GF_16COLORS, Common::kRenderEGA, &kEGAPalette[0][0],
	     16},
	    {"16 colours in Amiga mode", 3, Common::kPlatformDOS, Quarn::GF_16COLORS, Common::kRenderAmiga,
	     &kAmiga16Palette[0][0], 16},
	    {"16 colours on the Amiga", 3, Common::kPlatformAmiga, Quarn::GF_16COLORS, Common::kRenderDefault,
	     &kAmiga16Palette[0][0], 16},
	    {"16 colours on the Atari ST", 3, Common::kPlatformAtariST, Quarn::GF_16COLORS, Common::kRenderDefault,
	     &kAmiga16Palette[0][0], 16},
	    {"16 colours on DOS", 3, Common::kPlatformDOS, Quarn::GF_16COLORS, Common::kRenderDefault, &kEGAPalette[0][0],
	     16},
	    {"version 4 on the Amiga", 4, Common::kPlatformAmiga, 0, Common::kRenderDefault, &kAmigaV4Palette[0][0], 16},
	    {"version 4 on the Amiga in EGA", 4, Common::kPlatformAmiga, 0, Common::kRenderEGA, &kEGAPalette[0][0], 16},
	    {"version 5 on DOS, again", 5, Common::kPlatformDOS, 0, Common::kRenderDefault, &kEGAPalette[0][0], 16},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		// A fresh harness and engine per row keeps one row's features, mode and palette out of the
		// next.
		Harness h;
		Quarn::QuarnEngine &vm = h.createEngine(Harness::record(r.version, 0, r.platform));
		// OR-ing adds the row's flags to those the record already gave. Features and render mode
		// must both be in place before resetPalette, whose result is checked against them.
		vm._game.features |= r.features;
		vm._renderMode = r.mode;
		// A filler of 9 in the whole palette makes untouched entries recognisable, so the check
		// after the reset can see a table copied too far.
		memset(vm._currentPalette, 9, sizeof(vm._currentPalette));
		// The argument matters for the last row: with false, a version-5 DOS game keeps the
		// palette it has, as the next test shows.
		vm.resetPalette(true);
		EXPECT_EQ(Bytes(vm._currentPalette, vm._currentPalette + 3 * r.entries),
		          Bytes(r.table, r.table + 3 * r.entries));
		// This is the first byte after the copied entries: byte 6 for a Hercules table, byte 192
		// for the 64 colours of the NES.
		EXPECT_EQ(vm._currentPalette[3 * r.entries], 9) << "the next entry keeps its colour";
		EXPECT_FALSE(vm._egaDithering);
		// A maximum of -1 is the empty dirty range, so no colours are left waiting for a later
		// update.
		EXPECT_EQ(vm._palDirtyMax, -1) << "sent at once";
	}
}

TEST(QuarnPlatformPalettes, TheStartUpPaletteFollowsItsOtherRules) {
	// One harness makes several engines in turn here, so vm is a pointer that is set again after
	// createEngine; a reference could not be moved to the next engine.
	Harness h;
	// The CGA mode's extra greys from version 3 on.
	Quarn::QuarnEngine *vm = &h.createEngine(Harness::record(3));
	vm->_renderMode = Common::kRenderCGA;
	vm->resetPalette();
	// Bytes 21 to 26 are entries 7 and 8, and bytes 45 to 47 below are entry 15. They lie beyond
	// the four colours of the CGA table.
	EXPECT_EQ(Bytes(vm->_currentPalette + 21, vm->_currentPalette + 27), cat({rgb(170, 170, 170), rgb(85, 85, 85)}));
	EXPECT_EQ(Bytes(vm->_currentPalette + 45, vm->_currentPalette + 48), rgb(255, 255, 255));

	// A version-5 DOS game's palette is left alone unless it is started again.
	vm = &h.createEngine(Harness::record(5));
	memset(vm->_currentPalette, 9, sizeof(vm->_currentPalette));
	vm->resetPalette(false);
	EXPECT_EQ(vm->_currentPalette[0], 9);
	// Although no colour changed, the dirty range reaches the last entry, so the kept palette is
	// still due to be sent.
	EXPECT_EQ(vm->_palDirtyMax, 255);

	// EGA dithering: the EGA colours, each entry its own low nibble twice.
	vm = &h.createEngine(Harness::record(5));
	vm->_renderMode = Common::kRenderEGA;
	vm->_supportsEGADithering = true;
	vm->resetPalette();
	EXPECT_TRUE(vm->_egaDithering);
	EXPECT_EQ(Bytes(vm->_currentPalette, vm->_currentPalette + 48), Bytes(&kEGAPalette[0][0], &kEGAPalette[0][0] + 48));
	// The low nibble of 0x35 is 5. The two maps supply the alternating colours of the dithering
	// checkerboard, so equal entries give a plain colour until a game palette makes them differ.
	EXPECT_EQ(vm->_egaColorMap[0][0x35], 5);
	EXPECT_EQ(vm->_egaColorMap[1][0x35], 5);

	// The NES classic colours on request; the CGA black-and-white mode of version 1.
	ConfMan.setBool("mm_nes_classic_palette", true, Harness::kTarget);
	vm = &h.createEngine(Harness::record(1, 0, Common::kPlatformNES));
	vm->resetPalette();
	EXPECT_EQ(Bytes(vm->_currentPalette, vm->_currentPalette + 3 * 64),
	          Bytes(&kNESClassicPalette[0][0], &kNESClassicPalette[0][0] + 3 * 64));
	vm = &h.createEngine(Harness::record(1));
	vm->_renderMode = Common::kRenderCGA_BW;
	memset(vm->_currentPalette, 9, sizeof(vm->_currentPalette));
	vm->resetPalette();
	// Two entries are written, black and white; the seventh byte is still the filler, so entry 2
	// was not touched.
	EXPECT_EQ(Bytes(vm->_currentPalette, vm->_currentPalette + 7), Bytes({0, 0, 0, 255, 255, 255, 9}));

	// The FM-Towns text palettes.
	vm = &h.createEngine(Harness::record(5, 0, Common::kPlatformFMTowns, 0, Quarn::GID_MONKEY));
	vm->resetPalette();
	// Text colours have a palette of their own, apart from _currentPalette; 48 bytes are its 16
	// entries.
	EXPECT_EQ(Bytes(vm->_textPalette, vm->_textPalette + 48),
	          Bytes(&kTownsTextPaletteA[0][0], &kTownsTextPaletteA[0][0] + 48));
	vm = &h.createEngine(Harness::record(3, 0, Common::kPlatformFMTowns, Quarn::GF_V3_256COLORS, Quarn::GID_ZAK));
	vm->resetPalette();
	EXPECT_EQ(Bytes(vm->_textPalette, vm->_textPalette + 48),
	          Bytes(&kTownsTextPaletteB[0][0], &kTownsTextPaletteB[0][0] + 48));
}

// Records the colour map the version-1 decoder is given.
class MapGdi : public Quarn::Gdi {
public:
	explicit MapGdi(Quarn::QuarnEngine *vm) : Gdi(vm) {}
	// Keeps the pointer and not a copy, because the test compares addresses. The parameter hides
	// the field of the same name, hence this->map.
	void setRenderModeColorMap(const byte *map) override { this->map = map; }
	// Starts as null, so a colour table that was never set fails the comparison.
	const byte *map = nullptr;
};

TEST(QuarnPlatformPalettes, Version1PicksItsColourMapByGameMachineAndMode) {
	const struct {
		byte id;
		Common::Platform platform;
		Common::RenderMode mode;
		int row;
	} rows[] = {
	    {Quarn::GID_ZAK, Common::kPlatformDOS, Common::kRenderCGA, 2},
	    {Quarn::GID_ZAK, Common::kPlatformApple2GS, Common::kRenderCGA, 0},
	    {Quarn::GID_ZAK, Common::kPlatformDOS, Common::kRenderDefault, 1},
	    {Quarn::GID_MANIAC, Common::kPlatformDOS, Common::kRenderDefault, 3},
	    {Quarn::GID_MANIAC, Common::kPlatformDOS, Common::kRenderHercA, 4},
	    {Quarn::GID_MANIAC, Common::kPlatformDOS, Common::kRenderCGA_BW, 4},
	    {Quarn::GID_MANIAC, Common::kPlatformC64, Common::kRenderDefault, 0},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.row);
		Harness h;
		Quarn::QuarnEngine &vm = h.createEngine(Harness::record(1, 0, r.platform, 0, r.id));
		MapGdi *gdi = new MapGdi(&vm);
		// The old decoder must be deleted before its pointer is overwritten, and the recorder must
		// be in place before setV1ColorTable, or the call would go to the wrong object.
		delete vm._gdi;
		vm._gdi = gdi;
		vm.setV1ColorTable(r.mode);
		// Compares addresses, not contents: maps 2 and 4 are equal byte for byte, and only this
		// tells whether the right row was picked.
		EXPECT_EQ(gdi->map, kV1ColorMaps[r.row]);
	}
}

TEST(QuarnPlatformPalettes, PCEnginePalettesUnpackTheirNineBitColours) {
	GfxRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	// Sub-palette 1: background 0x1FF, then 14 colours: 0x007, 0x038 (red 7), 0x1C0 (green 7,
	// its bit 8 in the high-bit byte), the rest 0.
	Bytes block = {1, 1, 0xFF, 0x01, 0x04, 0x07, 0x38, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
	// Empties the dirty range, minimum above maximum, so that the 16 and 31 expected below come
	// from this call alone.
	vm._palDirtyMin = 256;
	vm._palDirtyMax = -1;
	vm.setPCEPaletteFromPtr(block.data(), (uint32)block.size());
	const byte *p = vm._currentPalette;
	// Sub-palette 1 starts at entry 1 * 16. In the nine bits blue is lowest, then red, then green,
	// three bits each; a level v becomes v * 255 / 7, so 7 gives 255.
	EXPECT_EQ(Bytes(p + 3 * 16, p + 3 * 16 + 3), rgb(255, 255, 255));
	EXPECT_EQ(Bytes(p + 3 * 17, p + 3 * 17 + 3), rgb(0, 0, 255));
	EXPECT_EQ(Bytes(p + 3 * 18, p + 3 * 18 + 3), rgb(255, 0, 0));
	// Bit 2 of the 0x04 byte belongs to the third colour and turns its low byte 0xC0 into 0x1C0.
	// Without it green would be 3 instead of 7.
	EXPECT_EQ(Bytes(p + 3 * 19, p + 3 * 19 + 3), rgb(0, 255, 0));
	// Entry 31 lies after the background and the 14 colours. The block's remaining colours are 0,
	// so this grey, level 6 or 6 * 255 / 7 = 218, is set by the engine itself.
	EXPECT_EQ(Bytes(p + 3 * 31, p + 3 * 31 + 3), rgb(218, 218, 218));
	EXPECT_EQ(vm._palDirtyMin, 16);
	EXPECT_EQ(vm._palDirtyMax, 31);

	// A block whose sub-palettes run past the palette or past itself is cut to what fits.
	block[0] = 15;
	// Four sub-palettes from 15 would end at 18, but 256 entries hold only 0 to 15. One is left,
	// and its background lands at entry 15 * 16 = 240.
	block[1] = 4;
	vm.setPCEPaletteFromPtr(block.data(), (uint32)block.size());
	EXPECT_EQ(Bytes(p + 3 * 240, p + 3 * 240 + 3), rgb(255, 255, 255));
	EXPECT_TRUE(warned(rig.harness(), "a PC-Engine palette of 4 sub-palettes from 15, where 1 fit"));
	// Three bytes cover the start, the count and only half of the two-byte background.
	vm.setPCEPaletteFromPtr(block.data(), 3);
	EXPECT_TRUE(warned(rig.harness(), "a PC-Engine palette block without its header"));

	// The text colours, into entry 15.
	vm.setPCETextPalette(3); // 0x145: green 5, red 0, blue 5
	// Level 5 becomes 5 * 255 / 7 = 182, rounded down.
	EXPECT_EQ(Bytes(p + 45, p + 48), rgb(0, 182, 182));
	// The table has 16 colours, so 16 is the first index past its end.
	vm.setPCETextPalette(16);
	EXPECT_TRUE(warned(rig.harness(), "setPCETextPalette: text colour 16 does not exist"));
}

TEST(QuarnPlatformPalettes, TheAmigaAtlantisShowsItsColoursThroughTwoSmallPalettes) {
	GfxRig rig(5, 0, Common::kPlatformAmiga);
	Quarn::QuarnEngine &vm = rig.vm();
	// The rig is made for a plain version-5 Amiga game, so the id is changed before any palette
	// call that depends on it.
	vm._game.id = Quarn::GID_ATLANTIS;
	// Has to come from calloc or malloc, since memory from new must not be given to free.
	vm._shadowPalette = (byte *)calloc(256, 1); // the engine frees it
	Bytes colours(768, 0x40);
	const Bytes first = {0xF0, 0x10, 0x80};
	// Entry 16 is the first of the room's colours and becomes Amiga colour 0 below.
	std::copy(first.begin(), first.end(), colours.begin() + 3 * 16);
	for (int i = 80; i < 85; ++i)
		colours[3 * i] = colours[3 * i + 1] = colours[3 * i + 2] = 255;
	const Bytes clut = block("CLUT", colours);
	// Skips the eight bytes of block header in front of the colours.
	vm.setAmigaPaletteFromPtr(clut.data() + 8);

	// Amiga colours have four bits a channel, the high nibble of the source: 0xF0, 0x10 and 0x80
	// give 15, 1 and 8.
	EXPECT_EQ(Bytes(vm._amigaPalette, vm._amigaPalette + 3), rgb(15, 1, 8));
	// The five white entries from 80 to 84 are passed over, which leaves 85 as the first used one.
	EXPECT_EQ(vm._amigaFirstUsedColor, 85);
	// Room entry 20 is the fifth from 16 on, so it maps to 20 - 16 = 4; the verb map below adds 32
	// to reach the same place in the second palette.
	EXPECT_EQ(vm._roomPalette[20], 4);
	EXPECT_EQ(vm._verbColorMap[20], 36);
	// Entry 33 would come out as 33 - 16 = 17. It goes to colour 0 instead, and to 32 + 0 in the
	// verb map.
	EXPECT_EQ(vm._roomPalette[33], 0) << "colour 17 is not given out";
	EXPECT_EQ(vm._verbColorMap[33], 32);
	EXPECT_EQ(vm._roomPalette[16 + 32 + 4], 4) << "the second 32 entries fold onto the first";
	// The buffer was zeroed above, so a 31 here shows that setting the palette also filled the
	// shadow table.
	EXPECT_EQ(vm._shadowPalette[31], 31);

	vm.updatePalette();
	const byte *sent = rig.system().palette.colours;
	// On the way out a four-bit level is multiplied by 17, which stretches 0 to 15 over 0 to 255:
	// 15, 1 and 8 give 255, 17 and 136.
	EXPECT_EQ(Bytes(sent, sent + 3), rgb(255, 17, 136));
	// Not a room colour: the 0x40 that fills the block would be sent as 4 * 17 = 68.
	EXPECT_EQ(Bytes(sent + 3 * 253, sent + 3 * 254), rgb(171, 171, 171));
	EXPECT_EQ(vm._palDirtyMax, -1);

	// A colour set on an entry of the room's colours moves the Amiga colour behind it.
	vm.setPalColor(20, 0x20, 0x30, 0x40);
	// _roomPalette[20] is 4, so the change lands in bytes 12 to 14 of the Amiga palette, again as
	// high nibbles: 0x20 becomes 2.
	EXPECT_EQ(Bytes(vm._amigaPalette + 12, vm._amigaPalette + 15), rgb(2, 3, 4));
}

} // namespace
