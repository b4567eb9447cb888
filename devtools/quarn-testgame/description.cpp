// The description reader: line-based statements, '#' comments, payloads in braces that may span lines.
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

const char *resKindName(ResKind kind) {
	static const char *const names[] = {"script", "sound", "costume", "charset"};
	return names[kind];
}

namespace {

struct Token {
	std::string text;  // word, or key for key=value
	std::string value; // value of key=value
	bool keyValue = false;
	bool payload = false; // kind{body}
	std::string kind, body;
	int line = 0;
};

struct Statement {
	int line = 0;
	std::vector<Token> tokens;
};

bool unquote(const std::string &in, std::string &out) {
	if (in.size() >= 2 && in.front() == '"' && in.back() == '"') {
		out = in.substr(1, in.size() - 2);
		return out.find('"') == std::string::npos;
	}
	out = in;
	return in.find('"') == std::string::npos;
}

bool tokenize(const std::string &text, std::vector<Statement> &out, Diag &diag) {
	int line = 1;
	size_t i = 0;
	Statement current;
	current.line = 1;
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
						inString = false;
					}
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

class Parser {
public:
	Parser(Game &game, Diag &diag, const std::string &folder) : _game(game), _diag(diag), _folder(folder) {}

	bool run(const std::vector<Statement> &statements) {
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

private:
	Game &_game;
	Diag &_diag;
	std::string _folder;
	Room *_room = nullptr;
	Object *_object = nullptr;
	int _block = -1; // the costume or charset resource whose lines follow
	int _anonymous = 0;
	std::vector<std::pair<std::string, int>> _pictureUses;

	// Test games are small: a cap keeps a runaway description from eating the machine.
	static const int64_t kMaxPayloadBytes = 1 << 24;
	size_t _payloadBytes = 0;

	bool spend(const Token &t, size_t n) {
		_payloadBytes += n;
		if (_payloadBytes > (size_t)kMaxPayloadBytes)
			return fail(t.line, "the payloads of the description pass 16 MiB");
		return true;
	}

	bool fail(int line, const std::string &text) { return _diag.fail(line, text); }

	bool num(const Token &t, const std::string &text, int64_t lo, int64_t hi, int64_t &v) {
		if (!parseNumber(text, v))
			return fail(t.line, "'" + text + "' is not a number");
		if (v < lo || v > hi)
			return fail(t.line,
			            "'" + text + "' is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
		return true;
	}

	bool intArg(const Token &t, const std::string &text, int64_t lo, int64_t hi, int &out) {
		int64_t v;
		if (!num(t, text, lo, hi, v))
			return false;
		out = (int)v;
		return true;
	}

	bool payload(const Token &t, Payload &p) {
		if (!t.payload)
			return fail(t.line, "expected a payload (hex{...}, asm{...} or zeros{N})");
		if (p.present)
			return fail(t.line, "payload given twice");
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

	bool features(const Token &t, uint32_t &out) {
		int64_t v;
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

	bool gameLine(const Statement &st) {
		if (_game.info.present)
			return fail(st.line, "a second 'game' line");
		GameInfo &g = _game.info;
		g.present = true;
		g.line = st.line;
		bool methodGiven = false;
		for (size_t i = 1; i < st.tokens.size(); ++i) {
			const Token &t = st.tokens[i];
			if (!t.keyValue)
				return fail(t.line, "expected key=value, got '" + t.text + "'");
			if (t.text == "id")
				g.gameid = t.value;
			else if (t.text == "gid") {
				if (!intArg(t, t.value, 0, 255, g.id))
					return false;
			} else if (t.text == "version") {
				if (!intArg(t, t.value, 0, 6, g.version))
					return false;
			} else if (t.text == "he") {
				if (!intArg(t, t.value, 0, 255, g.heversion))
					return false;
				if (g.heversion != 0 && g.heversion != 60 && g.heversion != 70)
					return fail(t.line, "only HE versions 60 and 70 are written");
			} else if (t.text == "platform")
				g.platform = t.value;
			else if (t.text == "language")
				g.language = t.value;
			else if (t.text == "features") {
				if (!features(t, g.features))
					return false;
			} else if (t.text == "pattern")
				g.pattern = t.value;
			else if (t.text == "cdtracks") {
				if (t.value != "none" && t.value != "ripped")
					return fail(t.line, "cdtracks is none or ripped");
				g.cdTracks = t.value == "ripped";
			} else if (t.text == "macfont") {
				Bytes bdf;
				if (!readFile(t, t.value, bdf))
					return false;
				g.macFont.assign(bdf.begin(), bdf.end());
				BdfFont font;
				std::string error;
				if (!parseBdf(g.macFont, font, error))
					return fail(t.line, "'" + t.value + "': " + error);
			} else if (t.text == "macabout") {
				Picture pic;
				std::string error;
				if (!netpbmFile(t, t.value, pic))
					return false;
				if (!macAboutFrom(pic, g.macAbout, error))
					return fail(t.line, "'" + t.value + "': " + error);
			} else if (t.text == "method") {
				if (methodValue(t.value) < 0)
					return fail(t.line, "unknown file-name method '" + t.value + "'");
				g.method = t.value;
				methodGiven = true;
			} else
				return fail(t.line, "unknown game key '" + t.text + "'");
		}
		if (g.heversion > 0 && g.version != 6)
			return fail(st.line, "HE games are of version 6");
		if (g.features & kFeatureMacContainer) {
			std::string members, name;
			if (g.version < 5 || g.heversion || !macContainerNames(g, members, name))
				return fail(st.line, "a Macintosh container holds gid 6, 14 or 15 of version 5 or 6");
			g.container = g.pattern.empty() ? name : g.pattern;
			g.pattern = members;
			if (g.platform == "pc")
				g.platform = "mac";
		}
		if (g.features & kFeaturePakContainer) {
			std::string members, name;
			if (!pakContainerNames(g, members, name) || g.version != (g.id == 15 ? 6 : 5))
				return fail(st.line, "a PAK container holds gid 11 or 12 of version 5 or gid 15 of version 6");
			g.container = name;
			g.pattern = members;
		}
		if (g.features & kFeatureMacExecutable) {
			std::string name, layout;
			size_t size;
			if (!macV6ExecutableName(g, name) && !macExecutableLayout(g, name, layout, size))
				return fail(st.line, "a Macintosh executable is written for gid 5, 7, 11, 12, 14, 15 and for gid 6 in "
				                     "a Macintosh container");
		} else if (!g.macFont.empty())
			return fail(st.line, "macfont= is the font of a Macintosh executable (features=mac_executable)");
		if (!g.macAbout.empty() && !macHasInstrumentsFile(g))
			return fail(st.line, "macabout= is the About screen of a version-6 Macintosh executable (gid 14, 15, or 6 "
			                     "in a container, with features=mac_executable)");
		if (g.gameid.empty())
			return fail(st.line, "the game id is empty");
		if (!methodGiven)
			g.method = g.heversion ? "kGenHEPc"
			                       : (g.version >= 5   ? "kGenDiskNumber"
			                          : g.version == 0 ? "kGenUnchanged"
			                                           : "kGenRoomNumber");
		if (g.pattern.empty() && g.version == 0)
			g.pattern = diskImageName(g, 1);
		if (g.pattern.empty())
			g.pattern = g.heversion
			                ? g.gameid
			                : (g.version >= 5 ? g.gameid + ".%03d" : (g.version == 4 ? "%03d.LFL" : "%02d.LFL"));
		return true;
	}

	bool maxsLine(const Statement &st) {
		if (_game.maxsLine)
			return fail(st.line, "a second 'maxs' line");
		_game.maxsLine = st.line;
		static const char *const keys[] = {"variables", "bitvariables", "localobjects", "arrays",  "verbs",
		                                   "flobjects", "inventory",    "rooms",        "scripts", "sounds",
		                                   "charsets",  "costumes",     "globalobjects"};
		for (size_t i = 1; i < st.tokens.size(); ++i) {
			const Token &t = st.tokens[i];
			bool ok = false;
			for (const char *k : keys)
				ok = ok || t.text == k;
			if (!t.keyValue || !ok)
				return fail(t.line, "unknown maxs key '" + t.text + "'");
			int v;
			if (!intArg(t, t.value, 0, 65535, v))
				return false;
			_game.maxs[t.text] = v;
		}
		return true;
	}

	bool roomLine(const Statement &st) {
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
		_game.rooms.push_back(r);
		_room = &_game.rooms.back();
		_object = nullptr;
		return true;
	}

	bool objectLine(const Statement &st) {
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
				int64_t v;
				if (!num(t, t.value, 0, 0xFFFFFFFFLL, v))
					return false;
				o.classes = (uint32_t)v;
			} else
				return fail(t.line, "unknown object key '" + t.text + "'");
		}
		_room->objects.push_back(o);
		_object = &_room->objects.back();
		return true;
	}

	bool resourceLine(const Statement &st, ResKind kind) {
		if (st.tokens.size() < (kind == kResCostume || kind == kResCharset ? 2u : 3u))
			return fail(st.line, std::string(resKindName(kind)) + " needs a number and a payload");
		Resource r;
		r.kind = kind;
		r.line = st.line;
		if (!intArg(st.tokens[1], st.tokens[1].text, kind == kResCharset ? 0 : 1, 7999, r.number))
			return false;
		for (const Resource &other : _game.resources)
			if (other.kind == kind && other.number == r.number)
				return fail(st.line,
				            std::string(resKindName(kind)) + " " + std::to_string(r.number) + " defined twice");
		bool costume = kind == kResCostume, charset = kind == kResCharset;
		for (size_t i = 2; i < st.tokens.size(); ++i) {
			const Token &t = st.tokens[i];
			if (t.keyValue && t.text == "room") {
				if (!intArg(t, t.value, 1, 255, r.room))
					return false;
			} else if (t.payload) {
				if (!payload(t, r.data))
					return false;
			} else if (kind == kResSound && !t.keyValue && t.text == "adlib") {
				if (i + 1 == st.tokens.size() || !payload(st.tokens[++i], r.adlib))
					return fail(t.line, "adlib takes a payload");
				if (r.adlib.isAsm)
					return fail(t.line, "only scripts are assembled");
			} else if (t.keyValue && costume && t.text == "format") {
				if (t.value == "akos")
					r.costume.akos = true;
				else if (!intArg(t, t.value, 0, 255, r.costume.format))
					return false;
				r.costume.present = true;
			} else if (t.keyValue && costume && t.text == "codec") {
				if (!intArg(t, t.value, 1, 16, r.costume.akosParts.codec))
					return false;
				if (r.costume.akosParts.codec != 1 && r.costume.akosParts.codec != 5 && r.costume.akosParts.codec != 16)
					return fail(t.line, "an AKOS costume's codec is 1, 5 or 16");
				r.costume.present = true;
			} else if (t.keyValue && costume && t.text == "directions") {
				int d;
				if (!intArg(t, t.value, 4, 8, d))
					return false;
				if (d != 4 && d != 8)
					return fail(t.line, "an AKOS costume has 4 or 8 directions");
				r.costume.akosParts.eightDirections = d == 8;
				r.costume.present = true;
			} else if (t.keyValue && costume && t.text == "mirror") {
				int m;
				if (!intArg(t, t.value, 0, 1, m))
					return false;
				r.costume.mirror = m != 0;
				r.costume.present = true;
			} else if (t.keyValue && charset && t.text == "bpp") {
				if (!intArg(t, t.value, 1, 8, r.charset.bpp))
					return false;
				r.charset.present = true;
			} else if (t.keyValue && charset && t.text == "height") {
				if (!intArg(t, t.value, 0, 255, r.charset.height))
					return false;
				r.charset.present = true;
			} else if (t.keyValue && charset && t.text == "colors") {
				if (!numberList(t, t.value, 0, 255, r.charset.colours))
					return false;
				r.charset.present = true;
			} else
				return fail(t.line, "unknown word '" + t.text + "'");
		}
		if (r.costume.present && !r.costume.akos &&
		    (r.costume.akosParts.codec != 1 || r.costume.akosParts.eightDirections))
			return fail(st.line, "codec and directions are for format=akos");
		if ((costume || charset) && !r.data.present) {
			r.costume.present = costume;
			r.charset.present = charset;
			r.costume.line = r.charset.line = st.line;
		} else if (r.costume.present || r.charset.present) {
			return fail(st.line, "a costume or charset is given by its bytes or by its parts, not both");
		}
		if (!r.data.present && !r.costume.present && !r.charset.present)
			return fail(st.line, "missing payload");
		if (r.data.isAsm && kind != kResScript)
			return fail(st.line, "only scripts are assembled");
		_game.resources.push_back(r);
		return true;
	}

	// ---- Pictures and the statements that draw with them ----

	bool numberList(const Token &t, const std::string &text, int64_t lo, int64_t hi, std::vector<int> &out) {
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

	bool readFile(const Token &t, const std::string &name, Bytes &out) {
		if (!safeRelativePath(name))
			return fail(t.line, "'" + name + "' is not a plain relative file name");
		if (_folder.empty())
			return fail(t.line,
			            "this description is read without its folder, so it cannot name the file '" + name + "'");
		std::ifstream in(_folder + "/" + name, std::ios::binary);
		if (!in)
			return fail(t.line, "cannot read '" + name + "'");
		std::stringstream data;
		data << in.rdbuf();
		std::string text = data.str();
		if (!spend(t, text.size()))
			return false;
		out.assign(text.begin(), text.end());
		return true;
	}

	bool netpbmFile(const Token &t, const std::string &name, Picture &pic) {
		Bytes data;
		if (!readFile(t, name, data))
			return false;
		std::string error;
		if (!readNetpbm(data, pic, error))
			return fail(t.line, name + ": " + error);
		return spend(t, pic.pixels.size() + pic.rgb.size());
	}

	bool rowsPicture(const Token &t, const std::string &key, Picture &pic) {
		std::string error;
		if (t.kind != "rows")
			return fail(t.line, "a picture is rows{...} or file=NAME");
		if (!parseRows(t.body, key, pic, error))
			return fail(t.line, error);
		return spend(t, pic.pixels.size());
	}

	bool definePicture(const std::string &name, Picture &pic, int line) {
		if (_game.pictures.count(name))
			return fail(line, "picture '" + name + "' defined twice");
		pic.line = line;
		_game.pictures[name] = pic;
		return true;
	}

	// The picture words of a line: key=, file=, rows{...} and (where a name may stand) picture=.
	struct PictureWords {
		std::string key, file, name;
		const Token *rows = nullptr;
		std::vector<Token> rest;
	};

	PictureWords pictureWords(const Statement &st, size_t from, bool named) {
		PictureWords w;
		for (size_t i = from; i < st.tokens.size(); ++i) {
			const Token &t = st.tokens[i];
			if (t.payload)
				w.rows = &t;
			else if (t.keyValue && t.text == "key")
				w.key = t.value;
			else if (t.keyValue && t.text == "file")
				w.file = t.value;
			else if (t.keyValue && t.text == "picture" && named)
				w.name = t.value;
			else
				w.rest.push_back(t);
		}
		return w;
	}

	bool loadPicture(const Statement &st, const PictureWords &w, Picture &pic) {
		if ((w.rows != nullptr) + !w.file.empty() + !w.name.empty() != 1)
			return fail(st.line, "give one picture: picture=NAME, file=NAME or rows{...}");
		return w.rows ? rowsPicture(*w.rows, w.key, pic) : netpbmFile(st.tokens[0], w.file, pic);
	}

	// A picture given on the line itself (rows{...} or file=), or by name with picture=.
	bool pictureOnLine(const Statement &st, size_t from, std::string &name, std::vector<Token> &rest) {
		PictureWords w = pictureWords(st, from, true);
		rest = w.rest;
		if (!w.name.empty() && !w.rows && w.file.empty()) {
			name = w.name;
			_pictureUses.push_back({name, st.line});
			return true;
		}
		Picture pic;
		if (!loadPicture(st, w, pic))
			return false;
		name = " " + std::to_string(++_anonymous);
		return definePicture(name, pic, st.line);
	}

	bool pictureLine(const Statement &st) {
		const std::vector<Token> &tk = st.tokens;
		if (tk.size() < 3 || tk[1].keyValue || tk[1].payload)
			return fail(st.line, "picture takes a name and then file=NAME or rows{...}");
		PictureWords w = pictureWords(st, 2, false);
		if (!w.rest.empty())
			return fail(w.rest[0].line, "unknown picture word '" + w.rest[0].text + "'");
		Picture pic;
		return loadPicture(st, w, pic) && definePicture(tk[1].text, pic, st.line);
	}

	bool checkPictures() {
		for (const auto &use : _pictureUses)
			if (!_game.pictures.count(use.first))
				return fail(use.second, "no picture '" + use.first + "'");
		return true;
	}

	// image / state: picture, codecs=..., zplanes=...
	bool imageLine(const Statement &st, size_t from, ImageSpec &spec) {
		if (spec.present)
			return fail(st.line, "the image is given twice");
		spec.present = true;
		spec.line = st.line;
		std::vector<Token> rest;
		if (!pictureOnLine(st, from, spec.picture, rest))
			return false;
		for (const Token &t : rest) {
			if (t.keyValue && t.text == "codecs") {
				if (!numberList(t, t.value, 0, 255, spec.codecs))
					return false;
			} else if (t.keyValue && t.text == "zplanes") {
				size_t start = 0;
				while (start <= t.value.size()) {
					size_t comma = t.value.find(',', start);
					spec.zplanes.push_back(
					    t.value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
					_pictureUses.push_back({spec.zplanes.back(), st.line});
					if (comma == std::string::npos)
						break;
					start = comma + 1;
				}
				if (spec.zplanes.size() > 4)
					return fail(t.line, "an image has at most 4 z-planes (ZP01 to ZP04)");
			} else {
				return fail(t.line, "unknown image word '" + t.text + "'");
			}
		}
		return true;
	}

	bool paletteFile(const Statement &st, Room &r) {
		if (r.palette.present)
			return fail(st.line, "payload given twice");
		Picture pic;
		if (!netpbmFile(st.tokens[1], st.tokens[1].value, pic))
			return false;
		if (!pic.isRgb)
			return fail(st.line, "a palette file is a PPM picture whose pixels are the entries");
		if (pic.rgb.size() > 3 * 256)
			return fail(st.line, "a palette holds at most 256 entries");
		r.palette.present = true;
		r.palette.line = st.line;
		r.palette.bytes = pic.rgb;
		r.paletteFromFile = true;
		return true;
	}

	bool cycleLine(const Statement &st, Room &r) {
		CycleSpec c;
		c.line = st.line;
		const std::vector<Token> &tk = st.tokens;
		if (!intArg(tk[1], tk[1].text, 1, 16, c.number))
			return false;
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

	bool pointArg(const Token &t, BoxPoint &p) {
		size_t comma = t.text.find(',');
		if (t.keyValue || t.payload || comma == std::string::npos)
			return fail(t.line, "a box corner is X,Y");
		return intArg(t, t.text.substr(0, comma), -32768, 32767, p.x) &&
		       intArg(t, t.text.substr(comma + 1), -32768, 32767, p.y);
	}

	bool boxLine(const Statement &st, Room &r) {
		const std::vector<Token> &tk = st.tokens;
		Box b;
		b.line = st.line;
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
		if (r.boxes.present || r.boxMatrix.present)
			return fail(st.line, "boxes are given as box lines or as bytes, not both");
		if ((int)r.boxList.size() >= kMaxBoxes)
			return fail(st.line, "a room holds at most " + std::to_string(kMaxBoxes) + " boxes");
		r.boxList.push_back(b);
		return true;
	}

	// ---- Costume and charset blocks ----

	bool openBlock(const Statement &st) {
		const Resource &r = _game.resources.back();
		if (r.costume.present || r.charset.present)
			_block = (int)_game.resources.size() - 1;
		(void)st;
		return true;
	}

	// key=number words of a line, each into its field.
	bool numberWords(const std::vector<Token> &words, std::initializer_list<std::pair<const char *, int *>> fields,
	                 int64_t lo, int64_t hi, const char *what) {
		for (const Token &t : words) {
			int *field = nullptr;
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

	bool celLine(const Statement &st, CostumeSpec &c) {
		const std::vector<Token> &tk = st.tokens;
		CelSpec cel;
		cel.line = st.line;
		if (tk.size() < 4 || !intArg(tk[1], tk[1].text, 0, 15, cel.limb) ||
		    !intArg(tk[2], tk[2].text, 0, 0x70, cel.cel))
			return fail(st.line, "cel takes a limb (0 to 15), a cel number (0 to 112) and a picture");
		std::vector<Token> rest;
		if (!pictureOnLine(st, 3, cel.picture, rest))
			return false;
		if (!numberWords(rest, {{"x", &cel.x}, {"y", &cel.y}, {"movex", &cel.moveX}, {"movey", &cel.moveY}}, -32768,
		                 32767, "cel"))
			return false;
		for (const CelSpec &o : c.cels)
			if (o.limb == cel.limb && o.cel == cel.cel)
				return fail(st.line,
				            "cel " + std::to_string(cel.cel) + " of limb " + std::to_string(cel.limb) + " given twice");
		c.cels.push_back(cel);
		return true;
	}

	// The version-0 lines: image CEL [x= y= movex= movey=] PICTURE, sequence LIMB S CEL...,
	// command C B0 .. B7.
	bool v0Line(const Statement &st, CostumeSpec &c) {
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
			if (!numberWords(rest, {{"x", &cel.x}, {"y", &cel.y}, {"movex", &cel.moveX}, {"movey", &cel.moveY}}, -128,
			                 255, "image"))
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
			if (v.size() < 2 || v[0] > 7)
				return fail(st.line, "sequence takes a limb (0 to 7), a sequence number and its cels");
			if (c.v0Sequences[v[0]].count(v[1]))
				return fail(st.line,
				            "sequence " + std::to_string(v[1]) + " of limb " + std::to_string(v[0]) + " given twice");
			c.v0Sequences[v[0]][v[1]] = std::vector<int>(v.begin() + 2, v.end());
			return true;
		}
		if (v.size() != 9)
			return fail(st.line, "command takes a number and eight limb bytes");
		if (c.v0Commands.count(v[0]))
			return fail(st.line, "command " + std::to_string(v[0]) + " given twice");
		c.v0Commands[v[0]] = std::vector<int>(v.begin() + 1, v.end());
		return true;
	}

	bool animLine(const Statement &st, CostumeSpec &c) {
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
			if (!t.keyValue || t.text.compare(0, 4, "limb") != 0 || !intArg(t, t.text.substr(4), 0, 15, limb))
				return fail(t.line, "expected limbN=..., got '" + t.text + "'");
			AnimLimb l;
			std::string v = t.value;
			if (v == "off") {
				l.off = true;
			} else {
				size_t comma = v.find(',');
				if (comma != std::string::npos) {
					if (v.substr(comma + 1) != "hold")
						return fail(t.line, "a limb's flag is ',hold'");
					l.hold = true;
					v = v.substr(0, comma);
				}
				size_t plus = v.find('+');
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
	bool akosLine(const Statement &st, AkosSpec &c) {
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
			c.sequenceStarts.push_back({tk[1].text, (int)c.program.size()});
			for (size_t i = 2; i < tk.size(); ++i) {
				if (tk[i].keyValue || tk[i].payload)
					return fail(tk[i].line, "a sequence holds cel numbers, labels, commands and operands, not '" +
					                            tk[i].text + "'");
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
				l.kind = 0;
				for (const auto &k : kinds)
					if (v == k.first)
						l.kind = k.second;
				if (!l.kind)
					return fail(t.line,
					            "a limb's kind is off, loop, hold, freeze, unfreeze, always, constant or delta");
				const bool runs = l.kind != 1 && l.kind != 4 && l.kind != 5;
				if (runs != !label.empty())
					return fail(t.line, runs ? "a running limb names its sequence: " + v + ":LABEL"
					                         : "an " + v + " limb names no sequence");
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
				c.conditionStarts.push_back({tk[1].text, (uint32_t)c.conditions.size() * 4, 0, st.line});
				i = 2;
			}
			for (; i < tk.size(); ++i) {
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
			for (size_t i = 1; i < tk.size(); ++i)
				c.jumps.push_back(tk[i].text);
			c.jumpsLine = st.line;
			return true;
		}
		return fail(st.line, "unknown keyword '" + kw + "' in an AKOS costume");
	}

	bool glyphLine(const Statement &st, CharsetSpec &c) {
		const std::vector<Token> &tk = st.tokens;
		GlyphSpec g;
		g.line = st.line;
		int64_t code;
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

	bool blockStatement(const Statement &st) {
		Resource &r = _game.resources[_block];
		const std::string &kw = st.tokens[0].text;
		if (kw == "end") {
			if (st.tokens.size() != 1)
				return fail(st.line, "end takes nothing");
			_block = -1;
			return true;
		}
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
		if (kw == "glyph")
			return glyphLine(st, r.charset);
		return fail(st.line, "unknown keyword '" + kw + "' in a charset");
	}

	bool arrayLine(const Statement &st) {
		Array a;
		a.line = st.line;
		a.type = 0;
		bool haveVar = false;
		for (size_t i = 1; i < st.tokens.size(); ++i) {
			const Token &t = st.tokens[i];
			if (!t.keyValue)
				return fail(t.line, "expected key=value, got '" + t.text + "'");
			if (t.text == "var") {
				if (!intArg(t, t.value, 1, 65535, a.var))
					return false;
				haveVar = true;
			} else if (t.text == "dim1") {
				if (!intArg(t, t.value, 0, 65535, a.dim1))
					return false;
			} else if (t.text == "dim2") {
				if (!intArg(t, t.value, 0, 65535, a.dim2))
					return false;
			} else if (t.text == "type") {
				if (t.value == "bit")
					a.type = 1;
				else if (t.value == "int")
					a.type = 0;
				else
					return fail(t.line, "array type is bit or int");
			} else
				return fail(t.line, "unknown array key '" + t.text + "'");
		}
		if (!haveVar)
			return fail(st.line, "array needs var=");
		_game.arrays.push_back(a);
		return true;
	}

	bool fileLine(const Statement &st) {
		const std::vector<Token> &tk = st.tokens;
		if (tk.size() != 3 || tk[1].payload)
			return fail(st.line, "file takes a name and its bytes");
		ExtraFile f;
		f.line = st.line;
		f.name = tk[1].text;
		if (!safeRelativePath(f.name) || f.name.find('/') != std::string::npos)
			return fail(st.line, "'" + f.name + "' is not a plain file name");
		for (const ExtraFile &e : _game.files)
			if (e.name == f.name)
				return fail(st.line, "the file '" + f.name + "' is given twice");
		Payload p;
		if (!payload(tk[2], p))
			return false;
		if (p.isAsm)
			return fail(st.line, "a file is raw bytes");
		f.data = p.bytes;
		_game.files.push_back(f);
		return true;
	}

	// macpict ID file=NAME: a PICT of the Macintosh executable from a PBM, PGM or PPM file.
	bool macPictLine(const Statement &st) {
		const std::vector<Token> &tk = st.tokens;
		int id = 0;
		if (tk.size() != 3 || tk[1].keyValue || tk[1].payload || !tk[2].keyValue || tk[2].text != "file")
			return fail(st.line, "macpict takes a resource id and file=NAME");
		if (!(_game.info.features & kFeatureMacExecutable))
			return fail(st.line, "macpict is a picture of a Macintosh executable (features=mac_executable)");
		if (!intArg(tk[1], tk[1].text, 0, 32767, id))
			return false;
		if (_game.info.macPicts.count(id))
			return fail(st.line, "PICT " + std::to_string(id) + " given twice");
		Picture pic;
		std::string error;
		Bytes data;
		if (!readFile(tk[2], tk[2].value, data))
			return false;
		if (!readNetpbm(data, pic, error))
			return fail(st.line, tk[2].value + ": " + error);
		const bool bitmap = data[1] == '1' || data[1] == '4';
		if (!macPictureFrom(pic, bitmap, _game.info.macPicts[id], error)) {
			_game.info.macPicts.erase(id);
			return fail(st.line, "'" + tk[2].value + "': " + error);
		}
		return true;
	}

	// nestitle 0|1|sprites picture=NAME hex{16 palette bytes}
	bool nesTitleLine(const Statement &st) {
		const std::vector<Token> &tk = st.tokens;
		if (tk.size() != 4 || tk[1].keyValue || tk[1].payload || !tk[2].keyValue || tk[2].text != "picture")
			return fail(st.line, "nestitle takes 0, 1 or sprites, picture=NAME and the palette's bytes");
		const int which = tk[1].text == "0" ? 0 : tk[1].text == "1" ? 1 : tk[1].text == "sprites" ? 2 : -1;
		if (which < 0)
			return fail(st.line, "the NES titles are screens 0 and 1 and their sprites");
		NESTitleSpec &t = _game.nesTitles[which];
		if (t.present)
			return fail(st.line, "the title " + tk[1].text + " is given twice");
		Payload p;
		if (!payload(tk[3], p))
			return false;
		if (p.isAsm || p.bytes.size() != 16)
			return fail(st.line, "a title's palette is 16 bytes");
		t.present = true;
		t.line = st.line;
		t.picture = tk[2].value;
		t.palette = p.bytes;
		return true;
	}

	bool damageLine(const Statement &st) {
		const std::vector<Token> &tk = st.tokens;
		if (tk.size() < 2)
			return fail(st.line, "damage needs a kind");
		Damage d;
		d.line = st.line;
		const std::string &kind = tk[1].text;
		auto argc = [&](size_t n) {
			if (tk.size() != n + 2)
				return fail(st.line, "damage " + kind + " takes " + std::to_string(n) + " arguments");
			return true;
		};
		if (kind == "setsize") {
			d.kind = kDamageSetSize;
			if (!argc(2) || !num(tk[3], tk[3].text, 0, 0xFFFFFFFFLL, d.value))
				return false;
			d.selector = tk[2].text;
		} else if (kind == "zerolength") {
			d.kind = kDamageZeroLength;
			if (!argc(1))
				return false;
			d.selector = tk[2].text;
		} else if (kind == "truncate") {
			d.kind = kDamageTruncate;
			if (!argc(2) || !num(tk[3], tk[3].text, 0, 0x7FFFFFFF, d.value))
				return false;
			d.selector = tk[2].text;
		} else if (kind == "insert") {
			d.kind = kDamageInsert;
			if (!argc(2))
				return false;
			Payload p;
			if (!payload(tk[3], p))
				return false;
			if (p.isAsm)
				return fail(st.line, "an inserted block is raw bytes");
			d.selector = tk[2].text;
			d.data = p.bytes;
		} else if (kind == "droproom") {
			d.kind = kDamageDropRoom;
			if (!argc(2) || !intArg(tk[2], tk[2].text, 1, 255, d.disk) || !num(tk[3], tk[3].text, 1, 255, d.value))
				return false;
		} else if (kind == "swaptag") {
			d.kind = kDamageSwapTag;
			if (!argc(2))
				return false;
			d.selector = tk[2].text;
			d.tag = tk[3].text;
		} else if (kind == "noxor") {
			d.kind = kDamageNoXor;
			if (tk.size() > 3)
				return fail(st.line, "damage noxor takes at most one file");
			if (tk.size() == 3)
				d.selector = tk[2].text;
		} else if (kind == "allow") {
			d.kind = kDamageAllow;
			if (!argc(1))
				return false;
			d.tag = tk[2].text;
			if (d.tag != "dircount" && d.tag != "scriptsize")
				return fail(st.line, "damage allow takes dircount or scriptsize");
		} else if (kind == "signature") {
			d.kind = kDamageSignature;
			if (!argc(1) || !intArg(tk[2], tk[2].text, 1, 2, d.disk))
				return false;
		} else if (kind == "track" || kind == "sector") {
			d.kind = kind == "track" ? kDamageTrack : kDamageSector;
			if (!argc(2) || !num(tk[2], tk[2].text, 1, 58, d.value) || !intArg(tk[3], tk[3].text, 0, 255, d.disk))
				return false;
		} else if (kind == "byte") {
			d.kind = kDamageByte;
			if (!argc(2) || !num(tk[3], tk[3].text, 0, 255, d.value))
				return false;
			d.selector = tk[2].text;
		} else if (!pictureDamage(st, kind, d)) {
			return false;
			return fail(st.line, "unknown damage '" + kind + "'");
		}
		_game.damages.push_back(d);
		return true;
	}

	// SELECTOR then numbers: `need` of them, up to `most`, each in its range.
	bool pictureDamage(const Statement &st, const std::string &kind, Damage &d) {
		const std::vector<Token> &tk = st.tokens;
		struct Form {
			const char *name;
			DamageKind kind;
			size_t need, most;
			int64_t lo[3], hi[3];
			const char *usage;
		} forms[] = {
		    {"stripoffset", kDamageStripOffset, 1, 2, {0, 0, 0}, {399, 0xFFFFFFFFLL, 0}, "SMAP STRIP [OFFSET]"},
		    {"truncstrip", kDamageTruncStrip, 0, 1, {0, 0, 0}, {399, 0, 0}, "SMAP [STRIP]"},
		    {"codec", kDamageCodec, 2, 2, {0, 0, 0}, {399, 255, 0}, "SMAP STRIP CODEC"},
		    {"zplanetable", kDamageZPlaneTable, 0, 1, {0, 0, 0}, {399, 0, 0}, "ZPnn [ENTRIES]"},
		    {"celoffset", kDamageCelOffset, 2, 3, {0, 0, 0}, {15, 112, 0xFFFF}, "COSTUME LIMB CEL [OFFSET]"},
		    {"boxcount", kDamageBoxCount, 1, 1, {65, 0, 0}, {255, 0, 0}, "BOXES COUNT"},
		};
		for (const Form &f : forms) {
			if (kind != f.name)
				continue;
			d.kind = f.kind;
			if (tk.size() < 3 + f.need || tk.size() > 3 + f.most)
				return fail(st.line, std::string("damage ") + f.name + " takes " + f.usage);
			d.selector = tk[2].text;
			for (size_t i = 3; i < tk.size(); ++i)
				if (!num(tk[i], tk[i].text, f.lo[i - 3], f.hi[i - 3], d.args[i - 3]))
					return false;
			if (d.kind == kDamageCodec && codecInfo((int)d.args[1]).known)
				return fail(st.line, "damage codec takes a number no codec uses");
			return true;
		}
		return fail(st.line, "unknown damage '" + kind + "'");
	}

	bool roomStatement(const Statement &st) {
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
		for (const Slot &s : slots)
			if (kw == s.key) {
				if (tk.size() != 2)
					return fail(st.line, kw + " takes one payload");
				return payload(tk[1], *s.payload);
			}
		if (kw == "state") {
			if (!_object)
				return fail(st.line, "state before any object");
			int n;
			if (tk.size() < 3 || !intArg(tk[1], tk[1].text, 0, 16, n))
				return fail(st.line, "state takes a state number (0 to 16) and a picture");
			if (_object->image.present)
				return fail(st.line, "an object's image is objimage bytes or state pictures, not both");
			return imageLine(st, 2, _object->states[n]);
		}
		if (kw == "end") {
			if (tk.size() != 1)
				return fail(st.line, "end takes nothing");
			_room = nullptr;
			_object = nullptr;
			return true;
		}
		if (kw == "object")
			return objectLine(st);
		if (kw == "local") {
			LocalScript l;
			l.line = st.line;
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

	bool statement(const Statement &st) {
		const Token &first = st.tokens[0];
		if (first.payload || first.keyValue)
			return fail(st.line, "a statement starts with a keyword");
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
		return fail(st.line, "unknown keyword '" + kw + "'");
	}

	bool assemblePayload(Payload &p, AsmFamily family) {
		if (!p.present || !p.isAsm)
			return true;
		p.bytes.clear();
		return assemble(family, p.source, p.line, p.bytes, _diag);
	}

	bool assembleAll() {
		AsmFamily family = asmFamilyFor(_game.info.version, _game.info.heversion);
		// Zak's C64 release shares Maniac's disks but is a version-1 game: its code is version 1's.
		if (_game.info.version == 0 && _game.info.gameid == "zak")
			family = kAsmV2;
		for (Room &r : _game.rooms) {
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
};

} // namespace

bool parseDescription(const std::string &text, Game &game, Diag &diag, const std::string &folder) {
	std::vector<Statement> statements;
	if (!tokenize(text, statements, diag))
		return false;
	Parser parser(game, diag, folder);
	return parser.run(statements);
}

} // namespace testgame
