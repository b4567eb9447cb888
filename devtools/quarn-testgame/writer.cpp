/*
 * Turns a parsed game description into the bytes of its files, then saves them to a folder.
 * writeGame clears the output and starts run(), which picks the layout, settles directory sizes,
 * gives each room a file, encodes resources and room data into caches, and hands over to the
 * writer of the chosen layout. Packing into disk images or a ROM, requested damage, padding and
 * the CD track follow, in that order, because they work on finished files. The steps share the
 * member tables and _out, so a later step relies on the earlier ones having succeeded. saveOutput
 * is separate and touches the disk only when called.
 */
#include "writer_internal.h"

#include "akos.h"
#include "disk_image.h"
#include "nes_rom.h"
#include "steam.h"

#include <sys/stat.h>

namespace testgame {

bool Writer::run() {
	// The layout must be known first: the checks below, pceRooms() and the other room tests all
	// read _out.layout.
	_out.layout = layoutFor(_info);
	for (const Resource &res : _g.resources)
		if (res.adlib.present && _out.layout != kLayoutOldBundle)
			return fail(res.line, "a sound has an AdLib part of its own only in the old bundle");
	for (const Resource &res : _g.resources)
		if (res.speaker.present && (_out.layout != kLayoutSmall || pceRooms()))
			return fail(res.line, "a sound has a PC-speaker part of its own only with small headers");
	// The order matters: counts() refuses a game without rooms, so later code may take the first
	// room as the default. encodeResources() and prepareRooms() fill the caches that the layout
	// writers read.
	if (!counts() || !placeFiles() || !encodeResources() || !prepareRooms())
		return false;
	bool ok = _out.layout == kLayoutBig ? writeBig() : _out.layout == kLayoutSmall ? writeSmall() : writeOld();
	if (!ok)
		return false;
	if (_info.version == 0) {
		// Version 0 is packed by disk side by side with the room files, so the packer is told
		// which disk holds each room number.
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
	if (isSteamMethod(_info.method) && !padSteamIndex())
		return false;
	if (_info.cdTracks && getsCDTracks(_info))
		addRippedTrack();
	// The manifest step comes last, when the damage, the padding and the added track are already
	// in _out.
	finish();
	return true;
}

bool Writer::getsCDTracks(const GameInfo &info) {
	// The FM-Towns releases that play CD tracks: Monkey Island and the three version-3 games.
	if (info.platform == "fmtowns")
		return (info.gameid == "monkey" && info.version == 5) ||
		       (info.version == 3 && (info.gameid == "zak" || info.gameid == "indy3" || info.gameid == "loom"));
	const bool ownAudio = info.platform == "segacd" || info.platform == "mac";
	// FM-Towns has returned above, so a version-4 loom for that platform gets no tracks. On the
	// PC-Engine loom counts whatever its version is.
	return (info.gameid == "monkey" && info.version == 5 && !ownAudio && !(info.features & 0x100000)) ||
	       (info.gameid == "loom" && (info.version == 4 || info.platform == "pce"));
}

void Writer::addRippedTrack() {
	// A tenth of a second of silence: 8-bit mono PCM at 11025 Hz.
	const uint32_t samples = 1102;
	Bytes b = {'R', 'I', 'F', 'F'};
	// The RIFF size leaves out the first 8 bytes of the file: 4 for WAVE, 24 for the format chunk
	// and 8 for the data chunk's header make 36, and with 1102 samples the field holds 1138.
	put32(b, 36 + samples);
	for (char c : std::string("WAVEfmt "))
		b.push_back((uint8_t)c);
	put32(b, 16);
	// Format 1 is PCM, with one channel. At one byte a sample the byte rate equals the sample
	// rate, which is why 11025 is written twice.
	put16(b, 1);
	put16(b, 1);
	put32(b, 11025);
	put32(b, 11025);
	put16(b, 1);
	put16(b, 8);
	for (char c : std::string("data"))
		b.push_back((uint8_t)c);
	put32(b, samples);
	// Samples of 8-bit WAVE are unsigned, so silence is the midpoint 0x80, not 0. The sample count
	// is even, so the chunk needs no padding byte.
	b.insert(b.end(), samples, 0x80);
	OutFile f;
	f.name = "track1.wav";
	f.plain = b;
	_out.files.push_back(f);
}

// Costumes and charsets given as descriptions come from the cache, so encodeResources() must have
// run; other resources are returned as the bytes the game gave.
const Bytes &Writer::dataOf(const Resource &r) {
	if (r.costume.present || r.charset.present)
		return _resData[{r.kind, r.number}];
	return r.data.bytes;
}

Bytes Writer::smallPaletteEntries(const Room &r) const {
	if (!r.palette.present || r.paletteFromFile)
		return roomPalette(r);
	const Bytes &b = r.palette.bytes;
	// The first two bytes are a little-endian byte count, cut down to whole colours of three
	// bytes: 5 and 3 give 773, which becomes 771. The copy is also held to the bytes really there,
	// so a short or empty palette gives fewer entries or none.
	const size_t bytes = b.size() >= 2 ? (size_t)(b[0] | b[1] << 8) / 3 * 3 : 0;
	return Bytes(b.begin() + std::min<size_t>(b.size(), 2), b.begin() + std::min(b.size(), 2 + bytes));
}

bool Writer::pceRooms() const {
	return _out.layout == kLayoutSmall && _info.platform == "pce";
}

// What is left of the small-header rooms once the PC-Engine and the 16-colour version-4 ones are
// taken out.
bool Writer::smallStripRooms() const {
	return _out.layout == kLayoutSmall && !pceRooms() && !sixteenColourRooms();
}

bool Writer::sixteenColourRooms() const {
	return _out.layout == kLayoutSmall && _info.version == 4 && (_info.features & kFeature16Colors);
}

bool Writer::encodeResources() {
	for (const Resource &res : _g.resources) {
		// A resource given as raw bytes matches no branch below; its entry stays empty and
		// dataOf() does not use it.
		Bytes &out = _resData[{res.kind, res.number}];
		if (res.costume.present && res.costume.akos) {
			if (_info.heversion < 60)
				return fail(res.line, "AKOS costumes are written for the HE games");
			if (!encodeAkos(res.costume, _g.pictures, _info.heversion, out, _diag))
				return false;
		} else if (res.costume.present && res.costume.isV0() != (_info.version == 0)) {
			// One comparison catches both mismatches: version-0 lines in a later game and later
			// lines in a version-0 game. The two branches below can therefore rely on the
			// costume's form.
			return fail(res.line, _info.version == 0
			                          ? "a version-0 costume is given by image, sequence and command lines"
			                          : "image, sequence and command lines are for version-0 costumes");
		} else if (res.costume.present && _info.version == 0) {
			if (!encodeCostumeV0(res.costume, _g.pictures, out, _diag))
				return false;
		} else if (res.costume.present) {
			if (!encodeCostume(res.costume, _g.pictures, _info.version, _info.platform == "pce",
			                   _out.layout == kLayoutOldBundle, out, _costumeLayouts[res.number], _diag,
			                   _info.version == 5 && _info.platform == "amiga"))
				return false;
		} else if (res.charset.present) {
			if (_info.version < 3)
				return fail(res.line, "charsets from glyphs are written for versions 3 to 6");
			// Version 3 has a charset encoder of its own; later versions share one that takes the
			// version number.
			if (_info.version == 3 ? !encodeCharsetV3(res.charset, _g.pictures, out, _diag)
			                       : !encodeCharset(res.charset, _g.pictures, _info.version, out, _diag))
				return false;
		}
	}
	return true;
}

const Damage *Writer::boxCountDamage(int room) const {
	// The damage may name the room or its box block under either tag: for room 3, room:3,
	// room:3/BOXD or room:3/BX. The first match wins, and null means the true count stays.
	std::string r = "room:" + std::to_string(room);
	for (const Damage &d : _g.damages)
		if (d.kind == kDamageBoxCount && (d.selector == r || d.selector == r + "/BOXD" || d.selector == r + "/BX"))
			return &d;
	return nullptr;
}

// Gathers each room's cycles, boxes and route matrix as finished bytes in _roomData, whether they
// came as text lines or raw bytes, so that the layout writers need not care. Pictures that the
// layout cannot hold are refused here, before anything is written.
bool Writer::prepareRooms() {
	for (const Room &r : _g.rooms) {
		RoomData &rd = _roomData[r.number];
		bool hasStates = false;
		for (const Object &o : r.objects) {
			hasStates = hasStates || !o.states.empty();
			if (!o.states.empty() && (o.x % 8 || o.y % 8 || o.width % 8 || o.height % 8))
				return fail(o.line, "an object with pictures lies on the 8-pixel grid: x, y, width and height");
		}
		const bool columns = _info.version <= 2 && _info.platform != "nes";
		const bool nesTiles = _info.version <= 1 && _info.platform == "nes";
		// In a small-header game whose rooms are PC-Engine or 16-colour ones, object pictures are
		// accepted only if the room itself has a picture; the other small-header rooms take them
		// either way.
		if (hasStates && _out.layout != kLayoutBig && !columns && !nesTiles &&
		    !(_out.layout == kLayoutSmall && r.picture.present) && !smallStripRooms())
			return fail(r.line, "object images from pictures are written for versions 1, 2, 5 and 6, the 256-colour "
			                    "small-header games and the small-header and NES rooms from pictures");
		if (r.picture.present && _out.layout != kLayoutBig && _out.layout != kLayoutSmall && !columns && !nesTiles)
			return fail(r.picture.line, "images from pictures are written for versions 1, 2, 5 and 6, the "
			                            "small-header games, the PC-Engine and the NES");
		if (r.picture.present && r.image.present)
			return fail(r.picture.line, "the image is given twice");
		if (!r.cycles.empty()) {
			if (r.cycle.present)
				return fail(r.cycles.front().line, "the cycles are given as cycle lines or as bytes, not both");
			rd.cycles.present = true;
			Bytes &b = rd.cycles.bytes;
			if (_out.layout == kLayoutBig) {
				for (const CycleSpec &c : r.cycles) {
					// Nine bytes a cycle, with rate and flags high byte first. The zero pushed
					// after the loop stands where the next cycle number would be and ends the
					// list.
					b.insert(b.end(), {(uint8_t)c.number, 0, 0, (uint8_t)(c.rate >> 8), (uint8_t)c.rate,
					                   (uint8_t)(c.flags >> 8), (uint8_t)c.flags, (uint8_t)c.start, (uint8_t)c.end});
				}
				b.push_back(0);
			} else {
				b.assign(64, 0);
				for (const CycleSpec &c : r.cycles) {
					if (c.flags)
						return fail(c.line, "small-header cycles run forwards only");
					// Small headers have 16 fixed slots of 4 bytes, addressed by a cycle number
					// from 1 to 16: cycle 3 fills bytes 8 to 11. Slots without a cycle stay zero,
					// and a repeated number overwrites the earlier one.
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
		// Raw bytes are taken first; box lines, when the room has them, replace both blocks below.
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
		// A copy, because the count damage may change the number of boxes. The matrix is built
		// from it before that, so it routes between the described boxes only.
		std::vector<Box> boxes = r.boxList;
		rd.matrix.present = rd.boxes.present = true;
		if (!buildBoxMatrix(boxes, _info.version <= 4 ? 255 : 0, rd.matrix.bytes))
			return fail(r.boxList.front().line,
			            "the route table of room " + std::to_string(r.number) + " passes its 2000 bytes");
		if (count) {
			// More boxes than the route table's limit: invisible ones, so that the count is true.
			Box none;
			none.flags = 0x80;
			// A count below the real number drops the last boxes instead of adding any.
			boxes.resize((size_t)count->args[0], none);
		}
		encodeBoxes(boxes, _info.version, _out.layout == kLayoutSmall, rd.boxes.bytes);
	}
	return true;
}

int Writer::maxsOr(const char *key, int fallback) const {
	auto it = _g.maxs.find(key);
	return it == _g.maxs.end() ? fallback : it->second;
}

const Room *Writer::room(int n) const {
	for (const Room &r : _g.rooms)
		if (r.number == n)
			return &r;
	return nullptr;
}

// Sizes each directory as the highest number used plus one, since entries are found by number, and
// checks the result against the game's own limits. Writers use these sizes both for the
// directories and for the limits block.
bool Writer::counts() {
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
		// Room 0 means that none was named; such a resource goes to the first room.
		// roomResources() applies the same rule and must stay in step.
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
	// With script 40 the highest, 41 entries are needed. A limit of 60 gives 60 entries, and a
	// limit of 30 fails unless the game allows dircount, in which case 41 are written.
	for (Count &c : counts) {
		*c.field = maxsOr(c.key, c.needed);
		if (*c.field < c.needed && !allow)
			return fail(_g.maxsLine, std::string("the directory of ") + c.key + " needs " + std::to_string(c.needed) +
			                             " entries, above the maxs limit " + std::to_string(*c.field));
		*c.field = std::max(*c.field, c.needed);
	}
	// One slot is held back: the default of 200 admits 199 objects in a room.
	int locals = maxsOr("localobjects", 200);
	for (const Room &r : _g.rooms)
		if ((int)r.objects.size() > locals - 1)
			return fail(r.line, "room " + std::to_string(r.number) + " has more objects than localobjects allows");
	if (!_g.arrays.empty() && (_info.version != 6))
		return fail(_g.arrays.front().line, "predefined arrays exist from version 6 on");
	// Checked after the loop above, so that entries added by a large maxs value count too.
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

// Names the file of a room, or the index for room 0. The cases go from special to general, and the
// first that applies decides. An empty result means that the pattern did not fit; placeFiles()
// turns that into an error.
std::string Writer::dataFileName(int room, int disk) {
	std::string name;
	const std::string &m = _info.method;
	long n = (m == "kGenDiskNumber" || m == "kGenDiskNumberSteam") ? disk : room;
	if (_info.heversion) {
		// One digit tells the HE files apart, so placeFiles() refuses disks above 9 beforehand.
		// The Mac names add it as " (1)" or " 1", except that disk 3 gets the bare pattern.
		char k = room == 0 ? '0' : (char)('0' + disk);
		if (m == "kGenHEPc" || m == "kGenHEIos")
			return _info.pattern + ".he" + k;
		if (m == "kGenMacWithParens" || m == "kGenMacNoParens")
			return k == '3' ? _info.pattern
			                : _info.pattern +
			                      (m == "kGenMacWithParens" ? std::string(" (") + k + ")" : std::string(" ") + k);
	}
	// Only room files are named this way, disk 2 being disk02.lec; the version-4 index goes on to
	// the pattern.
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

// Accepts printable ASCII without slashes. The name manifest.json is reserved, because
// saveOutput() writes the manifest there last and would overwrite a game file.
bool Writer::plainName(const std::string &name) {
	if (name.empty() || name == "." || name == ".." || name == "manifest.json")
		return false;
	for (char c : name)
		if (c < 0x20 || c > 0x7E || c == '/' || c == '\\')
			return false;
	return true;
}

bool Writer::placeFiles() {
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
			return fail(r.line, "room " + std::to_string(r.number) + " gets no plain file of its own from the pattern");
		// Rooms with the same name share a file and keep the game's order in it. The list holds
		// pointers into _g.rooms, which must not be resized while they are in use.
		_roomFile[r.number] = name;
		_fileRooms[name].push_back(&r);
	}
	return true;
}

// The reference points into a vector and is good only until the next file is added. The key is
// kept only for scrambled games; callers fill in the plain bytes.
OutFile &Writer::newFile(const std::string &name, uint8_t key) {
	_out.files.push_back(OutFile());
	OutFile &f = _out.files.back();
	f.name = name;
	f.xorKey = scrambled(_info) ? key : 0;
	return f;
}

int Writer::ownerState(int id, uint32_t *classes) const {
	for (const Room &r : _g.rooms)
		for (const Object &o : r.objects)
			if (o.id == id) {
				if (classes)
					*classes = o.classes;
				// The state goes in the high four bits and the owner in the low four: state 2 with
				// owner 15 gives 0x2F. An id that no room defines gives 0 and no classes.
				return (o.state << 4) | o.owner;
			}
	if (classes)
		*classes = 0;
	return 0;
}

// Lists the room's resources grouped by kind, in the game's order within a kind, which is the
// order they take in the file.
std::vector<const Resource *> Writer::roomResources(int room) const {
	std::vector<const Resource *> list;
	for (int k = 0; k < kResKindCount; ++k)
		for (const Resource &res : _g.resources)
			if (res.kind == k && (res.room ? res.room : _g.rooms.front().number) == room)
				list.push_back(&res);
	return list;
}

void Writer::recordResource(const std::string &type, int number, const std::string &file, const BlockRecord &b,
                            int room, uint32_t offset) {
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

void Writer::roomNames(Emitter &e, const std::string &tag) {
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
		// Names take exactly nine bytes: longer ones are cut, shorter ones filled with zeros. Each
		// byte is inverted, so 'A' (0x41) is stored as 0xBE and the filling as 0xFF. A room number
		// of 0 ends the list.
		for (size_t i = 0; i < 9; ++i)
			b.push_back((uint8_t)((i < r.name.size() ? (uint8_t)r.name[i] : 0) ^ 0xFF));
	}
	b.push_back(0);
	e.end();
}

// Writes the local scripts and extra blocks, then closes the room block that the caller opened.
// _cur must already point to this room's facts.
bool Writer::roomTail(Emitter &e, const Room &r, const char *localTag, size_t tagSize) {
	Bytes &b = e.bytes();
	for (const LocalScript &l : r.locals) {
		if (l.number < 200 || l.number > 255)
			return fail(l.line, "a local script number is 200 to 255 here");
		size_t at = e.begin(localTag);
		// The recorded offset is that of the first code byte, past the block header and the script
		// number: a four-character block 100 bytes into the room gives 109, a two-character one
		// 107.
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

// Succeeds only if the pattern holds exactly one conversion; "%%" is a plain percent sign and does
// not count. On failure the output may hold the part formatted so far.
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
		// A dot counts as a zero flag, so "%.3d" and "%03d" both turn 7 into 007.
		if (j < pattern.size() && (pattern[j] == '0' || pattern[j] == '.')) {
			zero = true;
			++j;
		}
		int width = 0;
		// Digits are read only while the width is below 10, which keeps it at 99 or less; a digit
		// left over is then refused as an unknown conversion.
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
	// The result is ignored since the folder may exist already; the check below decides. Only the
	// last level is created, so its parent must exist.
	mkdir(folder.c_str(), 0755);
	struct stat st;
	if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
		return diag.fail(0, "cannot create the folder '" + folder + "'");
	auto save = [&](const std::string &name, const Bytes &data) {
		// A name may lead into folders of the game's own ("indy3/01.LFL"), never out of it.
		std::string path = folder;
		// Walks the name part by part and creates a folder for each part but the last. Each part
		// is checked before it is added to the path, so nothing is created for a refused one.
		for (size_t at = 0;;) {
			const size_t slash = name.find('/', at);
			const std::string part = name.substr(at, slash == std::string::npos ? slash : slash - at);
			if (part.empty() || part == "." || part == "..")
				return diag.fail(0, "the file name '" + name + "' leaves the output folder");
			path += "/" + part;
			if (slash == std::string::npos)
				break;
			mkdir(path.c_str(), 0755);
			at = slash + 1;
		}
		FILE *f = fopen(path.c_str(), "wb");
		if (!f)
			return diag.fail(0, "cannot write '" + path + "'");
		bool ok = data.empty() || fwrite(data.data(), 1, data.size(), f) == data.size();
		// fclose stands first so that the file is closed even after a short write, and because
		// buffered data may fail to reach the disk only then.
		ok = fclose(f) == 0 && ok;
		return ok ? true : diag.fail(0, "cannot write '" + path + "'");
	};
	for (const OutFile &f : out.files)
		if (!save(f.name, f.data))
			return false;
	return save("manifest.json", Bytes(out.manifest.begin(), out.manifest.end()));
}

} // namespace testgame
