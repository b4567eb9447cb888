// The games' own menu strings, controls, banners and prompts: the built-in texts by language
// and version and the game's own in their place, the controls' table and drawing, the slider
// bars, the banner box drawn over the paused game and taken away again, typing into a banner,
// and the quit and restart questions.
#include "../resource_game.h"
#include "common/config-manager.h"
#include "common/encoding.h"
#include "common/memstream.h"
#include "engines/engine.h"
#include "engines/quarn/dialogs/dialogs.h"
#include "engines/quarn/dialogs/gui_strings.h"
#include "engines/quarn/quarn_v6.h"
#include "game_folder.h"
#include "harness.h"
#include "script_rig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using Quarn::QuarnEngine;
using QuarnTest::Harness;

// The code and the character are given apart because they can differ: Ctrl+c is code 'c' with
// character 3, and F1 is its own code with 315.
Common::KeyState key(int code, int ascii, byte flags = 0) {
	return Common::KeyState((Common::KeyCode)code, (uint16)ascii, flags);
}

// glibc's iconv of the bytes from that code page into UTF-8.
std::string iconvToUtf8(const std::string &bytes, const char *codepage) {
	// mkstemp writes the real name over the six X's, so this must be a writable array; from then
	// on it holds the path that iconv reads and that is removed at the end.
	char name[] = "/tmp/vantrel-gui-strings-XXXXXX";
	const int fd = mkstemp(name);
	// The text returned here matches no decoded string, so a missing temporary file fails the
	// comparison.
	if (fd < 0)
		return "(no temporary file)";
	FILE *out = fdopen(fd, "wb");
	fwrite(bytes.data(), 1, bytes.size(), out);
	// Closed before iconv starts: until then the bytes may still sit in the stdio buffer and iconv
	// would read a short file. This closes fd as well.
	fclose(out);
	// The bytes go through a file, so quotes or dollar signs in a text never reach the shell. The
	// code page name is put in unquoted and has to be a plain word.
	const std::string command = std::string("iconv -f ") + codepage + " -t UTF-8 " + name;
	std::string result;
	if (FILE *pipe = popen(command.c_str(), "r")) {
		char buffer[256];
		size_t n;
		while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
			result.append(buffer, n);
		pclose(pipe);
	}
	remove(name);
	return result;
}

// The rig keeps no string slots; a game has them.
QuarnEngine &withStrings(QuarnEngine &vm) {
	// Slots 0 to 49. The highest number a test uses through this helper is 40; the one that needs
	// string 257 allocates 300 slots itself.
	vm._res->allocResTypeData(Quarn::rtString, 0, 50, Quarn::kResModeDynamic);
	return vm;
}

std::string utf8(const Common::U32String &text) {
	// The encoded string is a temporary. It is copied into the returned std::string before it goes
	// away.
	return text.encode().c_str();
}

// The double-byte code pages come from the program's "encoding.dat", for as long as this lives.
struct CjkTables {
	// The stream reads straight from data, which therefore has to outlive the load; both end with
	// the constructor.
	CjkTables() {
		std::ifstream in(std::string(VANTREL_SOURCE_DIR) + "/dists/encoding.dat", std::ios::binary);
		const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		Common::MemoryReadStream stream((const byte *)data.data(), (uint32)data.size());
		loaded = Common::loadEncodingData(stream);
	}
	// Releases the tables again, so an object of this type must stay in scope for as long as texts
	// are decoded.
	~CjkTables() { Common::releaseCodePageTables(); }
	// What loadEncodingData answered. The iconv test asserts it, so that unreadable tables are
	// reported as such and not as a row of wrong texts.
	bool loaded;
};

// Builds engines of a chosen version, language, game and platform without game files; strings of
// the game's own are put in by hand with putString.
class QuarnGuiStrings : public testing::Test {
protected:
	// The language goes into both the detector's record and the engine's own field. No test here
	// goes on using an engine after it has asked for the next one.
	QuarnEngine &engine(int version, Common::Language language, byte id = Harness::kTestGameIdByte,
	                    Common::Platform platform = Common::kPlatformDOS) {
		Quarn::DetectorResult record = Harness::record(version, 0, platform, 0, id);
		record.language = language;
		QuarnEngine &vm = withStrings(_h.createEngine(record));
		vm._language = language;
		return vm;
	}
	// The game's string resource n holding text.
	static void putString(QuarnEngine &vm, int n, const std::string &text) {
		// The length comes from text.size(), not from the first zero, so a text with zero bytes
		// inside goes in whole. The extra byte is the terminating zero.
		byte *p = vm._res->createResource(Quarn::rtString, (Quarn::ResId)n, (uint32)text.size() + 1);
		// ASSERT returns from this function only; the calling test runs on with the failure
		// recorded.
		ASSERT_NE(p, nullptr);
		memcpy(p, text.c_str(), text.size() + 1);
	}
	Harness _h;
};

// Two numberings meet here. InfoDialog takes the message's number and getGUIString an index of its
// own: in version 5, string 4 is message 4 and index 0, and string 6 is message 6 and index 4.
// Each block builds a new engine, so that no string carries over.
TEST_F(QuarnGuiStrings, TheBuiltInAndTheGamesOwnTexts) {
	{
		SCOPED_TRACE("number 0 is no text");
		QuarnEngine &vm = engine(5, Common::kLangEnglish);
		Quarn::InfoDialog dialog(&vm, Common::U32String());
		EXPECT_TRUE(dialog.lookUpGuiMessage(0).empty());
		EXPECT_TRUE(dialog.getPlainEngineString(0).empty());
	}
	{
		SCOPED_TRACE("Loom and Indiana Jones of version 3 ask to quit in French apart");
		QuarnEngine &loom = engine(3, Common::kLangFrench, Quarn::GID_LOOM);
		// The letter after the closing bracket is the key that means yes. message() keeps it,
		// while the question's banner is shown without it, as TheQuitQuestion checks.
		EXPECT_EQ(utf8(Quarn::InfoDialog(&loom, 6).message()), "Etes-vous s~r de vouloir quitter ? (o/n)o");
		QuarnEngine &indy = engine(3, Common::kLangFrench, Quarn::GID_INDY3);
		EXPECT_EQ(utf8(Quarn::InfoDialog(&indy, 6).message()), "Etes vous sûr de vouloir quitter (O/N)O");
	}
	{
		SCOPED_TRACE("a German version-2 pause shows its placeholder as the letter, its spaces trimmed");
		QuarnEngine &vm = engine(2, Common::kLangGerman);
		EXPECT_EQ(utf8(Quarn::InfoDialog(&vm, 4).lookUpGuiMessage(4)), "PAUSE - Zum Spielen Leertaste drücken. ");
		EXPECT_EQ(utf8(Quarn::InfoDialog(&vm, 4).message()), "PAUSE - Zum Spielen Leertaste drücken.");
	}
	{
		SCOPED_TRACE("Japanese version 3 asks to quit in its own script, other texts in English");
		// Has to stand before the texts are decoded and last to the end of the block, since the
		// Japanese text needs the double-byte tables.
		CjkTables tables;
		QuarnEngine &vm = engine(3, Common::kLangJapanese);
		EXPECT_EQ(utf8(Quarn::InfoDialog(&vm, 6).message()), "本当に終了してもいいですか？  (Y/N)Y");
		EXPECT_EQ(utf8(Quarn::InfoDialog(&vm, 4).message()), "Game paused, press SPACE to continue.  ");
	}
	{
		SCOPED_TRACE("the game's own string; at signs and control codes left out; a '/' text");
		QuarnEngine &vm = engine(5, Common::kLangEnglish);
		// The literal is split because 'd' is a hex digit and would be read as part of \x03. The
		// dialog drops the at sign and four bytes, 0xFF and the three after it, which leaves
		// "Paused!".
		putString(vm, 4,
		          "Pa@use\xFF\x01\x02\x03"
		          "d!");
		putString(vm, 6, "/quit.1/");
		EXPECT_EQ(utf8(Quarn::InfoDialog(&vm, 4).message()), "Paused!");
		EXPECT_EQ(utf8(Quarn::InfoDialog(&vm, 6).message()), "/quit.1/") << "as the translation gives it";
		putString(vm, 5, "cut\xFF\x01");
		EXPECT_EQ(utf8(Quarn::InfoDialog(&vm, 5).message()), "cut") << "a code at the end stops there";
		EXPECT_EQ(vm.getGUIString(0), "Pa@use\xFF\x01\x02\x03"
		                              "d!")
		    << "the menus take the game's bytes";
		EXPECT_EQ(vm.getGUIString(4), "/quit.1/");
	}
	{
		SCOPED_TRACE("the Hebrew Loom turns its text round, the verb escape among its words");
		QuarnEngine &vm = engine(5, Common::kLangHebrew, Quarn::GID_LOOM);
		// Split for the same reason as above: 'C' would join \x08. The two escape bytes keep their
		// order when the text is turned, so the three bytes dropped after 0xFF are 0x08, 'B' and
		// 'A', and nothing of "BA" is left.
		putString(vm, 4,
		          "AB\xFF\x08"
		          "CDEF");
		// Turned: "FEDC", the escape, "BA"; the escape and the three bytes after it are left out.
		EXPECT_EQ(utf8(Quarn::InfoDialog(&vm, 4).lookUpGuiMessage(4)), "FEDC");
	}
	{
		SCOPED_TRACE("version 6 finds its strings through variables 90 to 117");
		QuarnEngine &vm = engine(6, Common::kLangEnglish);
		EXPECT_EQ(vm.getGUIString(0), "Game Paused.  Press SPACE to Continue.");
		// Index 0 goes through variable 93, which now names string 40. While the variable was
		// still unset the built-in text came back, as the line above shows.
		vm._quarnVars[93] = 40;
		// Six zero bytes stand for the header in front of an array's text. The lookup has to step
		// over them: read from its start, the string would end at the first zero.
		std::string array(6, '\0');
		array += "Halt!";
		putString(vm, 40, array);
		EXPECT_EQ(vm.getGUIString(0), "Halt!");
		EXPECT_EQ(utf8(Quarn::InfoDialog(&vm, 4).message()), "Halt!");
		EXPECT_EQ(utf8(Quarn::InfoDialog(&vm, 5).message()), "Are you sure you want to restart? (y/n)y")
		    << "without its own string a message takes the first table's text";
	}
	{
		SCOPED_TRACE("Day of the Tentacle's German option words with the fix on");
		// Set before the engine is created, so the value is in force whether it is read at
		// creation or at the lookup.
		ConfMan.setInt("enhancements", 0);
		EXPECT_EQ(engine(6, Common::kLangGerman, Quarn::GID_TENTACLE).getGUIString(37), "Text Speed")
		    << "the fix is off";
		ConfMan.setInt("enhancements", 4);
		QuarnEngine &vm = engine(6, Common::kLangGerman, Quarn::GID_TENTACLE);
		// getGUIString gives the bytes of code page 850, where the sharp s is one byte; in UTF-8
		// it is two. The bytes are decoded first so that like is compared with like.
		EXPECT_EQ(Common::String(vm.getGUIString(37)).decode(Common::kDos850).encode(), "Textfluß");
	}
	{
		SCOPED_TRACE("the Sega CD asks for its own numbers");
		// On this platform index 0 reads string 20, where the DOS engine above read string 4.
		QuarnEngine &vm = engine(5, Common::kLangEnglish, Harness::kTestGameIdByte, Common::kPlatformSegaCD);
		putString(vm, 20, "SEGA PAUSE");
		EXPECT_EQ(vm.getGUIString(0), "SEGA PAUSE");
		putString(vm, 23, "SEGA RESTART");
		EXPECT_EQ(vm.getGUIString(3), "SEGA RESTART");
	}
}

// Every built-in text decodes in its language's code page as iconv reads the same bytes.
TEST_F(QuarnGuiStrings, EveryTableDecodesAsIconvReadsIt) {
	// Each row gives a table's first entry and how many to check. The loop indexes from row
	// without any other bound, so count must not pass the table's end, and entries added beyond
	// count go unchecked. iconvName has to name the page that getDialogCodePage gives for the
	// language.
	const struct {
		Common::Language language;
		const Quarn::ResString *row;
		int count;
		const char *iconvName;
	} tables[] = {
	    {Common::kLangEnglish, Quarn::kEnglishStrings, 6, "CP850"},
	    {Common::kLangFrench, Quarn::kFrenchStrings, 6, "CP850"},
	    {Common::kLangGerman, Quarn::kGermanStrings, 6, "CP850"},
	    {Common::kLangItalian, Quarn::kItalianStrings, 6, "CP850"},
	    {Common::kLangSpanish, Quarn::kSpanishStrings, 6, "CP850"},
	    {Common::kLangRussian, Quarn::kRussianStrings, 6, "CP866"},
	    {Common::kLangSwedish, Quarn::kSwedishStrings, 6, "CP850"},
	    {Common::kLangCatalan, Quarn::kCatalanStrings, 6, "CP850"},
	    {Common::kLangEnglish, Quarn::strMap2, 40, "CP850"},
	    {Common::kLangGerman, Quarn::kTentacleGerman, 6, "CP850"},
	    {Common::kLangSpanish, Quarn::kTentacleSpanish, 6, "CP850"},
	    {Common::kLangItalian, Quarn::kTentacleItalian, 6, "CP850"},
	    {Common::kLangJapanese, &Quarn::kV3QuitJapanese, 1, "CP932"},
	    {Common::kLangSpanish, &Quarn::kV3QuitSpanish, 1, "CP850"},
	    {Common::kLangEnglish, Quarn::string_map_table_v6, 39, "CP850"},
	};
	CjkTables cjk;
	ASSERT_TRUE(cjk.loaded);
	for (const auto &t : tables) {
		// The engine serves here only to give the code page of the row's language; its version has
		// no bearing on which table is read.
		QuarnEngine &vm = engine(5, t.language);
		for (int i = 0; i < t.count; ++i) {
			// Both sides get the same bytes: the engine's decoder directly, iconv through a file.
			const std::string bytes = t.row[i].string;
			SCOPED_TRACE(bytes);
			EXPECT_EQ(utf8(Common::String(bytes.c_str()).decode(vm.getDialogCodePage())),
			          iconvToUtf8(bytes, t.iconvName));
		}
	}
}

// In the bars \v is a plain segment and \f the one with the marker. Text speed has ten segments
// and runs backwards: 9 puts the marker at the Slow end. Roland volume has nine, with 127 at the
// High end.
TEST_F(QuarnGuiStrings, SlidersAndTheCheckedFormatter) {
	QuarnEngine &vm = engine(5, Common::kLangEnglish);
	const struct {
		int id, value;
		const char *text;
	} rows[] = {
	    {2, 9, "Text Speed   Slow  \f\v\v\v\v\v\v\v\v\v  Fast"},                     // the marker at the first segment
	    {27, 127, "Roland Volume    Low  \v\v\v\v\v\v\v\v\f  High"},                 // and at the ninth
	    {2, 300, "Text Speed   Slow  \f\v\v\v\v\v\v\v\v\v  Fast"},                   // kept in 0 to 9
	    {27, -5, "Roland Volume    Low  \f\v\v\v\v\v\v\v\v  High"},  {5, 3, "Save"}, // no bar: the text as it is
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.text);
		// Values out of range are clamped before the segment is chosen: 300 gives the same bar as
		// 9, and -5 puts the marker on the volume's first segment.
		EXPECT_EQ(vm.getSliderString(row.id, row.value), row.text);
	}
	// The call is told of 6 bytes out of 8: five characters and the zero fill places 0 to 5, and
	// the 'x' at place 6 shows that writing stopped there.
	char small[8];
	memset(small, 'x', sizeof(small));
	vm.getSliderString(2, 5, small, 6);
	EXPECT_STREQ(small, "Text ");
	EXPECT_EQ(small[6], 'x') << "nothing past the buffer";

	QuarnEngine &v2 = engine(2, Common::kLangEnglish);
	// Version 2 has no bar: the value is written as a number after the word. An id without a text
	// gives an empty string.
	EXPECT_EQ(v2.getSliderString(2, 4), "TextRate 4");
	EXPECT_EQ(v2.getSliderString(27, 4), "");

	using Quarn::formatGuiText;
	// Values are used up in order, each by a conversion of its own kind. One that finds no fitting
	// value is copied as it stands and uses none up, so in "%n%d" the 5 goes to %d.
	EXPECT_EQ(formatGuiText("Heap %dK, ems %dK", {12, 34}), "Heap 12K, ems 34K");
	EXPECT_EQ(formatGuiText("%s%s%n", {}), "%s%s%n") << "no values: every conversion stays";
	EXPECT_EQ(formatGuiText("%d and %s", {"text"}), "%d and text") << "a value of another kind waits for its own";
	EXPECT_EQ(formatGuiText("Saving '%s' %n%d", {"a", 5}), "Saving 'a' %n5");
	// A result holds at most 511 characters, the same limit as a banner's text.
	EXPECT_EQ(formatGuiText(std::string(600, 'a').c_str(), {}).size(), 511u);
}

class QuarnGuiControls : public testing::Test {
protected:
	QuarnEngine &engine(int version, byte id = Harness::kTestGameIdByte) {
		return withStrings(_h.createEngine(Harness::record(version, 0, Common::kPlatformDOS, 0, id)));
	}
	// Reads the system's screen, in screen coordinates, so it sees what has been copied out of the
	// virtual screens. The box test below reads the virtual screen itself instead.
	byte pixel(int x, int y) { return _h.system().screen()[(size_t)y * _h.system().screenWidth() + x]; }
	Harness _h;
};

TEST_F(QuarnGuiControls, TheTableTheHitTestAndTheColours) {
	QuarnEngine &vm = engine(5);
	// A left of -1 marks a control as absent; findGuiControlAt passes over such entries.
	for (auto &c : vm._guiControls)
		EXPECT_EQ(c.left, -1);
	// The arguments after the id are eight colours, then left, top, right and bottom. Right -20
	// from left 10 gives 30, and bottom -10 from top 20 gives 30.
	vm.setUpGuiControl(3, 1, 2, 3, 4, 5, 6, 7, 8, 10, 20, -20, -10, "Row", false, true);
	EXPECT_EQ(vm._guiControls[3].right, 30) << "a negative right is a width";
	EXPECT_EQ(vm._guiControls[3].bottom, 30);
	vm.setUpGuiControl(7, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 100, 100, "Panel", false, false);
	EXPECT_EQ(vm.findGuiControlAt(15, 25), 3) << "the lowest id of those that hold the point";
	EXPECT_EQ(vm.findGuiControlAt(50, 50), 7);
	vm._guiControls[3].left = -1;
	EXPECT_EQ(vm.findGuiControlAt(15, 25), 7) << "an absent control is not hit";
	// One column past the right edge of control 7; -1 means no control was hit.
	EXPECT_EQ(vm.findGuiControlAt(101, 50), -1);

	// Version 5 reads its string 21, and nothing past it.
	byte *table = vm._res->createResource(Quarn::rtString, 21, 3);
	// The string is three bytes long, so slot 2 is its last. Slots 3 and 25 lie past its end and
	// give 0 instead of whatever memory follows.
	table[0] = 9;
	table[1] = 8;
	table[2] = 7;
	EXPECT_EQ(vm.getBannerColor(2), 7);
	EXPECT_EQ(vm.getBannerColor(3), 0);
	EXPECT_EQ(vm.getBannerColor(25), 0);

	// Versions 0 to 4 in CGA, and the drafts screen's slots.
	QuarnEngine &v4 = engine(4);
	EXPECT_EQ(v4.getBannerColor(7), 1);
	EXPECT_EQ(v4.getBannerColor(13), 3);
	// Changed on the running engine: the colour is worked out at each call, so the next one
	// already gives the CGA value.
	v4._renderMode = Common::kRenderCGA;
	EXPECT_EQ(v4.getBannerColor(7), 3);
	EXPECT_EQ(v4.getBannerColor(13), 15);
	// Of these slots only 4 and 21 have a colour. Numbers outside the table, such as 40 and -3,
	// give 0 as well.
	for (int slot : {2, 4, 5, 21, 1, 19, 40, -3})
		EXPECT_EQ(v4.getBannerColor(slot), slot == 4 ? 7 : slot == 21 ? 14 : 0) << slot;

	// Version 6 without array 110.
	QuarnEngine &v6 = engine(6);
	EXPECT_EQ(v6.getBannerColor(25), 0);
}

TEST_F(QuarnGuiControls, FramedAndFlatBoxesInBothEdgeStyles) {
	for (int version : {5, 4}) {
		SCOPED_TRACE(version == 4 ? "rounded" : "line");
		QuarnEngine &vm = engine(version);
		Quarn::VirtScreen &main = vm._virtscr[Quarn::kRoomScreen];
		// Controls are placed in screen rows, while the virtual screen counts from its own top.
		// Hence y0 is added when placing and main.top taken off when reading.
		const int y0 = main.top;
		// Each colour is a different number, so a pixel tells which one drew it: 40 is the fill,
		// 42 the top edge, 43 the bottom, 44 the left, 45 the right and 47 the highlighted fill.
		// The last argument makes this box framed; the next one is flat.
		vm.setUpGuiControl(1, 40, 41, 42, 43, 44, 45, 46, 47, 20, y0 + 10, 60, y0 + 30, "", false, true);
		vm.setUpGuiControl(2, 50, 51, 52, 53, 54, 55, 56, 57, 100, y0 + 10, 140, y0 + 30, "", false, false);
		vm.drawGuiControl(1, false);
		vm.drawGuiControl(2, true);
		auto at = [&](int x, int y) { return *main.getPixels(x, y - main.top); };
		if (version == 5) {
			// The order of drawing shows at the corners, where edges overlap and the later one
			// wins. A change to that order alters these pixels though the box looks much the same.
			EXPECT_EQ(at(21, y0 + 10), 42) << "framed: the top edge";
			EXPECT_EQ(at(20, y0 + 10), 0) << "framed: the outer corner stays open";
			EXPECT_EQ(at(21, y0 + 11), 44) << "the inner frame closes it, its left side last";
			EXPECT_EQ(at(20, y0 + 20), 44);
			EXPECT_EQ(at(60, y0 + 20), 45);
			EXPECT_EQ(at(30, y0 + 30), 43);
			EXPECT_EQ(at(30, y0 + 20), 40) << "the fill";
			EXPECT_EQ(at(101, y0 + 10), 52) << "flat: the full sides";
			EXPECT_EQ(at(100, y0 + 10), 54) << "the left one drawn over the top one";
			EXPECT_EQ(at(120, y0 + 20), 57) << "highlighted fill";
		} else {
			EXPECT_EQ(at(22, y0 + 10), 42);
			EXPECT_EQ(at(21, y0 + 11), 42) << "the rounded corner pixel";
			EXPECT_EQ(at(21, y0 + 10), 0);
			EXPECT_EQ(at(60, y0 + 20), 42) << "every edge in the top colour";
			// Only the framed box takes the top colour all round. The flat one keeps its own
			// right-hand colour, 55, in this style too.
			EXPECT_EQ(at(140, y0 + 20), 55);
		}
	}
}

// The prompts and banners with the games' own interface switched on. A prompt waits inside its
// call, so a test queues its keys first and calls afterwards.
class QuarnBanners : public QuarnGuiControls {
protected:
	// Hides the base class's engine(), so that the banner tests built on it get the flag without
	// setting it.
	QuarnEngine &engine(int version) {
		QuarnEngine &vm = QuarnGuiControls::engine(version);
		vm._useOriginalGUI = true;
		return vm;
	}
	void pressKey(Common::KeyState k) {
		Common::Event event;
		event.type = Common::EVENT_KEYDOWN;
		event.kbd = k;
		// _keyPressed holds a single key. Without the gate a second key could replace the first
		// before the prompt had read it.
		_h.events().pushTyped(event);
		// The next key once the engine has taken this one.
		_h.events().setTypingGate([this] { return !_h.engine() || _h.engine()->_keyPressed.keycode == 0; });
	}
	// Slot i gets colour 100 + i, so a pixel's value gives away the slot it came from. The 31
	// bytes cover slots 0 to 30.
	void colours(QuarnEngine &vm) {
		byte *table = vm._res->createResource(Quarn::rtString, 21, 31);
		for (int i = 0; i < 31; ++i)
			table[i] = (byte)(100 + i);
	}
};

// The old-style banner of versions 3 and 4 puts its text into its own strip, which no row finds:
// the written v4_play's pause text shows there in the banner's colour, between its two lines.
TEST(QuarnOldStyleBanner, ItsTextIsDrawnIntoTheStrip) {
	QuarnTest::WrittenGame game(QuarnTest::exampleDescription("v4_play.txt"), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	QuarnEngine &vm = h.createEngine(game.record());
	ASSERT_EQ(h.runGame(10).getCode(), Common::kNoError);
	vm.showOldStyleBannerAndPause("Game paused", 12, 0);
	Quarn::VirtScreen &strip = vm._virtscr[Quarn::kBannerStrip];
	ASSERT_GT(strip.h, 2);
	int text = 0;
	// The first and last rows are left out because the strip's lines have the same colour and
	// would be counted as text.
	for (int y = 1; y < strip.h - 1; ++y)
		for (int x = 0; x < strip.w; ++x)
			text += *strip.getPixels(x, y) == 12 ? 1 : 0;
	EXPECT_GT(text, 20) << "the text's pixels between the strip's lines";
	EXPECT_EQ(*strip.getPixels(0, 0), 12) << "the top line";
}

TEST_F(QuarnBanners, TheBoxIsDrawnAndTakenAwayAsTheScreenWas) {
	QuarnEngine &vm = engine(5);
	colours(vm);
	Quarn::VirtScreen &main = vm._virtscr[Quarn::kRoomScreen];
	// Neighbouring pixels differ in this pattern, so a background put back one row or column off
	// changes the hash.
	for (int y = 0; y < main.h; ++y)
		for (int x = 0; x < main.w; ++x)
			*main.getPixels(x, y) = (byte)(x ^ y);
	// The pixels were written directly, so the rows must be marked as changed or the next call
	// would not copy them to the screen, and the hash would be of another picture.
	main.setDirtyRange(0, main.h);
	vm.drawDirtyScreenParts();
	const uint64_t before = _h.frameHash();

	const Common::KeyState none = vm.showBannerAndPause(0, 0, "Hi");
	EXPECT_EQ(none.keycode, Common::KEYCODE_INVALID) << "wait 0 returns at once";
	const int h = vm.getGuiFontHeight("");
	// A narrow text: the box of 100, x 106 to 214, rows 80 to 84 + the font's height.
	EXPECT_EQ(pixel(107, 80), 127) << "top edge";
	EXPECT_EQ(pixel(106, 81), 129) << "left edge";
	EXPECT_EQ(pixel(214, 81), 130) << "right edge";
	EXPECT_EQ(pixel(107, 84 + h), 128) << "bottom edge";
	EXPECT_EQ(pixel(105, 81), (byte)(105 ^ (81 - main.top))) << "the room beside it";
	EXPECT_EQ(pixel(215, 81), (byte)(215 ^ (81 - main.top)));
	EXPECT_NE(_h.frameHash(), before) << "wait 0 leaves the banner up";
	EXPECT_FALSE(vm._bannerSavedRows.empty());
	// This flag cannot tell whether a box is on the screen: it is false here although the banner
	// is up. The saved rows tell it, and they are kept until clearBanner has put them back.
	EXPECT_FALSE(vm._bannerShowing);

	vm.clearBanner();
	EXPECT_TRUE(vm._bannerSavedRows.empty());
	EXPECT_EQ(_h.frameHash(), before) << "the room as it was";

	// A waited banner ends with the key and leaves nothing behind; the text is cut at 511.
	pressKey(key('a', 'a'));
	const Common::KeyState k = vm.showBannerAndPause(0, -1, std::string(600, 'w').c_str());
	EXPECT_EQ(k.ascii, 'a');
	EXPECT_EQ(vm._lastBannerText.size(), 511u);
	EXPECT_EQ(_h.frameHash(), before);
	EXPECT_FALSE(vm.isPaused());
	// The banner's box uses control 0, which must be absent again afterwards or it could still be
	// hit or drawn.
	EXPECT_EQ(vm._guiControls[0].left, -1);
}

// A name or string is as long as its resource, so a banner's expansions may reach any length:
// the text is cut at 511 bytes, an escape or a number goes in whole or not at all, and the game
// goes on.
TEST_F(QuarnBanners, ExpansionsPastTheBannersLengthAreCut) {
	QuarnEngine &vm = engine(5);
	// String 257 needs more slots than the 50 that engine() allocates.
	vm._res->allocResTypeData(Quarn::rtString, 0, 300, Quarn::kResModeDynamic);
	colours(vm);
	byte *big = vm._res->createResource(Quarn::rtString, 257, 20001);
	ASSERT_NE(big, nullptr);
	memset(big, 'x', 20000);
	big[20000] = 0;
	// Seven digits, which the two rows with a number count on: 505 + 7 is 512 and too long, 504 +
	// 7 is 511 and just fits.
	vm._quarnVars[257] = 1234567;
	// Each escape is four bytes, 0xFF, 7 and the number 257 as 1, 1. Neither byte is zero, so the
	// text passes through c_str() whole. The loop stops at 508 bytes, 127 escapes, which would
	// expand to 2,540,000 characters.
	std::string everyString; // the longest string, as often as the banner's text can name it
	while (everyString.size() + 4 <= 511)
		everyString += "\xFF\x07\x01\x01";
	// Code 3 stays in the text as two bytes, so 509 + 2 fits and 510 + 2 does not. In that second
	// row the "b" is missing too: the expansion ends at the first piece that does not fit, and
	// does not go on to shorter ones.
	const struct {
		const char *name;
		std::string text, shown;
	} rows[] = {
	    {"strings", everyString, std::string(511, 'x')},
	    {"an escape that fits", std::string(509, 'a') + "\xFF\x03", std::string(509, 'a') + "\xFF\x03"},
	    {"an escape that does not", std::string(510, 'a') + "\xFF\x03" + "b", std::string(510, 'a')},
	    {"a number that does not", std::string(505, 'a') + "\xFF\x04\x01\x01", std::string(505, 'a')},
	    {"a number that fits", std::string(504, 'a') + "\xFF\x04\x01\x01", std::string(504, 'a') + "1234567"},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		EXPECT_EQ(vm.expandGuiMessage(r.text.c_str()).c_str(), r.shown);
	}
	vm.showBannerAndPause(0, 0, everyString.c_str());
	EXPECT_EQ(vm._lastBannerText, std::string(511, 'x').c_str());
	vm.clearBanner();
}

// Through a game's charset: the string printer holds 270 bytes, the banner 511 and a label
// 512; both are drawn cut, and the game goes on.
TEST_F(QuarnBanners, TextsLongerThanThePrinterTakesAreDrawnCut) {
	QuarnTest::WrittenGame game(QuarnTest::exampleDescription("v5_banner.txt"), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	QuarnEngine &vm = _h.createEngine(game.record());
	ASSERT_EQ(_h.runGame(30).getCode(), Common::kNoError);
	// Without a charset the printer would not be put to the test, so the game has to have run far
	// enough to load one.
	ASSERT_NE(vm._charset, nullptr);
	// This engine comes straight from the harness and not from engine(), so the flag has to be set
	// here.
	vm._useOriginalGUI = true;
	vm.showBannerAndPause(0, 0, std::string(600, 'w').c_str());
	EXPECT_EQ(vm._lastBannerText.size(), 511u);
	vm.clearBanner();
	// 267 letters and a four-byte escape make 271, one more than the printer holds, so the cut
	// falls inside the escape. These drawing calls have no expectation after them: they pass by
	// returning.
	const std::string codeAtTheCut = std::string(267, 'a') + "\xFF\x0A\x01\x01";
	vm.setUpGuiControl(5, 1, 2, 3, 4, 5, 6, 7, 8, 0, 20, 319, 40, codeAtTheCut.c_str(), false, true);
	vm.drawGuiControl(5, false);
	vm.setUpGuiControl(6, 1, 2, 3, 4, 5, 6, 7, 8, 0, 20, 319, 40, std::string(512, 'L').c_str(), false, true);
	vm.drawGuiControl(6, false);
}

TEST_F(QuarnBanners, TypingIntoABanner) {
	QuarnEngine &vm = engine(5);
	colours(vm);
	Common::String text;
	// With a limit of 4, a to d are taken and e and f dropped. Backspace then removes the d, which
	// leaves "abc".
	for (char c : std::string("abcdef"))
		pressKey(key(c, c));
	pressKey(key(Common::KEYCODE_BACKSPACE, 8));
	pressKey(key(Common::KEYCODE_F1, 315)); // no character: ignored
	pressKey(key(Common::KEYCODE_RETURN, 13));
	EXPECT_TRUE(vm.queryTextInBanner(0, "Name: ", text, 4));
	EXPECT_EQ(text, "abc") << "four at most, then one taken back";
	EXPECT_EQ(vm._lastBannerText, "Name: abc");

	// text still holds "abc" from the call before, yet Return counts as nothing typed: each call
	// starts from an empty line and not from what the caller's string holds. The banner "Name: z"
	// below shows the same.
	pressKey(key(Common::KEYCODE_RETURN, 13));
	EXPECT_FALSE(vm.queryTextInBanner(0, "Name: ", text, 4)) << "Return on nothing";
	pressKey(key('z', 'z'));
	pressKey(key(Common::KEYCODE_ESCAPE, 27));
	EXPECT_FALSE(vm.queryTextInBanner(0, "Name: ", text, 4));
	EXPECT_EQ(vm._lastBannerText, "Name: z");
}

TEST_F(QuarnBanners, TheQuitQuestion) {
	// An answer with code 0 queues no key; it stands in the rows where no question may be asked.
	// The modifiers matter: Ctrl+c means yes, Ctrl+Shift+c does not.
	const struct {
		const char *name;
		bool confirm, chained, toLauncher;
		Common::KeyState answer;
		bool quits;
		const char *commandLine = nullptr; // "confirm_exit" given for this run, over the target's
	} rows[] = {
	    {"y", true, false, false, key('y', 'y'), true},
	    {"Y", true, false, false, key('y', 'Y', Common::KBD_SHIFT), true},
	    {"Ctrl+c", true, false, false, key('c', 3, Common::KBD_CTRL), true},
	    {"Alt+x", true, false, false, key('x', 'x', Common::KBD_ALT), true},
	    {"n", true, false, false, key('n', 'n'), false},
	    {"Ctrl+Shift+c", true, false, false, key('c', 3, Common::KBD_CTRL | Common::KBD_SHIFT), false},
	    {"confirm_exit off", false, false, false, key(0, 0), true},
	    {"a chained game waits", true, true, false, key(0, 0), true},
	    {"to the launcher", true, false, true, key('y', 'y'), true},
	    {"on for this run only", true, false, false, key('n', 'n'), false, "true"},
	    {"off for this run only", false, false, false, key(0, 0), true, "false"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		QuarnEngine &vm = engine(5);
		colours(vm);
		// The rows share one harness, so a quit or a return to the launcher left by one row would
		// otherwise pass for the next row's result.
		_h.events().clear();
		_h.events().resetQuit();
		_h.events().resetReturnToLauncher();
		if (row.commandLine) {
			// The stored setting is made the opposite of what the row expects, so the result can
			// only come from the value given for the run.
			ConfMan.setBool("confirm_exit", !row.confirm);
			ConfMan.set("confirm_exit", row.commandLine, Common::ConfigManager::kTransientDomain);
		} else {
			ConfMan.setBool("confirm_exit", row.confirm);
		}
		if (row.chained)
			ChainedGamesMan.push("next");
		if (row.answer.keycode)
			pressKey(row.answer);
		// An empty text after the call is how the test knows that no question was shown, so an
		// earlier one must not linger.
		vm._lastBannerText.clear();
		vm.queryQuitPrompt(row.toLauncher);
		// Both are global and would change the rows that follow: a waiting game suppresses the
		// question, and the value for one run hides the stored setting.
		ChainedGamesMan.clear();
		ConfMan.removeKey("confirm_exit", Common::ConfigManager::kTransientDomain);
		const bool asked = row.confirm && !row.chained;
		EXPECT_EQ(!vm._lastBannerText.empty(), asked);
		if (asked)
			EXPECT_EQ(vm._lastBannerText, "Are you sure you want to quit? (y/n)") << "the yes key is not shown";
		EXPECT_EQ(vm._quitConfirmedByPrompt, row.quits);
		if (row.toLauncher)
			EXPECT_TRUE(_h.events().pending() > 0 || _h.events().shouldReturnToLauncher());
		else
			EXPECT_EQ(vm.shouldQuit(), row.quits);
	}
}

// Yes restarts after the game's own screen effect, run on a room that shows; no leaves the game.
TEST_F(QuarnBanners, TheRestartQuestionAndEachGamesEffect) {
	// The description supplies the data and the version, while id decides which game's effect
	// runs; so one small game serves several rows. Of effect, the check below only uses whether it
	// is zero.
	const struct {
		const char *name, *description;
		byte id;
		bool yes;
		int effect; // 0: no effect runs
	} rows[] = {
	    {"no", "v5_minimal.txt", Quarn::GID_MONKEY, false, 0},
	    {"indy3", "v3_256colors.txt", Quarn::GID_INDY3, true, 1},
	    {"zak", "v3_256colors.txt", Quarn::GID_ZAK, true, 1},
	    {"loom version 3", "v3_old.txt", Quarn::GID_LOOM, true, 0},
	    {"monkey EGA", "v4_minimal.txt", Quarn::GID_MONKEY_EGA, true, 128},
	    {"loom version 4", "v4_minimal.txt", Quarn::GID_LOOM, true, 134},
	    {"pass", "v5_minimal.txt", Quarn::GID_PASS, true, 129},
	    {"marlock", "v5_minimal.txt", Quarn::GID_DEMAKE, true, 129},
	    {"monkey", "v5_minimal.txt", Quarn::GID_MONKEY, true, 134},
	    {"tentacle", "v5_minimal.txt", Quarn::GID_TENTACLE, true, 134},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		QuarnTest::WrittenGame game(QuarnTest::exampleDescription(row.description));
		ASSERT_TRUE(game.ok()) << game.error();
		Quarn::DetectorResult record = game.record();
		// Replaced before the engine is created, as the engine is built from this record.
		record.game.id = row.id;
		QuarnEngine &vm = withStrings(_h.createEngine(record));
		vm.setupQuarnVars(); // a restart resets every role the game has
		vm._useOriginalGUI = true;
		// A number to recognise: it is still 7 after "no", and no longer 7 once a restart has
		// reset the engine.
		vm._currentRoom = 7;
		vm._screenEffectFlag = true; // the room is on screen
		// The room's picture on the screen: colour 5 to its last row.
		Quarn::VirtScreen &room = vm._virtscr[Quarn::kRoomScreen];
		memset(room.getPixels(0, 0), 5, (size_t)room.pitch * room.h);
		room.setDirtyRange(0, room.h);
		vm.drawDirtyScreenParts();
		// Column 4 of the room's last row. It is colour 5 before the question, so a 0 there
		// afterwards comes from an effect that reached the bottom of the room.
		const size_t below = (size_t)(room.top + room.h - 1) * _h.system().screenWidth() + 4;
		ASSERT_EQ(_h.system().screen()[below], 5);
		pressKey(row.yes ? key('y', 'y') : key('n', 'n'));
		vm.queryRestartPrompt();
		EXPECT_EQ(vm._lastBannerText, "Are you sure you want to restart? (y/n)");
		EXPECT_EQ(vm._currentRoom == 7, !row.yes) << "yes restarts";
		EXPECT_EQ(_h.system().screen()[below], row.effect ? 0 : 5) << "the effect blanks the room before the restart";
	}
}

// Game data is not to be relied on for length, content or position. The drawing calls here have no
// expectations of their own and pass by returning.
TEST_F(QuarnBanners, BadGameDataDrawsWithoutHarm) {
	QuarnEngine &vm = engine(5);
	byte *shortTable = vm._res->createResource(Quarn::rtString, 21, 3);
	shortTable[0] = shortTable[1] = shortTable[2] = 1;
	byte *format = vm._res->createResource(Quarn::rtString, 17, 7);
	// Seven bytes are the six characters and their zero. The text must reach the banner unchanged:
	// used as a format, it would read arguments that nobody passed.
	memcpy(format, "%s%s%n", 7);
	EXPECT_EQ(vm.getGUIString(14), "%s%s%n");
	vm.showBannerAndPause(0, 0, vm.getGUIString(14).c_str());
	EXPECT_EQ(vm._lastBannerText, "%s%s%n");
	vm.clearBanner();
	vm.setUpGuiControl(5, 1, 2, 3, 4, 5, 6, 7, 8, 0, 20, 319, 40, std::string(600, 'L').c_str(), false, true);
	vm._guiMenuState = 1;
	// With the menu up and this control selected, the label of 600 characters is drawn as the
	// chosen slot's.
	vm._selectedSlotControl = 5;
	vm.drawGuiControl(5, false);
	// The box reaches past the screen on all four sides, so the drawing has to clip it.
	vm.setUpGuiControl(6, 1, 2, 3, 4, 5, 6, 7, 8, -500, -500, 2000, 2000, "", false, true);
	vm.drawGuiControl(6, true);

	QuarnEngine &v2 = engine(2);
	const std::string signs(1000, '@');
	v2.printMessageAndWait(signs.c_str(), 0, 0, true);
	EXPECT_FALSE(v2._bannerShowing);
}

// A damaged game string with a name escape whose variable is indexed (bit 0x2000): in the
// banners no instruction's operands follow the text, so the index word is not read from any
// code. The fuzz input's form: every game string is that escape.
TEST(QuarnBannersOfDamagedStrings, AnIndexedVariableReadsNoCodeAndTakesIndexZero) {
	QuarnTest::ScriptRig rig(5);
	QuarnEngine &vm = rig.vm();
	vm._res->allocResTypeData(Quarn::rtString, 0, 40, Quarn::kResModeDynamic);
	// After '<' come 0xFF and 6, the name escape, then the variable's number with its low byte
	// first: 5 and 0x20 make 0x2005, which is variable 5 with the index bit 0x2000 set.
	const byte text[] = {'<', 0xFF, 0x06, 0x05, 0x20, '>', 0};
	for (int n = 1; n <= 30; ++n) {
		// String 21 is the colour table and not a text, so it is left out.
		if (n == 21)
			continue;
		byte *p = vm._res->createResource(Quarn::rtString, (Quarn::ResId)n, sizeof(text));
		memcpy(p, text, sizeof(text));
	}
	vm._quarnVars[5] = 0; // the name of nothing
	rig.setScript(1, "move V100, 7\nstopObjectCode");

	// The second round stays in the script that it enters, so the round outside any script has to
	// come first.
	for (bool scriptRunning : {false, true}) {
		SCOPED_TRACE(scriptRunning ? "during a script" : "outside any script");
		if (scriptRunning)
			rig.enterScript(1);
		const byte *pointer = vm._scriptPointer;
		// The harness gathers warnings over both rounds; the count taken here marks off this
		// round's own.
		const size_t warningsBefore = rig.harness().warnings().size();
		std::string banner, prompt;
		const std::string fatal = rig.expectFatal([&] {
			// Index 14 reads string 17 and index 4, further down, string 6. Both are among the
			// damaged ones.
			vm.showBannerAndPause(0, 0, vm.getGUIString(14).c_str());
			banner = vm._lastBannerText.c_str();
			vm.clearBanner();
			// The quit and restart prompts' and the sliders' expansion.
			prompt = vm.expandGuiMessage(vm.getGUIString(4).c_str()).c_str();
		});
		EXPECT_EQ(fatal, "");
		// Variable 5 is 0 and names nothing, so the escape leaves no character, and the text goes
		// on after its four bytes with '>'.
		EXPECT_EQ(banner, "<>");
		EXPECT_EQ(prompt, "<>");
		EXPECT_EQ(vm._scriptPointer, pointer) << "the running script's code is not read";
		const std::vector<std::string> warnings = rig.harness().warnings();
		// At least one warning from the banner and one from the direct expansion. The count is
		// checked first because a test of each element would also pass on an empty list.
		ASSERT_GE(warnings.size(), warningsBefore + 2);
		EXPECT_THAT(std::vector<std::string>(warnings.begin() + (long)warningsBefore, warnings.end()),
		            testing::Each(std::string("Variable 5 is indexed where no instruction is read; index 0 is taken")));
	}
	// A script's own text still takes its index word from the code.
	EXPECT_FALSE(vm._messageCutWhenFull);
}

} // namespace
