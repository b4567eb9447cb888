/*
 * Translates script source into bytecode for one opcode family. Each line loses its comment and is
 * split into statements; leading labels are recorded at the current output size, and the
 * mnemonic's table entry gives signature letters that decide how the operands are read. Operands
 * write their bytes at once and may also set parameter bits in a byte already written. Jumps to
 * labels leave two zero bytes and a fixup, filled in after the last line, so a label may follow
 * its use.
 */
#include "assembler.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace testgame {

// The HE version decides first, and 1 to 69 count as HE60. Versions without a case of their own,
// such as 5 and 7, share the V5 family.
AsmFamily asmFamilyFor(int version, int heversion) {
	if (heversion >= 70)
		return kAsmHE70;
	if (heversion > 0)
		return kAsmHE60;
	switch (version) {
		case 0:
			return kAsmV0;
		case 1:
		case 2:
			return kAsmV2;
		case 3:
			return kAsmV3;
		case 4:
			return kAsmV4;
		case 6:
			return kAsmV6;
		default:
			return kAsmV5;
	}
}

// Takes decimal or 0x hexadecimal with an optional minus, or one character in single quotes. A
// leading 0 is not octal: "010" is 10. On failure value is left as it was. strtoll clamps a number
// too large for 64 bits, so callers have to check the range.
bool parseNumber(const std::string &token, int64_t &value) {
	if (token.size() == 3 && token[0] == '\'' && token[2] == '\'') {
		value = (unsigned char)token[1];
		return true;
	}
	if (token.empty() || token.size() > 20)
		return false;
	size_t i = token[0] == '-' ? 1 : 0;
	if (i >= token.size())
		return false;
	bool hex = token.size() > i + 2 && token[i] == '0' && (token[i + 1] == 'x' || token[i + 1] == 'X');
	for (size_t k = hex ? i + 2 : i; k < token.size(); ++k)
		if (!(hex ? isxdigit((unsigned char)token[k]) : isdigit((unsigned char)token[k])))
			return false;
	value = strtoll(token.c_str(), nullptr, hex ? 16 : 10);
	if (hex && i == 1)
		value = -strtoll(token.c_str() + 1, nullptr, 16);
	return true;
}

namespace {

// A number of -1 means that the text looks like a variable but cannot be one in this family;
// callers report that apart from text of another form.
struct VarRef {
	int64_t number = 0; // with its kind bits
	bool indexed = false;
	bool indexIsVar = false;
	int64_t index = 0;
};

// Splits an operand list at commas and blanks, keeping quoted strings and brackets whole.
bool splitOperands(const std::string &text, std::vector<std::string> &out, std::string &error) {
	std::string current;
	int depth = 0;
	bool quoted = false;
	for (size_t i = 0; i < text.size(); ++i) {
		char c = text[i];
		if (quoted) {
			// Quotes and escapes are copied as written, for parseString to decode. Taking the
			// character after a backslash along at once keeps an escaped quote from ending the
			// string.
			current += c;
			if (c == '\\' && i + 1 < text.size())
				current += text[++i];
			else if (c == '"')
				quoted = false;
			continue;
		}
		if (c == '"') {
			quoted = true;
			current += c;
		} else if (c == '[') {
			++depth;
			current += c;
		} else if (c == ']') {
			if (--depth < 0) {
				error = "unbalanced ']'";
				return false;
			}
			current += c;
		} else if ((c == ',' || isspace((unsigned char)c)) && depth == 0) {
			// Empty pieces are dropped, so "1, 2" and "1,,2" both give two operands.
			if (!current.empty())
				out.push_back(current);
			current.clear();
		} else {
			current += c;
		}
	}
	if (quoted || depth != 0) {
		error = quoted ? "unterminated string" : "unbalanced '['";
		return false;
	}
	if (!current.empty())
		out.push_back(current);
	return true;
}

bool parseString(const std::string &token, Bytes &out) {
	if (token.size() < 2 || token.front() != '"' || token.back() != '"')
		return false;
	for (size_t i = 1; i + 1 < token.size(); ++i) {
		char c = token[i];
		if (c != '\\') {
			out.push_back((uint8_t)c);
			continue;
		}
		// With only one character left, the backslash would be escaping the closing quote.
		if (i + 2 >= token.size())
			return false;
		char e = token[++i];
		if (e == 'x') {
			if (i + 3 >= token.size() || !isxdigit((unsigned char)token[i + 1]) ||
			    !isxdigit((unsigned char)token[i + 2]))
				return false;
			out.push_back((uint8_t)strtol(token.substr(i + 1, 2).c_str(), nullptr, 16));
			i += 2;
		} else if (e == 'n') {
			out.push_back('\n');
		} else {
			out.push_back((uint8_t)e);
		}
	}
	return true;
}

// The first character cannot be a digit or a minus, so a jump operand can be tried as a number
// first without hiding a label.
bool isLabelName(const std::string &s) {
	if (s.empty() || !(isalpha((unsigned char)s[0]) || s[0] == '_' || s[0] == '.'))
		return false;
	for (char c : s)
		if (!(isalnum((unsigned char)c) || c == '_' || c == '.'))
			return false;
	return true;
}

// One object serves one piece of source, as labels and fixups are never cleared. Label positions
// count from the start of out, which may already hold bytes; jumps are relative, so that does not
// matter.
class Assembler {
public:
	Assembler(AsmFamily family, Bytes &out, Diag &diag) : _family(family), _out(out), _diag(diag) {
		// The map keeps pointers to the table's entries, so the table has to outlive this object.
		for (const OpcodeDef &def : opcodeTable(family))
			_defs[def.name] = &def;
	}

	bool run(const std::string &source, int firstLine) {
		int line = firstLine;
		size_t start = 0;
		while (start <= source.size()) {
			size_t end = source.find('\n', start);
			if (end == std::string::npos)
				end = source.size();
			if (!line_(stripComment(source.substr(start, end - start)), line))
				return false;
			start = end + 1;
			++line;
		}
		for (const Fixup &f : _fixups) {
			auto it = _labels.find(f.label);
			if (it == _labels.end())
				return _diag.fail(f.line, "jump to a missing label '" + f.label + "'");
			// Offsets count from the byte after the two-byte operand: for an operand at 1, a label
			// at 10 gives 7 and a label at 0 gives -3, stored as FD FF.
			int64_t offset = (int64_t)it->second - (int64_t)(f.pos + 2);
			if (offset < -32768 || offset > 32767)
				return _diag.fail(f.line, "jump to '" + f.label + "' is out of range");
			_out[f.pos] = (uint8_t)(offset & 0xFF);
			_out[f.pos + 1] = (uint8_t)((offset >> 8) & 0xFF);
		}
		return true;
	}

private:
	// The line is kept because _line has moved on to the last line by the time a missing label is
	// noticed.
	struct Fixup {
		size_t pos;
		std::string label;
		int line;
	};

	AsmFamily _family;
	Bytes &_out;
	Diag &_diag;
	std::map<std::string, const OpcodeDef *> _defs;
	std::map<std::string, size_t> _labels;
	std::vector<Fixup> _fixups;
	int _line = 0;
	// An index rather than a pointer, because _out may move in memory as it grows.
	size_t _bitTarget = 0; // the byte whose parameter bits the operands set
	int _bitCount = 0;

	// These families store a variable in one byte and accept only V variables without an index.
	bool oldFamily() const { return _family == kAsmV2 || _family == kAsmV0; }
	bool byteWords() const { return _family == kAsmV0; }
	bool stackFamily() const { return _family == kAsmV6 || _family == kAsmHE60 || _family == kAsmHE70; }

	static std::string stripComment(const std::string &text) {
		bool quoted = false;
		for (size_t i = 0; i < text.size(); ++i) {
			if (text[i] == '\\' && quoted) {
				++i;
				continue;
			}
			if (text[i] == '"')
				quoted = !quoted;
			if (text[i] == '#' && !quoted)
				return text.substr(0, i);
		}
		return text;
	}

	bool line_(const std::string &text, int line) {
		_line = line;
		// Statements separated by ';' outside strings.
		std::string current;
		bool quoted = false;
		// The step past the end acts as one more ';', so the last statement needs none of its own.
		for (size_t i = 0; i <= text.size(); ++i) {
			char c = i < text.size() ? text[i] : ';';
			if (quoted && c == '\\' && i + 1 < text.size()) {
				current += c;
				current += text[++i];
				continue;
			}
			if (c == '"')
				quoted = !quoted;
			if (c == ';' && !quoted) {
				if (!statement(current))
					return false;
				current.clear();
			} else {
				current += c;
			}
		}
		return true;
	}

	bool fail(const std::string &text) { return _diag.fail(_line, text); }

	bool statement(std::string text) {
		size_t a = text.find_first_not_of(" \t\r");
		if (a == std::string::npos)
			return true;
		text = text.substr(a);
		// Leading labels.
		for (;;) {
			// A label's colon comes before the first blank or quote, which tells it from the colon
			// of a typed operand such as b:5. The loop allows several labels in a row.
			size_t colon = text.find(':');
			size_t space = text.find_first_of(" \t\"");
			if (colon == std::string::npos || (space != std::string::npos && space < colon))
				break;
			std::string name = text.substr(0, colon);
			if (!isLabelName(name))
				break;
			if (_labels.count(name))
				return fail("label '" + name + "' used twice");
			_labels[name] = _out.size();
			text = text.substr(colon + 1);
			size_t b = text.find_first_not_of(" \t\r");
			if (b == std::string::npos)
				return true;
			text = text.substr(b);
		}
		size_t space = text.find_first_of(" \t");
		std::string mnemonic = text.substr(0, space);
		std::string rest = space == std::string::npos ? "" : text.substr(space);
		std::vector<std::string> ops;
		std::string error;
		if (!splitOperands(rest, ops, error))
			return fail(error);
		if (mnemonic == "db")
			return rawBytes(ops, 1);
		if (mnemonic == "dw")
			return rawBytes(ops, 2);
		return instruction(mnemonic, ops);
	}

	bool rawBytes(const std::vector<std::string> &ops, int width) {
		for (const std::string &op : ops) {
			Bytes s;
			if (width == 1 && parseString(op, s)) {
				_out.insert(_out.end(), s.begin(), s.end());
				continue;
			}
			int64_t v;
			if (!parseNumber(op, v))
				return fail("bad value '" + op + "'");
			if (width == 1 ? (v < -128 || v > 255) : (v < -32768 || v > 65535))
				return fail("value " + op + " is out of range");
			_out.push_back((uint8_t)(v & 0xFF));
			if (width == 2)
				_out.push_back((uint8_t)((v >> 8) & 0xFF));
		}
		return true;
	}

	bool instruction(const std::string &mnemonic, const std::vector<std::string> &ops) {
		std::string name = mnemonic;
		// A mnemonic may name its opcode byte, as in name@0x81. Otherwise the first byte of the
		// table entry is the base to which operands add their bits.
		int64_t forced = -1;
		size_t at = name.find('@');
		if (at != std::string::npos) {
			if (!parseNumber(name.substr(at + 1), forced) || forced < 0 || forced > 255)
				return fail("bad opcode byte in '" + mnemonic + "'");
			name = name.substr(0, at);
		}
		auto it = _defs.find(name);
		if (it == _defs.end())
			return fail("unknown instruction '" + name + "'");
		const OpcodeDef &def = *it->second;
		size_t opPos = _out.size();
		_out.push_back(forced >= 0 ? (uint8_t)forced : def.bytes[0]);
		_bitTarget = opPos;
		_bitCount = 0;
		std::string sig = def.sig;
		size_t k = 0;
		bool free = false;
		for (const std::string &op : ops) {
			char letter = 0;
			// Each operand uses up one signature letter until '*'; the operand that meets it and
			// those after it must be typed. With "B*" the first is a parameter, and any number of
			// typed ones, even none, may follow.
			if (!free && k < sig.size()) {
				letter = sig[k++];
				if (letter == '*')
					free = true;
			}
			if (free || letter == 0) {
				if (!free)
					return fail("too many operands for '" + name + "'");
				if (!typedOperand(op))
					return false;
			} else if (!operand(letter, op)) {
				return false;
			}
		}
		if (!free && k < sig.size() && sig[k] != '*')
			return fail("too few operands for '" + name + "'");
		// By now the byte holds the operands' bits, so this refuses a variable where the
		// instruction has no such form, and a forced byte that is not the instruction's. The stack
		// families skip the check.
		if (!stackFamily()) {
			bool found = false;
			for (uint8_t b : def.bytes)
				found = found || b == _out[opPos];
			if (!found)
				return fail("'" + name + "' has no opcode byte for these operand forms");
		}
		return true;
	}

	// A typed operand "kind:value" (or "end" for the 0xFF list end).
	bool typedOperand(const std::string &op) {
		if (op == "end") {
			_out.push_back(0xFF);
			return true;
		}
		size_t colon = op.find(':');
		if (colon == std::string::npos || colon == 0)
			return fail("operand '" + op + "' needs a kind (b:, w:, B:, W:, v:, r:, j:, l:, s:, m:, sub:)");
		std::string kind = op.substr(0, colon), value = op.substr(colon + 1);
		if (kind == "sub") {
			int64_t v;
			if (!parseNumber(value, v) || v < 0 || v > 255)
				return fail("sub-opcode '" + value + "' is out of range");
			_out.push_back((uint8_t)v);
			// Parameters that follow set their bits in this sub-opcode, beginning again at 0x80,
			// and leave the opcode byte alone.
			_bitTarget = _out.size() - 1;
			_bitCount = 0;
			return true;
		}
		if (kind.size() != 1 || std::string("bwBWvrRjlsmAT").find(kind[0]) == std::string::npos)
			return fail("unknown operand kind '" + kind + "'");
		return operand(kind[0], value);
	}

	// False means the text cannot be read as a variable; true with number -1 means a variable that
	// is too large or of a kind the family lacks. Otherwise the kind goes into the high bits: L5
	// is 0x4005, B3 is 0x8003.
	bool parseVar(const std::string &op, VarRef &ref) {
		if (op.size() < 2 || (op[0] != 'V' && op[0] != 'L' && op[0] != 'B'))
			return false;
		size_t bracket = op.find('[');
		std::string num = op.substr(1, bracket == std::string::npos ? std::string::npos : bracket - 1);
		int64_t n;
		if (!parseNumber(num, n) || n < 0)
			return false;
		// V stops at 0x1FFF because emitVar uses bit 0x2000 to mark an index.
		int64_t limit = oldFamily() ? 255 : (op[0] == 'V' ? 0x1FFF : 0x0FFF);
		if (op[0] == 'B' && !oldFamily())
			limit = 0x7FFF;
		if (n > limit) {
			ref.number = -1;
			return true;
		}
		ref.number = n | (op[0] == 'L' ? 0x4000 : 0) | (op[0] == 'B' ? 0x8000 : 0);
		if (oldFamily() && op[0] != 'V')
			ref.number = -1;
		if (bracket != std::string::npos) {
			if (op.back() != ']' || oldFamily() || stackFamily())
				return false;
			std::string inner = op.substr(bracket + 1, op.size() - bracket - 2);
			ref.indexed = true;
			VarRef iv;
			if (parseVar(inner, iv)) {
				if (iv.number < 0 || iv.indexed)
					return false;
				ref.indexIsVar = true;
				ref.index = iv.number;
			} else if (!parseNumber(inner, ref.index) || ref.index < 0 || ref.index > 0xFFF) {
				return false;
			}
		}
		return true;
	}

	void word(int64_t v) {
		_out.push_back((uint8_t)(v & 0xFF));
		_out.push_back((uint8_t)((v >> 8) & 0xFF));
	}

	void emitVar(const VarRef &ref) {
		if (oldFamily()) {
			_out.push_back((uint8_t)ref.number);
			return;
		}
		// V10[4] becomes the words 0x200A and 0x0004, V10[V3] becomes 0x200A and 0x2003: the bit
		// in the first word announces an index, in the second it makes that index a variable.
		word(ref.indexed ? (ref.number | 0x2000) : ref.number);
		if (ref.indexed)
			word(ref.indexIsVar ? (ref.index | 0x2000) : ref.index);
	}

	bool needVar(const std::string &op, VarRef &ref) {
		if (!parseVar(op, ref))
			return fail("'" + op + "' is not a variable");
		if (ref.number < 0)
			return fail("variable '" + op + "' is out of range");
		return true;
	}

	bool number(const std::string &op, int64_t lo, int64_t hi, int64_t &v) {
		// The stack families take a variable as its plain number: L5 as a word operand is 0x4005.
		// The upper limit keeps such a value out of a byte operand.
		if (stackFamily()) {
			VarRef ref;
			if (parseVar(op, ref) && ref.number >= 0 && !ref.indexed) {
				v = ref.number;
				if (v > hi)
					return fail("operand " + op + " is out of range");
				return true;
			}
		}
		if (!parseNumber(op, v))
			return fail("bad operand '" + op + "'");
		if (v < lo || v > hi)
			return fail("operand " + op + " is out of range");
		return true;
	}

	bool paramBit(const std::string &op, bool wide) {
		wide = wide && !byteWords();
		if (_bitCount >= 3)
			return fail("more than three parameter operands");
		// The bit moves on for constants too: a constant followed by a variable sets only 0x40.
		uint8_t bit = (uint8_t)(0x80 >> _bitCount++);
		VarRef ref;
		if (parseVar(op, ref)) {
			if (ref.number < 0)
				return fail("variable '" + op + "' is out of range");
			_out[_bitTarget] |= bit;
			emitVar(ref);
			return true;
		}
		int64_t v;
		if (!number(op, wide ? -32768 : 0, wide ? 65535 : 255, v))
			return false;
		if (wide)
			word(v);
		else
			_out.push_back((uint8_t)v);
		return true;
	}

	bool operand(char letter, const std::string &op) {
		int64_t v;
		VarRef ref;
		switch (letter) {
			case 'B':
			case 'P':
				return paramBit(op, false);
			case 'W':
				return paramBit(op, true);
			case 'v':
			case 'R':
				if (!needVar(op, ref))
					return false;
				if (oldFamily() && ref.indexed)
					return fail("no indexed variables in this version");
				emitVar(ref);
				return true;
			case 'r':
				if (!needVar(op, ref))
					return false;
				if (ref.indexed && ref.indexIsVar && !oldFamily()) {
					word(ref.number | 0x2000);
					word(ref.index | 0x2000);
					return true;
				}
				emitVar(ref);
				return true;
			case 'b':
				if (!number(op, -128, 255, v))
					return false;
				_out.push_back((uint8_t)(v & 0xFF));
				return true;
			case 'w':
				if (byteWords()) {
					if (!number(op, -128, 255, v))
						return false;
					_out.push_back((uint8_t)(v & 0xFF));
					return true;
				}
				if (!number(op, -32768, 65535, v))
					return false;
				word(v);
				return true;
			case 'A':
				// The object of the sentence being executed takes no byte.
				if (op == "cmd") {
					_out[_bitTarget] |= 0x40;
					return true;
				}
				if (!number(op, 0, 255, v))
					return false;
				_out.push_back((uint8_t)v);
				return true;
			case 'T': {
				// Counts against the same three bits as paramBit. The prefix sets the bit and the
				// rest is still a plain number: 1:5 as the first parameter sets 0x80 and writes
				// 05.
				if (_bitCount >= 3)
					return fail("more than three parameter operands");
				const uint8_t bit = (uint8_t)(0x80 >> _bitCount++);
				std::string text = op;
				if (text.size() > 2 && text.compare(0, 2, "1:") == 0) {
					_out[_bitTarget] |= bit;
					text = text.substr(2);
				}
				if (!number(text, 0, 255, v))
					return false;
				_out.push_back((uint8_t)v);
				return true;
			}
			case 'j':
				// A number is the offset itself and is written as it stands; only a label is
				// measured from the operand.
				if (parseNumber(op, v)) {
					if (v < -32768 || v > 32767)
						return fail("jump offset " + op + " is out of range");
					word(v);
					return true;
				}
				if (!isLabelName(op))
					return fail("bad jump target '" + op + "'");
				_fixups.push_back({_out.size(), op, _line});
				word(0);
				return true;
			case 'l':
				return list(op);
			case 's': {
				Bytes s;
				if (!parseString(op, s))
					return fail("'" + op + "' is not a string");
				// The 0 written below ends the text, so another one inside could cut it short.
				if (!zeroOnlyInEscapes(s))
					return fail("a string holds a 0 byte");
				_out.insert(_out.end(), s.begin(), s.end());
				_out.push_back(0);
				return true;
			}
			case 'm':
				return message(op);
		}
		return fail("unknown operand kind");
	}

	// Argument list: each value one byte whose bit 0x80 marks a variable, then the value; 0xFF ends.
	bool list(const std::string &op) {
		if (op.size() < 2 || op.front() != '[' || op.back() != ']')
			return fail("'" + op + "' is not a list [a, b, ...]");
		std::vector<std::string> items;
		std::string error;
		if (!splitOperands(op.substr(1, op.size() - 2), items, error))
			return fail(error);
		if (items.size() > 25)
			return fail("an argument list holds at most 25 values");
		for (const std::string &item : items) {
			size_t target = _out.size();
			_out.push_back(0x01);
			// The item's own flag byte becomes the bit target for a moment; without the restore,
			// later operands would set their bits inside the list. Where words and variables take
			// two bytes, [5, V3] gives 01 05 00 81 03 00 FF.
			size_t savedTarget = _bitTarget;
			int savedCount = _bitCount;
			_bitTarget = target;
			_bitCount = 0;
			bool ok = paramBit(item, true);
			_bitTarget = savedTarget;
			_bitCount = savedCount;
			if (!ok)
				return false;
		}
		_out.push_back(0xFF);
		return true;
	}

	// A 0 byte ends a string, except as one of the two bytes that follow an escape code 0xFF c
	// (other than the codes 1, 2, 3 and 8, which take none): a voice escape's words hold them.
	static bool zeroOnlyInEscapes(const Bytes &s) {
		for (size_t i = 0; i < s.size(); ++i) {
			if (s[i] == 0xFF && i + 1 < s.size()) {
				const uint8_t code = s[++i];
				// Leaves i on the second of the two bytes, and the loop steps past it: in FF 0A 00
				// 00 41 the next byte tested is 41.
				if (code != 1 && code != 2 && code != 3 && code != 8)
					i += 2;
				continue;
			}
			if (s[i] == 0)
				return false;
		}
		return true;
	}

	// Version-2 message: characters as bytes; escape codes come in as \xNN. Version 0 writes a
	// line break as '/'.
	bool message(const std::string &op) {
		Bytes s;
		if (!parseString(op, s))
			return fail("'" + op + "' is not a string");
		if (byteWords())
			for (uint8_t &c : s)
				if (c == '\n')
					c = '/';
		// Unlike the 's' operand, a message gets no exception for bytes that follow an escape
		// code.
		for (uint8_t c : s)
			if (c == 0)
				return fail("a message holds a 0 byte");
		_out.insert(_out.end(), s.begin(), s.end());
		_out.push_back(0);
		return true;
	}
};

} // namespace

// Appends to out without clearing it. After a failure the bytes written so far remain, and jumps
// to labels among them may still hold 0.
bool assemble(AsmFamily family, const std::string &source, int firstLine, Bytes &out, Diag &diag) {
	Assembler assembler(family, out, diag);
	return assembler.run(source, firstLine);
}

} // namespace testgame
