#ifndef QUARN_TESTGAME_MAC_APPLICATION_H
#define QUARN_TESTGAME_MAC_APPLICATION_H

// The Macintosh releases read their menus, interface strings, cursor, dialogs and fonts from the
// resource fork of their executable ("Monkey Island", "Loom", ...). For features=mac_executable
// the writer puts one beside the game, as MacBinary; macfont= names a BDF file whose glyphs
// become the game's own font family (a FOND and its NFNT), named as the game's short name.

#include "bytes.h"
#include "game.h"
#include "mac_resources.h"
#include "writer.h"

#include <string>
#include <vector>

namespace testgame {

// The writer's own: not a flag of the engine's games.
const uint32_t kFeatureMacExecutable = 0x40000000;

// A BDF font as far as an NFNT holds it: codes 0x20-0x7E (the same in Mac Roman).
struct BdfGlyph {
	int advance = 0;
	int width = 0, height = 0, xOffset = 0, yOffset = 0;
	std::vector<std::vector<uint8_t>> rows; // 0 or 1 a pixel, top row first
};
struct BdfFont {
	int size = 0, ascent = 0, descent = 0;
	std::map<int, BdfGlyph> glyphs;
};
bool parseBdf(const std::string &text, BdfFont &font, std::string &error);

// An NFNT of 1 bit a pixel without optional tables, and a FOND listing NFNTs by (size, style, id).
std::string nfntResource(const BdfFont &font);
std::string fondResource(int familyId, const std::vector<std::vector<int>> &entries, int ascent, int descent,
                         int widMax);

// A MacBinary II file holding only a resource fork.
std::string macBinary(const std::string &name, const std::string &fork, const char *type, const char *creator);

// The executable of a game with the version-6 interface (Sam & Max, Day of the Tentacle, Fate of
// Atlantis in its container), which has no STRS; false for other games.
bool macV6ExecutableName(const GameInfo &info, std::string &name);

// The "ABOUT" file of those games: 256 palette entries of red, green and blue, then 299 rows of
// 480 pixels. The last all-black entry (255) is the colour around the picture.
const int kMacAboutWidth = 480, kMacAboutHeight = 299;
std::vector<uint8_t> macAboutScreen();
// The "ABOUT" file of macabout=: a PPM of 480 x 299 pixels and at most 256 colours, its colours
// the palette's first entries in the order they first appear (the rest black).
bool macAboutFrom(const Picture &pic, std::vector<uint8_t> &about, std::string &error);

// The picture of `macpict ID file=`: a PBM gives white (0) and black (1), a PGM its values as
// entries of a grey ramp (entry n grey n), a PPM its colours (at most 256) in the order they
// first appear. At most 4096 pixels a side, a PICT's limit here.
bool macPictureFrom(const Picture &pic, bool bitmap, MacPicture &out, std::string &error);

// The sampled instruments of the Macintosh iMUSE releases, tones of 8-bit samples at 22050 Hz on
// base note 69: sample 100 of 441 Hz and 101 of 882 Hz. Monkey Island 2 keeps them as 'snd '
// 999 and 1000 (both 441 Hz) in "iMUSE Setups"; the container releases in "Instruments", mapped
// by the executable's 'INST' 0 (100, notes 72 to 127 on 101). Loom's and Monkey Island's
// executables hold 'snd ' instruments of 441 Hz for their note scores.
const int kMacToneRate = 22050;
// True for the games whose container holds "ABOUT" and "Instruments".
bool macHasInstrumentsFile(const GameInfo &info);
std::vector<uint8_t> macInstrumentsFile();
std::string macSetupsFork();

// The executable's name for this game and the layout of its STRS resource ("skip 93 Z; 1 P; ..."
// with its exact size); false for games whose release has none.
bool macExecutableLayout(const GameInfo &info, std::string &name, std::string &layout, size_t &size);
// The rows of such a layout; false on a layout the reader does not know.
bool strsRows(const std::string &layout, std::vector<StrsRow> &rows);

// The interface strings the writer puts into an executable, by string id.
std::map<int, std::string> macInterfaceTexts(const GameInfo &info);

// The resources of the game's executable (font from bdf when it is not empty; the PICTs of
// info.macPicts in place of the writer's own). The version-3 games add their dialogs: Options
// (DLOG/DITL 1000, the text-speed slider of PICT 4 and 5 at items 4 and 5, Loom's quality slider
// of PICT 8 and 9 at items 8 and 9); Indy3's IQ points (1001, 1002), Save (3998, 3999) and Open
// (4000, 4001) and the About box's sprites (PICT 2000); Loom's About pictures (PICT 5000, 5001)
// and its cursor (CURS 1000).
std::vector<MacResource> macExecutableResources(const GameInfo &info, const std::string &bdf);

// Adds the executable to out's files; false with a message when the game has none.
bool addMacExecutable(const GameInfo &info, Output &out, std::string &error);

} // namespace testgame

#endif
