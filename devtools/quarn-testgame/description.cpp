// The description reader: line-based statements, '#' comments, payloads in braces that may span lines.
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

// Indexed by the enum's value, so the names must stay in the order of ResKind.
const char *resKindName(ResKind kind) {
	static const char *const names[] = {"script", "sound", "costume", "charset"};
	return names[kind];
}

namespace description {

namespace {

// Takes off one pair of quotes around the whole word. It returns false if a quote is left anywhere
// else, so "a b" gives a b, while a"b is refused.
bool unquote(const std::string &in, std::string &out) {
	if (in.size() >= 2 && in.front() == '"' && in.back() == '"') {
		out = in.substr(1, in.size() - 2);
		return out.find('"') == std::string::npos;
	}
	out = in;
	return in.find('"') == std::string::npos;
}

} // namespace

// Cuts the text into statements, one a line. A newline inside a payload body does not end the
// statement, so words after the closing brace still belong to the line where it began. Bodies are
// kept as raw text, to be read later by payload() or the assembler.
bool tokenize(const std::string &text, std::vector<Statement> &out, Diag &diag) {
	int line = 1;
	size_t i = 0;
	Statement current;
	current.line = 1;
	// Blank and comment lines leave no tokens and are dropped here, so statement() can take
	// tokens[0] without a check.
	auto flush = [&]() {
		if (!current.tokens.empty())
			out.push_back(current);
		current = Statement();
	};
	while (i < text.size()) {
		char c = text[i];
		if (c == '\n') {
			flush();
			++line;
			++i;
			continue;
		}
		if (c == '#') {
			while (i < text.size() && text[i] != '\n')
				++i;
			continue;
		}
		if (isspace((unsigned char)c)) {
			++i;
			continue;
		}
		if (current.tokens.empty())
			current.line = line;
		Token tok;
		tok.line = line;
		std::string word;
		bool quoted = false;
		while (i < text.size()) {
			char d = text[i];
			// Quotes may start in the middle of a word: name="a b" stays one word, since spaces
			// and '#' end it only outside quotes.
			if (d == '"')
				quoted = !quoted;
			if (!quoted && (isspace((unsigned char)d) || d == '#'))
				break;
			if (d == '\n')
				return diag.fail(line, "unterminated string");
			if (!quoted && d == '{') {
				// A payload body: up to the matching brace, across lines.
				tok.payload = true;
				tok.kind = word;
				int depth = 1;
				++i;
				size_t start = i;
				bool inString = false;
				while (i < text.size() && depth > 0) {
					char e = text[i];
					if (e == '#' && !inString) {
						// A comment may hold braces of its own.
						while (i + 1 < text.size() && text[i + 1] != '\n')
							++i;
					} else if (e == '"')
						inString = !inString;
					else if (e == '\\' && inString)
						++i;
					else if (!inString && e == '{')
						++depth;
					else if (!inString && e == '}')
						--depth;
					else if (e == '\n') {
						++line;
						// A string inside a body ends with its line at the latest, so a lone quote
						// cannot hide the braces of the lines below.
						inString = false;
					}
					// The index stays on the closing brace, so that the body cut out below leaves
					// it out.
					if (depth > 0)
						++i;
				}
				if (depth > 0)
					return diag.fail(tok.line, "payload '" + word + "{' is not closed");
				tok.body = text.substr(start, i - start);
				++i;
				word.clear();
				break;
			}
			word += d;
			++i;
		}
		if (quoted)
			return diag.fail(line, "unterminated string");
		if (!tok.payload) {
			size_t eq = word.find('=');
			// A word that starts with a quote is plain text even if it holds '=', so "a=b" is one
			// name and a="b" is a key with a value.
			if (eq != std::string::npos && eq > 0 && word[0] != '"') {
				tok.keyValue = true;
				tok.text = word.substr(0, eq);
				if (!unquote(word.substr(eq + 1), tok.value))
					return diag.fail(line, "bad value in '" + word + "'");
			} else if (!unquote(word, tok.text)) {
				return diag.fail(line, "bad word '" + word + "'");
			}
		}
		current.tokens.push_back(tok);
	}
	flush();
	return true;
}

// Statements are run in order up to the first that fails. Code is assembled last, because
// payload() only stores its source. A room or block still open at the end is told before that,
// with the line it began on.
bool Parser::run(const std::vector<Statement> &statements) {
	for (const Statement &st : statements)
		if (!statement(st))
			return false;
	if (_room)
		return _diag.fail(_room->line, "room " + std::to_string(_room->number) + " has no 'end'");
	if (_block >= 0)
		return _diag.fail(_game.resources[_block].line, "the costume or charset block has no 'end'");
	if (!_game.info.present)
		return _diag.fail(1, "the description has no 'game' line");
	return checkPictures() && assembleAll();
}

// The limit is on the running total, not on one payload. payload() asks before it fills zeros{N},
// so a few characters of text cannot claim an unbounded amount of memory.
bool Parser::spend(const Token &t, size_t n) {
	_payloadBytes += n;
	if (_payloadBytes > (size_t)kMaxPayloadBytes)
		return fail(t.line, "the payloads of the description pass 16 MiB");
	return true;
}

bool Parser::num(const Token &t, const std::string &text, int64_t lo, int64_t hi, int64_t &v) {
	if (!parseNumber(text, v))
		return fail(t.line, "'" + text + "' is not a number");
	if (v < lo || v > hi)
		return fail(t.line,
		            "'" + text + "' is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
	return true;
}

// The cast is exact only if lo and hi lie within int, which is up to the caller. out is left as it
// was on failure.
bool Parser::intArg(const Token &t, const std::string &text, int64_t lo, int64_t hi, int &out) {
	int64_t v;
	if (!num(t, text, lo, hi, v))
		return false;
	out = (int)v;
	return true;
}

bool Parser::payload(const Token &t, Payload &p) {
	if (!t.payload)
		return fail(t.line, "expected a payload (hex{...}, asm{...} or zeros{N})");
	if (p.present)
		return fail(t.line, "payload given twice");
	// Marked before the body is read, so a second payload for the same field is refused whatever
	// its kind.
	p.present = true;
	p.line = t.line;
	if (t.kind == "asm") {
		p.isAsm = true;
		p.source = t.body;
		return true;
	}
	if (t.kind == "zeros") {
		int64_t n;
		std::string body = t.body;
		while (!body.empty() && isspace((unsigned char)body.back()))
			body.pop_back();
		while (!body.empty() && isspace((unsigned char)body.front()))
			body.erase(0, 1);
		if (!num(t, body, 0, kMaxPayloadBytes, n) || !spend(t, (size_t)n))
			return false;
		p.bytes.assign((size_t)n, 0);
		return true;
	}
	if (t.kind != "hex")
		return fail(t.line, "unknown payload kind '" + t.kind + "'");
	int line = t.line;
	std::string digits;
	// One step past the end reads as a space, so that the last group of digits is flushed like the
	// others.
	for (size_t i = 0; i <= t.body.size(); ++i) {
		char c = i < t.body.size() ? t.body[i] : ' ';
		if (c == '#') {
			while (i < t.body.size() && t.body[i] != '\n')
				++i;
			c = ' ';
		}
		if (isxdigit((unsigned char)c)) {
			digits += c;
			continue;
		}
		if (!isspace((unsigned char)c) && c != ',')
			return fail(line, std::string("bad character '") + c + "' in hex payload");
		// Digits are paired within a group, not across spaces or commas: 0102 03 gives three
		// bytes, but 1 23 fails at the 1.
		if (digits.size() % 2)
			return fail(line, "odd number of hex digits in '" + digits + "'");
		for (size_t k = 0; k < digits.size(); k += 2)
			p.bytes.push_back((uint8_t)strtol(digits.substr(k, 2).c_str(), nullptr, 16));
		digits.clear();
		if (c == '\n')
			++line;
	}
	return true;
}

bool Parser::features(const Token &t, uint32_t &out) {
	int64_t v;
	// Either a plain number that fits 32 bits or names joined by '|': demo|cd gives 0x201.
	if (parseNumber(t.value, v)) {
		if (v < 0 || v > 0xFFFFFFFFLL)
			return fail(t.line, "features out of range");
		out = (uint32_t)v;
		return true;
	}
	static const std::pair<const char *, uint32_t> names[] = {{"demo", 0x1},
	                                                          {"xor", 0x10},
	                                                          {"16colors", 0x80},
	                                                          {"v3_256colors", 0x100},
	                                                          {"cd", 0x200},
	                                                          {"few_locals", 0x800},
	                                                          {"mac_container", 0x10000},
	                                                          {"pak", 0x100000},
	                                                          {"mac_executable", kFeatureMacExecutable}};
	out = 0;
	size_t start = 0;
	// The test includes the end of the text, so a trailing '|' yields an empty name, which is
	// refused as unknown.
	while (start <= t.value.size()) {
		size_t bar = t.value.find('|', start);
		std::string name = t.value.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
		bool found = false;
		for (const auto &n : names)
			if (name == n.first) {
				out |= n.second;
				found = true;
			}
		if (!found)
			return fail(t.line, "unknown feature '" + name + "'");
		if (bar == std::string::npos)
			break;
		start = bar + 1;
	}
	return true;
}

// ---- Pictures and the statements that draw with them ----
bool Parser::numberList(const Token &t, const std::string &text, int64_t lo, int64_t hi, std::vector<int> &out) {
	// Values keep their order and repeats: 3,5,3 gives three entries. If an item fails, the ones
	// before it remain in out.
	out.clear();
	size_t start = 0;
	while (start <= text.size()) {
		size_t comma = text.find(',', start);
		std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
		int v;
		if (!intArg(t, item, lo, hi, v))
			return false;
		out.push_back(v);
		if (comma == std::string::npos)
			break;
		start = comma + 1;
	}
	return true;
}

// key=number words of a line, each into its field.
bool Parser::numberWords(const std::vector<Token> &words, std::initializer_list<std::pair<const char *, int *>> fields,
                         int64_t lo, int64_t hi, const char *what) {
	for (const Token &t : words) {
		int *field = nullptr;
		// A word without '=' finds no field and is refused like an unknown key. Fields that no
		// word names keep the value the caller gave them, and a key given twice takes the later
		// value.
		for (const auto &f : fields)
			if (t.keyValue && t.text == f.first)
				field = f.second;
		if (!field)
			return fail(t.line, std::string("unknown ") + what + " word '" + t.text + "'");
		if (!intArg(t, t.value, lo, hi, *field))
			return false;
	}
	return true;
}

bool Parser::statement(const Statement &st) {
	const Token &first = st.tokens[0];
	if (first.payload || first.keyValue)
		return fail(st.line, "a statement starts with a keyword");
	// The order of these tests matters. A picture line is taken even inside an open room or block,
	// once the game line is known; other lines go to the open block first, then to the open room,
	// and only then are the keywords below looked at.
	if (first.text == "picture" && _game.info.present)
		return pictureLine(st);
	if (_block >= 0)
		return blockStatement(st);
	if (_room)
		return roomStatement(st);
	const std::string &kw = first.text;
	if (kw != "game" && !_game.info.present)
		return fail(st.line, "the 'game' line comes first");
	if (kw == "game")
		return gameLine(st);
	if (kw == "maxs")
		return maxsLine(st);
	if (kw == "room")
		return roomLine(st);
	if (kw == "script")
		return resourceLine(st, kResScript);
	if (kw == "sound")
		return resourceLine(st, kResSound);
	// The block is opened only if the resource line was accepted, as && stops at the first
	// failure.
	if (kw == "costume")
		return resourceLine(st, kResCostume) && openBlock(st);
	if (kw == "charset")
		return resourceLine(st, kResCharset) && openBlock(st);
	if (kw == "array")
		return arrayLine(st);
	if (kw == "damage")
		return damageLine(st);
	if (kw == "file")
		return fileLine(st);
	if (kw == "nestitle")
		return nesTitleLine(st);
	if (kw == "macpict")
		return macPictLine(st);
	if (kw == "amigainstrument")
		return amigaInstrumentLine(st);
	return fail(st.line, "unknown keyword '" + kw + "'");
}

bool Parser::assemblePayload(Payload &p, AsmFamily family) {
	// Payloads that are absent or given as hex or zeros already have their final bytes and count
	// as done.
	if (!p.present || !p.isAsm)
		return true;
	p.bytes.clear();
	return assemble(family, p.source, p.line, p.bytes, _diag);
}

bool Parser::assembleAll() {
	AsmFamily family = asmFamilyFor(_game.info.version, _game.info.heversion);
	// Zak's C64 release shares Maniac's disks but is a version-1 game: its code is version 1's.
	if (_game.info.version == 0 && _game.info.gameid == "zak")
		family = kAsmV2;
	for (Room &r : _game.rooms) {
		// These hold data, not code, so asm{...} is refused for them here; payload() accepts it
		// for any field.
		Payload *raw[] = {&r.palette, &r.boxes, &r.boxMatrix, &r.image, &r.scale, &r.cycle};
		for (Payload *p : raw)
			if (p->present && p->isAsm)
				return fail(p->line, "only code is assembled");
		if (!assemblePayload(r.entry, family) || !assemblePayload(r.exit, family))
			return false;
		for (LocalScript &l : r.locals)
			if (!assemblePayload(l.code, family))
				return false;
		// A raw block's code is written as assembled, like every other payload's.
		for (RawBlock &b : r.blocks)
			if (!assemblePayload(b.data, family))
				return false;
		for (Object &o : r.objects) {
			if (o.image.isAsm)
				return fail(o.image.line, "only code is assembled");
			for (Verb &v : o.verbs)
				if (!assemblePayload(v.code, family))
					return false;
		}
	}
	for (Resource &res : _game.resources)
		if (!assemblePayload(res.data, family))
			return false;
	return true;
}

} // namespace description

bool parseDescription(const std::string &text, Game &game, Diag &diag, const std::string &folder) {
	std::vector<description::Statement> statements;
	// The whole text is cut up before any statement runs, so an unclosed string or payload near
	// the end is told before errors in the statements above it.
	if (!description::tokenize(text, statements, diag))
		return false;
	description::Parser parser(game, diag, folder);
	return parser.run(statements);
}

} // namespace testgame
