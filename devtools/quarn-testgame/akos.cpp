/*
 * Turns a costume description into the bytes of its AKOS blocks. The limb program comes first:
 * runLabels collects the label names, turns sequence names into label words and assembles the
 * result twice, the second time with the label positions known. encodeAkos then builds the
 * animation, cel and lookup data in separate buffers, taking program positions from the finished
 * label map, and joins them as tagged blocks. A step that fails reports to diag and returns false,
 * which its callers pass on.
 */
#include "akos.h"

#include "bytes.h"
#include "costume.h"
#include "strips.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace testgame {

namespace {

// What follows a command's two bytes: a fixed length, or a form whose length the operands give.
enum Length { kFixed, kLayers, kMovedLayers, kOwnLength };

// For kFixed the length includes the two code bytes: {0xC010, kFixed, 5} leaves three operand
// bytes. The other forms hold 0 here and are checked against a bound in assemble.
struct Command {
	int code;
	Length form;
	int length; // the whole command in bytes, for kFixed
};

// The limb program's commands with their lengths in bytes. C089 has 8 in HE 60, 6 elsewhere.
const Command kCommands[] = {
    {0xC001, kFixed, 2},     {0xC010, kFixed, 5},     {0xC015, kFixed, 3},       {0xC016, kFixed, 5},
    {0xC017, kFixed, 5},     {0xC018, kFixed, 5},     {0xC019, kFixed, 5},       {0xC020, kLayers, 0},
    {0xC021, kOwnLength, 0}, {0xC022, kOwnLength, 0}, {0xC025, kMovedLayers, 0}, {0xC030, kFixed, 4},
    {0xC031, kFixed, 5},     {0xC040, kFixed, 5},     {0xC042, kFixed, 3},       {0xC044, kFixed, 3},
    {0xC045, kOwnLength, 0}, {0xC046, kOwnLength, 0}, {0xC047, kOwnLength, 0},   {0xC048, kOwnLength, 0},
    {0xC050, kFixed, 3},     {0xC060, kFixed, 2},     {0xC061, kFixed, 2},       {0xC070, kFixed, 7},
    {0xC071, kFixed, 7},     {0xC072, kFixed, 7},     {0xC073, kFixed, 7},       {0xC074, kFixed, 7},
    {0xC075, kFixed, 7},     {0xC080, kFixed, 3},     {0xC081, kFixed, 3},       {0xC082, kFixed, 7},
    {0xC083, kFixed, 3},     {0xC084, kFixed, 4},     {0xC085, kFixed, 6},       {0xC086, kFixed, 2},
    {0xC087, kFixed, 6},     {0xC088, kFixed, 3},     {0xC089, kFixed, 6},       {0xC08A, kFixed, 4},
    {0xC08B, kFixed, 6},     {0xC08C, kFixed, 3},     {0xC08D, kFixed, 3},       {0xC08E, kFixed, 4},
    {0xC090, kFixed, 5},     {0xC091, kFixed, 5},     {0xC092, kFixed, 5},       {0xC093, kFixed, 5},
    {0xC094, kFixed, 5},     {0xC095, kFixed, 5},     {0xC09F, kFixed, 2},       {0xC0A0, kFixed, 4},
    {0xC0A1, kFixed, 4},     {0xC0A2, kFixed, 4},     {0xC0A3, kFixed, 3},       {0xC0A4, kFixed, 4},
    {0xC0A5, kFixed, 4},     {0xC0FF, kFixed, 2},
};

const Command *findCommand(const std::string &word) {
	if (word.size() != 4 || (word[0] != 'C' && word[0] != 'c') || word[1] != '0')
		return nullptr;
	for (char ch : word)
		if (!isxdigit((unsigned char)ch))
			return nullptr;
	const int code = (int)strtol(word.c_str(), nullptr, 16);
	for (const Command &c : kCommands)
		if (c.code == code)
			return &c;
	return nullptr;
}

// Base 0 reads 0x as hexadecimal and a leading 0 as octal, so "010" is 8. Trailing characters fail
// the test of *end, and strtol clamps an overflowing number to a value outside the ranges used
// here. v is written even on failure.
bool number(const std::string &text, long lo, long hi, long &v) {
	if (text.empty())
		return false;
	char *end = nullptr;
	v = strtol(text.c_str(), &end, 0);
	return *end == 0 && v >= lo && v <= hi;
}

// More than two characters are needed, so a bare "b:" is no operand and goes on to be read as a
// label named b.
bool isOperand(const std::string &w) {
	return w.size() > 2 && w[1] == ':' && (w[0] == 'b' || w[0] == 'w' || w[0] == 'j' || w[0] == 'c');
}

// From 0x80 on, a cel takes two bytes with its top four bits in the first: 0x123 becomes 81 23. Up
// to 0xFFF that byte stays at or below 8F, clear of a command's C0.
void putCel(Bytes &out, long cel) {
	if (cel < 0x80) {
		out.push_back((uint8_t)cel);
	} else {
		out.push_back((uint8_t)(0x80 | cel >> 8));
		out.push_back((uint8_t)cel);
	}
}

// One pass over the words; positions of labels come from the pass before (jumps to 0 on the first).
bool assemble(const AkosSpec &spec, int heversion, bool final, Bytes &out, std::map<std::string, int> &labels,
              std::vector<int> &codeStarts, Diag &diag) {
	out.clear();
	codeStarts.assign(spec.program.size(), -1);
	const Command *open = nullptr;
	size_t openAt = 0;
	int openLine = 0;
	// Ends the open command once a word that is not an operand, or the end of the program, shows
	// that its operands are complete. Without an open command it just succeeds.
	auto close = [&]() {
		if (!open)
			return true;
		// Counted from the command's first byte, so the bounds below include the code: 3 is the
		// code and a layer count, 7 adds four bytes for dx and dy. The 255 also includes the
		// length byte, which has to hold the whole count.
		const int have = (int)(out.size() - openAt);
		char code[8];
		snprintf(code, sizeof(code), "C0%02X", open->code & 0xFF);
		int want = open->length;
		if (open->code == 0xC089 && heversion == 60)
			want = 8;
		bool ok = true;
		if (open->form == kFixed)
			ok = have == want;
		else if (open->form == kLayers)
			ok = have >= 3;
		else if (open->form == kMovedLayers)
			ok = have >= 7;
		else
			ok = have <= 255;
		if (!ok) {
			const std::string what = open->form == kFixed    ? "takes " + std::to_string(want - 2) + " operand bytes"
			                         : open->form == kLayers ? "takes a layer count and its layers"
			                         : open->form == kMovedLayers ? "takes dx, dy, a layer count and its layers"
			                                                      : "holds at most 255 bytes";
			return diag.fail(openLine, std::string("command ") + code + " " + what + ", got " +
			                               std::to_string(std::max(0, have - 2 - (open->form == kOwnLength))));
		}
		if (open->form == kOwnLength)
			out[openAt + 2] = (uint8_t)have;
		open = nullptr;
		return true;
	};
	for (size_t i = 0; i < spec.program.size(); ++i) {
		const AkosWord &w = spec.program[i];
		const std::string &t = w.text;
		// Operands leave the command open, while every other kind of word closes it first. An
		// operand after a label or a cel number therefore has no command to belong to and fails.
		if (isOperand(t)) {
			if (!open)
				return diag.fail(w.line, "operand '" + t + "' follows no command");
			const std::string v = t.substr(2);
			long n = 0;
			if (t[0] == 'j') {
				// Both passes write two bytes here whether or not the name is known; that fixed
				// size keeps the label positions equal in both. An unknown name is refused only in
				// the final pass.
				auto it = labels.find(v);
				if (final && it == labels.end())
					return diag.fail(w.line, "no label '" + v + "'");
				n = it == labels.end() ? 0 : it->second;
				put16(out, (uint32_t)n);
			} else if (t[0] == 'b') {
				if (!number(v, -128, 255, n))
					return diag.fail(w.line, "a byte operand is -128 to 255, got '" + v + "'");
				out.push_back((uint8_t)n);
			} else if (t[0] == 'w') {
				if (!number(v, -32768, 65535, n))
					return diag.fail(w.line, "a word operand is -32768 to 65535, got '" + v + "'");
				put16(out, (uint32_t)n);
			} else {
				if (!number(v, 0, 0xFFF, n))
					return diag.fail(w.line, "a layer's cel is 0 to 4095, got '" + v + "'");
				putCel(out, n);
			}
			continue;
		}
		if (!close())
			return false;
		if (t.size() > 1 && t.back() == ':') {
			labels[t.substr(0, t.size() - 1)] = (int)out.size();
			continue;
		}
		codeStarts[i] = (int)out.size();
		long n;
		if (number(t, 0, 0xFFF, n)) {
			putCel(out, n);
			continue;
		}
		open = findCommand(t);
		if (!open)
			return diag.fail(w.line, "'" + t + "' is no cel number (0 to 4095), label, operand or command");
		openAt = out.size();
		openLine = w.line;
		out.push_back((uint8_t)(open->code >> 8));
		out.push_back((uint8_t)open->code);
		if (open->form == kOwnLength)
			out.push_back(0);
	}
	if (!close())
		return false;
	// Jumps and AKCH entries store positions in 16 bits, so a longer program could not be
	// addressed.
	if (out.size() > 0xFFFF)
		return diag.fail(spec.program.empty() ? 0 : spec.program.back().line, "AKSQ holds at most 65535 bytes");
	return true;
}

// Labels: each sequence's own and those its words define; none twice.
bool collectLabels(const AkosSpec &spec, std::map<std::string, int> &labels, Diag &diag) {
	for (size_t s = 0; s < spec.sequenceStarts.size(); ++s) {
		const int line = spec.program[spec.sequenceStarts[s].second].line;
		// emplace leaves an existing entry alone and reports false, which reveals a duplicate. The
		// 0 stands until the first pass places the label.
		if (!labels.emplace(spec.sequenceStarts[s].first, 0).second)
			return diag.fail(line, "label '" + spec.sequenceStarts[s].first + "' defined twice");
		// A sequence runs up to the start of the next, the last one to the end of the program, so
		// sequenceStarts has to be in ascending order.
		const size_t end = s + 1 < spec.sequenceStarts.size() ? spec.sequenceStarts[s + 1].second : spec.program.size();
		for (size_t i = spec.sequenceStarts[s].second; i < end; ++i) {
			const std::string &t = spec.program[i].text;
			if (t.size() > 1 && t.back() == ':' && !labels.emplace(t.substr(0, t.size() - 1), 0).second)
				return diag.fail(spec.program[i].line, "label '" + t.substr(0, t.size() - 1) + "' defined twice");
		}
	}
	return true;
}

// The sequences' labels as words of the program, so one assembler pass places them.
AkosSpec withSequenceLabels(const AkosSpec &spec) {
	AkosSpec s = spec;
	s.program.clear();
	for (size_t k = 0; k < spec.sequenceStarts.size(); ++k) {
		const size_t from = spec.sequenceStarts[k].second;
		const size_t end = k + 1 < spec.sequenceStarts.size() ? spec.sequenceStarts[k + 1].second : spec.program.size();
		// The index counts the label words added so far: sequences starting at words 0 and 3 start
		// at 0 and 4 here. Words ahead of the first sequence are not copied.
		s.sequenceStarts[k].second = (int)s.program.size();
		s.program.push_back(
		    {spec.sequenceStarts[k].first + ":", from < spec.program.size() ? spec.program[from].line : 0});
		for (size_t i = from; i < end; ++i)
			s.program.push_back(spec.program[i]);
	}
	return s;
}

// labels must come in empty, since a name already in it counts as defined twice. codeStarts is
// indexed by the words of placed, not of spec, so those two belong together.
bool runLabels(const AkosSpec &spec, int heversion, Bytes &out, std::map<std::string, int> &labels,
               std::vector<int> &codeStarts, AkosSpec &placed, Diag &diag) {
	if (!collectLabels(spec, labels, diag))
		return false;
	placed = withSequenceLabels(spec);
	// Label positions do not depend on jump targets: the second pass has them all.
	return assemble(placed, heversion, false, out, labels, codeStarts, diag) &&
	       assemble(placed, heversion, true, out, labels, codeStarts, diag);
}

// The size is big-endian and includes the eight header bytes: the 10 bytes of AKHD are stored with
// a size of 18. The tag must have four characters.
void block(Bytes &out, const char *tag, const Bytes &data) {
	out.insert(out.end(), tag, tag + 4);
	const size_t at = out.size();
	out.resize(at + 4);
	setBe32(out, at, (uint32_t)data.size() + 8);
	append(out, data);
}

const Picture *findPicture(const std::map<std::string, Picture> &pictures, const std::string &name) {
	auto it = pictures.find(name);
	return it == pictures.end() ? nullptr : &it->second;
}

// Codec 5: BOMP lines of runs alone (at most 128 pixels a run), so a line drawn backwards is the
// line mirrored.
void bompRuns(const Picture &p, Bytes &out) {
	for (int y = 0; y < p.height; ++y) {
		Bytes line;
		for (int x = 0; x < p.width;) {
			int n = 1;
			while (x + n < p.width && n < 128 && p.at(x + n, y) == p.at(x, y))
				++n;
			// The low bit marks a run and the upper seven bits hold its length less one, hence the
			// limit of 128: five pixels of colour 7 become 09 07.
			line.push_back((uint8_t)((n - 1) << 1 | 1));
			line.push_back(p.at(x, y));
			x += n;
		}
		// The length leaves out its own two bytes. At worst the widest cel, 32767 pixels, gives
		// 65534, which still fits.
		put16(out, (uint32_t)line.size());
		append(out, line);
	}
}

// The start of the last code in the sequence that holds the label.
int lastCodeAfter(const AkosSpec &placed, const std::vector<int> &codeStarts, const std::string &label) {
	for (size_t s = 0; s < placed.sequenceStarts.size(); ++s) {
		const size_t from = placed.sequenceStarts[s].second;
		const size_t end =
		    s + 1 < placed.sequenceStarts.size() ? placed.sequenceStarts[s + 1].second : placed.program.size();
		// The scan goes on after the label is found, since later codes count too. The result is -1
		// for an unknown label and for a sequence without any code.
		bool inside = false;
		int last = -1;
		for (size_t i = from; i < end; ++i) {
			inside = inside || placed.program[i].text == label + ":";
			last = codeStarts[i] >= 0 ? codeStarts[i] : last;
		}
		if (inside)
			return last;
	}
	return -1;
}

} // namespace

bool assembleAkosProgram(const AkosSpec &spec, int heversion, Bytes &out, std::map<std::string, int> &labels,
                         Diag &diag) {
	std::vector<int> starts;
	AkosSpec placed;
	return runLabels(spec, heversion, out, labels, starts, placed, diag);
}

// A failure up to the end of the cels leaves out untouched. After that, a missing label in a
// lookup table returns false with some blocks already written, so use out only after true.
bool encodeAkos(const CostumeSpec &spec, const std::map<std::string, Picture> &pictures, int heversion, Bytes &out,
                Diag &diag) {
	const AkosSpec &a = spec.akosParts;
	const int colours = (int)spec.colours.size();
	if (colours > 256)
		return diag.fail(spec.line, "AKPL holds at most 256 colours");
	if (a.codec == 1 && colours != 16 && colours != 32 && colours != 64)
		return diag.fail(spec.line, "a codec-1 costume has 16, 32 or 64 colours, this one " + std::to_string(colours));

	Bytes aksq;
	std::map<std::string, int> labels;
	std::vector<int> codeStarts;
	AkosSpec placed;
	if (!runLabels(a, heversion, aksq, labels, codeStarts, placed, diag))
		return false;

	// AKCH: the offset table, then each animation's limb mask and limbs.
	int animCount = 0;
	for (const AkosAnimSpec &an : a.anims)
		animCount = std::max(animCount, an.number + 1);
	// Sized by the highest animation number, so numbers left out keep offset 0. Offsets count from
	// the start of this table: with three animations the first data lies at 6.
	Bytes akch((size_t)animCount * 2, 0);
	for (const AkosAnimSpec &an : a.anims) {
		set16(akch, (size_t)an.number * 2, (uint32_t)akch.size());
		uint32_t mask = 0;
		// Limb 0 is the top bit, so limbs 0 and 2 give 0xA000.
		for (const auto &l : an.limbs)
			mask |= 0x8000u >> l.first;
		put16(akch, mask);
		for (const auto &l : an.limbs) {
			akch.push_back((uint8_t)l.second.kind);
			if (l.second.label.empty())
				continue;
			auto it = labels.find(l.second.label);
			if (it == labels.end())
				return diag.fail(an.line, "no sequence or label '" + l.second.label + "'");
			int length = l.second.length;
			// A negative length asks for the distance from the label to the start of the
			// sequence's last code: a label at 10 with codes at 10, 11 and 13 gives 3. A label
			// behind the last code would go negative and becomes 0.
			if (length < 0)
				length = std::max(0, lastCodeAfter(placed, codeStarts, l.second.label) - it->second);
			put16(akch, (uint32_t)it->second);
			put16(akch, (uint32_t)length);
		}
		// The next animation's offset is this size, so it has to fit in 16 bits.
		if (akch.size() > 0xFFFF)
			return diag.fail(an.line, "AKCH holds at most 65535 bytes");
	}

	// The cels: numbers left out are empty.
	int celCount = 0;
	for (const AkosCelSpec &c : a.cels)
		celCount = std::max(celCount, c.cel + 1);
	Bytes akof, akci, akcd;
	for (int n = 0; n < celCount; ++n) {
		// The search does not stop at a match, so the last description of a number wins.
		const AkosCelSpec *cel = nullptr;
		for (const AkosCelSpec &c : a.cels)
			if (c.cel == n)
				cel = &c;
		put32(akof, (uint32_t)akcd.size());
		put16(akof, (uint32_t)akci.size());
		if (!cel) {
			// The same size as the six words of a real cel, so the record of cel n stays at 12 *
			// n; its zero width and height mark the gap.
			akci.insert(akci.end(), 12, 0);
			continue;
		}
		const Picture *p = findPicture(pictures, cel->picture);
		if (!p)
			return diag.fail(cel->line, "no picture '" + cel->picture + "'");
		if (p->width < 1 || p->height < 1 || p->width > 0x7FFF || p->height > 0x7FFF)
			return diag.fail(cel->line, "a cel is 1 to 32767 pixels wide and high");
		for (int v : {p->width, p->height, cel->x, cel->y, cel->moveX, cel->moveY})
			put16(akci, (uint32_t)v);
		int top = 0;
		for (uint8_t v : p->pixels)
			top = std::max<int>(top, v);
		if (a.codec == 1) {
			if (top >= colours)
				return diag.fail(cel->line, "a codec-1 cel's pixels index the costume's " + std::to_string(colours) +
				                                " colours; this one holds " + std::to_string(top));
			const int shift = colours == 32 ? 3 : colours == 64 ? 2 : 4;
			byleRle(*p, shift, (1 << (8 - shift)) - 1, akcd);
		} else if (a.codec == 5) {
			bompRuns(*p, akcd);
		} else {
			// The narrowest width that holds the highest index, and at least one bit: a top of 5
			// needs 3, a top of 0 takes 1.
			int bits = 1;
			while ((1 << bits) <= top)
				++bits;
			akcd.push_back((uint8_t)bits);
			majorMinorPixels(p->pixels, bits, akcd);
		}
	}
	// Checked only once the offsets are written. At 12 bytes a record, 5461 cels fit and 5462 do
	// not.
	if (akof.size() > 0xFFFF * 6 || akci.size() > 0xFFFF)
		return diag.fail(spec.line, "too many cels for AKCI's 16-bit offsets");

	Bytes akhd(10, 0);
	akhd[0] = 1;
	akhd[2] = (uint8_t)((spec.mirror ? 1 : 0) | (a.eightDirections ? 2 : 0));
	set16(akhd, 4, (uint32_t)animCount);
	set16(akhd, 8, (uint32_t)a.codec);
	Bytes akpl;
	for (int v : spec.colours)
		akpl.push_back((uint8_t)v);

	out.clear();
	block(out, "AKHD", akhd);
	if (!akpl.empty())
		block(out, "AKPL", akpl);
	block(out, "AKOF", akof);
	block(out, "AKCI", akci);
	block(out, "AKCD", akcd);
	block(out, "AKSQ", aksq);
	block(out, "AKCH", akch);
	if (!a.conditions.empty()) {
		Bytes akct;
		for (uint32_t w : a.conditions)
			put32(akct, w);
		block(out, "AKCT", akct);
	}
	// AKSF and AKST: an entry a sequence, found by its start.
	const auto sequenceTable = [&](const std::vector<AkosSpec::SequenceRef> &refs, bool wide, const char *tag) {
		// A narrow row is three 16-bit values, the position, first and second; a wide row is two
		// 32-bit values and leaves second out. An empty list writes no block.
		Bytes table;
		for (const AkosSpec::SequenceRef &r : refs) {
			auto it = labels.find(r.label);
			if (it == labels.end())
				return diag.fail(r.line, "no sequence or label '" + r.label + "'");
			if (wide) {
				put32(table, (uint32_t)it->second);
				put32(table, r.first);
			} else {
				put16(table, (uint32_t)it->second);
				put16(table, r.first);
				put16(table, r.second);
			}
		}
		if (!table.empty())
			block(out, tag, table);
		return true;
	};
	if (!sequenceTable(a.jumpTables, false, "AKSF") || !sequenceTable(a.conditionStarts, true, "AKST"))
		return false;
	if (!a.rgbs.empty())
		block(out, "RGBS", a.rgbs);
	if (!a.jumps.empty()) {
		Bytes akfo;
		// The order of the names is kept: entry k is the position of the k-th name.
		for (const std::string &j : a.jumps) {
			auto it = labels.find(j);
			if (it == labels.end())
				return diag.fail(a.jumpsLine, "no label '" + j + "'");
			put16(akfo, (uint32_t)it->second);
		}
		block(out, "AKFO", akfo);
	}
	return true;
}

} // namespace testgame
