// The Macintosh text of Indiana Jones and Loom: fonts from the interface, measured at half their
// size, drawn at twice the pen into the text surface as a mask and onto the Macintosh screen in
// colour, with the shadows, the odd-width spacing, Loom's notes and the black-and-white grey.

#include "common/searchman.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/gfx/charset_mac.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/macgui/macgui.h"
#include "gfx_rig.h"
#include "graphics/fonts/macfont_writer.h"
#include "mac_resource_file.h"
#include "support/memory_archive.h"

#include <gmock/gmock.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace QuarnTest;
using ::testing::Contains;

const int kFontHeight = 4;

// One glyph: its first row and its advance; the other rows are blank.
struct GlyphRow {
	int chr;
	const char *row;
	int width;
};

// The game's family in sizes 12 (Indiana Jones' text) and 13 (Loom's): 'A' is 5 wide with ink
// in its first column, 'B' 4 wide, 'C' two inked columns, '_' and '<' and Loom's note 16.
std::string fontFamilyFork(const std::string &family) {
	const GlyphRow glyphs[] = {{16, "#..", 3},   {'<', "#..", 3},  {'A', "#....", 5},
	                           {'B', "#...", 4}, {'C', "##..", 4}, {'_', "#..", 3}};
	MacFontWriter::Fond fond;
	fond.famID = 1200;
	std::vector<MacResource> resources;
	for (int size : {12, 13}) {
		MacFontWriter::Nfnt nfnt;
		nfnt.firstChar = 16;
		nfnt.lastChar = '_';
		nfnt.widMax = nfnt.fRectWidth = 5;
		nfnt.fRectHeight = nfnt.ascent = kFontHeight;
		for (int c = nfnt.firstChar; c <= nfnt.lastChar; ++c) {
			MacFontWriter::Glyph g;
			g.missing = true;
			for (const GlyphRow &r : glyphs) {
				if (r.chr != c)
					continue;
				g.missing = false;
				g.rows.assign(kFontHeight, std::string(strlen(r.row), '.'));
				g.rows[0] = r.row;
				g.width = r.width;
			}
			nfnt.glyphs.push_back(g);
		}
		nfnt.missingGlyph.rows.assign(kFontHeight, ".");
		nfnt.missingGlyph.width = 1;
		fond.assoc.push_back({(uint16)size, 0, (uint16)(1200 + size)});
		resources.push_back({"NFNT", 1200 + size, MacFontWriter::writeNfnt(nfnt)});
	}
	resources.push_back({"FOND", 1200, MacFontWriter::writeFond(fond), family});
	return resourceFork(resources);
}

class MacText {
public:
	explicit MacText(byte gameId, int enhancements = 0, Common::RenderMode mode = Common::kRenderDefault)
	    : _rig(3, 0, Common::kPlatformMacintosh, enhancements, gameId) {
		const std::string family = gameId == Quarn::GID_LOOM ? "Loom" : "Indy";
		_files.add("Game", "");
		_files.addAltStream("Game", Common::kAltStreamResourceFork, fontFamilyFork(family));
		SearchMan.add("charset-mac", &_files, 0, false);
		Quarn::QuarnEngine &v = vm();
		v._renderMode = mode;
		v._macScreen = new Graphics::Surface();
		v._macScreen->create(640, 400, Graphics::PixelFormat::createFormatCLUT8());
		v._textSurfaceMultiplier = 2;
		v._textSurface.free();
		v._textSurface.create(640, 400, Graphics::PixelFormat::createFormatCLUT8());
		memset(v._textSurface.getPixels(), Quarn::kTextTransparent, 640 * 400);
		v._macGui = new Quarn::MacGui(&v, Common::Path("Game"));
		EXPECT_TRUE(v._macGui->initialize());
		v.setupCharsetRenderer(Common::Path("Game"));
		_charset = dynamic_cast<Quarn::CharsetRendererMac *>(v._charset);
		EXPECT_NE(_charset, nullptr);
		if (_charset)
			_charset->setCurID(0);
	}
	~MacText() { SearchMan.remove("charset-mac"); }

	Quarn::QuarnEngine &vm() { return _rig.vm(); }
	GfxRig &rig() { return _rig; }
	// Thirteen actors, actor 1 named Indy: the talker of the text box.
	void nameIndy() {
		Quarn::QuarnEngine &v = vm();
		v._numActors = 13;
		v.resetActors();
		v._res->allocResTypeData(Quarn::rtActorName, 0, 13, Quarn::kResModeDynamic);
		v.storeStringResource(Quarn::rtActorName, 1, (const byte *)"Indy");
	}
	Quarn::CharsetRendererMac &charset() { return *_charset; }
	// The pen at game column x, row y of the room, at the start of a message.
	void pen(int x, int y, byte color) {
		_charset->_left = x;
		_charset->_top = y;
		_charset->_firstChar = true;
		_charset->setColor(color);
	}
	void print(const std::string &text) {
		for (char c : text)
			_charset->printChar((byte)c, false);
	}
	// The Macintosh screen's pixels at (x, y) of the text surface's coordinates.
	byte mac(int x, int y) { return *(const byte *)vm()._macScreen->getBasePtr(x, y + 2 * vm()._macScreenDrawOffset); }
	byte text(int x, int y) { return *(const byte *)vm()._textSurface.getBasePtr(x, y); }
	// The text surface's row y as marks: '#' for the mask, '.' for none, from column x on.
	std::string textRow(int x, int y, int n) {
		std::string out;
		for (int i = 0; i < n; ++i)
			out += text(x + i, y) == 0 ? '#' : '.';
		return out;
	}
	// The Macintosh screen's colours at row y from column x on, '.' for 0.
	std::string macRow(int x, int y, int n) {
		std::string out;
		for (int i = 0; i < n; ++i) {
			const byte c = mac(x + i, y);
			out += c == 0 ? '.' : c < 10 ? (char)('0' + c) : c == 15 ? 'F' : c == 255 ? 'S' : '?';
		}
		return out;
	}

private:
	GfxRig _rig;
	TestSupport::MemoryArchive _files;
	Quarn::CharsetRendererMac *_charset = nullptr;
};

TEST(QuarnMacText, FontsAreMeasuredAtHalfTheirSize) {
	MacText t(Quarn::GID_INDY3);
	Quarn::CharsetRendererMac &c = t.charset();
	EXPECT_EQ(c.getFontHeight(), kFontHeight / 2);
	EXPECT_EQ(c.getCharWidth('A'), 2);
	EXPECT_EQ(c.getCharWidth('B'), 2);
	const struct {
		std::string text;
		int width;
	} rows[] = {
	    {"AB", 4},  // 9 Macintosh pixels
	    {"AAB", 7}, // 14
	    {"A\xFF\x01"
	     "B",
	     2}, // a new line ends the measure
	    {std::string("A\0B", 3), 2},
	    {"A\xFF\x03"
	     "B",
	     4}, // another escape is skipped with a warning
	};
	for (const auto &row : rows)
		EXPECT_EQ(c.getStringWidth(0, (const byte *)row.text.data(), (uint)row.text.size()), row.width) << row.text;
	EXPECT_THAT(t.rig().harness().warnings(), Contains("getStringWidth: Unexpected escape sequence 3"));
}

TEST(QuarnMacText, CharactersAreDrawnAtTwiceThePenAsMaskAndColour) {
	MacText t(Quarn::GID_INDY3);
	Quarn::CharsetRendererMac &c = t.charset();
	Quarn::VirtScreen &vs = t.vm()._virtscr[Quarn::kRoomScreen];
	vs.clearDirty();
	t.pen(10, 50, 4);
	t.print("A");
	EXPECT_EQ(t.textRow(19, 100, 3), ".#.") << "the mask at twice the pen";
	EXPECT_EQ(t.macRow(19, 100, 3), ".4.") << "the colour on the screen, below its offset";
	EXPECT_EQ(t.text(20, 101), Quarn::kTextTransparent);
	EXPECT_EQ(c._str, Common::Rect(10, 50, 13, 52));
	EXPECT_TRUE(c._hasMask);
	EXPECT_EQ(c._textScreenID, (int)Quarn::kRoomScreen);
	// Columns 10 to 13 lie in strip 1 alone.
	EXPECT_EQ(vs.dirtyTop[1], 50 - vs.top);
	EXPECT_EQ(vs.dirtyBottom[1], 52 - vs.top);
	EXPECT_EQ(vs.dirtyBottom[0], 0);
	EXPECT_EQ(vs.dirtyBottom[2], 0);
	EXPECT_EQ(c._left, 13) << "five pixels advance as six";

	// '@' takes no place; a pen below every screen is refused with a warning.
	t.print("@");
	EXPECT_EQ(c._left, 13);
	c._top = 300;
	t.print("A");
	EXPECT_THAT(t.rig().harness().warnings(),
	            Contains("findVirtScreen(300) failed, therefore printChar cannot print '\\x41'"));
}

// Indiana Jones' spoken lines in the upper band go to the interface's text area: nothing on the
// screens, no dirty strips, and the exact advance.
TEST(QuarnMacText, TheUpperBandOfIndianaJonesGoesToTheTextArea) {
	MacText t(Quarn::GID_INDY3);
	Quarn::VirtScreen &band = t.vm()._virtscr[Quarn::kUpperBand];
	ASSERT_GT(band.h, 4);
	band.clearDirty();
	t.pen(10, band.top + 1, 4);
	t.print("A");
	EXPECT_EQ(t.textRow(19, 2 * (band.top + 1), 3), "...");
	EXPECT_EQ(t.macRow(19, 2 * (band.top + 1), 3), "...");
	EXPECT_EQ(band.dirtyBottom[1], 0);
	EXPECT_EQ(t.charset()._left, 12);
	EXPECT_TRUE(t.charset()._pad) << "five pixels, not rounded";
	EXPECT_EQ(t.charset()._textScreenID, (int)Quarn::kUpperBand);
}

TEST(QuarnMacText, OddWidthsKeepTheirSpacingOnlyWithTheCorrectSpacing) {
	const struct {
		const char *what;
		byte game;
		int enhancements;
		const char *row; // the mask from Macintosh column 20, with Loom one lower and to the right
		int left;
	} rows[] = {
	    {"even advances", Quarn::GID_INDY3, 0, "#.....#.....#", 19},
	    {"exact spacing by the enhancement", Quarn::GID_INDY3, 64, "#....#....#", 17},
	    {"Loom always exact", Quarn::GID_LOOM, 0, "#....#....#", 17},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.what);
		MacText t(row.game, row.enhancements);
		t.pen(10, 50, 4);
		t.print("AAA");
		const int shift = row.game == Quarn::GID_LOOM ? 1 : 0;
		EXPECT_EQ(t.textRow(20 + shift, 100 + shift, (int)strlen(row.row)), row.row);
		EXPECT_EQ(t.charset()._left, row.left);
		EXPECT_EQ(t.charset()._pad, row.left == 17) << "15 pixels end on an odd column only when exact";
	}

	// A new line clears the pad.
	MacText t(Quarn::GID_INDY3, 64);
	t.pen(10, 50, 4);
	t.print("A");
	EXPECT_TRUE(t.charset()._pad);
	t.charset()._left = 10;
	t.charset()._top = 60;
	t.print("B");
	EXPECT_EQ(t.textRow(19, 120, 3), ".#.");
}

TEST(QuarnMacText, ShadowsAndTheBlackAndWhiteColours) {
	const struct {
		const char *what;
		Common::RenderMode mode;
		byte color;
		const char *row0, *row1; // the screen at rows 100 and 101 from column 20
	} rows[] = {
	    {"colour 4 with its shadow", Common::kRenderDefault, 0x14, "4.", ".S"},
	    {"no shadow under 16", Common::kRenderDefault, 0x04, "4.", ".."},
	    {"black and white: white on black", Common::kRenderMacintoshBW, 0x14, "F.", ".."},
	    {"black and white: black on white", Common::kRenderMacintoshBW, 0x10, "..", ".F"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.what);
		MacText t(Quarn::GID_INDY3, 0, row.mode);
		t.pen(10, 50, row.color);
		t.print("A");
		EXPECT_EQ(t.macRow(20, 100, 2), row.row0);
		EXPECT_EQ(t.macRow(20, 101, 2), row.row1);
		const bool shadow = row.color > 15;
		EXPECT_EQ(t.textRow(20, 101, 2), shadow ? ".#" : "..") << "the shadow is text too";
		EXPECT_EQ(t.charset()._str, shadow ? Common::Rect(10, 50, 14, 53) : Common::Rect(10, 50, 13, 52));
	}

	// Grey on the black-and-white screen is a checkerboard by the screen's own columns and rows:
	// white where both are even or both odd. 'C' after 'A' starts on an odd column.
	MacText t(Quarn::GID_INDY3, 64, Common::kRenderMacintoshBW);
	t.pen(10, 50, 8);
	t.print("AC");
	EXPECT_EQ(t.textRow(20, 100, 7), "#....##");
	EXPECT_EQ(t.macRow(20, 100, 7), "F.....F");
}

TEST(QuarnMacText, LoomsNotesHaveShadowsAndTheirMarks) {
	MacText t(Quarn::GID_LOOM);
	t.pen(10, 50, 4);
	t.print("\x10");
	// The note: shadows right 2, down 2 and down-right 3, the glyph at (+1, +1).
	EXPECT_EQ(t.macRow(20, 100, 3), "..S");
	EXPECT_EQ(t.macRow(20, 101, 3), ".4.");
	EXPECT_EQ(t.macRow(20, 102, 3), "S..");
	EXPECT_EQ(t.macRow(23, 103, 1), "S");
	// Its mark 18 pixels right and 16 lower, as mask only.
	EXPECT_EQ(t.textRow(38, 117, 3), ".#.");
	EXPECT_EQ(t.macRow(38, 117, 3), "...");
	// Other letters draw plainly at (+1, +1).
	t.pen(10, 60, 4);
	t.print("A");
	EXPECT_EQ(t.macRow(20, 120, 3), "...");
	EXPECT_EQ(t.macRow(20, 121, 3), ".4.");

	// Loom has one font: another id warns and takes it.
	t.charset().setCurID(2);
	EXPECT_EQ(t.charset()._curId, 0);
	EXPECT_NE(t.charset()._font, nullptr);
	EXPECT_THAT(t.rig().harness().warnings(),
	            Contains("CharsetRenderMac::setCurId: Invalid font id 2, using 0 instead"));
}

TEST(QuarnMacText, WithoutTheInterfaceTheCharsetsDrawTheText) {
	GfxRig rig(3, 0, Common::kPlatformMacintosh, 0, Quarn::GID_INDY3);
	rig.vm().setupCharsetRenderer(Common::Path("Game"));
	EXPECT_NE(dynamic_cast<Quarn::CharsetRendererV3 *>(rig.vm()._charset), nullptr);
}

} // namespace

// A spoken line of the Last Crusade: the text area (its first two rows left out) is copied onto
// the Macintosh screen at (96, 32) above the picture, the text surface under it is marked as text
// so a redrawn picture leaves the box alone, and taking the text away gives the picture back.
TEST(QuarnMacText, TheLastCrusadesTextBoxStandsOverThePictureUntilTheTextGoes) {
	MacText t(Quarn::GID_INDY3);
	Quarn::QuarnEngine &vm = t.vm();
	t.nameIndy();
	Quarn::VirtScreen &room = vm._virtscr[Quarn::kRoomScreen];
	ASSERT_GE(room.h, 40);
	memset(room.getPixels(0, 0), 6, (size_t)room.pitch * room.h);
	const auto drawRoom = [&] { vm.mac_outputStripDoubled(&room, 0, 0, room.top, 320, room.h); };
	drawRoom();

	vm._macGui->initTextAreaForActor(1, 4);
	const Quarn::VirtScreen &band = vm._virtscr[Quarn::kUpperBand];
	t.pen(0, band.top, 4);
	t.print("AB");
	room.clearDirty();
	vm.mac_showIndy3TextBox();
	const Graphics::Surface *area = vm._macGui->getTextAreaSurface();
	ASSERT_EQ(area->w, 448);
	ASSERT_EQ(area->h, 47);
	const auto boxIsTheArea = [&] {
		for (int y = 0; y < 45; ++y)
			for (int x = 0; x < 448; ++x)
				if (t.mac(96 + x, 32 + y) != *(const byte *)area->getBasePtr(x, y + 2))
					return ::testing::AssertionFailure() << "differs at (" << x << ", " << y << ")";
		return ::testing::AssertionSuccess();
	};
	EXPECT_TRUE(boxIsTheArea());
	// The frame's top line is area row 3 (columns 2 to 445), the characters start at column 5
	// in the text's colour 4; the first two rows of the area are not shown, and the picture
	// goes on right of and below the box.
	EXPECT_EQ(t.macRow(96, 33, 21), "..FFFFFFFFFFFFFFFFFFF");
	EXPECT_EQ(t.macRow(96 + 445, 33, 4), "F..6");
	EXPECT_EQ(t.macRow(96, 32 + 9, 12), ".F...4....4.");
	EXPECT_EQ(t.macRow(96, 32 + 45, 4), "6666") << "below the box";
	EXPECT_EQ(t.textRow(96, 32, 448), std::string(448, '#'));
	EXPECT_EQ(t.textRow(96, 32 + 44, 448), std::string(448, '#'));
	EXPECT_EQ(t.textRow(95, 32 + 45, 2), "..");
	EXPECT_EQ(room.dirtyTop[12], 16 - room.top);
	EXPECT_EQ(room.dirtyBottom[12], 39 - room.top);

	drawRoom();
	EXPECT_TRUE(boxIsTheArea()) << "the picture is drawn around the box";

	// The text goes (the charset's background restored): the box is cleared and the picture
	// takes its place again.
	vm._charset->_hasMask = true;
	vm.restoreCharsetBg();
	EXPECT_EQ(t.macRow(96, 33, 4), "....");
	EXPECT_EQ(t.text(96, 33), Quarn::kTextTransparent);
	drawRoom();
	EXPECT_EQ(t.macRow(96, 33, 4), "6666");
	EXPECT_EQ(t.macRow(96 + 444, 32 + 9, 4), "6666");
}

// The credits of the Last Crusade end with their text box still up: it goes when the credits
// script (134) wakes from its delay, and not when another script does.
TEST(QuarnMacText, TheLastCrusadesCreditsBoxGoesWhenTheCreditsScriptWakes) {
	for (int script : {133, 134}) {
		SCOPED_TRACE(script);
		MacText t(Quarn::GID_INDY3);
		Quarn::QuarnEngine &vm = t.vm();
		t.nameIndy();
		vm._macGui->initTextAreaForActor(1, 4);
		t.pen(0, vm._virtscr[Quarn::kUpperBand].top, 4);
		t.print("AB");
		vm.mac_showIndy3TextBox();
		ASSERT_EQ(t.macRow(96, 33, 4), "..FF");

		Quarn::ScriptSlot &slot = vm._slots[5];
		slot.number = (uint16)script;
		slot.status = Quarn::ssPaused;
		slot.delay = 3;
		vm.decreaseScriptDelay(2);
		EXPECT_EQ(t.macRow(96, 33, 4), "..FF") << "still waiting";
		vm.decreaseScriptDelay(2);
		EXPECT_EQ(slot.status, Quarn::ssRunning);
		const bool credits = script == 134;
		EXPECT_EQ(t.macRow(96, 33, 4), credits ? "...." : "..FF");
		EXPECT_EQ(t.text(96, 33), credits ? Quarn::kTextTransparent : 0);
		const Graphics::Surface *area = vm._macGui->getTextAreaSurface();
		EXPECT_EQ(*(const byte *)area->getBasePtr(10, 3), credits ? 0 : 15) << "the text area is cleared too";
	}
}
