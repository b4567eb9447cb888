#ifndef COMMON_FORMATS_PO_PARSER_H
#define COMMON_FORMATS_PO_PARSER_H

#include "common/array.h"
#include "common/str.h"

namespace Common {

class SeekableReadStream;

// A sorted set of distinct message ids.
class PoKeyList {
public:
	// Ignored when already present.
	void insert(const String &key);
	// Also ignores null and empty keys.
	void insert(const char *key);
	// The position by binary search, -1 when absent, null or empty.
	int find(const char *key) const;
	uint size() const { return _keys.size(); }
	// Null when out of range.
	const char *operator[](int index) const;

private:
	Array<String> _keys;
};

struct PoCatalogueEntry {
	String msgstr;
	String msgid;
	String msgctxt; // empty: no context
};

// The translated, non-fuzzy entries of a PO file, sorted by msgid, then context (none first).
class PoCatalogue {
public:
	explicit PoCatalogue(const String &lang);
	~PoCatalogue();

	int size() const { return (int)_entries.size(); }
	// Null when the index is out of range.
	const PoCatalogueEntry *entry(int index) const;

	const String &getLanguage() const { return _lang; }
	// The header's "X-Language-name:", or the language code when there is none.
	const String &getLanguageName() const { return _langName.empty() ? _langCode : _langName; }
	const String &getLanguageCode() const { return _langCode; }
	bool useUTF8() const { return _useUTF8; }

	// An empty msgid is the header entry: it sets the language fields and is not stored.
	void addEntry(const String &msgstr, const String &msgid, const String &msgctxt);

private:
	void readHeader(const String &header);
	// Position where an entry of this msgid and context belongs; sets `exists` on an equal entry.
	uint findPosition(const String &msgid, const String &msgctxt, bool &exists) const;

	String _lang;
	String _langName;
	String _langCode;
	bool _useUTF8;
	Array<PoCatalogueEntry *> _entries;
};

// Parses the PO file at the path ('/' separators); null when it cannot be opened.
PoCatalogue *parsePoCatalogue(const char *path, PoKeyList &keys);
// Parses a PO text from a stream; `lang` is the language its file name gave.
PoCatalogue *parsePoCatalogue(SeekableReadStream &stream, const String &lang, PoKeyList &keys);

} // namespace Common

#endif
