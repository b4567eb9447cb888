#ifndef TEST_QUARN_ENGINE_GFX_TEXT_RIG_H
#define TEST_QUARN_ENGINE_GFX_TEXT_RIG_H

// A written game started and standing in its room 1, so that its charsets and the room's
// palette are the engine's. A line of text drawn through the charset renderer into the verb
// band comes back as an RGB picture, to hold against the reference renderer's text goldens:
//
//   TextRig rig(charsetCasesPath());
//   ASSERT_EQ(rig.start(), "");
//   RGBPicture got = rig.line(2, "Ab", 5, 0, 12);

#include "../resource_game.h"
#include "engines/quarn/gfx/charset.h"
#include "ppm.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace QuarnTest {

inline std::string readTextFile(const std::string &path) {
	std::ifstream in(path);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string v5PlayPath() {
	return std::string(QUARN_TESTGAME_GAMES_DIR) + "/v5_play.txt";
}
inline std::string charsetCasesPath() {
	return std::string(VANTREL_TEST_DATA_DIR) + "/quarn/engine/data/charset_cases.txt";
}
// A golden of test/fixtures/quarn/SET.
inline std::string goldenPath(const std::string &set, const std::string &file) {
	return std::string(VANTREL_TEST_DATA_DIR) + "/fixtures/quarn/" + set + "/" + file;
}

// The v5_play game with a boot script of the instructions that run today: the charset, the
// three verbs in the verb band and the player's input, then room 1.
inline std::string v5PlayWithBuiltBoot() {
	std::string text = readTextFile(v5PlayPath());
	const std::string head = "script 1 room=1 asm{";
	const size_t from = text.find(head);
	const size_t to = from == std::string::npos ? from : text.find("\n}\n", from);
	if (to == std::string::npos)
		return "";
	const std::string verb = ", sub:3, B:25, sub:4, B:26, sub:16, B:27, sub:6, end\n";
	const std::string boot = head +
	                         "\n"
	                         "    move V1, 1\n"
	                         "    move V32, 2\n"
	                         "    move V33, 3\n"
	                         "    move V101, 20\n"
	                         "    cursorCommand sub:13, B:1\n"
	                         "    cursorCommand sub:1\n"
	                         "    cursorCommand sub:3\n"
	                         "    verbOps 20, sub:9, sub:2, s:\"Walk to\", sub:5, W:8, W:166" +
	                         verb + "    verbOps 21, sub:9, sub:2, s:\"Pick up\", sub:5, W:88, W:166" + verb +
	                         "    verbOps 22, sub:9, sub:2, s:\"Look at\", sub:5, W:168, W:166" + verb +
	                         "    loadRoom 1\n"
	                         "    stopObjectCode";
	return text.replace(from, to - from, boot);
}

// The v2_pictures game whose boot script makes the verb "Open" in verb slot 0, at column 2 of
// text row 19, once it stands in room 1; kV2VerbLeft and kV2VerbTop are its place on the screen.
const int kV2VerbLeft = 16, kV2VerbTop = 152;
inline std::string v2PicturesWithAVerb() {
	std::string text = readTextFile(std::string(QUARN_TESTGAME_GAMES_DIR) + "/v2_pictures.txt");
	const std::string load = "    loadRoom 1\n";
	const size_t at = text.find(load);
	if (at == std::string::npos)
		return "";
	return text.insert(at + load.size(), "    verbOps b:9, b:2, b:19, B:0, b:0, s:\"Open\"\n");
}

// The same game with a sentence line: the verb "Use" (verb 10, slot 1) with the chest for both
// objects and preposition 2, drawn by the script (with the user state that shows it) at the top
// of the verb band, screen row kV2SentenceTop.
const int kV2SentenceTop = 144;
inline std::string v2PicturesWithASentence() {
	std::string text = v2PicturesWithAVerb();
	const std::string verb = "s:\"Open\"\n";
	const size_t at = text.find(verb);
	if (at == std::string::npos)
		return "";
	return text.insert(at + verb.size(), "    verbOps b:10, b:8, b:19, B:1, b:0, s:\"Use\"\n"
	                                     "    move V26, 10\n    move V27, 40\n    move V28, 40\n    move V29, 2\n"
	                                     "    cursorCommand 0x2400\n    drawSentence\n");
}

// The v2_pictures game with its verb, played by clicks: the verbs, the player's input (and with
// it the cursor) and the sentence line on, and an input script (script 4) that builds the
// sentence: a verb click makes the clicked verb the sentence's, alone; a click in the room makes
// the object there its object. kV2ChestX/Y: a screen pixel of the chest.
const int kV2ChestX = 72, kV2ChestY = 16 + 56;
inline std::string v2PicturesPlayedByClicks() {
	std::string text = v2PicturesWithAVerb();
	const std::string verb = "s:\"Open\"\n";
	const std::string input = "script 4 asm{ stopObjectCode }\n";
	const size_t at = text.find(verb), script = text.find(input);
	if (at == std::string::npos || script == std::string::npos)
		return "";
	// V32 the click's area, V33 its verb, V30 and V31 the mouse in the room's units; V26 and V27
	// the sentence's verb and object.
	text.replace(script, input.size(),
	             "script 4 asm{\n"
	             "    isEqual V32, 1, room\n"
	             "    move V26, V33\n"
	             "    move V27, 0\n"
	             "    jumpRelative show\n"
	             "  room:\n"
	             "    isEqual V32, 2, done\n"
	             "    findObject V27, V30, V31\n"
	             "  show:\n"
	             "    drawSentence\n"
	             "  done:\n"
	             "    stopObjectCode\n"
	             "}\n");
	return text.insert(at + verb.size(), "    cursorCommand 0xB600\n");
}

class TextRig {
public:
	explicit TextRig(const std::string &path) : game(readTextFile(path), path.substr(0, path.find_last_of('/'))) {}
	// A description given as text, its pictures read from dir.
	TextRig(const std::string &text, const std::string &dir) : game(text, dir) {}

	// "" once the game has started and stands in room 1. asDescribed: with the game id and
	// language of the description, where the harness's record otherwise has its own.
	std::string start(bool asDescribed = false) {
		if (!game.ok())
			return game.error();
		Quarn::DetectorResult record = game.record();
		if (asDescribed) {
			record.game.id = (byte)game.info.id;
			record.language = Common::parseLanguage(game.info.language.c_str());
		}
		vm = &h.createEngine(record);
		if (vm->init().getCode() != Common::kNoError)
			return "the game does not start";
		vm->startScene(1, nullptr, 0);
		return "";
	}

	// The renderer ready to draw charset in colour from the verb band's top left, the band
	// filled with background; characters past width are not drawn.
	Quarn::CharsetRenderer &pen(int charset, int color, int background, int width) {
		Quarn::QuarnEngine &v = *vm;
		v.useCharset(charset);
		Quarn::CharsetRenderer &cs = *v._charset;
		cs.setCurID(charset);
		Quarn::VirtScreen &band = v._virtscr[Quarn::kLowerBand];
		memset(band.pixels, background, (size_t)band.pitch * band.h);
		cs._top = band.top;
		cs._left = cs._startLeft = 0;
		cs._right = width - 1;
		cs._firstChar = true;
		cs._disableOffsX = false;
		cs.setColor((byte)color);
		return cs;
	}

	// The band's top left, width pixels by the font's height, through the game palette.
	RGBPicture picture(int width) {
		Quarn::QuarnEngine &v = *vm;
		const Quarn::VirtScreen &band = v._virtscr[Quarn::kLowerBand];
		RGBPicture p;
		p.width = width;
		p.height = v._charset->getFontHeight();
		for (int y = 0; y < p.height; ++y)
			for (int x = 0; x < width; ++x) {
				const byte index = ((const byte *)band.pixels)[y * band.pitch + x];
				p.rgb.insert(p.rgb.end(), v._currentPalette + 3 * index, v._currentPalette + 3 * index + 3);
			}
		return p;
	}

	RGBPicture line(int charset, const std::string &text, int color, int background, int width) {
		Quarn::CharsetRenderer &cs = pen(charset, color, background, width);
		for (unsigned char c : text)
			cs.printChar(c, true);
		return picture(width);
	}

	Harness h;
	WrittenGame game;
	Quarn::QuarnEngine *vm = nullptr;
};

} // namespace QuarnTest

#endif
