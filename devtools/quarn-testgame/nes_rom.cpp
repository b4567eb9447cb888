#include "nes_rom.h"

#include "md5.h"
#include "nes_tiles.h"

#include <algorithm>
#include <cstdio>

namespace testgame {

const int kRomKindCounts[18] = {0, 1, 56, 180, 84, 28, 40, 2, 2, 2, 2, 2, 2, 1, 1, 2, 1, 1};

namespace {

enum {
	kObjects = 1,
	kRoom = 2,
	kScript = 3,
	kSound = 4,
	kCostume = 5,
	kRoomGraphics = 6,
	kTranslation = 13,
	kTitleScreen = 15,
	kTitleSprites = 16,
	kTitlePalette = 17
};
// The costume slots of kinds 7 to 12, the costume sets' tiles, palettes and tables.
const int kSetSlots[6] = {33, 35, 25, 27, 29, 31};

// The ROM kind and number of a costume slot of the index; false for slots it has no kind for.
bool costumeKind(int slot, int &kind, int &number) {
	if (slot < 25) {
		kind = kCostume, number = slot;
		return true;
	}
	for (int k = 0; k < 6; ++k)
		if (slot >= kSetSlots[k] && slot < kSetSlots[k] + 2) {
			kind = 7 + k, number = slot - kSetSlots[k];
			return true;
		}
	if (slot >= 37 && slot < 77) {
		kind = kRoomGraphics, number = slot - 37;
		return true;
	}
	kind = kTranslation, number = 0;
	return slot == 77;
}
const size_t kObjectBytes = 775;
// The run-length graphics every room gets: 1 tile of 16 bytes, one run of zeros.
const Bytes kGraphics = {0x01, 0x10, 0x00};

OutFile *findFile(Output &out, const std::string &name) {
	for (OutFile &f : out.files)
		if (f.name == name)
			return &f;
	return nullptr;
}

// The index's directory parts (room-file bytes, then 16-bit offsets) and each kind's first slot.
struct Slot {
	size_t part, slots, first;
};

bool slotOf(int kind, int number, Slot &s) {
	switch (kind) {
		case kRoom:
			s = {0, 55, 0};
			return number < 55;
		case kCostume:
			s = {165, 80, 0};
			return number < 25;
		case kRoomGraphics:
			s = {165, 80, 37};
			return number < 40;
		case 7:
		case 8:
		case 9:
		case 10:
		case 11:
		case 12:
			// The costume sets' parts, two of each kind.
			s = {165, 80, (size_t)kSetSlots[kind - 7]};
			return number < 2;
		case kTranslation:
			s = {165, 80, 77};
			return number < 1;
		case kScript:
			s = {405, 200, 0};
			return number < 200;
		case kSound:
			s = {1005, 100, 0};
			return number < 100;
		default:
			return false;
	}
}

} // namespace

bool packRom(const Game &game, Output &out, Diag &diag) {
	const GameInfo &info = game.info;
	const std::string &romName = info.pattern;
	if (info.gameid != "maniac" || info.version != 1 || romName.size() < 5 ||
	    romName.compare(romName.size() - 4, 4, ".prg") != 0)
		return diag.fail(info.line, "an NES game is maniac of version 1 whose pattern names its ROM (.prg)");
	OutFile *index = findFile(out, "00.LFL");
	if (!index || index->plain.size() < 2 + kObjectBytes)
		return diag.fail(info.line, "the classic index has not the NES layout");

	Bytes rom(16, 0xEA); // filler: no resource starts at 0, and no iNES header
	auto place = [&](int kind, int number, const Bytes &bytes) {
		out.romResources.push_back({kind, number, (uint32_t)rom.size(), (uint32_t)bytes.size()});
		rom.insert(rom.end(), bytes.begin(), bytes.end());
	};
	place(kObjects, 0, Bytes(index->plain.begin() + 2, index->plain.begin() + 2 + kObjectBytes));

	Bytes dir(1305, 0);
	auto slot = [&](int kind, int number, int file, uint32_t offset) {
		Slot s;
		if (!slotOf(kind, number, s))
			return false;
		dir[s.part + s.first + number] = (uint8_t)file;
		dir[s.part + s.slots + 2 * (s.first + number)] = offset & 0xFF;
		dir[s.part + s.slots + 2 * (s.first + number) + 1] = (uint8_t)(offset >> 8);
		return true;
	};

	std::vector<OutFile> inner;
	std::vector<ResourceRecord> records;
	bool commonGiven = false;
	for (const ResourceRecord &r : out.resources)
		commonGiven = commonGiven || (r.type == "costume" && r.number == 37);
	for (int n = 1; n <= 54; ++n) {
		char name[16];
		snprintf(name, sizeof(name), "%02d.LFL", n);
		RomRoomFile row;
		row.number = n;
		Bytes file; // as the reader builds it, XOR removed
		std::vector<ResourceRecord> mine;
		for (const ResourceRecord &r : out.resources)
			if (r.file == name)
				mine.push_back(r);
		std::sort(mine.begin(), mine.end(),
		          [](const ResourceRecord &a, const ResourceRecord &b) { return a.pos < b.pos; });
		const OutFile *written = findFile(out, name);
		if (mine.empty() || mine.front().type != "room") {
			// No room here: its entries stay empty, and its slots point at the file's start.
			row.resources.push_back({kRoom, n});
			slot(kRoom, n, n, 0);
			if (n < 40) {
				row.resources.push_back({kRoomGraphics, n});
				slot(kRoomGraphics, n, n, 0);
			}
			out.romRoomFiles.push_back(row);
			continue;
		}
		for (size_t i = 0; i < mine.size(); ++i) {
			ResourceRecord r = mine[i];
			const Bytes chunk(written->plain.begin() + r.pos, written->plain.begin() + r.pos + r.size);
			int kind, skip;
			if (r.type == "room") {
				kind = kRoom, skip = 0;
			} else if (r.type == "script") {
				kind = kScript, skip = 0;
			} else if (r.type == "costume") {
				skip = 4; // nor do its costumes
				int number;
				if (!costumeKind(r.number, kind, number))
					return diag.fail(info.line, "costume " + std::to_string(r.number) + " has no NES kind");
				r.number = number;
			} else if (r.type == "sound") {
				kind = kSound, skip = 4; // the ROM's sounds carry no tag
			} else {
				return diag.fail(info.line, "the NES ROM holds no " + r.type + " resources");
			}
			if (r.number >= kRomKindCounts[kind] || !slot(kind, r.number, n, (uint32_t)file.size()))
				return diag.fail(info.line,
				                 r.type + " " + std::to_string(r.number) + " has no place in the NES tables");
			const Bytes bytes(chunk.begin() + skip, chunk.end());
			place(kind, r.number, bytes);
			const int slotNumber = r.number;
			r.number = mine[i].number;
			row.resources.push_back({kind, slotNumber});
			r.pos = file.size();
			r.offset = (uint32_t)file.size();
			r.room = n;
			if (skip)
				put16(file, (uint32_t)bytes.size() + 2);
			if (kind == kSound)
				r.tag.clear();
			file.insert(file.end(), bytes.begin(), bytes.end());
			r.size = file.size() - r.pos;
			records.push_back(r);
			if (kind == kRoom) {
				// Room 1's file also holds graphics 0, the tiles every room shares.
				// The description may give the common tiles itself, as costume 37.
				for (int g = n == 1 ? 0 : n; g <= n && n < 40; ++g) {
					if (g == 0 && commonGiven)
						continue;
					auto own = out.nesGraphics.find(g);
					const Bytes &tiles = g && own != out.nesGraphics.end() ? own->second : kGraphics;
					slot(kRoomGraphics, g, n, (uint32_t)file.size());
					place(kRoomGraphics, g, tiles);
					row.resources.push_back({kRoomGraphics, g});
					put16(file, (uint32_t)tiles.size() + 2);
					file.insert(file.end(), tiles.begin(), tiles.end());
				}
			}
			if (file.size() > 0xFFFF)
				return diag.fail(info.line, "room file " + std::to_string(n) + " is past the index's 16-bit offsets");
		}
		// The two closing bytes are not inverted in the ROM's files.
		file.push_back(0x2E ^ 0xFF);
		file.push_back(0x0A ^ 0xFF);
		OutFile f;
		f.name = name;
		f.plain = file;
		f.xorKey = 0xFF;
		inner.push_back(f);
		out.romRoomFiles.push_back(row);
	}

	// The title screens and the sparkles lie in the ROM outside every room file.
	for (int i = 0; i < 3; ++i) {
		const NESTitleSpec &t = game.nesTitles[i];
		if (!t.present)
			continue;
		auto pic = game.pictures.find(t.picture);
		if (pic == game.pictures.end())
			return diag.fail(t.line, "no picture '" + t.picture + "'");
		Bytes bytes;
		std::string error;
		if (!(i < 2 ? buildNESTitle(pic->second, t.palette, bytes, error)
		            : buildNESSparkles(pic->second, bytes, error)))
			return diag.fail(t.line, "picture '" + t.picture + "': " + error);
		if (i < 2) {
			place(kTitleScreen, i, bytes);
		} else {
			place(kTitleSprites, 0, bytes);
			place(kTitlePalette, 0, t.palette);
		}
	}

	// The index as the reader builds it: its signature, then the objects and directory inverted.
	Bytes built = {0xBC, 0xB9};
	for (size_t i = 0; i < kObjectBytes; ++i)
		built.push_back((uint8_t)~index->plain[2 + i]);
	for (uint8_t b : dir)
		built.push_back((uint8_t)~b);
	OutFile idx;
	idx.name = "00.LFL";
	for (uint8_t b : built)
		idx.plain.push_back((uint8_t)~b);
	idx.xorKey = 0xFF;
	inner.insert(inner.begin(), idx);

	std::vector<OutFile> kept;
	for (OutFile &f : out.files)
		if (f.name.size() != 6 || f.name.compare(2, 4, ".LFL") != 0)
			kept.push_back(f);
	OutFile romFile;
	romFile.name = romName;
	romFile.plain = rom;
	kept.push_back(romFile);
	out.files = kept;
	out.inner = inner;
	out.resources = records;
	out.indexFile = romName;
	out.indexMd5 = md5Hex(built);
	return true;
}

} // namespace testgame
