#ifndef TEST_SUPPORT_JSON_VALUE_H
#define TEST_SUPPORT_JSON_VALUE_H

// A JSON document read into a tree, for tests that take their cases from a manifest that a
// tool wrote (the test-game writer's goldens). Numbers are kept as doubles; strings are taken
// byte for byte, with the escapes of plain ASCII.

#include <map>
#include <string>
#include <vector>

namespace TestSupport {

class JsonValue {
public:
	enum Kind { kNull, kBool, kNumber, kString, kArray, kObject };

	// False with the reason and byte position in *error when the text is not one JSON value.
	static bool parse(const std::string &text, JsonValue &out, std::string *error = nullptr);
	static bool parseFile(const std::string &path, JsonValue &out, std::string *error = nullptr);

	Kind kind() const { return _kind; }
	bool isNull() const { return _kind == kNull; }

	// Typed reads; a value of another kind gives the fallback.
	bool asBool(bool fallback = false) const { return _kind == kBool ? _bool : fallback; }
	double asNumber(double fallback = 0) const { return _kind == kNumber ? _number : fallback; }
	int asInt(int fallback = 0) const { return _kind == kNumber ? (int)_number : fallback; }
	const std::string &asString() const { return _string; }
	const std::vector<JsonValue> &items() const { return _items; }
	const std::map<std::string, JsonValue> &members() const { return _members; }

	bool has(const std::string &key) const { return _members.count(key) != 0; }
	// The member of an object, or a null value.
	const JsonValue &operator[](const std::string &key) const;

private:
	friend class JsonReader;
	Kind _kind = kNull;
	bool _bool = false;
	double _number = 0;
	std::string _string;
	std::vector<JsonValue> _items;
	std::map<std::string, JsonValue> _members;
};

} // namespace TestSupport

#endif
