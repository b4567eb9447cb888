/*
 * Turns JSON text into a JsonValue tree by recursive descent. parseFile loads the bytes and hands
 * them to parse, which clears the result and runs one JsonReader over the text. document reads the
 * root through value, which calls itself for members and items while all steps share the cursor
 * _at. A failure stores its reason with the cursor position and false travels up through the
 * callers, so the result may then hold a partly built tree.
 */
#include "json_value.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace TestSupport {

class JsonReader {
public:
	explicit JsonReader(const std::string &text) : _text(text) {}

	bool document(JsonValue &out) {
		if (!value(out, 0))
			return false;
		space();
		return _at == _text.size() || fail("text after the value");
	}

	std::string error;

private:
	// Deep enough for any manifest; a deeper text is refused rather than followed down.
	static const int kMaxDepth = 64;

	const std::string &_text;
	size_t _at = 0;

	bool fail(const char *why) {
		error = std::string(why) + " at byte " + std::to_string(_at);
		return false;
	}

	void space() {
		while (_at < _text.size() &&
		       (_text[_at] == ' ' || _text[_at] == '\t' || _text[_at] == '\n' || _text[_at] == '\r'))
			++_at;
	}

	// compare clips at the end of the text, so a cut "tru" simply differs. What follows the word
	// is left to the caller: "nullx" passes here, and document then refuses the x.
	bool word(const char *w) {
		const std::string s(w);
		if (_text.compare(_at, s.size(), s) != 0)
			return fail("an unknown word");
		_at += s.size();
		return true;
	}

	bool string(std::string &out) {
		++_at; // the opening quote
		while (_at < _text.size()) {
			const char c = _text[_at++];
			if (c == '"')
				return true;
			if (c != '\\') {
				out += c;
				continue;
			}
			// A backslash as the last byte has nothing to escape and is reported as an unclosed
			// string.
			if (_at >= _text.size())
				break;
			const char e = _text[_at++];
			switch (e) {
				case '"':
				case '\\':
				case '/':
					out += e;
					break;
				case 'b':
					out += '\b';
					break;
				case 'f':
					out += '\f';
					break;
				case 'n':
					out += '\n';
					break;
				case 'r':
					out += '\r';
					break;
				case 't':
					out += '\t';
					break;
				case 'u': {
					if (_at + 4 > _text.size())
						return fail("a cut \\u escape");
					const long code = strtol(_text.substr(_at, 4).c_str(), nullptr, 16);
					if (code > 0x7F)
						return fail("a \\u escape beyond ASCII");
					out += (char)code;
					_at += 4;
					break;
				}
				default:
					return fail("an unknown escape");
			}
		}
		return fail("an unclosed string");
	}

	bool value(JsonValue &out, int depth) {
		// The root has depth 0, so 65 arrays inside one another reach depth 64 and pass; a 66th is
		// refused.
		if (depth > kMaxDepth)
			return fail("nesting too deep");
		space();
		if (_at >= _text.size())
			return fail("the end where a value belongs");
		const char c = _text[_at];
		if (c == '{') {
			out._kind = JsonValue::kObject;
			++_at;
			space();
			if (_at < _text.size() && _text[_at] == '}') {
				++_at;
				return true;
			}
			for (;;) {
				space();
				if (_at >= _text.size() || _text[_at] != '"')
					return fail("a member without its name");
				std::string key;
				if (!string(key))
					return false;
				space();
				if (_at >= _text.size() || _text[_at] != ':')
					return fail("a member without ':'");
				++_at;
				if (!value(out._members[key], depth + 1))
					return false;
				space();
				if (_at < _text.size() && _text[_at] == ',') {
					// The loop now demands another name, so the trailing comma in {"a":1,} is an
					// error.
					++_at;
					continue;
				}
				if (_at < _text.size() && _text[_at] == '}') {
					++_at;
					return true;
				}
				return fail("an object without its end");
			}
		}
		if (c == '[') {
			out._kind = JsonValue::kArray;
			++_at;
			space();
			if (_at < _text.size() && _text[_at] == ']') {
				++_at;
				return true;
			}
			for (;;) {
				out._items.emplace_back();
				// The reference to the last item stays valid during the call, because the
				// recursion grows only lists deeper in the tree.
				if (!value(out._items.back(), depth + 1))
					return false;
				space();
				if (_at < _text.size() && _text[_at] == ',') {
					++_at;
					continue;
				}
				if (_at < _text.size() && _text[_at] == ']') {
					++_at;
					return true;
				}
				return fail("an array without its end");
			}
		}
		if (c == '"') {
			out._kind = JsonValue::kString;
			return string(out._string);
		}
		if (c == 't' || c == 'f') {
			out._kind = JsonValue::kBool;
			out._bool = c == 't';
			return word(c == 't' ? "true" : "false");
		}
		if (c == 'n') {
			out._kind = JsonValue::kNull;
			return word("null");
		}
		// strtod stops at the first byte that cannot continue the number: from "12]" it takes two
		// bytes and leaves the bracket to the array loop.
		const char *begin = _text.c_str() + _at;
		char *end = nullptr;
		out._number = strtod(begin, &end);
		if (end == begin)
			return fail("an unknown value");
		out._kind = JsonValue::kNumber;
		_at += (size_t)(end - begin);
		return true;
	}
};

bool JsonValue::parse(const std::string &text, JsonValue &out, std::string *error) {
	out = JsonValue();
	JsonReader reader(text);
	if (reader.document(out))
		return true;
	if (error)
		*error = reader.error;
	return false;
}

bool JsonValue::parseFile(const std::string &path, JsonValue &out, std::string *error) {
	std::ifstream in(path, std::ios::binary);
	if (!in) {
		if (error)
			*error = path + ": cannot be opened";
		return false;
	}
	std::stringstream text;
	text << in.rdbuf();
	if (parse(text.str(), out, error))
		return true;
	if (error)
		*error = path + ": " + *error;
	return false;
}

// The shared kNone is static, so the returned reference stays valid, and it has no members itself:
// root["a"]["b"] gives a null value even when "a" is missing.
const JsonValue &JsonValue::operator[](const std::string &key) const {
	static const JsonValue kNone;
	auto it = _members.find(key);
	return it == _members.end() ? kNone : it->second;
}

} // namespace TestSupport
