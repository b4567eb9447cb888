// The writer of every layout family, shared by its files: writer.cpp (the run, counts, files and
// resources), writer_big.cpp, writer_small.cpp, writer_old.cpp, writer_damage.cpp and
// writer_manifest.cpp.
#ifndef QUARN_TESTGAME_WRITER_INTERNAL_H
#define QUARN_TESTGAME_WRITER_INTERNAL_H

#include "writer.h"

#include "bytes.h"
#include "costume.h"
#include "images.h"
#include "md5.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace testgame {

struct NESTiles;

struct CellRoom;

const uint32_t kFeatureXor = 0x10;
const uint32_t kFeatureV3Colors = 0x100;
const uint32_t kFeature16Colors = 0x80;

// The engine of versions 1 to 5 sets the XOR feature itself, except for the 256-colour version-3
// releases; version 6 takes it from the detection record.
inline bool scrambled(const GameInfo &info) {
	if (info.features & kFeatureXor)
		return true;
	return info.version <= 5 && !(info.features & kFeatureV3Colors);
}

// Writes nested blocks of one header form into one file and records each as it closes.
class Emitter {
public:
	Emitter(Output &out, const std::string &file, Bytes &bytes, Layout form)
	    : _out(out), _file(file), _b(bytes), _form(form) {}

	Bytes &bytes() { return _b; }
	size_t pos() const { return _b.size(); }
	const std::string &path() const { return _stack.back().path; }

	// tag: 4 characters (big), 2 (small and old). path: explicit selector, or derived from the parent.
	size_t begin(const std::string &tag, const std::string &explicitPath = "") {
		std::string path = explicitPath;
		if (path.empty()) {
			std::string parent = _stack.empty() ? "file:" + _file : _stack.back().path;
			int n = ++_seen[parent + "/" + tag];
			path = parent + "/" + tag + (n > 1 ? "#" + std::to_string(n) : "");
		}
		size_t start = _b.size();
		if (_form == kLayoutBig) {
			_b.insert(_b.end(), tag.begin(), tag.end());
			put32(_b, 0);
		} else if (_form == kLayoutSmall) {
			put32(_b, 0);
			_b.insert(_b.end(), tag.begin(), tag.end());
		} else {
			put16(_b, 0);
			_b.insert(_b.end(), tag.begin(), tag.end());
		}
		_stack.push_back({start, tag, path});
		return start;
	}

	BlockRecord &end(int64_t count = -1) {
		Open o = _stack.back();
		_stack.pop_back();
		size_t size = _b.size() - o.pos;
		if (_form == kLayoutBig)
			setBe32(_b, o.pos + 4, (uint32_t)size);
		else if (_form == kLayoutSmall)
			set32(_b, o.pos, (uint32_t)size);
		else
			set16(_b, o.pos, (uint32_t)size);
		BlockRecord r;
		r.path = o.path;
		r.file = _file;
		r.tag = o.tag;
		r.pos = o.pos;
		r.size = size;
		r.count = count;
		_out.blocks.push_back(r);
		return _out.blocks.back();
	}

	void block(const std::string &tag, const Bytes &payload, const std::string &path = "") {
		begin(tag, path);
		append(_b, payload);
		end();
	}

private:
	struct Open {
		size_t pos;
		std::string tag;
		std::string path;
	};
	Output &_out;
	std::string _file;
	Bytes &_b;
	Layout _form;
	std::vector<Open> _stack;
	std::map<std::string, int> _seen;
};

inline Bytes defaultPalette() {
	Bytes p;
	for (int i = 0; i < 256; ++i)
		for (int c = 0; c < 3; ++c)
			p.push_back((uint8_t)i);
	return p;
}

class Writer {
public:
	Writer(const Game &game, Output &out, Diag &diag) : _g(game), _info(game.info), _out(out), _diag(diag) {}

	bool run();

private:
	struct Raw {
		bool present = false;
		Bytes bytes;
	};
	// Room blocks built from their parts: colour cycles, boxes and the route table.
	struct RoomData {
		Raw cycles, boxes, matrix;
	};
	std::map<int, RoomData> _roomData;
	std::map<std::pair<int, int>, Bytes> _resData; // costumes and charsets built from parts
	std::map<int, CostumeLayout> _costumeLayouts;

	const Bytes &dataOf(const Resource &r);

	Bytes roomPalette(const Room &r) const { return r.palette.present ? r.palette.bytes : defaultPalette(); }
	// The colours a version-4 palette block holds after its 16-bit size in bytes, for PPM pictures.
	Bytes smallPaletteEntries(const Room &r) const;
	// Version 4 with 16 colours: room images of the small-header form with 16-bit sizes.
	bool sixteenColourRooms() const;
	bool pceRooms() const;
	// The 256-colour small-header rooms, whose images are strips of the codecs.
	bool smallStripRooms() const;
	// The NES rooms and objects from pictures, their tiles joining the room's tile set.
	int nesCommonTiles() const;
	bool nesRoom(const Room &r, Bytes &b, NESTiles &tiles);
	bool nesObject(const Room &r, const Object &o, Bytes &image, NESTiles &tiles);

	bool encodeResources();

	const Damage *boxCountDamage(int room) const;

	bool prepareRooms();

	const Game &_g;
	const GameInfo &_info;
	Output &_out;
	Diag &_diag;
	int _num[kResKindCount] = {0, 0, 0, 0};
	int _numRooms = 0, _numObjects = 0;
	std::map<int, std::string> _roomFile; // room -> data file
	std::map<std::string, std::vector<const Room *>> _fileRooms;
	struct Placed {
		int room = 0;
		uint32_t offset = 0;
	};
	std::map<int, Placed> _placed[kResKindCount];
	std::map<int, uint32_t> _roomPos;      // room -> position in its file the list holds
	std::map<int, uint32_t> _roomImagePos; // HE 70: room -> its image's offset from the room's place
	// What the engine finds inside a room, as offsets from the room resource's start.
	struct ObjectFacts {
		uint32_t code = 0, image = 0;
		std::vector<std::pair<int, uint32_t>> verbs; // verb -> offset from the code block
	};
	struct RoomFacts {
		size_t start = 0;
		uint32_t entry = 0, exit = 0;
		std::vector<std::pair<int, uint32_t>> locals;
		std::map<int, ObjectFacts> objects;
	};
	std::map<int, RoomFacts> _facts;
	RoomFacts *_cur = nullptr;

	bool fail(int line, const std::string &text) { return _diag.fail(line, text); }

	int maxsOr(const char *key, int fallback) const;

	const Room *room(int n) const;

	bool counts();

	std::string dataFileName(int room, int disk);

	// Names land in the output folder as they are: printable, no folders.
	static bool plainName(const std::string &name);

	bool placeFiles();

	OutFile &newFile(const std::string &name, uint8_t key);

	int ownerState(int id, uint32_t *classes) const;

	std::vector<const Resource *> roomResources(int room) const;

	void recordResource(const std::string &type, int number, const std::string &file, const BlockRecord &b, int room,
	                    uint32_t offset);

	// Room names: {room, 9 inverted name bytes}, a room 0 ends the list; no block without names.
	void roomNames(Emitter &e, const std::string &tag);

	// The local scripts and raw blocks that end a room, then the room block itself.
	bool roomTail(Emitter &e, const Room &r, const char *localTag, size_t tagSize);

	// ---- Big blocks: versions 5, 6 and HE 60 ----

	bool writeBigObjectCode(Emitter &e, const Object &o);

	// An image block and the strip and z-plane blocks of its picture.
	bool writeBigImage(Emitter &e, const std::string &tag, const ImageSpec &spec, const Room &r, int width, int height);

	bool writeBigObjectImage(Emitter &e, const Room &r, const Object &o);

	bool writeBigRoom(Emitter &e, const Room &r);
	bool writeBigRoomImage(Emitter &e, const Room &r);

	bool writeBigDisk(const std::string &name, const std::vector<const Room *> &rooms);

	void bigDirectory(Emitter &e, const std::string &tag, ResKind kind);
	void heDirectoryColumn(Bytes &b, int count);
	void writeHE70StartupBlocks(Emitter &e);

	bool writeBig();

	// ---- Small headers: version 3 with 256 colours, version 4 ----

	bool roomColumnsFitTheScreen(const Room &r);
	bool smallObjectImage(const Room &r, const Object &o, Bytes &out);
	bool writeSmallObjectCode(Emitter &e, const Object &o);

	bool writeSmallRoom(Emitter &e, const Room &r);

	// A sound given by its PC-speaker part: the SO block with the WA part in it.
	bool writeSpeakerSound(Emitter &e, const Resource &res, const std::string &path);

	// Resources of a room follow it; offsets count from the room block (version 4 lists the LF block 8 bytes before
	// it).
	bool writeSmallRoomAndResources(Emitter &e, const std::string &name, const Room &r, size_t base);

	bool writeCharsetFiles();

	bool writeSmall();

	// ---- Old bundle: versions 1, 2 and the old version 3 ----

	bool oldObjectCode(Bytes &b, const Object &o, size_t &codePos);
	void oldObjectHeader(Bytes &b, const Object &o, bool v3);
	void v0ObjectHeader(Bytes &b, const Object &o);
	void blankOldImage(int width, int height, Bytes &b);
	Bytes blankSmallImage(int width, int height);

	bool writeOldRoom(Bytes &b, const Room &r, const std::string &file);
	// A version-2 picture of width x height from its description, mask from its first z-plane.
	bool columnPicture(const ImageSpec &spec, int width, int height, Bytes &out);
	// A version-1 room's picture and its objects' in one character set.
	bool cellPictures(const Room &r, CellRoom &out);

	bool writeOld();

	// The classic index has no counts: they are fixed per game and platform.
	int counts1();

	// ---- Damage ----

	OutFile *file(const std::string &name);

	const BlockRecord *blockAt(const std::string &selector);

	bool headerForm(const BlockRecord &b, Layout &form);

	// The strip whose offset-table entry the directive names, in an SMAP block as written.
	bool smapStrip(const Damage &d, const BlockRecord *&b, size_t &entry, uint32_t &offset);

	bool pictureDamage(const Damage &d);

	bool damage();

	// FILE@POS: the byte there, before XOR.
	bool setByte(const Damage &d);

	static bool parseNumberSimple(const std::string &s, int64_t &v);

	bool dropRoom(const Damage &d);

	// ---- Manifest ----

	static std::string json(const std::string &s);

	static std::string pairs(const std::vector<std::pair<int, uint32_t>> &list);

	static std::string roomFacts(const RoomFacts &f);

	void finish();
	// A Steam copy: the index filled out to its window in the executable (before XOR), then
	// the executable made and the other files moved into their folder (after).
	bool padSteamIndex();
	void packSteamCopy();
	// The ripped track of the CD releases, so that they start without the missing-tracks box.
	static bool getsCDTracks(const GameInfo &info);
	void addRippedTrack();
};

} // namespace testgame

#endif
