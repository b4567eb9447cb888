// The model of a test game as its description gives it, before any layout is chosen.
#ifndef QUARN_TESTGAME_GAME_H
#define QUARN_TESTGAME_GAME_H

#include "amiga_banks.h"
#include "boxes.h"
#include "picture.h"

#include "bytes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testgame {

// First failure wins: every stage stops at the first error and reports its line.
struct Diag {
	std::string message;
	int line = 0;
	bool failed() const { return !message.empty(); }
	bool fail(int atLine, const std::string &text) {
		if (message.empty()) {
			line = atLine;
			message = text;
		}
		return false;
	}
	std::string text() const { return line > 0 ? "line " + std::to_string(line) + ": " + message : message; }
};

// A payload as written: raw bytes, or script source assembled once the game's version is known.
struct Payload {
	bool present = false;
	bool isAsm = false;
	std::string source; // asm text
	int line = 0;       // line where the payload starts
	Bytes bytes;        // raw bytes, or the assembled code
};

// A picture drawn as strips: a room image or one state of an object.
struct ImageSpec {
	bool present = false;
	int line = 0;
	std::string picture;
	std::vector<int> codecs;          // one a strip, the list repeating across the image
	std::vector<std::string> zplanes; // ZP01, ZP02, ...
};

struct CycleSpec {
	int number = 0, rate = 0, flags = 0, start = 0, end = 0;
	int line = 0;
};

struct CelSpec {
	int limb = 0, cel = 0;
	std::string picture;
	int x = 0, y = 0, moveX = 0, moveY = 0;
	int line = 0;
};

struct AnimLimb {
	bool off = false, hold = false;
	int start = 0, count = 0;
};

struct AnimSpec {
	int number = 0;
	std::map<int, AnimLimb> limbs;
	int line = 0;
};

// A version-0 cel: a picture of 2-bit pixel values, each two screen pixels wide.
struct V0CelSpec {
	int cel = 0;
	std::string picture;
	int x = 0, y = 0, moveX = 0, moveY = 0;
	int line = 0;
};

// An AKOS cel: its picture, offsets and moves.
struct AkosCelSpec {
	int cel = 0;
	std::string picture;
	int x = 0, y = 0, moveX = 0, moveY = 0;
	int line = 0;
};

// A word of a limb program as written: a cel number, a label definition, a command code or a
// typed operand; assembled once every label is known.
struct AkosWord {
	std::string text;
	int line = 0;
};

// A limb of an AKOS animation: its kind (1 off, 2 loop, 3 hold, 4 freeze, 5 unfreeze, 6 always
// run, 7 constant, 8 delta) and, for the running kinds, its program label and length in bytes
// (-1: up to the label's last code).
struct AkosLimbSpec {
	int kind = 1;
	std::string label;
	int length = -1;
};

struct AkosAnimSpec {
	int number = 0;
	std::map<int, AkosLimbSpec> limbs;
	int line = 0;
};

// The AKOS parts of a costume (an HE game's costume from parts).
struct AkosSpec {
	int codec = 1;
	bool eightDirections = false;
	std::vector<AkosCelSpec> cels;
	std::vector<AkosWord> program;                           // AKSQ, the sequences in turn
	std::vector<std::pair<std::string, int>> sequenceStarts; // a sequence's label and its first word
	std::vector<AkosAnimSpec> anims;
	std::vector<uint32_t> conditions; // AKCT
	std::vector<std::string> jumps;   // AKFO: labels
	int jumpsLine = 0;
	// AKST: a sequence's label and the byte offset of its condition words in AKCT.
	struct SequenceRef {
		std::string label;
		uint32_t first = 0, second = 0;
		int line = 0;
	};
	std::vector<SequenceRef> conditionStarts;
	// AKSF: a sequence's label, its jump-table offset and count.
	std::vector<SequenceRef> jumpTables;
	std::vector<uint8_t> rgbs; // RGBS: a red, green and blue byte per colour
};

// A classic costume given by its parts instead of its bytes.
struct CostumeSpec {
	bool present = false;
	int line = 0;
	int format = 0x58;
	bool mirror = false;
	std::vector<int> colours;
	std::vector<CelSpec> cels;
	Bytes commands;
	std::vector<AnimSpec> anims;
	// Version 0: the cels, each limb's frame sequences (cel numbers by sequence number) and the
	// commands' eight limb bytes.
	std::vector<V0CelSpec> v0Cels;
	std::map<int, std::map<int, std::vector<int>>> v0Sequences;
	std::map<int, std::vector<int>> v0Commands;
	bool isV0() const { return !v0Cels.empty() || !v0Sequences.empty() || !v0Commands.empty(); }
	// format=akos: an AKOS costume of an HE game.
	bool akos = false;
	AkosSpec akosParts;
};

struct GlyphSpec {
	int code = 0;
	std::string picture;
	int x = 0, y = 0;
	int line = 0;
};

// A classic charset given by its glyphs.
struct CharsetSpec {
	bool present = false;
	int line = 0;
	int bpp = 1, height = 8;
	std::vector<int> colours; // map entries 1 to 15
	std::vector<GlyphSpec> glyphs;
};

struct Verb {
	int verb = 0;
	Payload code;
	int line = 0;
};

struct Object {
	int id = 0;
	int line = 0;
	int x = 0, y = 0, width = 8, height = 8;
	int walkX = 0, walkY = 0, dir = 0;
	int parent = 0, parentState = 0;
	int state = 0, owner = 15;
	uint32_t classes = 0;
	int preposition = 0;
	std::string name;
	std::vector<Verb> verbs;
	Payload image;
	std::map<int, ImageSpec> states; // IMnn by state
};

struct LocalScript {
	int number = 0;
	Payload code;
	int line = 0;
};

struct RawBlock {
	std::string tag;
	Payload data;
	int line = 0;
};

struct Room {
	int number = 0;
	int line = 0;
	std::string name;
	int disk = 1;
	int width = 320, height = 144;
	Payload palette, boxes, boxMatrix, image, entry, exit, scale, cycle;
	std::vector<LocalScript> locals;
	std::vector<Object> objects;
	std::vector<RawBlock> blocks;
	std::vector<int> sounds, scripts; // resources listed in a flat room header (versions 1 and 2)
	ImageSpec picture;                // the room image from a picture
	bool paletteFromFile = false;     // the palette's bytes are a file's entries, not the block's bytes
	int transparent = -1;             // TRNS
	std::vector<CycleSpec> cycles;
	std::vector<Box> boxList;
};

enum ResKind { kResScript, kResSound, kResCostume, kResCharset, kResKindCount };

struct Resource {
	ResKind kind = kResScript;
	int number = 0;
	int room = 0;
	int line = 0;
	Payload data;
	Payload adlib;   // a sound's AdLib part, written after it in the old bundle
	Payload speaker; // a small-header sound's PC-speaker part (WA): the bytes after its header
	CostumeSpec costume;
	CharsetSpec charset;
};

struct Array {
	int var = 0, dim1 = 0, dim2 = 0, type = 0;
	int line = 0;
};

enum DamageKind {
	kDamageSetSize,
	kDamageZeroLength,
	kDamageTruncate,
	kDamageInsert,
	kDamageDropRoom,
	kDamageSwapTag,
	kDamageNoXor,
	kDamageAllow,
	kDamageSignature, // the disk image's signature
	kDamageTrack,     // a room's track byte in the disk image's index
	kDamageSector,    // a room's sector byte
	kDamageByte,      // one byte of a file
	kDamageStripOffset,
	kDamageTruncStrip,
	kDamageCodec,
	kDamageZPlaneTable,
	kDamageCelOffset,
	kDamageBoxCount
};

struct Damage {
	DamageKind kind = kDamageSetSize;
	int line = 0;
	std::string selector; // block selector or file name
	std::string tag;      // new tag for a swap, check name for allow
	int64_t value = 0;    // size, length, offset or room
	int disk = 0;
	Bytes data;
	int64_t args[3] = {-1, -1, -1}; // picture damage: strip, limb, cel, count ...
};

// A picture of a Macintosh executable's PICT: one byte a pixel, indexes into the palette's
// three-byte entries.
struct MacPicture {
	int width = 0, height = 0;
	std::vector<uint8_t> pixels, palette;
};

struct GameInfo {
	std::string gameid = "testgame";
	int id = 18;
	int version = 5;
	int heversion = 0;
	std::string platform = "pc";
	std::string language = "en";
	uint32_t features = 0;
	std::string pattern;
	std::string method = "kGenDiskNumber";
	// With mac_container: the container's name; the pattern then names its members.
	std::string container;
	// The CD releases (Monkey Island 1 and Loom of versions 5 and 4) get a ripped "track1.wav"
	// beside them, without which the program warns at start-up; cdtracks=none writes none.
	bool cdTracks = true;
	// With mac_executable: the BDF text of macfont=, the game's own font in the executable.
	std::string macFont;
	// With mac_executable: the pictures of `macpict ID file=`, in place of the writer's own.
	std::map<int, MacPicture> macPicts;
	// macabout=: the "ABOUT" file made from a picture; the writer's own pattern when empty.
	std::vector<uint8_t> macAbout;
	int line = 0;
	bool present = false;
};

// A file of the game given byte for byte (a remastered bank), packed with the rest when the
// game has a container.
struct ExtraFile {
	std::string name;
	Bytes data;
	int line = 0;
};

// An NES title screen (or the second one's sprites): a picture of palette entries and the palette.
struct NESTitleSpec {
	bool present = false;
	int line = 0;
	std::string picture;
	Bytes palette;
};

struct Game {
	GameInfo info;
	NESTitleSpec nesTitles[3];       // screens 0 and 1, the sparkles' sprites
	std::map<std::string, int> maxs; // values given on the maxs line
	int maxsLine = 0;
	std::vector<Room> rooms;
	std::vector<Resource> resources;
	std::vector<Array> arrays;
	std::vector<Damage> damages;
	std::vector<ExtraFile> files;
	std::vector<AmigaProgram> amigaPrograms; // the instrument banks of an Amiga iMUSE game
	std::map<std::string, Picture> pictures;
	bool allows(const std::string &check) const {
		for (const Damage &d : damages)
			if (d.kind == kDamageAllow && d.tag == check)
				return true;
		return false;
	}
};

const char *resKindName(ResKind kind);

// Parses a description into a game, assembling every asm payload. False with the diagnostic on error.
// Picture and palette files are read from folder (relative names only); without a folder a
// description cannot name files.
bool parseDescription(const std::string &text, Game &game, Diag &diag, const std::string &folder = "");

} // namespace testgame

#endif
