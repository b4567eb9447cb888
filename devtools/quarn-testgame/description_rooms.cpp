// The description's rooms: the room and object lines, palettes, cycles and walk boxes.
#include "description_internal.h"

#include "assembler.h"
#include "disk_image.h"
#include "game.h"
#include "mac_application.h"
#include "mac_container.h"
#include "pak_container.h"
#include "strips.h"
#include "writer.h"
#include <cctype>
#include <fstream>
#include <sstream>

namespace testgame {
namespace description {

bool Parser::roomLine(const Statement &st) {
	// A set _room means that the previous room has not met its 'end' yet.
	if (_room)
		return fail(st.line, "room inside room " + std::to_string(_room->number) + " (missing 'end')");
	if (st.tokens.size() < 2)
		return fail(st.line, "room needs a number");
	Room r;
	r.line = st.line;
	if (!intArg(st.tokens[1], st.tokens[1].text, 1, 255, r.number))
		return false;
	for (const Room &other : _game.rooms)
		if (other.number == r.number)
			return fail(st.line, "room " + std::to_string(r.number) + " defined twice");
	for (size_t i = 2; i < st.tokens.size(); ++i) {
		const Token &t = st.tokens[i];
		if (!t.keyValue)
			return fail(t.line, "expected key=value, got '" + t.text + "'");
		if (t.text == "name") {
			if (t.value.size() > 9)
				return fail(t.line, "a room name holds at most 9 characters");
			r.name = t.value;
		} else if (t.text == "disk") {
			if (!intArg(t, t.value, 1, 255, r.disk))
				return false;
		} else if (t.text == "width") {
			if (!intArg(t, t.value, 8, 65535, r.width))
				return false;
		} else if (t.text == "height") {
			if (!intArg(t, t.value, 1, 65535, r.height))
				return false;
		} else if (t.text == "transparent") {
			if (!intArg(t, t.value, 0, 255, r.transparent))
				return false;
		} else
			return fail(t.line, "unknown room key '" + t.text + "'");
	}
	// The room is stored only once its whole line has parsed. _room points into the list, which is
	// sound because this method refuses to add another room until 'end' has cleared the pointer.
	_game.rooms.push_back(r);
	_room = &_game.rooms.back();
	_object = nullptr;
	return true;
}

// Needs an open room, since the finished object is added through _room. The number must be unique
// over all rooms read so far, not just within this one.
bool Parser::objectLine(const Statement &st) {
	if (st.tokens.size() < 2)
		return fail(st.line, "object needs a number");
	Object o;
	o.line = st.line;
	if (!intArg(st.tokens[1], st.tokens[1].text, 1, 65535, o.id))
		return false;
	for (const Room &r : _game.rooms)
		for (const Object &other : r.objects)
			if (other.id == o.id)
				return fail(st.line, "object " + std::to_string(o.id) + " defined twice");
	for (size_t i = 2; i < st.tokens.size(); ++i) {
		const Token &t = st.tokens[i];
		if (!t.keyValue)
			return fail(t.line, "expected key=value, got '" + t.text + "'");
		// The table ties each numeric key to a field of the local object and its allowed range, so
		// a new numeric key needs just one more row. The keys name and class are handled below
		// because they do not fit an int.
		struct Field {
			const char *key;
			int *field;
			int64_t lo, hi;
		} fields[] = {{"x", &o.x, -32768, 32767},
		              {"y", &o.y, -32768, 32767},
		              {"width", &o.width, 0, 65535},
		              {"height", &o.height, 0, 65535},
		              {"walkx", &o.walkX, -32768, 32767},
		              {"walky", &o.walkY, -32768, 32767},
		              {"dir", &o.dir, 0, 7},
		              {"parent", &o.parent, 0, 255},
		              {"parentstate", &o.parentState, 0, 255},
		              {"state", &o.state, 0, 15},
		              {"owner", &o.owner, 0, 15},
		              {"preposition", &o.preposition, 0, 7}};
		bool done = false;
		for (const Field &f : fields)
			if (t.text == f.key) {
				if (!intArg(t, t.value, f.lo, f.hi, *f.field))
					return false;
				done = true;
			}
		if (done)
			continue;
		if (t.text == "name") {
			o.name = t.value;
		} else if (t.text == "class") {
			// The class mask may use all 32 bits, up to 0xFFFFFFFF, which is more than an int
			// holds, so it is read as 64 bits and then narrowed.
			int64_t v;
			if (!num(t, t.value, 0, 0xFFFFFFFFLL, v))
				return false;
			o.classes = (uint32_t)v;
		} else
			return fail(t.line, "unknown object key '" + t.text + "'");
	}
	_room->objects.push_back(o);
	// Adding an object can move the earlier ones in memory, so the pointer is taken afresh after
	// each push. The state, verb and objimage lines that follow work on this object.
	_object = &_room->objects.back();
	return true;
}

// Fills the same payload that palette bytes would fill, so the two forms exclude each other
// through its present flag. roomStatement has already made sure that the second token is file=.
bool Parser::paletteFile(const Statement &st, Room &r) {
	if (r.palette.present)
		return fail(st.line, "payload given twice");
	Picture pic;
	if (!netpbmFile(st.tokens[1], st.tokens[1].value, pic))
		return false;
	if (!pic.isRgb)
		return fail(st.line, "a palette file is a PPM picture whose pixels are the entries");
	// Each entry takes three bytes, so the limit is 768 bytes; a 16 by 16 picture fills it
	// exactly.
	if (pic.rgb.size() > 3 * 256)
		return fail(st.line, "a palette holds at most 256 entries");
	r.palette.present = true;
	r.palette.line = st.line;
	r.palette.bytes = pic.rgb;
	r.paletteFromFile = true;
	return true;
}

// roomStatement calls this only with at least two tokens, so the cycle number can be read without
// a size check.
bool Parser::cycleLine(const Statement &st, Room &r) {
	CycleSpec c;
	c.line = st.line;
	const std::vector<Token> &tk = st.tokens;
	if (!intArg(tk[1], tk[1].text, 1, 16, c.number))
		return false;
	// These record that each required word was read successfully, since a value of 0 is valid and
	// could not show that a word is missing.
	bool start = false, end = false, rate = false;
	for (size_t i = 2; i < tk.size(); ++i) {
		const Token &t = tk[i];
		if (t.keyValue && t.text == "rate")
			rate = intArg(t, t.value, 0, 65535, c.rate);
		else if (t.keyValue && t.text == "start")
			start = intArg(t, t.value, 0, 255, c.start);
		else if (t.keyValue && t.text == "end")
			end = intArg(t, t.value, 0, 255, c.end);
		else if (!t.keyValue && t.text == "backward")
			c.flags |= 2;
		else
			return fail(t.line, "unknown cycle word '" + t.text + "'");
		// A bad number leaves its flag false, just like a missing word. Stopping here keeps the
		// error about the number from being followed by the one about missing words.
		if (_diag.failed())
			return false;
	}
	if (!start || !end || !rate)
		return fail(st.line, "a cycle needs rate=, start= and end=");
	for (const CycleSpec &o : r.cycles)
		if (o.number == c.number)
			return fail(st.line, "cycle " + std::to_string(c.number) + " given twice");
	r.cycles.push_back(c);
	return true;
}

// Splits at the first comma, so "10,-5" gives x 10 and y -5.
bool Parser::pointArg(const Token &t, BoxPoint &p) {
	size_t comma = t.text.find(',');
	if (t.keyValue || t.payload || comma == std::string::npos)
		return fail(t.line, "a box corner is X,Y");
	return intArg(t, t.text.substr(0, comma), -32768, 32767, p.x) &&
	       intArg(t, t.text.substr(comma + 1), -32768, 32767, p.y);
}

bool Parser::boxLine(const Statement &st, Room &r) {
	const std::vector<Token> &tk = st.tokens;
	Box b;
	b.line = st.line;
	// Five tokens are the keyword and the four corners; the words after them are optional.
	if (tk.size() < 5)
		return fail(st.line, "box takes its corners ul ur lr ll as X,Y");
	if (!pointArg(tk[1], b.ul) || !pointArg(tk[2], b.ur) || !pointArg(tk[3], b.lr) || !pointArg(tk[4], b.ll))
		return false;
	for (size_t i = 5; i < tk.size(); ++i) {
		const Token &t = tk[i];
		bool ok;
		if (t.keyValue && t.text == "mask")
			ok = intArg(t, t.value, 0, 255, b.mask);
		else if (t.keyValue && t.text == "flags")
			ok = intArg(t, t.value, 0, 255, b.flags);
		else if (t.keyValue && t.text == "scale")
			ok = intArg(t, t.value, 0, 65535, b.scale);
		else
			return fail(t.line, "unknown box word '" + t.text + "'");
		if (!ok)
			return false;
	}
	// roomStatement makes the opposite check when boxes or boxmatrix bytes come after box lines.
	if (r.boxes.present || r.boxMatrix.present)
		return fail(st.line, "boxes are given as box lines or as bytes, not both");
	if ((int)r.boxList.size() >= kMaxBoxes)
		return fail(st.line, "a room holds at most " + std::to_string(kMaxBoxes) + " boxes");
	r.boxList.push_back(b);
	return true;
}

// Handles one line inside a room and needs _room to be set. The order of the tests matters:
// palette, image and cycle each have a form made of words and a form with a payload. The word
// forms are picked out first, and what remains falls through to the slot table.
bool Parser::roomStatement(const Statement &st) {
	const std::vector<Token> &tk = st.tokens;
	const std::string &kw = tk[0].text;
	Room &r = *_room;
	struct Slot {
		const char *key;
		Payload *payload;
	} slots[] = {{"palette", &r.palette}, {"boxes", &r.boxes}, {"boxmatrix", &r.boxMatrix}, {"image", &r.image},
	             {"entry", &r.entry},     {"exit", &r.exit},   {"scale", &r.scale},         {"cycle", &r.cycle}};
	if (kw == "palette" && tk.size() == 2 && tk[1].keyValue && tk[1].text == "file")
		return paletteFile(st, r);
	if (kw == "image" && tk.size() >= 2 && !tk[1].payload)
		return imageLine(st, 1, r.picture);
	if (kw == "image" && r.picture.present)
		return fail(st.line, "the image is given twice");
	if (kw == "cycle" && tk.size() >= 2 && !tk[1].payload)
		return cycleLine(st, r);
	if (kw == "box")
		return boxLine(st, r);
	if ((kw == "boxes" || kw == "boxmatrix") && !r.boxList.empty())
		return fail(st.line, "boxes are given as box lines or as bytes, not both");
	// The keywords in the table share one rule: exactly one payload, stored in the slot's own
	// field of the room.
	for (const Slot &s : slots)
		if (kw == s.key) {
			if (tk.size() != 2)
				return fail(st.line, kw + " takes one payload");
			return payload(tk[1], *s.payload);
		}
	if (kw == "state") {
		// _object is cleared at both the start and the end of a room, so a state line cannot reach
		// an object of the previous room.
		if (!_object)
			return fail(st.line, "state before any object");
		int n;
		if (tk.size() < 3 || !intArg(tk[1], tk[1].text, 0, 16, n))
			return fail(st.line, "state takes a state number (0 to 16) and a picture");
		// The objimage branch makes the matching check for states, so the two forms are kept apart
		// whichever comes first.
		if (_object->image.present)
			return fail(st.line, "an object's image is objimage bytes or state pictures, not both");
		// The picture words start at the third token, after the state number. A second line for
		// the same state reaches the same spec and is refused there as given twice.
		return imageLine(st, 2, _object->states[n]);
	}
	if (kw == "end") {
		if (tk.size() != 1)
			return fail(st.line, "end takes nothing");
		// Clearing _room is what lets the next room line be accepted.
		_room = nullptr;
		_object = nullptr;
		return true;
	}
	if (kw == "object")
		return objectLine(st);
	if (kw == "local") {
		LocalScript l;
		l.line = st.line;
		// The size test comes first so that the two tokens exist before they are read. The number
		// must be unique within this room only; another room may use it again.
		if (tk.size() != 3 || !intArg(tk[1], tk[1].text, 1, 1023 + 200, l.number) || !payload(tk[2], l.code))
			return fail(st.line, "local takes a number and a payload");
		for (const LocalScript &other : r.locals)
			if (other.number == l.number)
				return fail(st.line, "local script " + std::to_string(l.number) + " defined twice");
		r.locals.push_back(l);
		return true;
	}
	if (kw == "verb" || kw == "objimage") {
		if (!_object)
			return fail(st.line, kw + " before any object");
		if (kw == "objimage") {
			if (tk.size() != 2)
				return fail(st.line, "objimage takes one payload");
			if (!_object->states.empty())
				return fail(st.line, "an object's image is objimage bytes or state pictures, not both");
			return payload(tk[1], _object->image);
		}
		// The verb is built locally and joins the object only after its number proves new and its
		// payload is read.
		Verb v;
		v.line = st.line;
		if (tk.size() != 3 || !intArg(tk[1], tk[1].text, 1, 255, v.verb))
			return fail(st.line, "verb takes a verb number (1 to 255) and a payload");
		for (const Verb &other : _object->verbs)
			if (other.verb == v.verb)
				return fail(st.line, "verb " + std::to_string(v.verb) + " given twice");
		if (!payload(tk[2], v.code))
			return false;
		_object->verbs.push_back(v);
		return true;
	}
	// Raw blocks are kept in the order given, and a tag may be repeated, unlike the payloads in
	// the slot table.
	if (kw == "block") {
		RawBlock b;
		b.line = st.line;
		if (tk.size() != 3)
			return fail(st.line, "block takes a tag and a payload");
		b.tag = tk[1].text;
		if (b.tag.size() != 4 && b.tag.size() != 2)
			return fail(st.line, "a block tag has 4 (or, small headers, 2) characters");
		if (!payload(tk[2], b.data))
			return false;
		r.blocks.push_back(b);
		return true;
	}
	// Lines add up: "sounds 3 4" followed by "sounds 7" leaves 3, 4 and 7 in the list.
	if (kw == "sounds" || kw == "scripts") {
		std::vector<int> &list = kw == "sounds" ? r.sounds : r.scripts;
		for (size_t i = 1; i < tk.size(); ++i) {
			int v;
			if (!intArg(tk[i], tk[i].text, 1, 255, v))
				return false;
			list.push_back(v);
		}
		return true;
	}
	return fail(st.line, "unknown keyword '" + kw + "' in a room");
}

} // namespace description
} // namespace testgame
