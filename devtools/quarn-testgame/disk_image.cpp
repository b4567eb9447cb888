/*
 * Packs the numbered .LFL files of a version-0 game into sector images of its C64 or Apple II
 * disks. packDiskImages checks the index against the counts for the game, pads each room to a
 * fixed number of resources and places it on whole sectors. It writes the room's disk, sector and
 * track into the index, which goes onto the first disk behind the signature. Requested damage is
 * applied between placing the rooms and writing the index. The output lists change only at the
 * end, so a failure leaves them as they were.
 */
#include "disk_image.h"

#include "md5.h"

#include <cstdio>

namespace testgame {

namespace {

const size_t kSector = 256;

// Resources each room's file holds, by room number: the fixed tables of the three layouts.
const int kManiac[55] = {0, 11, 1,  3,  9, 12, 1, 13, 10, 6, 4, 1, 7, 1, 1, 2, 7,  8, 19, 9, 6, 9, 2, 6,  8, 4, 16, 8,
                         3, 3,  12, 12, 2, 8,  1, 1,  2,  1, 9, 1, 3, 7, 3, 3, 13, 5, 4,  3, 1, 1, 3, 10, 1, 0, 0};
// A 0 means that the room takes no space on the disk. Entry 0 is not read, as the packing loop
// starts at room 1.
const int kManiacDemo[55] = {0, 12, 0, 2, 1, 12, 1, 13, 6, 0, 31, 0, 1, 0, 0, 0, 0, 1, 1, 1, 0, 1, 0, 0, 2, 0, 0, 1,
                             0, 0,  2, 7, 1, 11, 0, 0,  5, 1, 0,  0, 1, 0, 1, 3, 4, 3, 1, 0, 0, 1, 2, 2, 0, 0, 0};
// The tables are indexed by room number, so their lengths must match the room counts in
// diskImageCounts, 55 and 59.
const int kZak[59] = {0, 29, 12, 14, 13, 4, 4, 10, 7,  4,  14, 19, 5, 4, 7, 6,  11, 9, 4, 4,
                      1, 3,  3,  5,  1,  9, 4, 10, 13, 6,  7,  10, 2, 6, 1, 11, 2,  5, 7, 1,
                      7, 1,  4,  2,  8,  6, 6, 6,  4,  13, 3,  1,  2, 1, 2, 1,  10, 1, 1};

bool apple(const GameInfo &info) {
	return info.platform == "apple2";
}

bool demo(const GameInfo &info) {
	return (info.features & 1) != 0;
}

const int *perFile(const GameInfo &info) {
	if (info.gameid == "zak")
		return kZak;
	return demo(info) ? kManiacDemo : kManiac;
}

// The first sector of a track and the sectors it holds; the C64 counts tracks from 1.
int sectorsOf(bool a2, int track) {
	if (a2)
		return 16;
	// Over 35 tracks this gives 17*21 + 7*19 + 6*18 + 5*17 = 683 sectors, the C64 image size used
	// in packDiskImages.
	return track <= 17 ? 21 : track <= 24 ? 19 : track <= 30 ? 18 : 17;
}

// Takes off whole tracks until the rest lies within one. On the C64, sector 357 is track 18,
// sector 0; on the Apple II, sector 20 is track 1, sector 4.
void trackAndSector(bool a2, size_t linear, int &track, int &sector) {
	int t = a2 ? 0 : 1;
	while (linear >= (size_t)sectorsOf(a2, t)) {
		linear -= (size_t)sectorsOf(a2, t);
		++t;
	}
	track = t;
	sector = (int)linear;
}

OutFile *findFile(Output &out, const std::string &name) {
	for (OutFile &f : out.files)
		if (f.name == name)
			return &f;
	return nullptr;
}

} // namespace

std::string diskImageName(const GameInfo &info, int disk) {
	if (apple(info))
		return "maniac" + std::to_string(disk) + ".dsk";
	if (info.gameid == "maniac" && demo(info))
		return "maniacdemo.d64";
	return info.gameid + std::to_string(disk) + ".d64";
}

// The counts are objects, rooms and three further lists, in index order. For an unsupported game
// the array is left untouched.
bool diskImageCounts(const GameInfo &info, int counts[5]) {
	const int maniac[5] = {256, 55, 25, 160, 70}, maniacDemo[5] = {256, 55, 25, 55, 40},
	          zak[5] = {775, 59, 38, 155, 127};
	const int *c = info.gameid == "zak" ? zak : info.gameid == "maniac" ? (demo(info) ? maniacDemo : maniac) : nullptr;
	if (!c || (info.gameid == "zak" && apple(info)))
		return false;
	for (int i = 0; i < 5; ++i)
		counts[i] = c[i];
	return true;
}

bool packDiskImages(const Game &game, const std::map<int, int> &roomDisks, Output &out, Diag &diag) {
	const GameInfo &info = game.info;
	const bool a2 = apple(info);
	const size_t imageSize = a2 ? 35 * 16 * kSector : 683 * kSector;
	int counts[5];
	if (!diskImageCounts(info, counts))
		return diag.fail(info.line, "a version-0 game is maniac or zak on c64, or maniac on apple2");
	const int objects = counts[0], rooms = counts[1], lists = counts[2] + counts[3] + counts[4];
	OutFile *index = findFile(out, "00.LFL");
	// The index is two leading bytes, one byte per object, and three per room and per list entry.
	// For the full maniac that is 2 + 256 + 165 + 765 = 1188 bytes.
	if (!index || index->plain.size() != 2 + (size_t)objects + 3 * (size_t)rooms + 3 * (size_t)lists)
		return diag.fail(info.line, "the classic index has not the version-0 layout");

	const int disks = demo(info) ? 1 : 2;
	Bytes image[2] = {Bytes(imageSize, 0), Bytes(imageSize, 0)};
	// The signatures, and the sectors free for rooms on each disk.
	const size_t sig1 = a2 ? 142080 : 0, sig2 = a2 ? 143104 : 0;
	image[0][sig1] = 0x31;
	image[0][sig1 + 1] = 0x0A;
	image[1][sig2] = 0x32;
	image[1][sig2 + 1] = a2 ? 0x00 : 0x01;
	const size_t body = index->plain.size() - 2;
	// On the C64 the signature and index come first, so maniac's rooms start at sector 5 of disk 1
	// and sector 1 of disk 2. On the Apple II the signatures lie near the end, and the rooms must
	// stop before them.
	size_t next[2] = {a2 ? 0 : (2 + body + kSector - 1) / kSector, (size_t)(a2 ? 0 : 1)};
	const size_t limit[2] = {a2 ? sig1 / kSector : imageSize / kSector, a2 ? sig2 / kSector : imageSize / kSector};

	Bytes idx(index->plain.begin() + 2, index->plain.end());
	// After the object bytes comes one disk byte per room, then a sector and track pair per room.
	const size_t roomBytes = (size_t)objects, roomPairs = roomBytes + (size_t)rooms;
	const int *table = perFile(info);
	bool marker = false;
	for (int n = 1; n < rooms; ++n) {
		char name[16];
		snprintf(name, sizeof(name), "%02d.LFL", n);
		OutFile *f = findFile(out, name);
		Bytes data = f ? f->plain : Bytes();
		int count = 0;
		// Each resource starts with its length, low byte first, counting those two bytes. Refusing
		// lengths below 2 also keeps the walk moving forward.
		for (size_t at = 0; at + 2 <= data.size(); at += (size_t)(data[at] | (data[at + 1] << 8))) {
			if ((data[at] | (data[at + 1] << 8)) < 2)
				return diag.fail(info.line, "room " + std::to_string(n) + " holds a resource shorter than its length");
			++count;
		}
		if (count > table[n])
			return diag.fail(info.line, "room " + std::to_string(n) + " holds " + std::to_string(count) +
			                                " resources; its disk layout has room for " + std::to_string(table[n]));
		// Skipped only after the count check, so a room with resources but no slots is an error
		// and is not dropped silently.
		if (table[n] == 0)
			continue;
		// The first room with a spare slot gets a marker word before its last resource.
		if (!marker && count < table[n]) {
			data.push_back(0xFF);
			data.push_back(0xFF);
			marker = true;
		}
		// A spare slot becomes a resource of length 2, nothing but its own length word, so 9
		// resources in a table of 11 gain 4 bytes here.
		for (int i = count; i < table[n]; ++i) {
			data.push_back(2);
			data.push_back(0);
		}
		auto wanted = roomDisks.find(n);
		int disk = wanted != roomDisks.end() && wanted->second == 2 && disks == 2 ? 1 : 0;
		const size_t sectors = (data.size() + kSector - 1) / kSector;
		// A room that does not fit on disk 1 moves to disk 2, but not the other way round.
		if (next[disk] + sectors > limit[disk] && disk == 0 && disks == 2)
			disk = 1;
		if (next[disk] + sectors > limit[disk])
			return diag.fail(info.line, "the rooms do not fit on the disks");
		int track, sector;
		trackAndSector(a2, next[disk], track, sector);
		std::copy(data.begin(), data.end(), image[disk].begin() + next[disk] * kSector);
		next[disk] += sectors;
		idx[roomBytes + n] = (uint8_t)('1' + disk);
		idx[roomPairs + 2 * n] = (uint8_t)sector;
		idx[roomPairs + 2 * n + 1] = (uint8_t)track;
	}

	// Must run after the rooms are placed, which would overwrite the changed entries, and before
	// the index is copied. For track and sector damage, value is the room and disk holds the
	// number to write.
	for (const Damage &d : game.damages) {
		if (d.kind == kDamageSignature)
			image[d.disk - 1][d.disk == 1 ? sig1 : sig2] ^= 0xFF;
		else if (d.kind == kDamageTrack || d.kind == kDamageSector) {
			if (d.value >= rooms)
				return diag.fail(d.line, "room " + std::to_string(d.value) + " is not on the disks");
			idx[roomPairs + 2 * d.value + (d.kind == kDamageTrack ? 1 : 0)] = (uint8_t)d.disk;
		}
	}
	std::copy(idx.begin(), idx.end(), image[0].begin() + sig1 + 2);

	// What the reader extracts as the index, for the manifest's checksum.
	Bytes extracted = {0xCD, (uint8_t)(a2 ? 0xFF : 0xFE)};
	// The index bytes are added with every bit inverted, so 0x00 becomes 0xFF. Track and sector
	// damage is already in them and so affects the checksum.
	for (uint8_t b : idx)
		extracted.push_back((uint8_t)~b);

	std::vector<OutFile> kept;
	// Names such as "05.LFL" move to the inner list, and other files stay. The length test comes
	// first because compare throws on a name shorter than its start position.
	for (OutFile &f : out.files)
		(f.name.size() != 6 || f.name.compare(2, 4, ".LFL") != 0 ? kept : out.inner).push_back(f);
	for (int i = 0; i < disks; ++i) {
		OutFile f;
		f.name = diskImageName(info, i + 1);
		f.plain = image[i];
		kept.push_back(f);
	}
	out.files = kept;
	out.indexFile = diskImageName(info, 1);
	out.indexMd5 = md5Hex(extracted);
	return true;
}

} // namespace testgame
