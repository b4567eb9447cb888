#include "writer_internal.h"

#include "images.h"
#include "strips.h"

#include <iterator>
#include <regex>

namespace testgame {

// A 256-colour version-4 room (Loom's CD release) always has its picture, which the engine
// reads as it enters the room: one of colour 0, without z-planes, when the description gives
// none. Its 32-bit size, the strips' 32-bit offsets, the strips, and a zero plane size.
Bytes Writer::blankSmallImage(int width, int height) {
	const int strips = width / 8;
	Bytes b((size_t)4 + 4 * strips, 0);
	const std::vector<uint8_t> pixels((size_t)8 * height, 0);
	for (int s = 0; s < strips; ++s) {
		set32(b, (size_t)4 + 4 * s, (uint32_t)b.size());
		std::string error;
		encodeStrip(14, pixels.data(), height, b, error);
	}
	set32(b, 0, (uint32_t)b.size());
	put16(b, 0);
	return b;
}

// Whether a script line of the game sets the rows of the room area (roomOps sub-opcode 3).
static bool setsRoomArea(const Payload &p) {
	static const std::regex kSetScreen(R"(\broomOps\b[^\n;#]*\bsub:3\b)");
	return p.isAsm && std::regex_search(p.source, kSetScreen);
}

static bool gameSetsRoomArea(const Game &g) {
	for (const Resource &res : g.resources)
		if (res.kind == kResScript && setsRoomArea(res.data))
			return true;
	for (const Room &r : g.rooms) {
		if (setsRoomArea(r.entry) || setsRoomArea(r.exit))
			return true;
		for (const LocalScript &l : r.locals)
			if (setsRoomArea(l.code))
				return true;
	}
	return false;
}

// Version 3 decodes the room's strips over the room area's rows (16 to 143 unless a script sets
// them), not over the room's height: a codec that runs by columns starts each column of a taller
// picture where the engine does not look for it, and the room is drawn as garbage. The codecs
// that run by rows only leave the rows below the area unread.
bool Writer::roomColumnsFitTheScreen(const Room &r) {
	constexpr int kRoomAreaRows = 128;
	if (_info.version != 3 || sixteenColourRooms() || r.height <= kRoomAreaRows || gameSetsRoomArea(_g))
		return true;
	for (int codec : r.picture.codecs)
		if (codecInfo(codec).known && codecInfo(codec).order == kColumnOrder)
			return fail(r.picture.line, "codec " + std::to_string(codec) +
			                                " runs by columns, and version 3 reads them over the room area's " +
			                                std::to_string(kRoomAreaRows) + " rows, not the room's " +
			                                std::to_string(r.height) +
			                                " (no script sets the area with roomOps sub:3): give a room that "
			                                "tall codecs that run by rows (24-28, 64-68, 104-108)");
	return true;
}

// An object's image in a small-header room: one picture, whatever its state, in the room image's
// form. A 16-colour object holds as many z-planes as its room, for the engine reads that many.
bool Writer::smallObjectImage(const Room &r, const Object &o, Bytes &out) {
	if (o.states.size() > 1)
		return fail(std::next(o.states.begin())->second.line, "a small-header object has one picture");
	const ImageSpec &spec = o.states.begin()->second;
	if (!sixteenColourRooms())
		return buildSmallImage(_g, spec, smallPaletteEntries(r), o.width, o.height, out, _diag);
	const size_t planes = r.picture.present ? r.picture.zplanes.size() : 0;
	if (spec.zplanes.size() > planes)
		return fail(spec.line, "the object has more z-planes than its room's " + std::to_string(planes));
	return buildSixteenColourImage(_g, spec, smallPaletteEntries(r), o.width, o.height, out, _diag, planes);
}

bool Writer::writeSmallObjectCode(Emitter &e, const Object &o) {
	Bytes &b = e.bytes();
	size_t oc = e.begin("OC");
	ObjectFacts &facts = _cur->objects[o.id];
	facts.code = (uint32_t)(oc - _cur->start);
	// The PC-Engine Loom's header has neither the byte before x nor the parent.
	const bool pce = pceRooms();
	if (pce && o.parent)
		return fail(o.line, "a PC-Engine object has no parent");
	put16(b, o.id);
	if (!pce)
		b.push_back(0);
	b.push_back((uint8_t)(o.x / 8));
	b.push_back((uint8_t)((o.y / 8) | (o.parentState ? 0x80 : 0)));
	b.push_back((uint8_t)(o.width / 8));
	if (!pce)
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
		// The PC-Engine's offsets count from the byte after their entry.
		const size_t from = pce ? b.size() + 3 : oc;
		b.push_back((uint8_t)v.verb);
		put16(b, (uint32_t)(code - from));
		facts.verbs.push_back({v.verb, (uint32_t)(code - oc)});
		code += v.code.bytes.size();
	}
	b.push_back(0);
	// There the name's offset is the sum of its byte and the next (the first verb's number).
	const size_t nameOffset = b.size() - oc - (pce ? b[nameOffsetPos + 1] : 0);
	if (nameOffset > 0xFF)
		return fail(o.line, "the object name lies beyond its one-byte offset");
	b[nameOffsetPos] = (uint8_t)nameOffset;
	b.insert(b.end(), o.name.begin(), o.name.end());
	b.push_back(0);
	for (const Verb &v : o.verbs)
		append(b, v.code.bytes);
	e.end();
	return true;
}

bool Writer::writeSmallRoom(Emitter &e, const Room &r) {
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
	if (pceRooms()) {
		Bytes clut;
		std::string error;
		if (r.palette.present && (!r.paletteFromFile || !buildPCEPalette(r.palette.bytes, clut, error)))
			return fail(r.palette.line, r.paletteFromFile ? error : "a PC-Engine palette is given by its file");
		e.block("PA", r.palette.present ? clut : Bytes{0, 0, 0, 0});
	} else if (r.palette.present && r.paletteFromFile) {
		// The block counts its entries first: version 3 in colours, version 4 in bytes.
		Bytes pa;
		const size_t colours = r.palette.bytes.size() / 3;
		put16(pa, (uint32_t)(_info.version == 3 ? colours : 3 * colours));
		append(pa, r.palette.bytes);
		e.block("PA", pa);
	} else {
		e.block("PA", r.palette.present ? r.palette.bytes : defaultPalette());
	}
	if (r.scale.present)
		e.block("SA", r.scale.bytes);
	PCERoomBlocks blocks;
	if (r.picture.present && pceRooms()) {
		if (!buildPCERoomImage(_g, r, roomPalette(r), blocks, _diag))
			return false;
		e.block("TL", blocks.tiles);
		if (!blocks.masks.empty())
			e.block("ZP", blocks.masks);
		e.block("BM", blocks.image);
	} else if (r.picture.present) {
		if (!roomColumnsFitTheScreen(r))
			return false;
		Bytes image;
		if (sixteenColourRooms()
		        ? !buildSixteenColourImage(_g, r.picture, smallPaletteEntries(r), r.width, r.height, image, _diag)
		        : !buildSmallImage(_g, r.picture, smallPaletteEntries(r), r.width, r.height, image, _diag))
			return false;
		e.block("BM", image);
	} else if (!r.image.present && _info.version == 4 && !sixteenColourRooms() && r.width % 8 == 0 && r.width >= 8 &&
	           r.width <= 960 && r.height >= 1 && r.height <= 480) {
		e.block("BM", blankSmallImage(r.width, r.height));
	} else {
		e.block("BM", r.image.bytes);
	}
	size_t pictured = 0;
	for (const Object &o : r.objects) {
		Bytes picture;
		if (!o.states.empty() && !pceRooms() && !smallObjectImage(r, o, picture))
			return false;
		_cur->objects[o.id].image = (uint32_t)(e.begin("OI") - _cur->start);
		put16(b, o.id);
		append(b, o.states.empty() ? o.image.bytes : pceRooms() ? blocks.objects[pictured++] : picture);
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

// The sound of the PC speaker (and the PCjr) as the 16-colour releases keep it: an SO block around
// its WA part. The sequencer's data follows the part's 6-byte header: the priority, the restart
// flag, the 16-bit offsets of the speaker's four channels and of the PCjr's four, then the
// channels' commands; every offset counts from the part's first byte, the header's.
bool Writer::writeSpeakerSound(Emitter &e, const Resource &res, const std::string &path) {
	const Bytes &data = res.speaker.bytes;
	if (data.size() < 18)
		return fail(res.speaker.line, "a PC-speaker part starts with its priority, its restart flag and the "
		                              "offsets of its 8 channels (18 bytes)");
	const size_t size = 6 + data.size();
	for (int channel = 0; channel < 8; ++channel) {
		const uint32_t offset = data[2 + 2 * channel] | (data[3 + 2 * channel] << 8);
		if (offset != 0 && (offset < 24 || offset >= size))
			return fail(res.speaker.line,
			            "channel " + std::to_string(channel) + "'s offset " + std::to_string(offset) +
			                (size == 24 ? ": the part holds no commands"
			                            : " lies outside the commands (24 to " + std::to_string(size - 1) + ")"));
	}
	e.begin("SO", path);
	e.block("WA", data);
	e.end();
	return true;
}

bool Writer::writeSmallRoomAndResources(Emitter &e, const std::string &name, const Room &r, size_t base) {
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
		const std::string path = std::string(resKindName(res->kind)) + ":" + std::to_string(res->number);
		if (res->speaker.present) {
			if (!writeSpeakerSound(e, *res, path))
				return false;
		} else {
			e.block(tags[res->kind], dataOf(*res), path);
		}
		_placed[res->kind][res->number] = {r.number, (uint32_t)(pos - base)};
		recordResource(resKindName(res->kind), res->number, name, _out.blocks.back(), r.number, (uint32_t)(pos - base));
	}
	return true;
}

bool Writer::writeCharsetFiles() {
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

bool Writer::writeSmall() {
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
	// The PC-Engine Loom keeps all class bytes first, then all owner and state bytes.
	for (int i = 0; i < _numObjects && pceRooms(); ++i) {
		uint32_t c;
		ownerState(i, &c);
		b.insert(b.end(), {(uint8_t)(c & 0xFF), (uint8_t)((c >> 8) & 0xFF), (uint8_t)((c >> 16) & 0xFF)});
	}
	for (int i = 0; i < _numObjects && pceRooms(); ++i)
		b.push_back((uint8_t)ownerState(i, nullptr));
	for (int i = 0; i < _numObjects && !pceRooms(); ++i) {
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

} // namespace testgame
