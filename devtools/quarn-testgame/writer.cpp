#include "writer.h"

#include "disk_image.h"
#include "nes_rom.h"

#include "bytes.h"
#include "costume.h"
#include "images.h"
#include "md5.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sys/stat.h>

namespace testgame {

namespace {

const uint32_t kFeatureXor = 0x10;
const uint32_t kFeatureV3Colors = 0x100;
const uint32_t kFeature16Colors = 0x80;

// The engine of versions 1 to 5 sets the XOR feature itself, except for the 256-colour version-3
// releases; version 6 takes it from the detection record.
bool scrambled(const GameInfo &info) {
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

Bytes defaultPalette() {
	Bytes p;
	for (int i = 0; i < 256; ++i)
		for (int c = 0; c < 3; ++c)
			p.push_back((uint8_t)i);
	return p;
}

class Writer {
public:
	Writer(const Game &game, Output &out, Diag &diag) : _g(game), _info(game.info), _out(out), _diag(diag) {}

	bool run() {
		_out.layout = layoutFor(_info);
		if (!counts() || !placeFiles() || !encodeResources() || !prepareRooms())
			return false;
		bool ok = _out.layout == kLayoutBig ? writeBig() : _out.layout == kLayoutSmall ? writeSmall() : writeOld();
		if (!ok)
			return false;
		if (_info.version == 0) {
			std::map<int, int> disks;
			for (const Room &r : _g.rooms)
				disks[r.number] = r.disk;
			if (!packDiskImages(_g, disks, _out, _diag))
				return false;
		}
		if (_info.platform == "nes" && !packRom(_g, _out, _diag))
			return false;
		if (!damage())
			return false;
		finish();
		return true;
	}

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

	const Bytes &dataOf(const Resource &r) {
		if (r.costume.present || r.charset.present)
			return _resData[{r.kind, r.number}];
		return r.data.bytes;
	}

	Bytes roomPalette(const Room &r) const { return r.palette.present ? r.palette.bytes : defaultPalette(); }
	// The colours a version-4 palette block holds after its 16-bit size in bytes, for PPM pictures.
	Bytes smallPaletteEntries(const Room &r) const {
		if (!r.palette.present || r.paletteFromFile)
			return roomPalette(r);
		const Bytes &b = r.palette.bytes;
		const size_t bytes = b.size() >= 2 ? (size_t)(b[0] | b[1] << 8) / 3 * 3 : 0;
		return Bytes(b.begin() + std::min<size_t>(b.size(), 2), b.begin() + std::min(b.size(), 2 + bytes));
	}
	// Version 4 with 16 colours: room images of the small-header form with 16-bit sizes.
	bool sixteenColourRooms() const {
		return _out.layout == kLayoutSmall && _info.version == 4 && (_info.features & kFeature16Colors);
	}

	bool encodeResources() {
		for (const Resource &res : _g.resources) {
			Bytes &out = _resData[{res.kind, res.number}];
			if (res.costume.present) {
				if (_out.layout == kLayoutOldBundle)
					return fail(res.line,
					            "costumes from parts are written for versions 4 to 6 and 256-colour version 3");
				if (!encodeCostume(res.costume, _g.pictures, _info.version, out, _costumeLayouts[res.number], _diag))
					return false;
			} else if (res.charset.present) {
				if (_info.version < 4)
					return fail(res.line, "charsets from glyphs are written for versions 4 to 6");
				if (!encodeCharset(res.charset, _g.pictures, _info.version, out, _diag))
					return false;
			}
		}
		return true;
	}

	const Damage *boxCountDamage(int room) const {
		std::string r = "room:" + std::to_string(room);
		for (const Damage &d : _g.damages)
			if (d.kind == kDamageBoxCount && (d.selector == r || d.selector == r + "/BOXD" || d.selector == r + "/BX"))
				return &d;
		return nullptr;
	}

	bool prepareRooms() {
		for (const Room &r : _g.rooms) {
			RoomData &rd = _roomData[r.number];
			bool hasStates = false;
			for (const Object &o : r.objects) {
				hasStates = hasStates || !o.states.empty();
				if (!o.states.empty() && (o.x % 8 || o.y % 8 || o.width % 8 || o.height % 8))
					return fail(o.line, "an object with pictures lies on the 8-pixel grid: x, y, width and height");
			}
			if (hasStates && _out.layout != kLayoutBig)
				return fail(r.line, "object images from pictures are written for versions 5 and 6");
			if (r.picture.present && _out.layout != kLayoutBig && !sixteenColourRooms())
				return fail(r.picture.line, "images from pictures are written for versions 5 and 6 and the 16-colour "
				                            "version-4 games");
			if (r.picture.present && r.image.present)
				return fail(r.picture.line, "the image is given twice");
			if (!r.cycles.empty()) {
				if (r.cycle.present)
					return fail(r.cycles.front().line, "the cycles are given as cycle lines or as bytes, not both");
				rd.cycles.present = true;
				Bytes &b = rd.cycles.bytes;
				if (_out.layout == kLayoutBig) {
					for (const CycleSpec &c : r.cycles) {
						b.insert(b.end(),
						         {(uint8_t)c.number, 0, 0, (uint8_t)(c.rate >> 8), (uint8_t)c.rate,
						          (uint8_t)(c.flags >> 8), (uint8_t)c.flags, (uint8_t)c.start, (uint8_t)c.end});
					}
					b.push_back(0);
				} else {
					b.assign(64, 0);
					for (const CycleSpec &c : r.cycles) {
						if (c.flags)
							return fail(c.line, "small-header cycles run forwards only");
						size_t at = 4 * (size_t)(c.number - 1);
						b[at] = (uint8_t)(c.rate >> 8);
						b[at + 1] = (uint8_t)c.rate;
						b[at + 2] = (uint8_t)c.start;
						b[at + 3] = (uint8_t)c.end;
					}
				}
			} else if (r.cycle.present) {
				rd.cycles.present = true;
				rd.cycles.bytes = r.cycle.bytes;
			}
			rd.boxes.present = r.boxes.present;
			rd.boxes.bytes = r.boxes.bytes;
			rd.matrix.present = r.boxMatrix.present;
			rd.matrix.bytes = r.boxMatrix.bytes;
			const Damage *count = boxCountDamage(r.number);
			if (count && r.boxList.empty())
				return fail(count->line, "room " + std::to_string(r.number) + " has no box lines to count");
			if (r.boxList.empty())
				continue;
			if (_info.version < 3)
				return fail(r.boxList.front().line, "box lines are written for versions 3 to 6");
			std::vector<Box> boxes = r.boxList;
			rd.matrix.present = rd.boxes.present = true;
			if (!buildBoxMatrix(boxes, _info.version <= 4 ? 255 : 0, rd.matrix.bytes))
				return fail(r.boxList.front().line,
				            "the route table of room " + std::to_string(r.number) + " passes its 2000 bytes");
			if (count) {
				// More boxes than the route table's limit: invisible ones, so that the count is true.
				Box none;
				none.flags = 0x80;
				boxes.resize((size_t)count->args[0], none);
			}
			encodeBoxes(boxes, _info.version, _out.layout == kLayoutSmall, rd.boxes.bytes);
		}
		return true;
	}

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
	std::map<int, uint32_t> _roomPos; // room -> position in its file the list holds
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

	int maxsOr(const char *key, int fallback) const {
		auto it = _g.maxs.find(key);
		return it == _g.maxs.end() ? fallback : it->second;
	}

	const Room *room(int n) const {
		for (const Room &r : _g.rooms)
			if (r.number == n)
				return &r;
		return nullptr;
	}

	bool counts() {
		if (_g.rooms.empty())
			return fail(_info.line, "the game has no room");
		int maxRoom = 0, maxObject = 0;
		for (const Room &r : _g.rooms) {
			maxRoom = std::max(maxRoom, r.number);
			for (const Object &o : r.objects)
				maxObject = std::max(maxObject, o.id);
		}
		int maxRes[kResKindCount] = {0, 0, 0, -1};
		for (const Resource &res : _g.resources) {
			maxRes[res.kind] = std::max(maxRes[res.kind], res.number);
			int rn = res.room ? res.room : _g.rooms.front().number;
			if (!room(rn))
				return fail(res.line, "room " + std::to_string(rn) + " is not defined");
		}
		bool allow = _g.allows("dircount");
		struct Count {
			const char *key;
			int *field;
			int needed;
		} counts[] = {{"rooms", &_numRooms, maxRoom + 1},
		              {"scripts", &_num[kResScript], maxRes[kResScript] + 1},
		              {"sounds", &_num[kResSound], maxRes[kResSound] + 1},
		              {"costumes", &_num[kResCostume], maxRes[kResCostume] + 1},
		              {"charsets", &_num[kResCharset], std::max(maxRes[kResCharset] + 1, 1)},
		              {"globalobjects", &_numObjects, maxObject + 1}};
		for (Count &c : counts) {
			*c.field = maxsOr(c.key, c.needed);
			if (*c.field < c.needed && !allow)
				return fail(_g.maxsLine, std::string("the directory of ") + c.key + " needs " +
				                             std::to_string(c.needed) + " entries, above the maxs limit " +
				                             std::to_string(*c.field));
			*c.field = std::max(*c.field, c.needed);
		}
		int locals = maxsOr("localobjects", 200);
		for (const Room &r : _g.rooms)
			if ((int)r.objects.size() > locals - 1)
				return fail(r.line, "room " + std::to_string(r.number) + " has more objects than localobjects allows");
		if (!_g.arrays.empty() && (_info.version != 6))
			return fail(_g.arrays.front().line, "predefined arrays exist from version 6 on");
		if (_out.layout == kLayoutOldBundle) {
			for (int k = 0; k < kResKindCount; ++k)
				if (_num[k] > 254 && k != kResCharset && _info.version >= 2)
					return fail(_info.line,
					            std::string("a ") + resKindName((ResKind)k) + " list holds at most 254 entries");
			if (_numRooms > 254 && _info.version >= 2)
				return fail(_info.line, "the room list holds at most 254 entries");
		}
		return true;
	}

	std::string dataFileName(int room, int disk) {
		std::string name;
		const std::string &m = _info.method;
		long n = (m == "kGenDiskNumber" || m == "kGenDiskNumberSteam") ? disk : room;
		if (_info.heversion) {
			char k = room == 0 ? '0' : (char)('0' + disk);
			if (m == "kGenHEPc" || m == "kGenHEIos")
				return _info.pattern + ".he" + k;
			if (m == "kGenMacWithParens" || m == "kGenMacNoParens")
				return k == '3' ? _info.pattern
				                : _info.pattern +
				                      (m == "kGenMacWithParens" ? std::string(" (") + k + ")" : std::string(" ") + k);
		}
		if (_info.version == 4 && room != 0) {
			char buf[32];
			snprintf(buf, sizeof(buf), "disk%02d.lec", disk);
			return buf;
		}
		// The images of version 0 and the NES ROM hold the files of the classic layout.
		if (_info.version == 0 || _info.platform == "nes")
			return formatPattern("%02d.LFL", room, _info.gameid, name) ? name : "";
		if (m == "kGenUnchanged")
			return _info.pattern;
		if (room == 0)
			n = 0;
		if (!formatPattern(_info.pattern, n, _info.gameid, name))
			return "";
		return name;
	}

	// Names land in the output folder as they are: printable, no folders.
	static bool plainName(const std::string &name) {
		if (name.empty() || name == "." || name == ".." || name == "manifest.json")
			return false;
		for (char c : name)
			if (c < 0x20 || c > 0x7E || c == '/' || c == '\\')
				return false;
		return true;
	}

	bool placeFiles() {
		if (_info.heversion && _info.method != "kGenHEPc" && _info.method != "kGenHEIos" &&
		    _info.method != "kGenMacWithParens" && _info.method != "kGenMacNoParens")
			return fail(_info.line, "an HE game takes an HE file-name method");
		_out.indexFile = dataFileName(0, 0);
		if (_out.indexFile.empty())
			return fail(_info.line, "the pattern '" + _info.pattern + "' takes one number");
		if (!plainName(_out.indexFile))
			return fail(_info.line, "the pattern gives the file name '" + _out.indexFile + "', not a plain file name");
		for (const Room &r : _g.rooms) {
			if (_info.heversion && r.disk > 9)
				return fail(r.line, "an HE disk number is one digit");
			std::string name = dataFileName(r.number, r.disk);
			if (name.empty() || name == _out.indexFile || !plainName(name))
				return fail(r.line,
				            "room " + std::to_string(r.number) + " gets no plain file of its own from the pattern");
			_roomFile[r.number] = name;
			_fileRooms[name].push_back(&r);
		}
		return true;
	}

	OutFile &newFile(const std::string &name, uint8_t key) {
		_out.files.push_back(OutFile());
		OutFile &f = _out.files.back();
		f.name = name;
		f.xorKey = scrambled(_info) ? key : 0;
		return f;
	}

	int ownerState(int id, uint32_t *classes) const {
		for (const Room &r : _g.rooms)
			for (const Object &o : r.objects)
				if (o.id == id) {
					if (classes)
						*classes = o.classes;
					return (o.state << 4) | o.owner;
				}
		if (classes)
			*classes = 0;
		return 0;
	}

	std::vector<const Resource *> roomResources(int room) const {
		std::vector<const Resource *> list;
		for (int k = 0; k < kResKindCount; ++k)
			for (const Resource &res : _g.resources)
				if (res.kind == k && (res.room ? res.room : _g.rooms.front().number) == room)
					list.push_back(&res);
		return list;
	}

	void recordResource(const std::string &type, int number, const std::string &file, const BlockRecord &b, int room,
	                    uint32_t offset) {
		ResourceRecord r;
		r.type = type;
		r.number = number;
		r.file = file;
		r.tag = b.tag;
		r.pos = b.pos;
		r.size = b.size;
		r.room = room;
		r.offset = offset;
		_out.resources.push_back(r);
	}

	// Room names: {room, 9 inverted name bytes}, a room 0 ends the list; no block without names.
	void roomNames(Emitter &e, const std::string &tag) {
		bool names = false;
		for (const Room &r : _g.rooms)
			names = names || !r.name.empty();
		if (!names)
			return;
		Bytes &b = e.bytes();
		e.begin(tag, "index:" + tag);
		for (const Room &r : _g.rooms) {
			if (r.name.empty())
				continue;
			b.push_back((uint8_t)r.number);
			for (size_t i = 0; i < 9; ++i)
				b.push_back((uint8_t)((i < r.name.size() ? (uint8_t)r.name[i] : 0) ^ 0xFF));
		}
		b.push_back(0);
		e.end();
	}

	// The local scripts and raw blocks that end a room, then the room block itself.
	bool roomTail(Emitter &e, const Room &r, const char *localTag, size_t tagSize) {
		Bytes &b = e.bytes();
		for (const LocalScript &l : r.locals) {
			if (l.number < 200 || l.number > 255)
				return fail(l.line, "a local script number is 200 to 255 here");
			size_t at = e.begin(localTag);
			_cur->locals.push_back({l.number, (uint32_t)(at + (tagSize == 4 ? 8 : 6) + 1 - _cur->start)});
			b.push_back((uint8_t)l.number);
			append(b, l.code.bytes);
			e.end();
		}
		for (const RawBlock &raw : r.blocks) {
			if (raw.tag.size() != tagSize)
				return fail(raw.line, "this layout takes " + std::to_string(tagSize) + "-character tags");
			e.block(raw.tag, raw.data.bytes);
		}
		e.end();
		return true;
	}

	// ---- Big blocks: versions 5, 6 and HE 60 ----

	bool writeBigObjectCode(Emitter &e, const Object &o) {
		Bytes &b = e.bytes();
		size_t obcd = e.begin("OBCD");
		ObjectFacts &facts = _cur->objects[o.id];
		facts.code = (uint32_t)(obcd - _cur->start);
		e.begin("CDHD");
		put16(b, o.id);
		if (_info.version == 5) {
			b.push_back((uint8_t)(o.x / 8));
			b.push_back((uint8_t)(o.y / 8));
			b.push_back((uint8_t)(o.width / 8));
			b.push_back((uint8_t)(o.height / 8));
			b.push_back((uint8_t)o.parentState);
			b.push_back((uint8_t)o.parent);
			put16(b, (uint16_t)o.walkX);
			put16(b, (uint16_t)o.walkY);
			b.push_back((uint8_t)o.dir);
		} else {
			put16(b, (uint16_t)o.x);
			put16(b, (uint16_t)o.y);
			put16(b, o.width);
			put16(b, o.height);
			b.push_back((uint8_t)o.parentState);
			b.push_back((uint8_t)o.parent);
			put16(b, (uint16_t)o.walkX);
			put16(b, (uint16_t)o.walkY);
			b.push_back((uint8_t)o.dir);
		}
		e.end();
		// The table's offsets count from the VERB block; the facts say where the code lies in
		// the code block, as the engine's verb lookup answers.
		size_t verb = e.begin("VERB");
		size_t table = b.size();
		size_t code = table + 3 * o.verbs.size() + 1;
		for (const Verb &v : o.verbs) {
			if (code - verb > 0xFFFF)
				return fail(v.line, "verb code lies beyond the 16-bit offset");
			b.push_back((uint8_t)v.verb);
			put16(b, (uint32_t)(code - verb));
			facts.verbs.push_back({v.verb, (uint32_t)(code - obcd)});
			code += v.code.bytes.size();
		}
		b.push_back(0);
		for (const Verb &v : o.verbs)
			append(b, v.code.bytes);
		e.end();
		Bytes name(o.name.begin(), o.name.end());
		name.push_back(0);
		e.block("OBNA", name);
		e.end();
		return true;
	}

	// An image block and the strip and z-plane blocks of its picture.
	bool writeBigImage(Emitter &e, const std::string &tag, const ImageSpec &spec, const Room &r, int width,
	                   int height) {
		e.begin(tag);
		std::vector<SubBlock> subs;
		if (!buildImageBlocks(_g, spec, roomPalette(r), width, height, e.path(), subs, _diag))
			return false;
		for (const SubBlock &sb : subs)
			e.block(sb.tag, sb.data);
		e.end();
		return true;
	}

	bool writeBigObjectImage(Emitter &e, const Room &r, const Object &o) {
		Bytes &b = e.bytes();
		_cur->objects[o.id].image = (uint32_t)(e.begin("OBIM") - _cur->start);
		int images = o.states.empty() ? (o.image.present ? 1 : 0) : o.states.rbegin()->first;
		e.begin("IMHD");
		put16(b, o.id);
		put16(b, (uint32_t)images);
		put16(b, 0);
		put16(b, 0);
		put16(b, (uint16_t)o.x);
		put16(b, (uint16_t)o.y);
		put16(b, o.width);
		put16(b, o.height);
		if (!o.states.empty()) {
			// One hotspot an image, at the image's corner.
			put16(b, (uint32_t)std::max(images, 1));
			for (int i = 0; i < std::max(images, 1); ++i)
				put32(b, 0);
		}
		e.end();
		if (o.image.present)
			e.block("IM01", o.image.bytes);
		for (const auto &st : o.states) {
			char tag[8];
			snprintf(tag, sizeof(tag), "IM%02X", st.first);
			if (o.height > r.height)
				return fail(st.second.line, "object " + std::to_string(o.id) + " is taller than its room");
			if (!writeBigImage(e, tag, st.second, r, o.width, o.height))
				return false;
		}
		e.end();
		return true;
	}

	bool writeBigRoom(Emitter &e, const Room &r) {
		Bytes &b = e.bytes();
		std::string path = "room:" + std::to_string(r.number);
		_cur = &_facts[r.number];
		_cur->start = e.begin("ROOM", path);
		e.begin("RMHD");
		put16(b, r.width);
		put16(b, r.height);
		put16(b, (uint32_t)r.objects.size());
		e.end();
		const RoomData &rd = _roomData[r.number];
		if (rd.cycles.present)
			e.block("CYCL", rd.cycles.bytes);
		if (r.transparent >= 0)
			e.block("TRNS", Bytes{(uint8_t)r.transparent, 0});
		e.block("CLUT", roomPalette(r));
		if (rd.boxes.present)
			e.block("BOXD", rd.boxes.bytes);
		if (rd.matrix.present)
			e.block("BOXM", rd.matrix.bytes);
		if (r.scale.present)
			e.block("SCAL", r.scale.bytes);
		e.begin("RMIM");
		e.block("RMIH", Bytes{(uint8_t)r.picture.zplanes.size(), 0});
		if (r.picture.present) {
			if (!writeBigImage(e, "IM00", r.picture, r, r.width, r.height))
				return false;
		} else {
			e.block("IM00", r.image.bytes);
		}
		e.end();
		for (const Object &o : r.objects)
			if (!writeBigObjectImage(e, r, o))
				return false;
		for (const Object &o : r.objects)
			if (!writeBigObjectCode(e, o))
				return false;
		_cur->exit = (uint32_t)(e.pos() + 8 - _cur->start);
		e.block("EXCD", r.exit.bytes);
		_cur->entry = (uint32_t)(e.pos() + 8 - _cur->start);
		e.block("ENCD", r.entry.bytes);
		Bytes nl;
		put16(nl, (uint32_t)r.locals.size());
		e.block("NLSC", nl);
		return roomTail(e, r, "LSCR", 4);
	}

	bool writeBigDisk(const std::string &name, const std::vector<const Room *> &rooms) {
		OutFile &f = newFile(name, 0x69);
		Bytes &b = f.plain;
		Emitter e(_out, name, b, kLayoutBig);
		std::string disk = "disk:" + name;
		e.begin("LECF", disk + "/LECF");
		e.begin("LOFF", disk + "/LOFF");
		b.push_back((uint8_t)rooms.size());
		size_t list = b.size();
		for (const Room *r : rooms) {
			b.push_back((uint8_t)r->number);
			put32(b, 0);
		}
		e.end((int64_t)rooms.size());
		for (size_t i = 0; i < rooms.size(); ++i) {
			const Room &r = *rooms[i];
			e.begin("LFLF", "lflf:" + std::to_string(r.number));
			size_t roomPos = b.size();
			set32(b, list + 5 * i + 1, (uint32_t)roomPos);
			_roomPos[r.number] = (uint32_t)roomPos;
			if (!writeBigRoom(e, r))
				return false;
			recordResource("room", r.number, name, _out.blocks.back(), r.disk, (uint32_t)roomPos);
			// Feature 0x4 marks games whose costumes are AKOS blocks.
			const char *const tags[] = {"SCRP", "SOUN", (_info.features & 0x4) ? "AKOS" : "COST", "CHAR"};
			for (const Resource *res : roomResources(r.number)) {
				size_t pos = b.size();
				e.block(tags[res->kind], dataOf(*res),
				        std::string(resKindName(res->kind)) + ":" + std::to_string(res->number));
				_placed[res->kind][res->number] = {r.number, (uint32_t)(pos - roomPos)};
				recordResource(resKindName(res->kind), res->number, name, _out.blocks.back(), r.number,
				               (uint32_t)(pos - roomPos));
			}
			e.end();
		}
		e.end();
		return true;
	}

	void bigDirectory(Emitter &e, const std::string &tag, ResKind kind) {
		Bytes &b = e.bytes();
		e.begin(tag, "index:" + tag);
		put16(b, _num[kind]);
		for (int i = 0; i < _num[kind]; ++i)
			b.push_back((uint8_t)(_placed[kind].count(i) ? _placed[kind][i].room : 0));
		for (int i = 0; i < _num[kind]; ++i)
			put32(b, _placed[kind].count(i) ? _placed[kind][i].offset : 0);
		e.end(_num[kind]);
	}

	bool writeBig() {
		for (const auto &fr : _fileRooms)
			if (!writeBigDisk(fr.first, fr.second))
				return false;
		OutFile &f = newFile(_out.indexFile, 0x69);
		Bytes &b = f.plain;
		Emitter e(_out, f.name, b, kLayoutBig);
		roomNames(e, "RNAM");
		e.begin("MAXS", "index:MAXS");
		if (_info.version == 5) {
			int v[9] = {maxsOr("variables", 800),
			            0,
			            maxsOr("bitvariables", 2048),
			            maxsOr("localobjects", 200),
			            0,
			            _num[kResCharset],
			            0,
			            0,
			            maxsOr("inventory", 80)};
			for (int x : v)
				put16(b, (uint32_t)x);
		} else {
			int v[15] = {maxsOr("variables", 800),
			             0,
			             maxsOr("bitvariables", 2048),
			             maxsOr("localobjects", 200),
			             maxsOr("arrays", 50),
			             0,
			             maxsOr("verbs", 100),
			             maxsOr("flobjects", 50),
			             maxsOr("inventory", 80),
			             _numRooms,
			             _num[kResScript],
			             _num[kResSound],
			             _num[kResCharset],
			             _num[kResCostume],
			             _numObjects};
			for (int x : v)
				put16(b, (uint32_t)x);
		}
		e.end();
		e.begin("DROO", "index:DROO");
		put16(b, _numRooms);
		for (int i = 0; i < _numRooms; ++i) {
			const Room *r = room(i);
			b.push_back((uint8_t)(r ? r->disk : 0));
		}
		for (int i = 0; i < _numRooms; ++i)
			put32(b, 0); // the open disk file's list gives the offsets
		e.end(_numRooms);
		bigDirectory(e, "DSCR", kResScript);
		bigDirectory(e, "DSOU", kResSound);
		bigDirectory(e, "DCOS", kResCostume);
		bigDirectory(e, "DCHR", kResCharset);
		e.begin("DOBJ", "index:DOBJ");
		put16(b, _numObjects);
		std::vector<uint32_t> classes(_numObjects);
		for (int i = 0; i < _numObjects; ++i)
			b.push_back((uint8_t)ownerState(i, &classes[i]));
		for (uint32_t c : classes)
			put32(b, c);
		e.end(_numObjects);
		if (!_g.arrays.empty()) {
			e.begin("AARY", "index:AARY");
			for (const Array &a : _g.arrays) {
				put16(b, a.var);
				put16(b, a.dim1);
				put16(b, a.dim2);
				put16(b, a.type);
			}
			put16(b, 0);
			e.end((int64_t)_g.arrays.size());
		}
		return true;
	}

	// ---- Small headers: version 3 with 256 colours, version 4 ----

	bool writeSmallObjectCode(Emitter &e, const Object &o) {
		Bytes &b = e.bytes();
		size_t oc = e.begin("OC");
		ObjectFacts &facts = _cur->objects[o.id];
		facts.code = (uint32_t)(oc - _cur->start);
		put16(b, o.id);
		b.push_back(0);
		b.push_back((uint8_t)(o.x / 8));
		b.push_back((uint8_t)((o.y / 8) | (o.parentState ? 0x80 : 0)));
		b.push_back((uint8_t)(o.width / 8));
		b.push_back((uint8_t)o.parent);
		put16(b, (uint16_t)o.walkX);
		put16(b, (uint16_t)o.walkY);
		b.push_back((uint8_t)((o.height & 0xF8) | (o.dir & 7)));
		size_t nameOffsetPos = b.size();
		b.push_back(0);
		size_t code = b.size() + 3 * o.verbs.size() + 1 + o.name.size() + 1;
		for (const Verb &v : o.verbs) {
			if (code - oc > 0xFFFF)
				return fail(v.line, "verb code lies beyond the 16-bit offset");
			b.push_back((uint8_t)v.verb);
			put16(b, (uint32_t)(code - oc));
			facts.verbs.push_back({v.verb, (uint32_t)(code - oc)});
			code += v.code.bytes.size();
		}
		b.push_back(0);
		if (b.size() - oc > 0xFF)
			return fail(o.line, "the object name lies beyond its one-byte offset");
		b[nameOffsetPos] = (uint8_t)(b.size() - oc);
		b.insert(b.end(), o.name.begin(), o.name.end());
		b.push_back(0);
		for (const Verb &v : o.verbs)
			append(b, v.code.bytes);
		e.end();
		return true;
	}

	bool writeSmallRoom(Emitter &e, const Room &r) {
		Bytes &b = e.bytes();
		_cur = &_facts[r.number];
		_cur->start = e.begin("RO", "room:" + std::to_string(r.number));
		e.begin("HD");
		put16(b, r.width);
		put16(b, r.height);
		put16(b, (uint32_t)r.objects.size());
		e.end();
		const RoomData &rd = _roomData[r.number];
		if (rd.cycles.present)
			e.block("CC", rd.cycles.bytes);
		if (rd.boxes.present || rd.matrix.present) {
			Bytes bx = rd.boxes.bytes;
			append(bx, rd.matrix.bytes);
			e.block("BX", bx);
		}
		e.block("PA", r.palette.present ? r.palette.bytes : defaultPalette());
		if (r.scale.present)
			e.block("SA", r.scale.bytes);
		if (r.picture.present) {
			Bytes image;
			if (!buildSixteenColourImage(_g, r.picture, smallPaletteEntries(r), r.width, r.height, image, _diag))
				return false;
			e.block("BM", image);
		} else {
			e.block("BM", r.image.bytes);
		}
		for (const Object &o : r.objects) {
			_cur->objects[o.id].image = (uint32_t)(e.begin("OI") - _cur->start);
			put16(b, o.id);
			append(b, o.image.bytes);
			e.end();
		}
		for (const Object &o : r.objects)
			if (!writeSmallObjectCode(e, o))
				return false;
		_cur->exit = (uint32_t)(e.pos() + 6 - _cur->start);
		e.block("EX", r.exit.bytes);
		_cur->entry = (uint32_t)(e.pos() + 6 - _cur->start);
		e.block("EN", r.entry.bytes);
		return roomTail(e, r, "LS", 2);
	}

	// Resources of a room follow it; offsets count from the room block (version 4 lists the LF block 8 bytes before
	// it).
	bool writeSmallRoomAndResources(Emitter &e, const std::string &name, const Room &r, size_t base) {
		size_t roomPos = e.pos();
		if (!writeSmallRoom(e, r))
			return false;
		recordResource("room", r.number, name, _out.blocks.back(), r.disk,
		               (uint32_t)(_info.version == 4 ? roomPos - 8 : 0));
		static const char *const tags[] = {"SC", "SO", "CO"};
		for (const Resource *res : roomResources(r.number)) {
			if (res->kind == kResCharset)
				continue;
			size_t pos = e.pos();
			e.block(tags[res->kind], dataOf(*res),
			        std::string(resKindName(res->kind)) + ":" + std::to_string(res->number));
			_placed[res->kind][res->number] = {r.number, (uint32_t)(pos - base)};
			recordResource(resKindName(res->kind), res->number, name, _out.blocks.back(), r.number,
			               (uint32_t)(pos - base));
		}
		return true;
	}

	bool writeCharsetFiles() {
		for (const Resource &res : _g.resources) {
			if (res.kind != kResCharset)
				continue;
			int limit = _info.version == 3 ? 2 : 4;
			if (res.number > limit)
				return fail(res.line, "charset " + std::to_string(res.number) + " is above " + std::to_string(limit));
			char buf[32];
			snprintf(buf, sizeof(buf), _info.version == 3 ? "%02d.LFL" : "%03d.LFL",
			         _info.version == 3 ? 99 - res.number : 900 + res.number);
			OutFile &f = newFile(buf, 0);
			Bytes &b = f.plain;
			const Bytes &data = dataOf(res);
			size_t n = data.size();
			if (_info.version == 3) {
				if (n > 0xFFFF && !_g.allows("scriptsize"))
					return fail(res.line, "a charset of version 3 holds at most 65535 bytes");
				put16(b, (uint32_t)n);
			} else {
				if (n < 11)
					return fail(res.line, "a version-4 charset holds at least 11 bytes");
				put32(b, (uint32_t)(n - 11));
			}
			append(b, data);
			BlockRecord rec;
			rec.path = std::string("charset:") + std::to_string(res.number);
			rec.file = f.name;
			rec.tag = "";
			rec.pos = 0;
			rec.size = b.size();
			_out.blocks.push_back(rec);
			recordResource("charset", res.number, f.name, rec, 0, 0);
		}
		return true;
	}

	bool writeSmall() {
		if (!writeCharsetFiles())
			return false;
		for (const auto &fr : _fileRooms) {
			OutFile &f = newFile(fr.first, _info.version == 4 ? 0x69 : 0xFF);
			Emitter e(_out, fr.first, f.plain, kLayoutSmall);
			Bytes &b = f.plain;
			if (_info.version == 4) {
				std::string disk = "disk:" + fr.first;
				e.begin("LE", disk + "/LE");
				e.begin("FO", disk + "/FO");
				b.push_back((uint8_t)fr.second.size());
				size_t list = b.size();
				for (const Room *r : fr.second) {
					b.push_back((uint8_t)r->number);
					put32(b, 0);
				}
				e.end((int64_t)fr.second.size());
				for (size_t i = 0; i < fr.second.size(); ++i) {
					const Room &r = *fr.second[i];
					size_t lf = e.begin("LF", "lflf:" + std::to_string(r.number));
					put16(b, r.number);
					set32(b, list + 5 * i + 1, (uint32_t)lf);
					_roomPos[r.number] = (uint32_t)lf;
					if (!writeSmallRoomAndResources(e, fr.first, r, lf + 8))
						return false;
					e.end();
				}
				e.end();
			} else {
				if (fr.second.size() != 1)
					return fail(fr.second[1]->line, "version 3 keeps one room a file");
				_roomPos[fr.second[0]->number] = 0;
				if (!writeSmallRoomAndResources(e, fr.first, *fr.second[0], 0))
					return false;
			}
		}
		OutFile &f = newFile(_out.indexFile, _info.version == 4 ? 0 : 0xFF);
		Bytes &b = f.plain;
		Emitter e(_out, f.name, b, kLayoutSmall);
		roomNames(e, "RN");
		e.begin("0R", "index:0R");
		put16(b, _numRooms);
		for (int i = 0; i < _numRooms; ++i) {
			const Room *r = room(i);
			b.push_back((uint8_t)(r ? r->disk : 0));
			put32(b, 0);
		}
		e.end(_numRooms);
		const struct {
			const char *tag;
			ResKind kind;
		} dirs[] = {{"0S", kResScript}, {"0N", kResSound}, {"0C", kResCostume}};
		for (const auto &d : dirs) {
			e.begin(d.tag, std::string("index:") + d.tag);
			put16(b, _num[d.kind]);
			for (int i = 0; i < _num[d.kind]; ++i) {
				auto it = _placed[d.kind].find(i);
				b.push_back((uint8_t)(it == _placed[d.kind].end() ? 0 : it->second.room));
				put32(b, it == _placed[d.kind].end() ? 0 : it->second.offset);
			}
			e.end(_num[d.kind]);
		}
		e.begin("0O", "index:0O");
		put16(b, _numObjects);
		for (int i = 0; i < _numObjects; ++i) {
			uint32_t c;
			int os = ownerState(i, &c);
			b.push_back((uint8_t)(c & 0xFF));
			b.push_back((uint8_t)((c >> 8) & 0xFF));
			b.push_back((uint8_t)((c >> 16) & 0xFF));
			b.push_back((uint8_t)os);
		}
		e.end(_numObjects);
		return true;
	}

	// ---- Old bundle: versions 1, 2 and the old version 3 ----

	bool oldObjectCode(Bytes &b, const Object &o, size_t &codePos) {
		bool v3 = _info.version == 3;
		size_t start = b.size();
		codePos = start;
		ObjectFacts &facts = _cur->objects[o.id];
		facts.code = (uint32_t)start;
		put16(b, 0);
		b.push_back('O');
		b.push_back('C');
		put16(b, o.id);
		b.push_back(0);
		b.push_back((uint8_t)(o.x / 8));
		b.push_back((uint8_t)((o.y / 8) | (o.parentState ? 0x80 : 0)));
		b.push_back((uint8_t)(o.width / 8));
		b.push_back((uint8_t)(v3 ? o.parent : 0));
		if (v3) {
			put16(b, (uint16_t)o.walkX);
			put16(b, (uint16_t)o.walkY);
		} else {
			b.push_back((uint8_t)(o.walkX / 8));
			b.push_back((uint8_t)(((o.walkY / 8) & 0x1F) | (o.preposition << 5))); // the preposition shares the byte
		}
		b.push_back((uint8_t)((o.height & 0xF8) | (o.dir & 7)));
		size_t nameOffsetPos = b.size();
		b.push_back(0);
		size_t entry = v3 ? 3 : 2;
		size_t code = b.size() + entry * o.verbs.size() + 1 + o.name.size() + 1;
		for (const Verb &v : o.verbs) {
			if (!v3 && code - start > 0xFF)
				return fail(v.line, "verb code lies beyond the one-byte offset");
			b.push_back((uint8_t)v.verb);
			facts.verbs.push_back({v.verb, (uint32_t)(code - start)});
			if (v3)
				put16(b, (uint32_t)(code - start));
			else
				b.push_back((uint8_t)(code - start));
			code += v.code.bytes.size();
		}
		b.push_back(0);
		if (b.size() - start > 0xFF)
			return fail(o.line, "the object name lies beyond its one-byte offset");
		b[nameOffsetPos] = (uint8_t)(b.size() - start);
		b.insert(b.end(), o.name.begin(), o.name.end());
		b.push_back(0);
		for (const Verb &v : o.verbs)
			append(b, v.code.bytes);
		if (b.size() - start > 0xFFFF)
			return fail(o.line, "an object's code holds at most 65535 bytes");
		set16(b, start, (uint32_t)(b.size() - start));
		return true;
	}

	bool writeOldRoom(Bytes &b, const Room &r, const std::string &file) {
		// The rooms of this layout are one flat record: there is nowhere to put a block.
		if (!r.blocks.empty())
			return fail(r.blocks.front().line, "the old-bundle layout has no room blocks");
		bool v3 = _info.version == 3;
		size_t header = v3 ? 29 : 28;
		size_t n = r.objects.size();
		_cur = &_facts[r.number];
		b.assign(header, 0);
		if (_info.version <= 1 && _info.platform == "nes") {
			// The NES rooms count their size in 16-bit tile counts.
			set16(b, 4, r.width / 8);
			set16(b, 6, r.height / 8);
		} else if (_info.version <= 1) {
			b[4] = (uint8_t)(r.width / 8);
			b[5] = (uint8_t)(r.height / 8);
		} else {
			set16(b, 4, r.width);
			set16(b, 6, r.height);
		}
		b[20] = (uint8_t)n;
		for (size_t i = 0; i < 4 * n; ++i)
			b.push_back(0);
		if (v3) {
			b[23] = (uint8_t)r.sounds.size();
			b[24] = (uint8_t)r.scripts.size();
		} else {
			b[22] = (uint8_t)r.sounds.size();
			b[23] = (uint8_t)r.scripts.size();
		}
		if (r.sounds.size() > 255 || r.scripts.size() > 255)
			return fail(r.line, "a room lists at most 255 sounds and scripts");
		for (int s : r.sounds)
			b.push_back((uint8_t)s);
		for (int s : r.scripts)
			b.push_back((uint8_t)s);
		size_t localTable = b.size();
		if (v3) {
			for (size_t i = 0; i < r.locals.size(); ++i) {
				b.push_back(0);
				put16(b, 0);
			}
			b.push_back(0);
		} else if (!r.locals.empty()) {
			return fail(r.locals.front().line, "versions 1 and 2 have no local scripts");
		}
		size_t boxes = b.size();
		if (v3)
			set16(b, 21, (uint32_t)boxes);
		else {
			if (boxes > 255)
				return fail(r.line, "the box data lies beyond its one-byte offset");
			b[21] = (uint8_t)boxes;
		}
		append(b, _roomData[r.number].boxes.bytes);
		append(b, _roomData[r.number].matrix.bytes);
		if (_info.version > 1)
			set16(b, 10, (uint32_t)b.size());
		append(b, r.image.bytes);
		for (size_t i = 0; i < n; ++i) {
			const Object &o = r.objects[i];
			if (o.image.present) {
				set16(b, header + 2 * i, (uint32_t)b.size());
				_cur->objects[o.id].image = (uint32_t)b.size();
				append(b, o.image.bytes);
			}
		}
		for (size_t i = 0; i < n; ++i) {
			size_t pos;
			if (!oldObjectCode(b, r.objects[i], pos))
				return false;
			set16(b, header + 2 * n + 2 * i, (uint32_t)pos);
		}
		_cur->exit = (uint32_t)b.size();
		set16(b, v3 ? 25 : 24, (uint32_t)b.size());
		append(b, r.exit.bytes);
		_cur->entry = (uint32_t)b.size();
		set16(b, v3 ? 27 : 26, (uint32_t)b.size());
		append(b, r.entry.bytes);
		for (size_t i = 0; i < r.locals.size(); ++i) {
			const LocalScript &l = r.locals[i];
			if (l.number < 200 || l.number > 255)
				return fail(l.line, "a local script number is 200 to 255 here");
			b[localTable + 3 * i] = (uint8_t)l.number;
			set16(b, localTable + 3 * i + 1, (uint32_t)b.size());
			_cur->locals.push_back({l.number, (uint32_t)b.size()});
			append(b, l.code.bytes);
		}
		if (b.size() > 0xFFFF && !_g.allows("scriptsize"))
			return fail(r.line, "room " + std::to_string(r.number) + " is over the 65535 bytes its length field holds");
		set16(b, 0, (uint32_t)b.size());
		BlockRecord rec;
		rec.path = "room:" + std::to_string(r.number);
		rec.file = file;
		rec.pos = 0;
		rec.size = b.size();
		_out.blocks.push_back(rec);
		recordResource("room", r.number, file, rec, r.disk, 0);
		return true;
	}

	bool writeOld() {
		if (_info.version <= 1 && counts1() < 0)
			return false;
		// The old version 3 keeps its charsets in files of their own, as the later layouts do.
		if (_info.version == 3 && !writeCharsetFiles())
			return false;
		for (const auto &fr : _fileRooms) {
			if (fr.second.size() != 1)
				return fail(fr.second[1]->line, "this version keeps one room a file");
			const Room &r = *fr.second[0];
			OutFile &f = newFile(fr.first, 0xFF);
			Bytes &b = f.plain;
			_roomPos[r.number] = 0;
			if (!writeOldRoom(b, r, fr.first))
				return false;
			static const char *const tags[] = {"SC", "SO", "CO"};
			for (const Resource *res : roomResources(r.number)) {
				if (res->kind == kResCharset && _info.version == 3)
					continue;
				if (res->kind == kResCharset)
					return fail(res->line, "this version's charsets are built in");
				size_t pos = b.size();
				size_t size = dataOf(*res).size() + 4;
				if (size > 0xFFFF && !_g.allows("scriptsize"))
					return fail(res->line,
					            std::string("a ") + resKindName(res->kind) + " holds at most 65531 bytes here");
				if (pos > 0xFFFF)
					return fail(res->line, "the resource lies beyond the 16-bit offset of the index");
				put16(b, (uint32_t)size);
				b.push_back((uint8_t)tags[res->kind][0]);
				b.push_back((uint8_t)tags[res->kind][1]);
				append(b, dataOf(*res));
				BlockRecord rec;
				rec.path = std::string(resKindName(res->kind)) + ":" + std::to_string(res->number);
				rec.file = fr.first;
				rec.tag = tags[res->kind];
				rec.pos = pos;
				rec.size = b.size() - pos;
				_out.blocks.push_back(rec);
				_placed[res->kind][res->number] = {r.number, (uint32_t)pos};
				recordResource(resKindName(res->kind), res->number, fr.first, rec, r.number, (uint32_t)pos);
			}
		}
		OutFile &f = newFile(_out.indexFile, 0xFF);
		Bytes &b = f.plain;
		auto mark = [&](const std::string &path, size_t pos, int64_t count) {
			BlockRecord rec;
			rec.path = path;
			rec.file = f.name;
			rec.pos = pos;
			rec.size = b.size() - pos;
			rec.count = count;
			_out.blocks.push_back(rec);
		};
		bool classic = _info.version <= 1;
		put16(b, classic ? (_info.platform == "c64" ? 0x0132 : _info.platform == "nes" ? 0x4643 : 0x0A31) : 0x0100);
		size_t pos = b.size();
		if (!classic)
			put16(b, _numObjects);
		for (int i = 0; i < _numObjects; ++i) {
			uint32_t c;
			int os = ownerState(i, &c);
			if (_info.version == 3) {
				b.push_back((uint8_t)(c & 0xFF));
				b.push_back((uint8_t)((c >> 8) & 0xFF));
				b.push_back((uint8_t)((c >> 16) & 0xFF));
			}
			b.push_back((uint8_t)os);
		}
		mark("index:objects", pos, _numObjects);
		pos = b.size();
		if (!classic)
			b.push_back((uint8_t)_numRooms);
		for (int i = 0; i < _numRooms; ++i) {
			const Room *r = room(i);
			b.push_back((uint8_t)(r ? r->disk : 0));
		}
		for (int i = 0; i < _numRooms; ++i)
			put16(b, 0);
		mark("index:rooms", pos, _numRooms);
		const struct {
			const char *path;
			ResKind kind;
		} lists[] = {{"index:costumes", kResCostume}, {"index:scripts", kResScript}, {"index:sounds", kResSound}};
		for (const auto &l : lists) {
			pos = b.size();
			if (!classic)
				b.push_back((uint8_t)_num[l.kind]);
			for (int i = 0; i < _num[l.kind]; ++i) {
				auto it = _placed[l.kind].find(i);
				b.push_back((uint8_t)(it == _placed[l.kind].end() ? 0 : it->second.room));
			}
			for (int i = 0; i < _num[l.kind]; ++i) {
				auto it = _placed[l.kind].find(i);
				put16(b, it == _placed[l.kind].end() ? 0 : it->second.offset);
			}
			mark(l.path, pos, _num[l.kind]);
		}
		return true;
	}

	// The classic index has no counts: they are fixed per game and platform.
	int counts1() {
		int fixed[5];
		if (_info.version == 0 && !diskImageCounts(_info, fixed)) {
			fail(_info.line, "a version-0 game is maniac or zak on c64, or maniac on apple2");
			return -1;
		}
		struct Row {
			const char *game;
			const char *platform;
			int objects, rooms, costumes, scripts, sounds;
		} rows[] = {{"maniac", "nes", 775, 55, 80, 200, 100},
		            {"maniac", "", 800, 55, 35, 200, 100},
		            {"zak", "c64", 775, 59, 38, 155, 127},
		            {"zak", "", 775, 61, 37, 155, 120}};
		for (const Row &row : rows) {
			if (_info.version == 0)
				break;
			if (_info.gameid != row.game || (row.platform[0] && _info.platform != row.platform))
				continue;
			int *fields[] = {&_numObjects, &_numRooms, &_num[kResCostume], &_num[kResScript], &_num[kResSound]};
			int values[] = {row.objects, row.rooms, row.costumes, row.scripts, row.sounds};
			for (int i = 0; i < 5; ++i) {
				if (*fields[i] > values[i])
					return fail(_info.line,
					            "the classic index of " + _info.gameid + " holds fewer entries than the game uses")
					           ? 0
					           : -1;
				*fields[i] = values[i];
			}
			return 1;
		}
		if (_info.version == 0) {
			int *fields[] = {&_numObjects, &_numRooms, &_num[kResCostume], &_num[kResScript], &_num[kResSound]};
			for (int i = 0; i < 5; ++i) {
				if (*fields[i] > fixed[i]) {
					fail(_info.line, "the disk index of " + _info.gameid + " holds fewer entries than the game uses");
					return -1;
				}
				*fields[i] = fixed[i];
			}
			return 1;
		}
		fail(_info.line, "a version-1 game is maniac or zak (the classic index has fixed counts)");
		return -1;
	}

	// ---- Damage ----

	OutFile *file(const std::string &name) {
		for (OutFile &f : _out.files)
			if (f.name == name)
				return &f;
		return nullptr;
	}

	const BlockRecord *blockAt(const std::string &selector) {
		std::string s = selector;
		if (s.size() > 2 && s.compare(s.size() - 2, 2, "#1") == 0)
			s = s.substr(0, s.size() - 2);
		for (const BlockRecord &b : _out.blocks)
			if (b.path == s)
				return &b;
		return nullptr;
	}

	bool headerForm(const BlockRecord &b, Layout &form) {
		if (b.tag.empty())
			return false;
		form = b.tag.size() == 4 ? kLayoutBig : _out.layout;
		return true;
	}

	// The strip whose offset-table entry the directive names, in an SMAP block as written.
	bool smapStrip(const Damage &d, const BlockRecord *&b, size_t &entry, uint32_t &offset) {
		b = blockAt(d.selector);
		if (!b || b->tag != "SMAP")
			return fail(d.line, "no SMAP block '" + d.selector + "'");
		const Bytes &data = file(b->file)->plain;
		uint32_t tableEnd = (uint32_t)b->size;
		size_t strips = 0;
		while (8 + 4 * strips < tableEnd && 8 + 4 * strips + 4 <= b->size) {
			tableEnd = std::min(tableEnd, get32(data, b->pos + 8 + 4 * strips));
			++strips;
		}
		if (d.args[0] >= (int64_t)strips)
			return fail(d.line, "'" + d.selector + "' has " + std::to_string(strips) + " strips");
		entry = b->pos + 8 + 4 * (size_t)d.args[0];
		offset = get32(data, entry);
		return true;
	}

	bool pictureDamage(const Damage &d) {
		const BlockRecord *b = nullptr;
		size_t entry;
		uint32_t offset;
		switch (d.kind) {
			case kDamageStripOffset:
				if (!smapStrip(d, b, entry, offset))
					return false;
				set32(file(b->file)->plain, entry, d.args[1] < 0 ? (uint32_t)b->size : (uint32_t)d.args[1]);
				return true;
			case kDamageCodec:
				if (!smapStrip(d, b, entry, offset))
					return false;
				file(b->file)->plain[b->pos + offset] = (uint8_t)d.args[1];
				return true;
			case kDamageCelOffset: {
				b = blockAt(d.selector);
				const Resource *res = nullptr;
				for (const Resource &r : _g.resources)
					if (r.kind == kResCostume && "costume:" + std::to_string(r.number) == d.selector)
						res = &r;
				if (!b || !res || !res->costume.present)
					return fail(d.line, "no costume from parts '" + d.selector + "'");
				const CostumeLayout &layout = _costumeLayouts[res->number];
				auto it = layout.celEntries.find({(int)d.args[0], (int)d.args[1]});
				if (it == layout.celEntries.end())
					return fail(d.line, "the costume has no cel " + std::to_string(d.args[1]) + " in limb " +
					                        std::to_string(d.args[0]));
				size_t header = b->tag.size() == 4 ? 8 : 6;
				// Counted from the costume's base: the block's start in small-header games, 2 bytes
				// in with big headers, after the header in version 6.
				size_t base = header == 6 ? 0 : (_info.version >= 6 ? 8 : 2);
				uint32_t beyond = (uint32_t)std::min<size_t>(b->size - base, 0xFFFF);
				set16(file(b->file)->plain, b->pos + header + it->second, d.args[2] < 0 ? beyond : (uint32_t)d.args[2]);
				return true;
			}
			default:
				// Applied while the blocks were written; the block must exist.
				if (d.kind == kDamageBoxCount)
					return true;
				if (!blockAt(d.selector))
					return fail(d.line, "no block '" + d.selector + "'");
				return true;
		}
	}

	bool damage() {
		std::vector<const Damage *> late;
		for (const Damage &d : _g.damages) {
			if (d.kind == kDamageAllow || d.kind == kDamageNoXor || d.kind == kDamageSignature ||
			    d.kind == kDamageTrack || d.kind == kDamageSector)
				continue;
			if (d.kind >= kDamageStripOffset) {
				if (!pictureDamage(d))
					return false;
				continue;
			}
			if (d.kind == kDamageInsert || d.kind == kDamageTruncate) {
				late.push_back(&d);
				continue;
			}
			if (d.kind == kDamageByte) {
				if (!setByte(d))
					return false;
				continue;
			}
			if (d.kind == kDamageDropRoom) {
				if (!dropRoom(d))
					return false;
				continue;
			}
			const BlockRecord *b = blockAt(d.selector);
			if (!b)
				return fail(d.line, "no block '" + d.selector + "'");
			Layout form;
			if (!headerForm(*b, form))
				return fail(d.line, "'" + d.selector + "' has no block header");
			Bytes &data = file(b->file)->plain;
			if (d.kind == kDamageSwapTag) {
				if (d.tag.size() != b->tag.size())
					return fail(d.line, "the new tag has " + std::to_string(b->tag.size()) + " characters");
				size_t at = form == kLayoutBig ? b->pos : b->pos + (form == kLayoutSmall ? 4 : 2);
				std::copy(d.tag.begin(), d.tag.end(), data.begin() + at);
				continue;
			}
			uint32_t value = d.kind == kDamageZeroLength ? 0 : (uint32_t)d.value;
			if (form == kLayoutBig)
				setBe32(data, b->pos + 4, value);
			else if (form == kLayoutSmall)
				set32(data, b->pos, value);
			else {
				if (value > 0xFFFF)
					return fail(d.line, "an old-bundle size holds 16 bits");
				set16(data, b->pos, value);
			}
		}
		// Position changes last, from the end of each file, so that earlier positions stay true.
		struct Cut {
			OutFile *f;
			size_t pos;
			const Damage *d;
		};
		std::vector<Cut> cuts;
		for (const Damage *d : late) {
			std::string name = d->selector;
			size_t pos = 0;
			size_t at = name.rfind('@');
			const BlockRecord *b = blockAt(name);
			if (b) {
				name = b->file;
				pos = b->pos;
			} else if (d->kind == kDamageTruncate) {
				pos = (size_t)d->value;
			} else if (at != std::string::npos) {
				int64_t v;
				std::string num = name.substr(at + 1);
				name = name.substr(0, at);
				if (!parseNumberSimple(num, v))
					return fail(d->line, "bad position in '" + d->selector + "'");
				pos = (size_t)v;
			} else {
				return fail(d->line, "no block or file position '" + d->selector + "'");
			}
			OutFile *f = file(name);
			if (!f)
				return fail(d->line, "no file '" + name + "'");
			if (pos > f->plain.size() || (d->kind == kDamageTruncate && pos >= f->plain.size()))
				return fail(d->line, "position " + std::to_string(pos) + " lies beyond the file");
			cuts.push_back({f, pos, d});
		}
		std::stable_sort(cuts.begin(), cuts.end(), [](const Cut &a, const Cut &b) { return a.pos > b.pos; });
		for (const Cut &c : cuts) {
			if (c.d->kind == kDamageTruncate)
				c.f->plain.resize(c.pos);
			else
				c.f->plain.insert(c.f->plain.begin() + c.pos, c.d->data.begin(), c.d->data.end());
		}
		return true;
	}

	// FILE@POS: the byte there, before XOR.
	bool setByte(const Damage &d) {
		const size_t at = d.selector.rfind('@');
		int64_t pos;
		if (at == std::string::npos || !parseNumberSimple(d.selector.substr(at + 1), pos))
			return fail(d.line, "damage byte takes FILE@POS");
		OutFile *f = file(d.selector.substr(0, at));
		if (!f)
			return fail(d.line, "no file '" + d.selector.substr(0, at) + "'");
		if ((size_t)pos >= f->plain.size())
			return fail(d.line, "position " + std::to_string(pos) + " lies beyond the file");
		f->plain[(size_t)pos] = (uint8_t)d.value;
		return true;
	}

	static bool parseNumberSimple(const std::string &s, int64_t &v) {
		if (s.empty() || s.size() > 12)
			return false;
		v = 0;
		for (char c : s) {
			if (c < '0' || c > '9')
				return false;
			v = v * 10 + (c - '0');
		}
		return true;
	}

	bool dropRoom(const Damage &d) {
		const BlockRecord *list = nullptr;
		for (const BlockRecord &b : _out.blocks)
			if ((b.tag == "LOFF" || b.tag == "FO") && b.path.compare(0, 5, "disk:") == 0) {
				const Room *r = room((int)d.value);
				if (r && r->disk == d.disk && _roomFile[r->number] == b.file)
					list = &b;
			}
		if (!list)
			return fail(d.line, "disk " + std::to_string(d.disk) + " lists no room " + std::to_string(d.value));
		Bytes &data = file(list->file)->plain;
		size_t head = list->tag.size() == 4 ? 8 : 6;
		size_t countPos = list->pos + head;
		int count = data[countPos];
		for (int i = 0; i < count; ++i) {
			size_t e = countPos + 1 + 5 * i;
			if (data[e] != (uint8_t)d.value)
				continue;
			// Later entries move up; the freed entry at the end becomes zeros.
			std::copy(data.begin() + e + 5, data.begin() + countPos + 1 + 5 * count, data.begin() + e);
			std::fill(data.begin() + countPos + 1 + 5 * (count - 1), data.begin() + countPos + 1 + 5 * count, 0);
			data[countPos] = (uint8_t)(count - 1);
			return true;
		}
		return fail(d.line, "room " + std::to_string(d.value) + " is not in the list");
	}

	// ---- Manifest ----

	static std::string json(const std::string &s) {
		std::string out = "\"";
		for (char c : s) {
			if (c == '"' || c == '\\')
				out += '\\';
			if ((unsigned char)c < 0x20) {
				char buf[8];
				snprintf(buf, sizeof(buf), "\\u%04x", (unsigned)(unsigned char)c);
				out += buf;
				continue;
			}
			out += c;
		}
		return out + "\"";
	}

	static std::string pairs(const std::vector<std::pair<int, uint32_t>> &list) {
		std::string out = "{";
		for (size_t i = 0; i < list.size(); ++i)
			out += (i ? ", \"" : "\"") + std::to_string(list[i].first) + "\": " + std::to_string(list[i].second);
		return out + "}";
	}

	static std::string roomFacts(const RoomFacts &f) {
		std::string out = "\"entry\": " + std::to_string(f.entry) + ", \"exit\": " + std::to_string(f.exit) +
		                  ", \"localScripts\": " + pairs(f.locals) + ", \"objectBlocks\": [";
		bool first = true;
		for (const auto &o : f.objects) {
			out += std::string(first ? "" : ", ") + "{\"id\": " + std::to_string(o.first) +
			       ", \"code\": " + std::to_string(o.second.code) + ", \"image\": " + std::to_string(o.second.image) +
			       ", \"verbs\": " + pairs(o.second.verbs) + "}";
			first = false;
		}
		return out + "]";
	}

	void finish() {
		for (OutFile &f : _out.files) {
			bool skip = false;
			for (const Damage &d : _g.damages)
				if (d.kind == kDamageNoXor && (d.selector.empty() || d.selector == f.name))
					skip = true;
			f.xorApplied = f.xorKey != 0 && !skip;
			f.data = f.plain;
			if (f.xorApplied)
				for (uint8_t &c : f.data)
					c ^= f.xorKey;
			// The index of a disk image is the one its reader extracts, summed when packed.
			if (f.name == _out.indexFile && _info.platform == "nes")
				_out.romMd5 = md5Hex(f.data);
			else if (f.name == _out.indexFile && _info.version != 0)
				_out.indexMd5 = md5Hex(
				    std::vector<uint8_t>(f.data.begin(), f.data.begin() + std::min<size_t>(f.data.size(), 1048576)));
		}
		static const char *const layouts[] = {"big", "small", "oldbundle"};
		std::string m = "{\n";
		m += "  \"game\": {\"gameid\": " + json(_info.gameid) + ", \"id\": " + std::to_string(_info.id) +
		     ", \"version\": " + std::to_string(_info.version) + ", \"heversion\": " + std::to_string(_info.heversion) +
		     ", \"platform\": " + json(_info.platform) + ", \"language\": " + json(_info.language) +
		     ", \"features\": " + std::to_string(_info.features) + ", \"pattern\": " + json(_info.pattern) +
		     ", \"method\": " + json(_info.method) + ", \"genMethod\": " + std::to_string(methodValue(_info.method)) +
		     "},\n";
		m += "  \"layout\": \"" + std::string(layouts[_out.layout]) + "\",\n";
		m += "  \"index\": {\"file\": " + json(_out.indexFile) + ", \"md5\": \"" + _out.indexMd5 + "\"},\n";
		if (!_out.romMd5.empty()) {
			m += "  \"rom\": {\"md5\": \"" + _out.romMd5 + "\", \"resources\": [";
			for (size_t i = 0; i < _out.romResources.size(); ++i) {
				const RomResource &r = _out.romResources[i];
				m += std::string(i ? ", " : "") + "[" + std::to_string(r.kind) + ", " + std::to_string(r.number) +
				     ", " + std::to_string(r.offset) + ", " + std::to_string(r.length) + "]";
			}
			m += "],\n    \"roomFiles\": [";
			for (size_t i = 0; i < _out.romRoomFiles.size(); ++i) {
				const RomRoomFile &f = _out.romRoomFiles[i];
				m += std::string(i ? ", " : "") + "[" + std::to_string(f.number) + ", [";
				for (size_t k = 0; k < f.resources.size(); ++k)
					m += std::string(k ? ", " : "") + "[" + std::to_string(f.resources[k].first) + ", " +
					     std::to_string(f.resources[k].second) + "]";
				m += "]]";
			}
			m += "]},\n";
		}
		m += "  \"counts\": {\"rooms\": " + std::to_string(_numRooms) +
		     ", \"scripts\": " + std::to_string(_num[kResScript]) + ", \"sounds\": " + std::to_string(_num[kResSound]) +
		     ", \"costumes\": " + std::to_string(_num[kResCostume]) +
		     ", \"charsets\": " + std::to_string(_num[kResCharset]) + ", \"objects\": " + std::to_string(_numObjects) +
		     "},\n";
		m += "  \"files\": [\n";
		for (size_t i = 0; i < _out.files.size(); ++i) {
			const OutFile &f = _out.files[i];
			m += "    {\"name\": " + json(f.name) + ", \"size\": " + std::to_string(f.data.size()) +
			     ", \"xor\": " + std::to_string(f.xorApplied ? f.xorKey : 0) + "}" +
			     (i + 1 < _out.files.size() ? ",\n" : "\n");
		}
		m += "  ],\n  \"rooms\": [\n";
		for (size_t i = 0; i < _g.rooms.size(); ++i) {
			const Room &r = _g.rooms[i];
			m += "    {\"room\": " + std::to_string(r.number) + ", \"disk\": " + std::to_string(r.disk) +
			     ", \"file\": " + json(_roomFile[r.number]) + ", \"listed\": " + std::to_string(_roomPos[r.number]) +
			     ", \"objects\": " + std::to_string(r.objects.size()) +
			     ", \"locals\": " + std::to_string(r.locals.size()) + ", \"name\": " + json(r.name) + ",\n     " +
			     roomFacts(_facts[r.number]) + "}" + (i + 1 < _g.rooms.size() ? ",\n" : "\n");
		}
		m += "  ],\n  \"resources\": [\n";
		for (size_t i = 0; i < _out.resources.size(); ++i) {
			const ResourceRecord &r = _out.resources[i];
			const OutFile *f = file(r.file);
			m += "    {\"type\": " + json(r.type) + ", \"number\": " + std::to_string(r.number) +
			     ", \"file\": " + json(r.file) + ", \"pos\": " + std::to_string(r.pos) +
			     ", \"size\": " + std::to_string(r.size) + ", \"tag\": " + json(r.tag) +
			     ", \"room\": " + std::to_string(r.room) + ", \"offset\": " + std::to_string(r.offset) +
			     ", \"xor\": " + std::to_string(f && f->xorApplied ? f->xorKey : 0) + "}" +
			     (i + 1 < _out.resources.size() ? ",\n" : "\n");
		}
		m += "  ],\n  \"blocks\": [\n";
		for (size_t i = 0; i < _out.blocks.size(); ++i) {
			const BlockRecord &b = _out.blocks[i];
			m += "    {\"path\": " + json(b.path) + ", \"file\": " + json(b.file) + ", \"tag\": " + json(b.tag) +
			     ", \"pos\": " + std::to_string(b.pos) + ", \"size\": " + std::to_string(b.size) +
			     (b.count >= 0 ? ", \"count\": " + std::to_string(b.count) : std::string()) + "}" +
			     (i + 1 < _out.blocks.size() ? ",\n" : "\n");
		}
		m += "  ],\n  \"damage\": [\n";
		// In the order of DamageKind.
		static const char *const kinds[] = {"setsize",     "zerolength", "truncate",    "insert",     "droproom",
		                                    "swaptag",     "noxor",      "allow",       "signature",  "track",
		                                    "sector",      "byte",       "stripoffset", "truncstrip", "codec",
		                                    "zplanetable", "celoffset",  "boxcount"};
		static_assert(sizeof(kinds) / sizeof(kinds[0]) == kDamageBoxCount + 1, "a name for every damage kind");
		for (size_t i = 0; i < _g.damages.size(); ++i) {
			const Damage &d = _g.damages[i];
			m += "    {\"kind\": \"" + std::string(kinds[d.kind]) + "\", \"selector\": " + json(d.selector) +
			     ", \"value\": " + std::to_string(d.value) + ", \"disk\": " + std::to_string(d.disk) +
			     ", \"tag\": " + json(d.tag) + ", \"bytes\": " + std::to_string(d.data.size()) + "}" +
			     (i + 1 < _g.damages.size() ? ",\n" : "\n");
		}
		m += "  ]\n}\n";
		_out.manifest = m;
	}
};

} // namespace

// Numbered as the engine's detection record numbers them.
const char *const kFileNameMethods[] = {"kGenDiskNumber",    "kGenDiskNumberSteam",
                                        "kGenRoomNumber",    "kGenRoomNumberSteam",
                                        "kGenMacWithParens", "kGenMacNoParens",
                                        "kGenHEPc",          "kGenHEIos",
                                        "kGenUnchanged",     nullptr};

int methodValue(const std::string &method) {
	for (int i = 0; kFileNameMethods[i]; ++i)
		if (method == kFileNameMethods[i])
			return i;
	return -1;
}

Layout layoutFor(const GameInfo &info) {
	if (info.version >= 5)
		return kLayoutBig;
	if (info.version == 4 || (info.version == 3 && (info.features & kFeatureV3Colors)))
		return kLayoutSmall;
	return kLayoutOldBundle;
}

bool formatPattern(const std::string &pattern, long number, const std::string &text, std::string &out) {
	out.clear();
	int conversions = 0;
	for (size_t i = 0; i < pattern.size(); ++i) {
		char c = pattern[i];
		if (c != '%') {
			out += c;
			continue;
		}
		if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
			out += '%';
			++i;
			continue;
		}
		size_t j = i + 1;
		bool zero = false;
		if (j < pattern.size() && (pattern[j] == '0' || pattern[j] == '.')) {
			zero = true;
			++j;
		}
		int width = 0;
		while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && width < 10)
			width = width * 10 + (pattern[++j - 1] - '0');
		if (j >= pattern.size() || (pattern[j] != 'd' && pattern[j] != 's') || ++conversions > 1)
			return false;
		std::string v = pattern[j] == 's' ? text : std::to_string(number);
		while ((int)v.size() < width)
			v = (zero && pattern[j] == 'd' ? "0" : " ") + v;
		out += v;
		i = j;
	}
	return conversions == 1;
}

bool writeGame(const Game &game, Output &out, Diag &diag) {
	out = Output();
	Writer writer(game, out, diag);
	return writer.run();
}

bool saveOutput(const Output &out, const std::string &folder, Diag &diag) {
	mkdir(folder.c_str(), 0755);
	struct stat st;
	if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
		return diag.fail(0, "cannot create the folder '" + folder + "'");
	auto save = [&](const std::string &name, const Bytes &data) {
		if (name.find('/') != std::string::npos || name == ".." || name == ".")
			return diag.fail(0, "the file name '" + name + "' leaves the output folder");
		std::string path = folder + "/" + name;
		FILE *f = fopen(path.c_str(), "wb");
		if (!f)
			return diag.fail(0, "cannot write '" + path + "'");
		bool ok = data.empty() || fwrite(data.data(), 1, data.size(), f) == data.size();
		ok = fclose(f) == 0 && ok;
		return ok ? true : diag.fail(0, "cannot write '" + path + "'");
	};
	for (const OutFile &f : out.files)
		if (!save(f.name, f.data))
			return false;
	return save("manifest.json", Bytes(out.manifest.begin(), out.manifest.end()));
}

} // namespace testgame
