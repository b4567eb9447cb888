// The model of a test game as its description gives it, before any layout is chosen.
#ifndef QUARN_TESTGAME_GAME_H
#define QUARN_TESTGAME_GAME_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testgame {

typedef std::vector<uint8_t> Bytes;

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
};

enum ResKind { kResScript, kResSound, kResCostume, kResCharset, kResKindCount };

struct Resource {
	ResKind kind = kResScript;
	int number = 0;
	int room = 0;
	int line = 0;
	Payload data;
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
	kDamageAllow
};

struct Damage {
	DamageKind kind = kDamageSetSize;
	int line = 0;
	std::string selector; // block selector or file name
	std::string tag;      // new tag for a swap, check name for allow
	int64_t value = 0;    // size, length, offset or room
	int disk = 0;
	Bytes data;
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
	int line = 0;
	bool present = false;
};

struct Game {
	GameInfo info;
	std::map<std::string, int> maxs; // values given on the maxs line
	int maxsLine = 0;
	std::vector<Room> rooms;
	std::vector<Resource> resources;
	std::vector<Array> arrays;
	std::vector<Damage> damages;
	bool allows(const std::string &check) const {
		for (const Damage &d : damages)
			if (d.kind == kDamageAllow && d.tag == check)
				return true;
		return false;
	}
};

const char *resKindName(ResKind kind);

// Parses a description into a game, assembling every asm payload. False with the diagnostic on error.
bool parseDescription(const std::string &text, Game &game, Diag &diag);

} // namespace testgame

#endif
