// The description's costume and charset blocks: cels, animations, the version-0 and AKOS lines, glyphs.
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

// ---- Costume and charset blocks ----
bool Parser::openBlock(const Statement &st) {
	// Takes the resource at the end of the list, so it has to run straight after that resource was
	// pushed; back() on an empty list is undefined.
	const Resource &r = _game.resources.back();
	// A costume or charset given by its bytes has neither flag set and opens no block. The block
	// is kept as an index, which stays valid when the resource vector grows; a stored pointer or
	// reference would not.
	if (r.costume.present || r.charset.present)
		_block = (int)_game.resources.size() - 1;
	(void)st;
	return true;
}

// The cel is built in a local and joins the costume only after every check has passed, so a failed
// line leaves the costume as it was.
bool Parser::celLine(const Statement &st, CostumeSpec &c) {
	const std::vector<Token> &tk = st.tokens;
	CelSpec cel;
	cel.line = st.line;
	if (tk.size() < 4 || !intArg(tk[1], tk[1].text, 0, 15, cel.limb) || !intArg(tk[2], tk[2].text, 0, 0x70, cel.cel))
		return fail(st.line, "cel takes a limb (0 to 15), a cel number (0 to 112) and a picture");
	std::vector<Token> rest;
	// The picture is looked for from token 3 on. The tokens that are not part of it come back in
	// rest, and numberWords then reads them as the offsets and moves.
	if (!pictureOnLine(st, 3, cel.picture, rest))
		return false;
	if (!numberWords(rest, {{"x", &cel.x}, {"y", &cel.y}, {"movex", &cel.moveX}, {"movey", &cel.moveY}}, -32768, 32767,
	                 "cel"))
		return false;
	// A cel is identified by limb and number together: cel 3 of limb 0 and cel 3 of limb 1 can
	// both exist.
	for (const CelSpec &o : c.cels)
		if (o.limb == cel.limb && o.cel == cel.cel)
			return fail(st.line,
			            "cel " + std::to_string(cel.cel) + " of limb " + std::to_string(cel.limb) + " given twice");
	c.cels.push_back(cel);
	return true;
}

// The version-0 lines: image CEL [x= y= movex= movey=] PICTURE, sequence LIMB S CEL...,
// command C B0 .. B7.
bool Parser::v0Line(const Statement &st, CostumeSpec &c) {
	// An image is handled and returned first because it carries a picture. The other two lines are
	// plain numbers and share one parsing loop. blockStatement sends only image, sequence and
	// command here, so what is neither of the first two is treated as a command.
	const std::vector<Token> &tk = st.tokens;
	const std::string &kw = tk[0].text;
	if (kw == "image") {
		V0CelSpec cel;
		cel.line = st.line;
		if (tk.size() < 3 || !intArg(tk[1], tk[1].text, 0, 83, cel.cel))
			return fail(st.line, "image takes a cel number (0 to 83) and a picture");
		std::vector<Token> rest;
		if (!pictureOnLine(st, 2, cel.picture, rest))
			return false;
		// One range serves all four words, so it spans both kinds of field, and the test below
		// narrows it for each: x=-1 and movex=200 both get through here and are refused there.
		if (!numberWords(rest, {{"x", &cel.x}, {"y", &cel.y}, {"movex", &cel.moveX}, {"movey", &cel.moveY}}, -128, 255,
		                 "image"))
			return false;
		if (cel.x < 0 || cel.y < 0 || cel.moveX > 127 || cel.moveY > 127)
			return fail(st.line, "an image's x and y are 0 to 255, its moves -128 to 127");
		for (const V0CelSpec &o : c.v0Cels)
			if (o.cel == cel.cel)
				return fail(st.line, "image " + std::to_string(cel.cel) + " given twice");
		c.v0Cels.push_back(cel);
		return true;
	}
	std::vector<int> v;
	for (size_t i = 1; i < tk.size(); ++i) {
		int n;
		if (!intArg(tk[i], tk[i].text, 0, 255, n))
			return false;
		v.push_back(n);
	}
	if (kw == "sequence") {
		// The limb must be checked before it is used as an index into v0Sequences. Two numbers are
		// enough: "sequence 2 5" records sequence 5 of limb 2 with no cels, while "sequence 2 5 10
		// 11" records cels 10 and 11.
		if (v.size() < 2 || v[0] > 7)
			return fail(st.line, "sequence takes a limb (0 to 7), a sequence number and its cels");
		if (c.v0Sequences[v[0]].count(v[1]))
			return fail(st.line,
			            "sequence " + std::to_string(v[1]) + " of limb " + std::to_string(v[0]) + " given twice");
		c.v0Sequences[v[0]][v[1]] = std::vector<int>(v.begin() + 2, v.end());
		return true;
	}
	// Nine numbers are the command's own number followed by one byte for each of the eight limbs.
	if (v.size() != 9)
		return fail(st.line, "command takes a number and eight limb bytes");
	if (c.v0Commands.count(v[0]))
		return fail(st.line, "command " + std::to_string(v[0]) + " given twice");
	c.v0Commands[v[0]] = std::vector<int>(v.begin() + 1, v.end());
	return true;
}

// Reads one animation. For example "anim 4 limb0=12+3,hold limb1=off" gives limb 0 a start of 12,
// a count of 3 and the hold flag, and marks limb 1 as off. Limbs the line does not name get no
// entry in the map.
bool Parser::animLine(const Statement &st, CostumeSpec &c) {
	const std::vector<Token> &tk = st.tokens;
	AnimSpec a;
	a.line = st.line;
	if (tk.size() < 2 || !intArg(tk[1], tk[1].text, 0, 255, a.number))
		return fail(st.line, "anim takes a number and limbN=START[+MORE][,hold] or limbN=off");
	for (const AnimSpec &o : c.anims)
		if (o.number == a.number)
			return fail(st.line, "animation " + std::to_string(a.number) + " given twice");
	for (size_t i = 2; i < tk.size(); ++i) {
		const Token &t = tk[i];
		int limb;
		// The prefix test must come before substr(4), which throws on a key shorter than four
		// characters. A shorter key already fails the comparison, so the substr is not reached.
		if (!t.keyValue || t.text.compare(0, 4, "limb") != 0 || !intArg(t, t.text.substr(4), 0, 15, limb))
			return fail(t.line, "expected limbN=..., got '" + t.text + "'");
		AnimLimb l;
		std::string v = t.value;
		if (v == "off") {
			l.off = true;
		} else {
			// The flag is cut off before the plus sign is looked for, so "12+3,hold" is reduced to
			// "12+3" and the count is not parsed with the flag attached.
			size_t comma = v.find(',');
			if (comma != std::string::npos) {
				if (v.substr(comma + 1) != "hold")
					return fail(t.line, "a limb's flag is ',hold'");
				l.hold = true;
				v = v.substr(0, comma);
			}
			size_t plus = v.find('+');
			// Without a plus sign the position is npos, and substr(0, npos) is the whole text; the
			// count then keeps its default.
			if (!intArg(t, v.substr(0, plus), 0, 65534, l.start))
				return false;
			if (plus != std::string::npos && !intArg(t, v.substr(plus + 1), 0, 127, l.count))
				return false;
		}
		if (a.limbs.count(limb))
			return fail(t.line, "limb " + std::to_string(limb) + " given twice");
		a.limbs[limb] = l;
	}
	c.anims.push_back(a);
	return true;
}

// The AKOS lines: cel CEL [x= y= movex= movey=] PICTURE; sequence LABEL WORD...;
// anim A limbN=KIND[:LABEL[+LENGTH]]; conditions [LABEL] W...; jumps LABEL...;
// jumptable LABEL OFFSET COUNT; rgb R G B ...
bool Parser::akosLine(const Statement &st, AkosSpec &c) {
	// Sequences, conditions, jumps and colours gather in flat lists that grow over successive
	// lines, so the order of those lines decides the offsets recorded here. Labels are kept as
	// text and not resolved in this method, so an animation may name a sequence that follows
	// later.
	const std::vector<Token> &tk = st.tokens;
	const std::string &kw = tk[0].text;
	if (kw == "cel") {
		AkosCelSpec cel;
		cel.line = st.line;
		if (tk.size() < 3 || !intArg(tk[1], tk[1].text, 0, 0xFFF, cel.cel))
			return fail(st.line, "cel takes a cel number (0 to 4095) and a picture");
		std::vector<Token> rest;
		if (!pictureOnLine(st, 2, cel.picture, rest))
			return false;
		if (!numberWords(rest, {{"x", &cel.x}, {"y", &cel.y}, {"movex", &cel.moveX}, {"movey", &cel.moveY}}, -32768,
		                 32767, "cel"))
			return false;
		for (const AkosCelSpec &o : c.cels)
			if (o.cel == cel.cel)
				return fail(st.line, "cel " + std::to_string(cel.cel) + " given twice");
		c.cels.push_back(cel);
		return true;
	}
	if (kw == "sequence") {
		if (tk.size() < 3 || tk[1].keyValue || tk[1].payload)
			return fail(st.line, "sequence takes a label and its words");
		for (const auto &o : c.sequenceStarts)
			if (o.first == tk[1].text)
				return fail(st.line, "sequence " + tk[1].text + " given twice");
		// The start is an index into the shared program, counted in entries, and must be taken
		// before this line's words are added. If the first sequence has four words, it starts at 0
		// and the next one at 4.
		c.sequenceStarts.push_back({tk[1].text, (int)c.program.size()});
		for (size_t i = 2; i < tk.size(); ++i) {
			if (tk[i].keyValue || tk[i].payload)
				return fail(tk[i].line,
				            "a sequence holds cel numbers, labels, commands and operands, not '" + tk[i].text + "'");
			c.program.push_back({tk[i].text, tk[i].line});
		}
		return true;
	}
	if (kw == "anim") {
		AkosAnimSpec a;
		a.line = st.line;
		if (tk.size() < 2 || !intArg(tk[1], tk[1].text, 0, 255, a.number))
			return fail(st.line, "anim takes a number and limbN=KIND[:LABEL[+LENGTH]]");
		for (const AkosAnimSpec &o : c.anims)
			if (o.number == a.number)
				return fail(st.line, "animation " + std::to_string(a.number) + " given twice");
		static const std::pair<const char *, int> kinds[] = {{"off", 1},      {"loop", 2},     {"hold", 3},
		                                                     {"freeze", 4},   {"unfreeze", 5}, {"always", 6},
		                                                     {"constant", 7}, {"delta", 8}};
		for (size_t i = 2; i < tk.size(); ++i) {
			const Token &t = tk[i];
			int limb;
			if (!t.keyValue || t.text.compare(0, 4, "limb") != 0 || !intArg(t, t.text.substr(4), 0, 15, limb))
				return fail(t.line, "expected limbN=..., got '" + t.text + "'");
			AkosLimbSpec l;
			std::string v = t.value, label;
			const size_t colon = v.find(':');
			if (colon != std::string::npos) {
				label = v.substr(colon + 1);
				v = v.substr(0, colon);
			}
			// Zero marks a kind that was not found, which works because the numbers in the table
			// begin at 1.
			l.kind = 0;
			for (const auto &k : kinds)
				if (v == k.first)
					l.kind = k.second;
			if (!l.kind)
				return fail(t.line, "a limb's kind is off, loop, hold, freeze, unfreeze, always, constant or delta");
			// Off, freeze and unfreeze (1, 4 and 5) take no sequence; the other five kinds need
			// one. The test below compares the two conditions, so "loop" without a label and
			// "off:walk" are both refused.
			const bool runs = l.kind != 1 && l.kind != 4 && l.kind != 5;
			if (runs != !label.empty())
				return fail(t.line, runs ? "a running limb names its sequence: " + v + ":LABEL"
				                         : "an " + v + " limb names no sequence");
			// The label is still joined to its length here: "loop:walk+6" has been split into kind
			// loop and label "walk+6", and now becomes label "walk" with length 6.
			const size_t plus = label.find('+');
			if (plus != std::string::npos) {
				if (!intArg(t, label.substr(plus + 1), 0, 65535, l.length))
					return false;
				label = label.substr(0, plus);
			}
			l.label = label;
			if (a.limbs.count(limb))
				return fail(t.line, "limb " + std::to_string(limb) + " given twice");
			a.limbs[limb] = l;
		}
		c.anims.push_back(a);
		return true;
	}
	if (kw == "conditions") {
		size_t i = 1;
		int64_t probe;
		// A label first: the words are that sequence's own, found through AKST.
		if (tk.size() > 1 && !parseNumber(tk[1].text, probe)) {
			if (tk.size() < 3)
				return fail(st.line, "conditions LABEL takes the sequence's condition words");
			// The offset is in bytes, four for each condition word already stored, so a label that
			// follows three words starts at 12. It has to be recorded before this line's own words
			// are added.
			c.conditionStarts.push_back({tk[1].text, (uint32_t)c.conditions.size() * 4, 0, st.line});
			i = 2;
		}
		for (; i < tk.size(); ++i) {
			// A 64-bit value is needed because the words use the full unsigned 32-bit range, which
			// a signed int cannot hold.
			int64_t v;
			if (!num(tk[i], tk[i].text, 0, 0xFFFFFFFFLL, v))
				return false;
			c.conditions.push_back((uint32_t)v);
		}
		return true;
	}
	if (kw == "jumptable") {
		int offset, count;
		if (tk.size() != 4 || !intArg(tk[2], tk[2].text, 0, 65535, offset) ||
		    !intArg(tk[3], tk[3].text, 0, 65535, count))
			return fail(st.line, "jumptable takes a label, an offset and a count (0 to 65535)");
		c.jumpTables.push_back({tk[1].text, (uint32_t)offset, (uint32_t)count, st.line});
		return true;
	}
	if (kw == "rgb") {
		// The size test also catches a bare "rgb", whose zero values would pass the division by
		// three. Six values make two colours; seven are refused. Further rgb lines add to the
		// list.
		if (tk.size() < 4 || (tk.size() - 1) % 3)
			return fail(st.line, "rgb takes a red, green and blue value a colour");
		for (size_t i = 1; i < tk.size(); ++i) {
			int v;
			if (!intArg(tk[i], tk[i].text, 0, 255, v))
				return false;
			c.rgbs.push_back((uint8_t)v);
		}
		return true;
	}
	if (kw == "jumps") {
		// Several jumps lines add up to one list, but only the line number of the last one is kept
		// for messages.
		for (size_t i = 1; i < tk.size(); ++i)
			c.jumps.push_back(tk[i].text);
		c.jumpsLine = st.line;
		return true;
	}
	return fail(st.line, "unknown keyword '" + kw + "' in an AKOS costume");
}

bool Parser::glyphLine(const Statement &st, CharsetSpec &c) {
	const std::vector<Token> &tk = st.tokens;
	GlyphSpec g;
	g.line = st.line;
	int64_t code;
	// The code is parsed as a 64-bit number and checked against its range here, before the cast to
	// int below can shorten it.
	if (tk.size() < 3 || !parseNumber(tk[1].text, code) || code < 0 || code > 255)
		return fail(st.line, "glyph takes a character code (0 to 255, or 'c') and a picture");
	g.code = (int)code;
	std::vector<Token> rest;
	if (!pictureOnLine(st, 2, g.picture, rest))
		return false;
	if (!numberWords(rest, {{"x", &g.x}, {"y", &g.y}}, -128, 127, "glyph"))
		return false;
	for (const GlyphSpec &o : c.glyphs)
		if (o.code == g.code)
			return fail(st.line, "glyph " + std::to_string(g.code) + " given twice");
	c.glyphs.push_back(g);
	return true;
}

// Handles one line inside an open block and passes it on by the kind of resource. It needs _block
// to be a valid index; "end" sets it back to -1, after which this method must not be called until
// openBlock has set it again.
bool Parser::blockStatement(const Statement &st) {
	Resource &r = _game.resources[_block];
	const std::string &kw = st.tokens[0].text;
	if (kw == "end") {
		if (st.tokens.size() != 1)
			return fail(st.line, "end takes nothing");
		_block = -1;
		return true;
	}
	// An AKOS costume has its own keywords, some of them spelled like the older ones, so it has to
	// branch off before them. Only colors goes on, to the code shared by both kinds.
	if (r.costume.present && r.costume.akos && kw != "colors")
		return akosLine(st, r.costume.akosParts);
	if (r.costume.present) {
		CostumeSpec &c = r.costume;
		if (kw == "colors") {
			std::vector<int> v;
			for (size_t i = 1; i < st.tokens.size(); ++i) {
				int n;
				// A PC-Engine costume's colours are the machine's 9 bits.
				if (!intArg(st.tokens[i], st.tokens[i].text, 0, c.akos ? 255 : 511, n))
					return false;
				v.push_back(n);
			}
			// A second colors line replaces the first, whereas each commands line below adds to
			// the bytes already given.
			c.colours = v;
			return true;
		}
		if (kw == "commands") {
			for (size_t i = 1; i < st.tokens.size(); ++i) {
				int n;
				if (!intArg(st.tokens[i], st.tokens[i].text, 0, 255, n))
					return false;
				c.commands.push_back((uint8_t)n);
			}
			return true;
		}
		if (kw == "cel")
			return celLine(st, c);
		if (kw == "image" || kw == "sequence" || kw == "command")
			return v0Line(st, c);
		if (kw == "anim")
			return animLine(st, c);
		return fail(st.line, "unknown keyword '" + kw + "' in a costume");
	}
	// Only charsets get this far, since openBlock opens a block for nothing but a costume or a
	// charset.
	if (kw == "glyph")
		return glyphLine(st, r.charset);
	return fail(st.line, "unknown keyword '" + kw + "' in a charset");
}

} // namespace description
} // namespace testgame
