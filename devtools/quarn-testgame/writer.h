// Lays a game out in the files of its version's layout family, damages it on request, and
// describes every file, block and resource in a manifest.
#ifndef QUARN_TESTGAME_WRITER_H
#define QUARN_TESTGAME_WRITER_H

#include "game.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testgame {

enum Layout { kLayoutBig, kLayoutSmall, kLayoutOldBundle };

struct OutFile {
	std::string name;
	Bytes data;  // as written (XOR applied)
	Bytes plain; // before XOR
	uint8_t xorKey = 0;
	bool xorApplied = false;
};

struct BlockRecord {
	std::string path; // selector: index:MAXS, room:1/RMHD, script:3 ...
	std::string file;
	std::string tag;
	size_t pos = 0;
	size_t size = 0;
	int64_t count = -1; // entry count of directories and lists
};

struct ResourceRecord {
	std::string type;
	int number = 0;
	std::string file;
	std::string tag;
	size_t pos = 0;
	size_t size = 0;
	int room = 0;
	uint32_t offset = 0; // as the directory holds it
};

// The NES ROM's table: where each resource lies, and what each room file holds in order.
struct RomResource {
	int kind = 0, number = 0;
	uint32_t offset = 0, length = 0;
};

struct RomRoomFile {
	int number = 0;
	std::vector<std::pair<int, int>> resources; // kind, number
};

struct Output {
	Layout layout = kLayoutBig;
	std::vector<OutFile> files;
	// The files a disk image holds, as its reader extracts them (before XOR).
	std::vector<OutFile> inner;
	std::vector<BlockRecord> blocks;
	std::vector<ResourceRecord> resources;
	std::string indexFile;
	std::string indexMd5;
	// The NES ROM: its table and the MD5 of the whole file as written.
	std::vector<RomResource> romResources;
	std::vector<RomRoomFile> romRoomFiles;
	std::string romMd5;
	// The NES rooms' tile sets (the room graphics resources) by room number.
	std::map<int, Bytes> nesGraphics;
	std::string manifest;
};

Layout layoutFor(const GameInfo &info);

// The file-name methods by their numbers, ended by a null.
extern const char *const kFileNameMethods[];
int methodValue(const std::string &method);

// Formats a file-name pattern with one number ("%d", "%02d", "%.3d" ...) or a text ("%s").
bool formatPattern(const std::string &pattern, long number, const std::string &text, std::string &out);

bool writeGame(const Game &game, Output &out, Diag &diag);

// Writes the files and manifest.json into the folder (created when missing).
bool saveOutput(const Output &out, const std::string &folder, Diag &diag);

} // namespace testgame

#endif
