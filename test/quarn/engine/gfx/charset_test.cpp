// The classic charset renderer against the reference renderer's text goldens (the v5_play
// game's and those of the renderer's own charsets), its measuring and line breaking, the
// render modes' text colours, removable text on the text surface, and charsets that are
// damaged.

#include "palette_helpers.h"
#include "text_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace QuarnTest;

RGBPicture golden(const std::string &set, const std::string &file) {
	RGBPicture p;
	std::string error;
	EXPECT_TRUE(readPPM(goldenPath(set, file), p, &error)) << error;
	return p;
}

// The picture moved left by n columns, the columns that come in from the right in the colour
// of its first pixel.
RGBPicture shiftedLeft(const RGBPicture &p, int n) {
	RGBPicture out = p;
	for (int y = 0; y < p.height; ++y)
		for (int x = 0; x < p.width; ++x)
			for (int c = 0; c < 3; ++c)
				out.rgb[(y * p.width + x) * 3 + c] = x + n < p.width ? p.rgb[(y * p.width + x + n) * 3 + c] : p.rgb[c];
	return out;
}

TEST(QuarnCharset, TheV5PlayLinesEqualTheirGoldens) {
	TextRig rig(v5PlayPath());
	ASSERT_EQ(rig.start(), "");
	// The rows of the game's manifest. "A shell." holds the 2-bit glyph of width 3 ('.'), whose
	// second row starts in the middle of its first byte, and glyph values 2 and 3.
	const struct {
		const char *file, *text;
		int color, background, width;
	} rows[] = {
	    {"text_walk_to.ppm", "Walk to", 25, 0, 64},
	    {"text_pick_up.ppm", "Pick up", 26, 0, 64},
	    {"text_shell.ppm", "A shell.", 15, 0, 64},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.file);
		EXPECT_EQ(firstDifference(rig.line(1, r.text, r.color, r.background, r.width), golden("v5_play", r.file)), "");
	}
	EXPECT_TRUE(rig.h.warnings().empty());
}

RGBPicture crop(const RGBPicture &p, int left, int top, int width, int height) {
	RGBPicture out;
	out.width = width;
	out.height = height;
	for (int y = top; y < top + height; ++y)
		out.rgb.insert(out.rgb.end(), p.rgb.begin() + ((size_t)y * p.width + left) * 3,
		               p.rgb.begin() + ((size_t)y * p.width + left + width) * 3);
	return out;
}

// Played through run(): the boot script makes the verbs, the frames draw them, and the one under
// the mouse in its highlight colour.
TEST(QuarnCharset, TheV5PlayVerbsShowOnTheScreenAsTheirGoldens) {
	WrittenGame game(v5PlayWithBuiltBoot(), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	h.createEngine(game.record());
	ASSERT_TRUE(h.setEventScript("frame 3: mousemove 92 168\n"));
	ASSERT_EQ(h.runGame(5).getCode(), Common::kNoError);
	const RGBPicture screen = h.screenPicture();
	EXPECT_EQ(firstDifference(crop(screen, 8, 166, 64, 8), golden("v5_play", "text_walk_to.ppm")), "");
	EXPECT_EQ(firstDifference(crop(screen, 88, 166, 64, 8), golden("v5_play", "text_pick_up.ppm")), "");
}

TEST(QuarnCharset, OffsetsFourBitGlyphsAndRenderModeColoursEqualTheirGoldens) {
	TextRig rig(charsetCasesPath());
	ASSERT_EQ(rig.start(), "");
	EXPECT_EQ(firstDifference(rig.line(2, "AbcA b", 5, 0, 24), golden("charset", "offsets.ppm")), "");
	EXPECT_EQ(firstDifference(rig.line(3, "xyx", 6, 2, 16), golden("charset", "four_bits.ppm")), "");

	// The x offset of the first character that the pen draws after the switch is left out:
	// every character stands two columns further left, the first 'A' without its offset of 2.
	Quarn::CharsetRenderer &cs = rig.pen(2, 5, 0, 24);
	cs._disableOffsX = true;
	for (char c : std::string("AbcA b"))
		cs.printChar((byte)c, true);
	EXPECT_FALSE(cs._disableOffsX) << "the switch holds for one character";
	EXPECT_EQ(firstDifference(rig.picture(24), shiftedLeft(golden("charset", "offsets.ppm"), 2)), "");

	// The render modes' colours for the text colour; versions before 3 keep the colour.
	const struct {
		Common::RenderMode mode;
		int color;
		const char *file;
	} modes[] = {
	    {Common::kRenderCGA, 9, "colour3.ppm"},    {Common::kRenderHercG, 2, "colour2.ppm"},
	    {Common::kRenderHercA, 8, "colour8.ppm"},  {Common::kRenderHercG, 9, "colour15.ppm"},
	    {Common::kRenderHercA, 9, "colour15.ppm"}, {Common::kRenderDefault, 15, "colour15.ppm"},
	};
	for (const auto &m : modes) {
		SCOPED_TRACE(m.file);
		rig.vm->_renderMode = m.mode;
		EXPECT_EQ(firstDifference(rig.line(2, "Ab", m.color, 0, 12), golden("charset", m.file)), "");
	}
	rig.vm->_renderMode = Common::kRenderCGA;
	rig.vm->_game.version = 2;
	rig.vm->_charset->setColor(9);
	EXPECT_EQ(rig.vm->_charset->getColor(), 9);
	rig.vm->_game.version = 5;
	rig.vm->_renderMode = Common::kRenderDefault;
}

// Charset 2 of the renderer's charsets: ' ' 3 wide, 'A' 3 + offset 2, 'b' 4 - 1, 'c' 3 + 1;
// charset 3: 'x' 5, 'y' 4. A line starts 1 wide.
TEST(QuarnCharset, LinesAreMeasuredByTheirEscapes) {
	TextRig rig(charsetCasesPath());
	ASSERT_EQ(rig.start(), "");
	Quarn::CharsetRenderer &cs = *rig.vm->_charset;
	const struct {
		std::string text;
		int arg, width;
	} rows[] = {
	    {"Ab", 0, 9},
	    {"A@b", 0, 9},    // '@' takes no room
	    {"Ab\rcc", 0, 9}, // 13 ends the line, as 10 and 0 do
	    {"Ab\ncc", 0, 9}, //
	    {std::string("A\xff\x01"
	                 "b",
	                 4),
	     0, 6}, // a new line
	    {std::string("A\xfe\x03"
	                 "b",
	                 4),
	     0, 6},                                  // 254 is an escape too
	    {std::string("A\xff\x08  cb", 7), 0, 9}, // the verb on the next line: spaces and 'c' unmeasured
	    {std::string("A\xff\x08  cb", 7), 1, 6}, // with arg 1 it ends the line
	    {std::string("A\xff\x0c\x05\x00"
	                 "b",
	                 6),
	     0, 9},                                         // a colour takes no room
	    {std::string("A\xff\x0e\x03\x00xy", 7), 0, 15}, // 'x' and 'y' measured in charset 3
	    {std::string("\xff\x41", 2), 0, 6},             // another code is measured as its character
	    {std::string("\xff\x0c\x00", 3), 0, 1},         // an escape cut off by the text's end
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.text);
		cs.setCurID(2);
		EXPECT_EQ(cs.getStringWidth(r.arg, (const byte *)r.text.data(), (uint)r.text.size()), r.width);
		EXPECT_EQ(cs._curId, 2) << "the charset of before is selected again";
	}
	// Versions before 4 start a line at 0.
	rig.vm->_game.version = 3;
	EXPECT_EQ(cs.getStringWidth(0, (const byte *)"Ab", 2), 8);
	rig.vm->_game.version = 5;
	EXPECT_TRUE(rig.h.warnings().empty());
}

TEST(QuarnCharset, MessagesBreakAtTheLastSpaceThatFits) {
	TextRig rig(charsetCasesPath());
	ASSERT_EQ(rig.start(), "");
	Quarn::CharsetRenderer &cs = *rig.vm->_charset;
	const struct {
		std::string text;
		int arg, pos, maxwidth;
		std::string broken;
	} rows[] = {
	    {"A A A A", 0, 0, 20, "A A\rA A"},
	    {"A A A A", 0, 0, 12, "A\rA\rA\rA"},
	    {"A A A A", 0, 2, 12, "A A\rA\rA"}, // from pos on
	    {"AAAAAA", 0, 0, 12, "AAAAAA"},     // no space: no break
	    {std::string("A A\xff\x02"
	                 "A A A",
	                 9),
	     0, 0, 8,
	     std::string("A\rA\xff\x02"
	                 "A A A",
	                 9)}, // 2 ends the scan
	    {std::string("A A\xff\x01"
	                 "A A",
	                 8),
	     0, 0, 16,
	     std::string("A A\xff\x01"
	                 "A A",
	                 8)},                                                           // 1 starts a line
	    {std::string("A\xff\x08  b", 6), 0, 0, 50, std::string("A\xff\x08@@b", 6)}, // spaces hidden
	    {std::string("A\xff\x08  b", 6), 1, 0, 50, std::string("A\xff\x08  b", 6)},
	    // Measured in charset 3, where 'x' is 5 wide (charset 2 has none), the line passes 12.
	    {std::string("A \xff\x0e\x03\x00x x", 9), 0, 0, 12, std::string("A\r\xff\x0e\x03\x00x x", 9)},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.text);
		cs.setCurID(2);
		std::vector<byte> buf(r.text.begin(), r.text.end());
		buf.resize(buf.size() + 4, 0);
		cs.addLinebreaks(r.arg, buf.data(), r.pos, r.maxwidth, (uint)buf.size());
		EXPECT_EQ(std::string((const char *)buf.data(), r.broken.size()), r.broken);
		EXPECT_EQ(cs._curId, 2);
	}
}

// A hand-made classic charset: the resource header, then the glyph table.
struct Glyph {
	int code, width, height, xoff, yoff;
	std::vector<int> pixels; // row by row
};

Bytes charsetBytes(int bpp, int height, int numChars, const std::vector<Glyph> &glyphs) {
	Bytes head(4 + 2 + 15, 0);
	head[6] = 7; // colour 1 of the charset: entry 7
	head[7] = 8;
	Bytes table = cat({{(byte)bpp, (byte)height}, le16(numChars)});
	Bytes offsets(4 * (size_t)numChars, 0), data;
	for (const Glyph &g : glyphs) {
		if (g.code < numChars) {
			const Bytes off = le32((uint32)(4 + offsets.size() + data.size()));
			std::copy(off.begin(), off.end(), offsets.begin() + 4 * g.code);
		}
		data = cat({data, {(byte)g.width, (byte)g.height, (byte)g.xoff, (byte)g.yoff}});
		uint bits = 0;
		int n = 0;
		for (int v : g.pixels) {
			bits = bits << bpp | (uint)v;
			n += bpp;
			if (n == 8) {
				data.push_back((byte)bits);
				bits = 0;
				n = 0;
			}
		}
		if (n)
			data.push_back((byte)(bits << (8 - n)));
	}
	return block("CHAR", cat({head, table, offsets, data}));
}

class CharsetRig : public GfxRig {
public:
	CharsetRig() {
		Quarn::QuarnEngine &v = vm();
		v._res->allocResTypeData(Quarn::rtCharset, Quarn::makeTag('C', 'H', 'A', 'R'), 4, Quarn::kResModeStatic);
		v._numCharsets = 4;
		v._charset = new Quarn::CharsetRendererClassic(&v); // the engine deletes it
	}
	Quarn::CharsetRenderer &use(const Bytes &charset) {
		Quarn::QuarnEngine &v = vm();
		byte *r = v._res->createResource(Quarn::rtCharset, 1, (uint32)charset.size());
		memcpy(r, charset.data(), charset.size());
		Quarn::CharsetRenderer &cs = *v._charset;
		cs.setCurID(1);
		for (int i = 0; i < 16; ++i)
			v._charsetColorMap[i] = (byte)(100 + i);
		Quarn::VirtScreen &band = v._virtscr[Quarn::kLowerBand];
		memset(band.pixels, 0, (size_t)band.pitch * band.h);
		band.clearDirty();
		cs._top = band.top;
		cs._left = 10;
		cs._right = 319;
		cs._firstChar = true;
		cs.setColor(1);
		return cs;
	}
	byte band(int x, int y) {
		const Quarn::VirtScreen &b = vm()._virtscr[Quarn::kLowerBand];
		return ((const byte *)b.pixels)[y * b.pitch + x];
	}
	int inked() {
		int n = 0;
		for (int y = 0; y < 20; ++y)
			for (int x = 0; x < 320; ++x)
				n += band(x, y) != 0;
		return n;
	}
	bool warned(const std::string &part) { return QuarnTest::warned(harness(), part); }
};

const Glyph kBar = {65, 2, 2, 0, 0, {1, 1, 1, 1}};

TEST(QuarnCharset, TheRendererKeepsItsPenTextRectangleAndMask) {
	CharsetRig rig;
	Quarn::CharsetRenderer &cs = rig.use(charsetBytes(1, 2, 100, {kBar, {66, 3, 2, 0, 1, {1, 0, 1, 0, 1, 0}}}));
	cs.printChar('C', true); // no glyph: no pen move, nothing drawn
	EXPECT_EQ(cs._left, 10);
	cs.printChar('A', true);
	cs.printChar('B', true);
	EXPECT_EQ(cs._left, 15);
	EXPECT_EQ(cs._top, 144) << "the y offset is the character's own";
	EXPECT_EQ(cs._str.left, 10);
	EXPECT_EQ(cs._str.top, 144);
	EXPECT_EQ(cs._str.right, 15);
	EXPECT_EQ(cs._str.bottom, 147);
	EXPECT_EQ(rig.band(10, 0), 1);
	EXPECT_EQ(rig.band(12, 1), 1);
	EXPECT_EQ(rig.band(13, 1), 0);
	EXPECT_EQ(rig.band(13, 2), 1);
	EXPECT_FALSE(cs._hasMask) << "text that is not removable leaves no mark";
	EXPECT_EQ(rig.vm()._virtscr[Quarn::kLowerBand].dirtyBottom[1], 3u);

	// A character that would pass the right edge moves the pen without being drawn.
	cs._right = 16;
	cs.printChar('B', true);
	EXPECT_EQ(cs._left, 18);
	EXPECT_EQ(cs._top, 144);
	EXPECT_EQ(rig.band(15, 1), 0);
	EXPECT_TRUE(rig.harness().warnings().empty());
}

TEST(QuarnCharset, RemovableTextGoesToTheTextSurfaceAndComesDownAgain) {
	CharsetRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	vm._currentRoom = 1;
	Quarn::CharsetRenderer &cs = rig.use(charsetBytes(1, 2, 100, {kBar}));
	cs._top = 40;
	cs.printChar('A', false);
	EXPECT_TRUE(cs._hasMask);
	EXPECT_EQ(cs._textScreenID, Quarn::kRoomScreen);
	EXPECT_EQ(*(const byte *)vm._textSurface.getBasePtr(10, 40), 1);
	EXPECT_EQ(rig.front(10, 40 - 16), 0) << "the room's picture stays as it was";
	vm.restoreCharsetBg();
	EXPECT_FALSE(cs._hasMask);
	EXPECT_EQ(*(const byte *)vm._textSurface.getBasePtr(10, 40), Quarn::kTextTransparent);
	EXPECT_EQ(cs._str.left, -1);
}

TEST(QuarnCharset, DamagedCharsetsDrawNothingOfWhatTheyLack) {
	const struct {
		const char *name;
		Bytes charset;
		int chr;
		const char *warning; // "" for none
	} rows[] = {
	    {"character past the count", charsetBytes(1, 2, 60, {kBar}), 'A', "has no character 65; it holds 60"},
	    {"count past the table",
	     [] {
		     Bytes b = charsetBytes(1, 2, 100, {kBar});
		     b[8 + 21 + 2] = 0xFF; // 255 characters in a table of about 100
		     return b;
	     }(),
	     150, "characters, where its glyph table holds"},
	    {"glyph offset past the charset",
	     [] {
		     Bytes b = charsetBytes(1, 2, 100, {kBar});
		     const size_t at = 8 + 21 + 4 + 4 * 65;
		     b[at + 2] = 0x01; // 65536 bytes on
		     return b;
	     }(),
	     'A', "beyond the charset's"},
	    {"glyph offset at the limit",
	     [] {
		     // A glyph that the charset holds, at the offset where glyphs end.
		     Bytes b = charsetBytes(1, 2, 100, {});
		     b.resize(8 + 21 + 0x14000, 0);
		     b = cat({b, {2, 2, 0, 0, 0xC0, 0xC0}});
		     const Bytes off = le32(0x14000);
		     std::copy(off.begin(), off.end(), b.begin() + 8 + 21 + 4 + 4 * 65);
		     b[4] = 0;
		     b[5] = (byte)(b.size() >> 16);
		     b[6] = (byte)(b.size() >> 8);
		     b[7] = (byte)b.size();
		     return b;
	     }(),
	     'A', "past the glyphs' limit of 81920"},
	    {"glyph bits past the end",
	     [] {
		     Bytes b = charsetBytes(1, 2, 100, {{65, 40, 40, 0, 0, {1}}});
		     return b;
	     }(),
	     'A', "runs past the charset's end"},
	    {"three bits a pixel", charsetBytes(3, 2, 100, {}), 'A', "3 bits a pixel"},
	    {"no glyph table", block("CHAR", Bytes(22, 0)), 'A', "hold no glyph table"},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		CharsetRig rig;
		Quarn::CharsetRenderer &cs = rig.use(r.charset);
		cs.printChar(r.chr, true);
		EXPECT_EQ(cs.getCharWidth((uint16)r.chr), 0);
		EXPECT_EQ(rig.inked(), 0);
		EXPECT_EQ(cs._left, 10);
		EXPECT_TRUE(rig.warned(r.warning)) << "no warning with \"" << r.warning << "\"";
	}
}

TEST(QuarnCharset, GlyphValuesPastTheColourMapAreNotDrawn) {
	CharsetRig rig;
	// An 8-bit glyph: 200 has no colour map entry, 1 and 15 have.
	Quarn::CharsetRenderer &cs = rig.use(charsetBytes(8, 1, 100, {{65, 3, 1, 0, 0, {1, 200, 15}}}));
	cs.printChar('A', true);
	EXPECT_EQ(rig.band(10, 0), 1);
	EXPECT_EQ(rig.band(11, 0), 0);
	EXPECT_EQ(rig.band(12, 0), 115);
	EXPECT_TRUE(rig.warned("past the sixteen of the colour map"));
}

TEST(QuarnCharset, GlyphsCutAtTheSurfacesEdgesKeepTheirOtherPixels) {
	// Narrow and wide glyphs of every depth (rows that end inside a byte, and rows longer than
	// six bytes), drawn wholly inside, across each edge and past the surface.
	const struct {
		int bpp, width, height;
	} glyphs[] = {{1, 3, 5}, {1, 50, 3}, {2, 3, 4}, {2, 27, 3}, {4, 5, 3}, {4, 13, 2}, {8, 3, 3}, {8, 9, 2}};
	const int kW = 20, kH = 8;
	const int places[][2] = {{2, 1}, {-2, -1}, {kW - 2, kH - 2}, {-5, 3}, {3, -4}, {kW, 0}, {0, kH}};
	for (const auto &g : glyphs) {
		Glyph glyph = {65, g.width, g.height, 0, 0, {}};
		for (int y = 0; y < g.height; ++y)
			for (int x = 0; x < g.width; ++x)
				glyph.pixels.push_back((x * 3 + y * 5 + 1) % MIN(16, 1 << g.bpp));
		CharsetRig rig;
		Quarn::CharsetRenderer &cs = rig.use(charsetBytes(g.bpp, g.height, 100, {glyph}));
		for (const auto &at : places) {
			SCOPED_TRACE(testing::Message() << g.bpp << " bits, " << g.width << " wide, at " << at[0] << "," << at[1]);
			Graphics::Surface s;
			s.create(kW, kH, Graphics::PixelFormat::createFormatCLUT8());
			cs.drawChar('A', s, at[0], at[1]);
			int wrong = 0;
			for (int y = 0; y < kH; ++y)
				for (int x = 0; x < kW; ++x) {
					const int gx = x - at[0], gy = y - at[1];
					const bool in = gx >= 0 && gy >= 0 && gx < g.width && gy < g.height;
					const int v = in ? glyph.pixels[gy * g.width + gx] : 0;
					wrong += *(const byte *)s.getBasePtr(x, y) != (v ? 100 + v : 0);
				}
			EXPECT_EQ(wrong, 0);
			s.free();
		}
	}
}

TEST(QuarnCharset, OneBitGlyphsCastTheShadowsOfTheirMode) {
	CharsetRig rig;
	Quarn::CharsetRendererClassic &cs = static_cast<Quarn::CharsetRendererClassic &>(*rig.vm()._charset);
	// One pixel in a 1 x 1 glyph: the shadow (2) around it, by mode.
	const struct {
		int mode;
		std::vector<std::string> rows; // 4 x 4 around the glyph at (1, 1)
	} modes[] = {
	    {0, {"....", ".1..", "....", "...."}},
	    {1, {"....", ".12.", ".22.", "...."}},
	    {2, {"....", ".12.", "....", "...."}},
	    // The outline draws one pixel right and down of the glyph's place.
	    {3, {"....", "..2.", ".212", "..22"}},
	};
	for (const auto &m : modes) {
		SCOPED_TRACE(m.mode);
		Graphics::Surface s;
		s.create(4, 4, Graphics::PixelFormat::createFormatCLUT8());
		cs.setShadowMode(m.mode);
		cs._shadowColor = 2;
		cs._color = 1;
		const byte glyph = 0x80;
		cs.drawBits1(s, 1, 1, &glyph, 1, 1, 1);
		std::vector<std::string> got;
		for (int y = 0; y < 4; ++y) {
			std::string row;
			for (int x = 0; x < 4; ++x) {
				const byte v = *(const byte *)s.getBasePtr(x, y);
				row += v ? (char)('0' + v) : '.';
			}
			got.push_back(row);
		}
		EXPECT_EQ(got, m.rows);
		s.free();
	}
	// At the surface's edge the shadow is cut, not written past it.
	Graphics::Surface s;
	s.create(1, 1, Graphics::PixelFormat::createFormatCLUT8());
	cs.setShadowMode(3);
	cs._shadowColor = 2;
	const byte glyph = 0x80;
	cs.drawBits1(s, -2, -1, &glyph, -1, 1, 1);
	EXPECT_EQ(*(const byte *)s.getPixels(), 2);
	s.free();
}

TEST(QuarnCharset, AVersion6PrintOfSlot1DrawsInTheBackBufferToo) {
	CharsetRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	rig.use(charsetBytes(1, 2, 100, {kBar}));
	vm._game.version = 6;
	Quarn::StringTab &st = vm._string[1];
	st.xpos = 20;
	st.ypos = 40;
	st.right = 319;
	st.charset = 1;
	st.color = 9;
	vm.drawString(1, (const byte *)"A");
	EXPECT_EQ(rig.back(20, 40 - 16), 9);
	EXPECT_EQ(rig.front(20, 40 - 16), 9);
	EXPECT_EQ(st.xpos, 22) << "the slot moves on to the text's end";
	vm._game.version = 5;
}

TEST(QuarnCharsetDeathTest, RemovableTextCannotAlsoGoToTheBackBuffer) {
	EXPECT_DEATH(
	    {
		    CharsetRig rig;
		    Quarn::CharsetRenderer &cs = rig.use(charsetBytes(1, 2, 100, {kBar}));
		    cs._top = 40;
		    cs._blitAlso = true;
		    cs.printChar('A', false);
	    },
	    "printCharIntern: text drawn to the back buffer must not be removable text!");
}

TEST(QuarnCharsetDeathTest, AMissingCharsetIsFatal) {
	EXPECT_DEATH(
	    {
		    CharsetRig rig;
		    // The index places it nowhere.
		    rig.vm()._res->_types[Quarn::rtCharset][2]._roomOffset = 0xFFFFFFFF;
		    rig.vm()._charset->setCurID(2);
	    },
	    "CharsetRendererCommon::setCurID: charset 2 not found!");
	EXPECT_DEATH(
	    {
		    CharsetRig rig;
		    rig.vm()._charset->setCurID(4);
	    },
	    "charset 4 is out of bounds \\(0,3\\)!");
}

} // namespace
