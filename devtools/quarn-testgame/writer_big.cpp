/*
 * Writes the games of version 5 and up: one file per disk with its rooms and their resources, then
 * the index file. writeBig does the disks first, because their writers note where each room, room
 * image and resource landed, and the index directories are made from those notes. Within a room,
 * _cur points to the facts being collected, whose offsets count from the start of the ROOM block.
 * Blocks nest through the Emitter, so each begin needs its end on the way to success.
 */
#include "writer_internal.h"

namespace testgame {

bool Writer::writeBigObjectCode(Emitter &e, const Object &o) {
	Bytes &b = e.bytes();
	size_t obcd = e.begin("OBCD");
	// The same entry already holds the image offset, which writeBigObjectImage() noted in an
	// earlier pass over the objects.
	ObjectFacts &facts = _cur->objects[o.id];
	facts.code = (uint32_t)(obcd - _cur->start);
	e.begin("CDHD");
	put16(b, o.id);
	if (_info.version == 5) {
		// Version 5 stores place and size as bytes in units of 8 pixels, so x 160 becomes 20; the
		// other branch stores pixels in 16 bits. The walk position is in pixels in both.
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
	// Code starts after three bytes a verb and the closing zero. With two verbs and the 8-byte
	// block header the first offset is 8 + 7 = 15; if that verb has 10 bytes of code, the second
	// gets 25.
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
	// The code must follow in the order of the table, since the offsets were summed up that way.
	for (const Verb &v : o.verbs)
		append(b, v.code.bytes);
	e.end();
	Bytes name(o.name.begin(), o.name.end());
	name.push_back(0);
	e.block("OBNA", name);
	e.end();
	return true;
}

bool Writer::writeBigImage(Emitter &e, const std::string &tag, const ImageSpec &spec, const Room &r, int width,
                           int height) {
	e.begin(tag);
	std::vector<SubBlock> subs;
	// The path is taken after the block was opened, so messages and pictures refer to this image.
	// Object images are built with the room's palette too.
	if (!buildImageBlocks(_g, spec, roomPalette(r), width, height, e.path(), subs, _diag))
		return false;
	for (const SubBlock &sb : subs)
		e.block(sb.tag, sb.data);
	e.end();
	return true;
}

bool Writer::writeBigObjectImage(Emitter &e, const Room &r, const Object &o) {
	Bytes &b = e.bytes();
	_cur->objects[o.id].image = (uint32_t)(e.begin("OBIM") - _cur->start);
	// The count is the highest state number, not the number of states: states 1 and 3 give 3. A
	// raw image counts as one, and an object without either has none.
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
	if (_info.version == 6) {
		// One hotspot an image: where an actor walking to the object or entering by it stands.
		put16(b, (uint32_t)std::max(images, 1));
		for (int i = 0; i < std::max(images, 1); ++i) {
			// The hotspot is relative to the object: a walk position of 100 for an object at 80
			// gives 20. A position left of or above it is stored as a negative 16-bit number.
			put16(b, (uint16_t)(o.walkX - o.x));
			put16(b, (uint16_t)(o.walkY - o.y));
		}
	} else if (!o.states.empty()) {
		// One hotspot an image, at the image's corner.
		put16(b, (uint32_t)std::max(images, 1));
		// Four zero bytes are one hotspot, x and y both 0. Version-5 objects without states get no
		// hotspot list at all.
		for (int i = 0; i < std::max(images, 1); ++i)
			put32(b, 0);
	}
	e.end();
	if (o.image.present)
		e.block("IM01", o.image.bytes);
	for (const auto &st : o.states) {
		char tag[8];
		// The state number is written in hexadecimal: state 10 becomes IM0A.
		snprintf(tag, sizeof(tag), "IM%02X", st.first);
		if (o.height > r.height)
			return fail(st.second.line, "object " + std::to_string(o.id) + " is taller than its room");
		if (!writeBigImage(e, tag, st.second, r, o.width, o.height))
			return false;
	}
	e.end();
	return true;
}

bool Writer::writeBigRoomImage(Emitter &e, const Room &r) {
	e.begin("RMIM");
	e.block("RMIH", Bytes{(uint8_t)r.picture.zplanes.size(), 0});
	if (r.picture.present) {
		if (!writeBigImage(e, "IM00", r.picture, r, r.width, r.height))
			return false;
	} else {
		e.block("IM00", r.image.bytes);
	}
	e.end();
	return true;
}

bool Writer::writeBigRoom(Emitter &e, const Room &r) {
	Bytes &b = e.bytes();
	std::string path = "room:" + std::to_string(r.number);
	// Must be set before any object or script is written, as their writers record offsets through
	// _cur and measure them from this start.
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
	// HE 70 keeps the room's image beside the room, a resource of its own.
	if (_info.heversion < 70 && !writeBigRoomImage(e, r))
		return false;
	// Two passes, so that all object images come before all object code.
	for (const Object &o : r.objects)
		if (!writeBigObjectImage(e, r, o))
			return false;
	for (const Object &o : r.objects)
		if (!writeBigObjectCode(e, o))
			return false;
	// The 8 skips the block header that is about to be written, so the fact points at the first
	// byte of the script; the entry script below does the same.
	_cur->exit = (uint32_t)(e.pos() + 8 - _cur->start);
	e.block("EXCD", r.exit.bytes);
	_cur->entry = (uint32_t)(e.pos() + 8 - _cur->start);
	e.block("ENCD", r.entry.bytes);
	Bytes nl;
	put16(nl, (uint32_t)r.locals.size());
	e.block("NLSC", nl);
	// Writes the scripts just counted and also closes the ROOM block.
	return roomTail(e, r, "LSCR", 4);
}

bool Writer::writeBigDisk(const std::string &name, const std::vector<const Room *> &rooms) {
	// The reference and the Emitter's buffer belong to this file until the next newFile() call, so
	// a disk is finished before another is begun.
	OutFile &f = newFile(name, 0x69);
	Bytes &b = f.plain;
	Emitter e(_out, name, b, kLayoutBig);
	std::string disk = "disk:" + name;
	e.begin("LECF", disk + "/LECF");
	e.begin("LOFF", disk + "/LOFF");
	b.push_back((uint8_t)rooms.size());
	// The room list comes before the rooms, so its offsets are written as zeros and filled in
	// later. An entry is a number byte and four offset bytes; the second room's offset lies at
	// list + 6.
	size_t list = b.size();
	for (const Room *r : rooms) {
		b.push_back((uint8_t)r->number);
		put32(b, 0);
	}
	e.end((int64_t)rooms.size());
	for (size_t i = 0; i < rooms.size(); ++i) {
		const Room &r = *rooms[i];
		e.begin("LFLF", "lflf:" + std::to_string(r.number));
		// This is the position of the ROOM block, past the LFLF header. The resource offsets below
		// are counted from it as well.
		size_t roomPos = b.size();
		set32(b, list + 5 * i + 1, (uint32_t)roomPos);
		_roomPos[r.number] = (uint32_t)roomPos;
		if (!writeBigRoom(e, r))
			return false;
		recordResource("room", r.number, name, _out.blocks.back(), r.disk, (uint32_t)roomPos);
		if (_info.heversion >= 70) {
			// Offset of the image from the room, which is what the DIRI directory holds; it must
			// be taken before the image is written.
			_roomImagePos[r.number] = (uint32_t)(b.size() - roomPos);
			if (!writeBigRoomImage(e, r))
				return false;
		}
		// Feature 0x4 marks games whose costumes are AKOS blocks.
		const char *const tags[] = {"SCRP", "SOUN", (_info.features & 0x4) ? "AKOS" : "COST", "CHAR"};
		for (const Resource *res : roomResources(r.number)) {
			size_t pos = b.size();
			// A costume described as AKOS gets that tag whatever the feature bit says; the others
			// are tagged by kind.
			e.block(res->costume.akos ? "AKOS" : tags[res->kind], dataOf(*res),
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

// HE 70's index ends with a start-up block (a note of the game's name) and a version block,
// which the engine reads past.
void Writer::writeHE70StartupBlocks(Emitter &e) {
	Bytes &b = e.bytes();
	e.begin("INIB", "index:INIB");
	Bytes note(_info.gameid.begin(), _info.gameid.end());
	note.push_back(0);
	e.block("NOTE", note, "index:NOTE");
	e.end();
	e.begin("SVER", "index:SVER");
	put16(b, (uint32_t)_info.heversion);
	e.end();
}

// HE 70 directories carry a third column that the engine reads past.
void Writer::heDirectoryColumn(Bytes &b, int count) {
	if (_info.heversion >= 70)
		for (int i = 0; i < count; ++i)
			put32(b, 0);
}

// Writes the directory in columns: all room numbers, then all offsets. Three entries take 2 + 3 +
// 12 bytes, and 12 more from HE 70 on. Numbers that no resource uses keep their place with zeros,
// because the position is the number.
void Writer::bigDirectory(Emitter &e, const std::string &tag, ResKind kind) {
	Bytes &b = e.bytes();
	e.begin(tag, "index:" + tag);
	put16(b, _num[kind]);
	for (int i = 0; i < _num[kind]; ++i)
		b.push_back((uint8_t)(_placed[kind].count(i) ? _placed[kind][i].room : 0));
	for (int i = 0; i < _num[kind]; ++i)
		put32(b, _placed[kind].count(i) ? _placed[kind][i].offset : 0);
	heDirectoryColumn(b, _num[kind]);
	e.end(_num[kind]);
}

bool Writer::writeBig() {
	// The index cannot come first: its directories read _placed, _roomPos and _roomImagePos, which
	// this loop fills.
	for (const auto &fr : _fileRooms)
		if (!writeBigDisk(fr.first, fr.second))
			return false;
	OutFile &f = newFile(_out.indexFile, 0x69);
	Bytes &b = f.plain;
	Emitter e(_out, f.name, b, kLayoutBig);
	roomNames(e, "RNAM");
	e.begin("MAXS", "index:MAXS");
	if (_info.version == 5) {
		// The limits repeat the sizes that counts() settled, so they agree with the directories
		// below. The default of 200 local objects must match the one counts() checks rooms
		// against.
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
	// HE 70 loads a room from the file offset of the room this column names, so each names
	// itself (the DISK block gives the disks); the others list the rooms' disks.
	for (int i = 0; i < _numRooms; ++i) {
		const Room *r = room(i);
		b.push_back((uint8_t)(!r ? 0 : _info.heversion >= 70 ? r->number : r->disk));
	}
	for (int i = 0; i < _numRooms; ++i)
		put32(b, 0); // the open disk file's list gives the offsets
	heDirectoryColumn(b, _numRooms);
	e.end(_numRooms);
	if (_info.heversion >= 70) {
		// The room images lie in their rooms' places: the room number and the offset from there.
		e.begin("DIRI", "index:DIRI");
		put16(b, _numRooms);
		for (int i = 0; i < _numRooms; ++i)
			b.push_back((uint8_t)(_roomImagePos.count(i) ? i : 0));
		for (int i = 0; i < _numRooms; ++i)
			put32(b, _roomImagePos.count(i) ? _roomImagePos[i] : 0);
		heDirectoryColumn(b, _numRooms);
		e.end(_numRooms);
		// No images or talkies of their own.
		for (const char *tag : {"DIRM", "DIRT"}) {
			e.begin(tag, std::string("index:") + tag);
			put16(b, 0);
			e.end(0);
		}
		e.begin("DISK", "index:DISK");
		put16(b, _numRooms);
		for (int i = 0; i < _numRooms; ++i) {
			const Room *r = room(i);
			b.push_back((uint8_t)(r ? r->disk : 0));
		}
		e.end(_numRooms);
	}
	bigDirectory(e, "DSCR", kResScript);
	bigDirectory(e, "DSOU", kResSound);
	bigDirectory(e, "DCOS", kResCostume);
	bigDirectory(e, "DCHR", kResCharset);
	e.begin("DOBJ", "index:DOBJ");
	put16(b, _numObjects);
	std::vector<uint32_t> classes(_numObjects);
	std::vector<uint8_t> packed(_numObjects);
	// The index of the entry is the object id, so ids that no room defines still get an entry,
	// with state, owner and classes 0.
	for (int i = 0; i < _numObjects; ++i)
		packed[i] = (uint8_t)ownerState(i, &classes[i]);
	if (_info.heversion >= 70) {
		// HE 70: the states, the owners and a room byte each (0: not known here), as three tables.
		for (uint8_t v : packed)
			b.push_back((uint8_t)(v >> 4));
		for (uint8_t v : packed)
			b.push_back((uint8_t)(v & 0x0F));
		b.insert(b.end(), packed.size(), 0);
	} else {
		b.insert(b.end(), packed.begin(), packed.end());
	}
	for (uint32_t c : classes)
		put32(b, c);
	e.end(_numObjects);
	if (_info.heversion >= 70) {
		// HE 70 takes its room offsets from the index rather than the room file's list.
		e.begin("DLFL", "index:DLFL");
		put16(b, _numRooms);
		for (int i = 0; i < _numRooms; ++i)
			put32(b, _roomPos.count(i) ? _roomPos[i] : 0);
		e.end(_numRooms);
		writeHE70StartupBlocks(e);
	}
	if (!_g.arrays.empty()) {
		e.begin("AARY", "index:AARY");
		for (const Array &a : _g.arrays) {
			put16(b, a.var);
			put16(b, a.dim1);
			put16(b, a.dim2);
			put16(b, a.type);
		}
		// A zero in place of the next variable number ends the list; each array before it takes 8
		// bytes.
		put16(b, 0);
		e.end((int64_t)_g.arrays.size());
	}
	return true;
}

} // namespace testgame
