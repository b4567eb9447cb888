/*
 * Writes a game as flat room files plus one index file, for versions up to 3. writeOld drives the
 * work: for each room file, writeOldRoom builds the room record from offset 0, and the room's
 * scripts, sounds and costumes are appended behind it. Tables and header fields are reserved as
 * zeros and patched once the data they point to has a position. The picture helpers turn named
 * pictures into the form each version and platform needs. What is learned on the way goes into
 * _facts for the objects and scripts and into _placed for the resources, and the index comes last
 * because it is filled from _placed.
 */
#include "writer_internal.h"

#include "nes_tiles.h"

#include "cell_pictures.h"
#include "column_pictures.h"
#include "disk_image.h"
#include "strips.h"

namespace testgame {

// A version-3 room always has its picture and its z-plane, which the engine draws a few frames
// in: one of colour 0 with an empty mask, when the description gives none.
void Writer::blankOldImage(int width, int height, Bytes &b) {
	const int strips = width / 8;
	const size_t start = b.size();
	// Reserves a 16-bit size and one 16-bit offset per strip, patched as the strips are appended.
	// Offsets count from the size field: at width 320 there are 40 strips, so the table takes 82
	// bytes and the first strip's offset is 82.
	b.resize(start + 2 + 2 * strips, 0);
	const std::vector<uint8_t> pixels((size_t)8 * height, 0);
	for (int s = 0; s < strips; ++s) {
		set16(b, start + 2 + 2 * s, (uint32_t)(b.size() - start));
		std::string error;
		encodeSixteenColourStrip(pixels.data(), height, b, error);
	}
	// Patched before the z-plane is added, so the size covers the size field, the offsets and the
	// colour strips, but not the mask data behind them.
	set16(b, start, (uint32_t)(b.size() - start));
	// The z-plane: its strips' offsets from its start, with no size before them, and one mask
	// strip that all of them share.
	const size_t plane = b.size();
	// With 40 strips this table is 80 bytes, and each entry holds 80, the place just past the
	// table where the shared strip lands.
	b.resize(plane + 2 * strips, 0);
	for (int s = 0; s < strips; ++s)
		set16(b, plane + 2 * s, (uint32_t)(2 * strips));
	const std::vector<uint8_t> rows((size_t)height, 0);
	encodeMaskStrip(rows.data(), height, b);
}

void Writer::oldObjectHeader(Bytes &b, const Object &o, bool v3) {
	b.push_back((uint8_t)(o.x / 8));
	// The row in units of 8 pixels fills the low seven bits and the parent state takes the top
	// one: y 72 with a parent state set gives 9 | 0x80 = 0x89.
	b.push_back((uint8_t)((o.y / 8) | (o.parentState ? 0x80 : 0)));
	b.push_back((uint8_t)(o.width / 8));
	b.push_back((uint8_t)(v3 ? o.parent : 0));
	if (v3) {
		put16(b, (uint16_t)o.walkX);
		put16(b, (uint16_t)o.walkY);
	} else {
		// Before version 3 the walk position is in units of 8 pixels. The row has five bits, with
		// the preposition above them: walkY 104 and preposition 2 give 13 | 0x40 = 0x4D.
		b.push_back((uint8_t)(o.walkX / 8));
		b.push_back((uint8_t)(((o.walkY / 8) & 0x1F) | (o.preposition << 5))); // the preposition shares the byte
	}
	// The height keeps its multiple of 8 in the upper five bits, which frees the lower three for
	// the direction: height 40 and direction 2 give 0x2A. A height that is no multiple of 8 is
	// rounded down.
	b.push_back((uint8_t)((o.height & 0xF8) | (o.dir & 7)));
}

// Version 0 names an object by a number byte and a type byte (0: an object of the room), and
// keeps the preposition in a byte of its own after the walk position; the name's offset then
// lies at byte 13 and the verb table follows it.
void Writer::v0ObjectHeader(Bytes &b, const Object &o) {
	b.push_back((uint8_t)o.id);
	b.push_back(0);
	b.push_back((uint8_t)(o.x / 8));
	b.push_back((uint8_t)((o.y / 8) | (o.parentState ? 0x80 : 0)));
	b.push_back((uint8_t)(o.width / 8));
	b.push_back((uint8_t)o.parent);
	b.push_back((uint8_t)(o.walkX / 8));
	b.push_back((uint8_t)((o.walkY / 8) & 0x1F));
	b.push_back((uint8_t)((o.height & 0xF8) | (o.dir & 7)));
	b.push_back((uint8_t)(o.preposition << 5));
	// This byte brings the header to 11. With the 16-bit size before it, the name offset that
	// oldObjectCode adds next falls at byte 13.
	b.push_back(0);
}

// Appends one object record: size, header, name offset, verb table, a zero, the name, a zero, then
// the verbs' code. Offsets inside it count from the record's first byte, while codePos and
// facts.code give that byte's place in the room. On failure b keeps the partial record, so the
// caller must give up.
bool Writer::oldObjectCode(Bytes &b, const Object &o, size_t &codePos) {
	bool v3 = _info.version == 3;
	size_t start = b.size();
	codePos = start;
	ObjectFacts &facts = _cur->objects[o.id];
	facts.code = (uint32_t)start;
	put16(b, 0);
	// Zak's C64 release shares Maniac's disks but plays at version 1: its objects are version 1's.
	if (_info.version == 0 && _info.gameid != "zak") {
		v0ObjectHeader(b, o);
	} else {
		b.push_back('O');
		b.push_back('C');
		put16(b, o.id);
		b.push_back(0);
		oldObjectHeader(b, o, v3);
	}
	size_t nameOffsetPos = b.size();
	b.push_back(0);
	size_t entry = v3 ? 3 : 2;
	// Works out where the first verb's code will land before the table and name are written: table
	// entries, the table's end byte, the name and its end byte. In version 2 the table starts at
	// byte 15, so two verbs and the name "door" give 15 + 4 + 1 + 4 + 1 = 25. Anything added
	// between the table and the code must be counted here too.
	size_t code = b.size() + entry * o.verbs.size() + 1 + o.name.size() + 1;
	for (const Verb &v : o.verbs) {
		// The offset is checked for each verb because code grows by the length of the verbs before
		// it. Version 3 has 16-bit entries, and the size check at the end of the record covers
		// them.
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
	// Taken after the table's end byte, so it points at the name's first letter: byte 20 in the
	// "door" example.
	b[nameOffsetPos] = (uint8_t)(b.size() - start);
	b.insert(b.end(), o.name.begin(), o.name.end());
	b.push_back(0);
	// The code must follow in the same order as the table, with nothing in between, or the offsets
	// already written would point into the wrong verb.
	for (const Verb &v : o.verbs)
		append(b, v.code.bytes);
	if (b.size() - start > 0xFFFF)
		return fail(o.line, "an object's code holds at most 65535 bytes");
	set16(b, start, (uint32_t)(b.size() - start));
	return true;
}

// Encodes one version-2 picture with its optional mask into out, for a room or an object alike.
// The picture must have exactly the given size, since the record states that size separately.
bool Writer::columnPicture(const ImageSpec &spec, int width, int height, Bytes &out) {
	if (!spec.codecs.empty())
		return fail(spec.line, "version-2 pictures take no codecs");
	if (spec.zplanes.size() > 1)
		return fail(spec.line, "a version-2 picture has one mask (zplanes=NAME)");
	auto find = [&](const std::string &name) -> const Picture * {
		auto it = _g.pictures.find(name);
		return it == _g.pictures.end() ? nullptr : &it->second;
	};
	const Picture *pic = find(spec.picture);
	if (!pic)
		return fail(spec.line, "no picture '" + spec.picture + "'");
	// A null mask can mean that none was asked for or that the name is unknown; the next test
	// tells the two apart, so a misspelt name is reported and not dropped.
	const Picture *mask = spec.zplanes.empty() ? nullptr : find(spec.zplanes[0]);
	if (!spec.zplanes.empty() && !mask)
		return fail(spec.line, "no picture '" + spec.zplanes[0] + "'");
	if (pic->width != width || pic->height != height)
		return fail(spec.line, "the picture '" + spec.picture + "' is " + std::to_string(pic->width) + "x" +
		                           std::to_string(pic->height) + ", the image " + std::to_string(width) + "x" +
		                           std::to_string(height));
	std::string error;
	if (!encodeColumnPicture(*pic, mask, out, error))
		return fail(spec.line, "picture '" + spec.picture + "': " + error);
	return true;
}

// Collects the room's picture and those of its objects, then encodes them in a single call,
// because out holds one set of characters and colours for the whole room.
bool Writer::cellPictures(const Room &r, CellRoom &out) {
	auto find = [&](const std::string &name, int line, const Picture *&pic) {
		auto it = _g.pictures.find(name);
		pic = it == _g.pictures.end() ? nullptr : &it->second;
		return pic ? true : fail(line, "no picture '" + name + "'");
	};
	auto image = [&](const ImageSpec &spec, int width, int height, CellImage &img) {
		if (!spec.codecs.empty())
			return fail(spec.line, "version-1 pictures take no codecs");
		if (spec.zplanes.size() > 1)
			return fail(spec.line, "a version-1 picture has one mask (zplanes=NAME)");
		// The mask is looked up only when one is named; otherwise img.mask keeps its initial
		// value.
		if (!find(spec.picture, spec.line, img.picture) ||
		    (!spec.zplanes.empty() && !find(spec.zplanes[0], spec.line, img.mask)))
			return false;
		if (img.picture->width != width || img.picture->height != height)
			return fail(spec.line, "the picture '" + spec.picture + "' is " + std::to_string(img.picture->width) + "x" +
			                           std::to_string(img.picture->height) + ", the image " + std::to_string(width) +
			                           "x" + std::to_string(height));
		return true;
	};
	CellImage room;
	if (!image(r.picture, r.width, r.height, room))
		return false;
	std::vector<CellImage> objects;
	for (const Object &o : r.objects) {
		// Objects without a picture get no entry in the list. writeOldRoom steps through the
		// encoded images by the same test, so the two must stay alike or objects would get each
		// other's images.
		if (o.states.empty())
			continue;
		if (o.states.size() > 1 || o.states.begin()->first != 1)
			return fail(o.line, "an object of this version has one picture: state 1");
		objects.emplace_back();
		if (!image(o.states.begin()->second, o.width, o.height, objects.back()))
			return false;
	}
	std::string error;
	if (!encodeCellRoom(room, objects, out, error))
		return fail(r.picture.line, "picture '" + r.picture.picture + "': " + error);
	return true;
}

// The common tiles are the game's costume 37 when it gives one, else the writer's single tile.
int Writer::nesCommonTiles() const {
	// The first byte of that costume's data is the value used. An empty costume 37 counts as not
	// given and falls through to 1.
	for (const Resource &res : _g.resources)
		if (res.kind == kResCostume && res.number == 37 && !res.data.bytes.empty())
			return res.data.bytes[0];
	return 1;
}

bool Writer::nesRoom(const Room &r, Bytes &b, NESTiles &tiles) {
	const ImageSpec &spec = r.picture;
	auto pic = _g.pictures.find(spec.picture);
	if (pic == _g.pictures.end())
		return fail(spec.line, "no picture '" + spec.picture + "'");
	if (spec.zplanes.size() > 1)
		return fail(spec.line, "an NES room has one mask (zplanes=NAME)");
	const Picture *mask = nullptr;
	if (!spec.zplanes.empty()) {
		auto m = _g.pictures.find(spec.zplanes[0]);
		if (m == _g.pictures.end())
			return fail(spec.line, "no picture '" + spec.zplanes[0] + "'");
		mask = &m->second;
	}
	if (r.number >= 40)
		return fail(r.line, "the NES tile sets are numbered below 40");
	if (pic->second.width != r.width || pic->second.height != r.height)
		return fail(spec.line, "the picture is not the room's size");
	// Must be set before the room is built. The same tiles object then goes on to nesObject for
	// each pictured object, so room and objects share one tile set.
	tiles.first = nesCommonTiles();
	NESRoomBlocks blocks;
	std::string error;
	if (!buildNESRoom(pic->second, mask, r.number, r.palette.bytes, tiles, blocks, error))
		return fail(spec.line, "picture '" + spec.picture + "': " + error);
	// The header's 16-bit offsets at 10, 12 and 14 belong to these parts in this order. Each
	// offset is stored before its part is appended, so it points at the part's first byte.
	const Bytes *parts[3] = {&blocks.graphics, &blocks.attributes, &blocks.mask};
	for (int i = 0; i < 3; ++i) {
		set16(b, 10 + 2 * i, (uint32_t)b.size());
		append(b, *parts[i]);
	}
	return true;
}

// Expects an object with at least one state, which writeOldRoom checks, and has to run after
// nesRoom, whose tiles it extends.
bool Writer::nesObject(const Room &r, const Object &o, Bytes &image, NESTiles &tiles) {
	const ImageSpec &spec = o.states.begin()->second;
	auto pic = _g.pictures.find(spec.picture);
	if (pic == _g.pictures.end())
		return fail(spec.line, "no picture '" + spec.picture + "'");
	if (!r.picture.present)
		return fail(o.line, "an NES object's tiles join its room's: the room needs a picture");
	// NES hardware gives colours to areas of 16x16 pixels, so an object has to start on such an
	// area. Its x then goes on as a tile column, which is always even: x 48 becomes 6.
	if (pic->second.width != o.width || pic->second.height != o.height || o.x % 16 || o.y % 16)
		return fail(spec.line, "an NES object is its picture's size, at a multiple of 16 pixels");
	std::string error;
	if (!buildNESObject(pic->second, o.x / 8, !r.picture.zplanes.empty(), tiles, image, error))
		return fail(spec.line, "picture '" + spec.picture + "': " + error);
	return true;
}

bool Writer::writeOldRoom(Bytes &b, const Room &r, const std::string &file) {
	// The rooms of this layout are one flat record: there is nowhere to put a block.
	if (!r.blocks.empty())
		return fail(r.blocks.front().line, "the old-bundle layout has no room blocks");
	bool v3 = _info.version == 3;
	// The extra byte of version 3 is the wider box offset at 21. It moves the two counts to 23 and
	// 24, the exit offset to 25 and the entry offset to 27.
	size_t header = v3 ? 29 : 28;
	size_t n = r.objects.size();
	_cur = &_facts[r.number];
	// The record starts at byte 0 of an emptied buffer, so b.size() is at any moment the room
	// offset of whatever comes next. The zeros stand for "none" until a field is patched.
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
	// Two tables of 16-bit offsets, first the images and then the code. In a version-2 room with 3
	// objects the image entries lie at 28, 30 and 32 and the code entries at 34, 36 and 38.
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
	// Remembered so that numbers and offsets can be filled in when the local scripts are appended
	// at the end. An entry is a number byte and a 16-bit offset, and a zero number ends the list.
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
		// The header, the object tables and the sound and script lists share these 255 bytes. With
		// 56 objects they reach 28 + 224 = 252, leaving room for three sounds or scripts; 57
		// objects reach 256 and fail.
		if (boxes > 255)
			return fail(r.line, "the box data lies beyond its one-byte offset");
		b[21] = (uint8_t)boxes;
	}
	append(b, _roomData[r.number].boxes.bytes);
	append(b, _roomData[r.number].matrix.bytes);
	const bool nes = _info.version <= 1 && _info.platform == "nes";
	const bool cells = _info.version <= 1 && !nes && r.picture.present;
	CellRoom cellRoom;
	NESTiles nesTiles;
	if (_info.version == 2) {
		// Every version-2 room has a picture: one of colour 0 when the description gives none
		// and the room's size allows it.
		Bytes picture = r.image.bytes;
		if (r.picture.present) {
			if (!columnPicture(r.picture, r.width, r.height, picture))
				return false;
		} else if (!r.image.present && r.width % 8 == 0 && r.width <= 960 && r.height >= 1 && r.height <= 128) {
			Picture blank;
			blank.width = r.width;
			blank.height = r.height;
			blank.pixels.assign((size_t)r.width * r.height, 0);
			std::string error;
			encodeColumnPicture(blank, nullptr, picture, error);
		}
		// With neither a picture nor image bytes the offset at 10 stays zero.
		if (!picture.empty())
			set16(b, 10, (uint32_t)b.size());
		append(b, picture);
	} else if (cells) {
		if (!cellPictures(r, cellRoom))
			return false;
		// Width and height take one byte each in this form, which leaves bytes 6 to 9 for the four
		// colours.
		std::copy(cellRoom.colours, cellRoom.colours + 4, b.begin() + 6);
		const Bytes *parts[4] = {&cellRoom.chars, &cellRoom.picMap, &cellRoom.colourMap, &cellRoom.maskMap};
		for (int i = 0; i < 4; ++i) {
			set16(b, 10 + 2 * i, (uint32_t)b.size());
			append(b, *parts[i]);
		}
		// The fifth offset points at the mask's 16-bit length, which comes directly before the
		// mask characters.
		set16(b, 18, (uint32_t)b.size());
		put16(b, cellRoom.maskLength);
		append(b, cellRoom.maskChars);
	} else if (nes && r.picture.present) {
		if (!nesRoom(r, b, nesTiles))
			return false;
	} else {
		// Version 2 has its own branch above, so this offset is set for version 3.
		if (_info.version > 1)
			set16(b, 10, (uint32_t)b.size());
		if (v3 && !r.image.present && r.width % 8 == 0 && r.width >= 8 && r.width <= 960 && r.height >= 1 &&
		    r.height <= 128)
			blankOldImage(r.width, r.height, b);
		else
			append(b, r.image.bytes);
	}
	// Counts pictured objects only, so it can lag behind i: if objects 0 and 2 have pictures,
	// object 2 takes cellRoom.objects[1].
	size_t cellObject = 0;
	for (size_t i = 0; i < n; ++i) {
		const Object &o = r.objects[i];
		Bytes image = o.image.bytes;
		if (!o.states.empty()) {
			if (o.states.size() > 1 || o.states.begin()->first != 1)
				return fail(o.line, "an object of this version has one picture: state 1");
			if (cells) {
				image = cellRoom.objects[cellObject++];
			} else if (nes) {
				if (!nesObject(r, o, image, nesTiles))
					return false;
			} else if (!columnPicture(o.states.begin()->second, o.width, o.height, image))
				return false;
		}
		// An object with neither raw image bytes nor a state keeps a zero in the image table, and
		// its facts get no image offset.
		if (o.image.present || !o.states.empty()) {
			set16(b, header + 2 * i, (uint32_t)b.size());
			_cur->objects[o.id].image = (uint32_t)b.size();
			append(b, image);
		}
	}
	// Has to wait until the object loop is done, as nesObject may still add tiles. The tile data
	// goes to the output's own list, not into the room record.
	if (nes && r.picture.present)
		_out.nesGraphics[r.number] = nesTileData(nesTiles);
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
		// The number is stored in one byte, and a zero there would end the table early.
		if (l.number < 200 || l.number > 255)
			return fail(l.line, "a local script number is 200 to 255 here");
		b[localTable + 3 * i] = (uint8_t)l.number;
		set16(b, localTable + 3 * i + 1, (uint32_t)b.size());
		_cur->locals.push_back({l.number, (uint32_t)b.size()});
		append(b, l.code.bytes);
	}
	if (b.size() > 0xFFFF && !_g.allows("scriptsize"))
		return fail(r.line, "room " + std::to_string(r.number) + " is over the 65535 bytes its length field holds");
	// The length covers the room record alone; writeOld appends the room's resources to the same
	// buffer afterwards.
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

bool Writer::writeOld() {
	// Must come before the index is written, as it raises the counts to the fixed sizes that the
	// index loops run to.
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
		// Indexed by resource kind and without an entry for charsets, so the loop has to turn
		// those away before it reads a tag.
		static const char *const tags[] = {"SC", "SO", "CO"};
		for (const Resource *res : roomResources(r.number)) {
			if (res->kind == kResCharset && _info.version == 3)
				continue;
			if (res->kind == kResCharset)
				return fail(res->line, "this version's charsets are built in");
			size_t pos = b.size();
			// The 4 bytes are the 16-bit size and the two tag letters, and the size counts them:
			// 65531 bytes of data give exactly 65535.
			size_t size = dataOf(*res).size() + 4;
			if (size > 0xFFFF && !_g.allows("scriptsize"))
				return fail(res->line, std::string("a ") + resKindName(res->kind) + " holds at most 65531 bytes here");
			if (pos > 0xFFFF)
				return fail(res->line, "the resource lies beyond the 16-bit offset of the index");
			put16(b, (uint32_t)size);
			b.push_back((uint8_t)tags[res->kind][0]);
			b.push_back((uint8_t)tags[res->kind][1]);
			append(b, dataOf(*res));
			// The AdLib part follows its sound: its size counts its 4-byte header.
			if (res->adlib.present) {
				if (res->adlib.bytes.size() + 4 > 0xFFFF)
					return fail(res->line, "an AdLib part holds at most 65531 bytes");
				put16(b, (uint32_t)res->adlib.bytes.size() + 4);
				put16(b, 0);
				append(b, res->adlib.bytes);
			}
			BlockRecord rec;
			rec.path = std::string(resKindName(res->kind)) + ":" + std::to_string(res->number);
			rec.file = fr.first;
			rec.tag = tags[res->kind];
			rec.pos = pos;
			// Measured after any AdLib part, so the record spans both parts, whereas the size
			// field in the file covers just the first.
			rec.size = b.size() - pos;
			_out.blocks.push_back(rec);
			// The index loops below look up each resource's room and offset here.
			_placed[res->kind][res->number] = {r.number, (uint32_t)pos};
			recordResource(resKindName(res->kind), res->number, fr.first, rec, r.number, (uint32_t)pos);
		}
	}
	OutFile &f = newFile(_out.indexFile, 0xFF);
	Bytes &b = f.plain;
	// Call this after a section's bytes are written: the size is what b has gained since pos.
	auto mark = [&](const std::string &path, size_t pos, int64_t count) {
		BlockRecord rec;
		rec.path = path;
		rec.file = f.name;
		rec.pos = pos;
		rec.size = b.size() - pos;
		rec.count = count;
		_out.blocks.push_back(rec);
	};
	// The classic index stores no counts, so its lists must have the lengths set by counts1. The
	// later versions write each count in front of its list.
	bool classic = _info.version <= 1;
	put16(b, classic ? (_info.platform == "c64" ? 0x0132 : _info.platform == "nes" ? 0x4643 : 0x0A31) : 0x0100);
	size_t pos = b.size();
	if (!classic)
		put16(b, _numObjects);
	for (int i = 0; i < _numObjects; ++i) {
		uint32_t c;
		int os = ownerState(i, &c);
		// Version 3 puts three class bytes, lowest first, before the owner and state byte, making
		// 4 bytes an object where the older versions have 1.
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
	// The room offsets are all zero because each room starts its own file.
	for (int i = 0; i < _numRooms; ++i)
		put16(b, 0);
	mark("index:rooms", pos, _numRooms);
	const struct {
		const char *path;
		ResKind kind;
	} lists[] = {{"index:costumes", kResCostume}, {"index:scripts", kResScript}, {"index:sounds", kResSound}};
	// Each list is split in two: the room bytes of all entries, then their 16-bit offsets. A
	// number the game doesn't use still takes its place, with room 0 and offset 0, since entries
	// are found by position.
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

// Raises the game's counts to the fixed ones of its index and returns 1, or reports an error and
// returns -1. A game may use fewer entries than the index holds, but not more: a maniac game
// outside the NES with 300 objects still gets 800 entries.
int Writer::counts1() {
	// Filled for version 0 only, in the order of the fields list below: objects, rooms, costumes,
	// scripts, sounds.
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
	// The first match wins and an empty platform matches any, so a platform's own row must stand
	// before the general one. With the maniac rows swapped, an NES game would get 35 costumes and
	// not 80.
	for (const Row &row : rows) {
		if (_info.version == 0)
			break;
		if (_info.gameid != row.game || (row.platform[0] && _info.platform != row.platform))
			continue;
		// The two arrays are paired by position, so a change to the order of one needs the same
		// change in the other.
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

} // namespace testgame
