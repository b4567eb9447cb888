/*
 * Turns the text of a PO translation file into a catalogue sorted for binary search, and collects
 * the ids of its translated entries in a key list passed in by the caller. The path overload opens
 * the file, takes the language from its name and hands the stream to the other overload. That one
 * gathers an entry's fields line by line and passes the finished entry to addEntry(), which places
 * it in order. The header entry, whose msgid is empty, only sets the language fields. The caller
 * owns the returned catalogue, which in turn owns its entries.
 */
#include "common/formats/po_parser.h"

#include "common/file.h"
#include "common/fs.h"
#include "common/stream.h"

#include <cstring>

namespace Common {

namespace {

// Entry order: msgid (byte order), then no context before contexts in byte order.
int compareKeys(const String &idA, const String &ctxA, const String &idB, const String &ctxB) {
	const int c = strcmp(idA.c_str(), idB.c_str());
	if (c != 0)
		return c;
	// With equal ids, a plain entry against one with context "menu" gives 0 - 1 = -1, so the plain
	// one sorts first; two plain ones give 0.
	if (ctxA.empty() || ctxB.empty())
		return (ctxA.empty() ? 0 : 1) - (ctxB.empty() ? 0 : 1);
	return strcmp(ctxA.c_str(), ctxB.c_str());
}

// The text between the first double quote and the next unescaped one (or the end of the line).
String quotedText(const char *line) {
	String result;
	const char *p = strchr(line, '"');
	if (!p)
		return result;
	for (++p; *p && *p != '"' && *p != '\n' && *p != '\r'; ++p) {
		if (*p != '\\') {
			result += *p;
			continue;
		}
		++p;
		switch (*p) {
			case '"':
			case '\'':
			case '\\':
				result += *p;
				break;
			case 'n':
				result += '\n';
				break;
			case 't':
				result += '\t';
				break;
			// A backslash at the very end of the line: returning here keeps the loop's ++p from
			// stepping past the terminator.
			case 0:
				return result;
			default:
				break; // an unknown escape drops both bytes
		}
	}
	return result;
}

// Field buffers are bounded like the fixed 20480-byte buffers of the format's readers.
const uint kFieldSize = 20480;

void setField(String &field, const String &text) {
	field = text.size() < kFieldSize ? text : String(text.c_str(), kFieldSize - 1);
}

void appendField(String &field, const String &text) {
	if (field.size() + 1 >= kFieldSize)
		return;
	// One byte is reserved for a terminator, so a field holding 20470 bytes takes 9 more and the
	// rest of the text is cut.
	const uint room = kFieldSize - 1 - field.size();
	if (text.size() <= room)
		field += text;
	else
		field += String(text.c_str(), room);
}

// Searches for the key anywhere in the header, not just at a line start, so "charset=" is found
// inside the Content-Type line. The value ends at the newline that quotedText() made from "\n".
String headerValue(const String &header, const char *key) {
	const char *at = strstr(header.c_str(), key);
	if (!at)
		return String();
	const char *p = at + strlen(key);
	while (*p == ' ' || *p == '\t')
		++p;
	const char *end = p;
	while (*end && *end != '\n')
		++end;
	return String(p, end);
}

} // namespace

void PoKeyList::insert(const String &key) {
	uint lo = 0, hi = _keys.size();
	while (lo < hi) {
		const uint mid = lo + (hi - lo) / 2;
		const int c = strcmp(_keys[mid].c_str(), key.c_str());
		if (c == 0)
			return;
		if (c < 0)
			lo = mid + 1;
		else
			hi = mid;
	}
	// Here lo is the first key greater than the new one; inserting there keeps the order that
	// find() relies on.
	_keys.insert_at(lo, key);
}

void PoKeyList::insert(const char *key) {
	if (!key || !*key)
		return;
	insert(String(key));
}

int PoKeyList::find(const char *key) const {
	if (!key || !*key)
		return -1;
	// Signed bounds, because hi becomes -1 when the key sorts before the whole list.
	int lo = 0, hi = (int)_keys.size() - 1;
	while (lo <= hi) {
		const int mid = lo + (hi - lo) / 2;
		const int c = strcmp(_keys[mid].c_str(), key);
		if (c == 0)
			return mid;
		if (c < 0)
			lo = mid + 1;
		else
			hi = mid - 1;
	}
	return -1;
}

const char *PoKeyList::operator[](int index) const {
	if (index < 0 || index >= (int)_keys.size())
		return nullptr;
	return _keys[index].c_str();
}

PoCatalogue::PoCatalogue(const String &lang) : _lang(lang), _langCode(lang), _useUTF8(true) {}

PoCatalogue::~PoCatalogue() {
	for (PoCatalogueEntry *e : _entries)
		delete e;
}

const PoCatalogueEntry *PoCatalogue::entry(int index) const {
	if (index < 0 || index >= (int)_entries.size())
		return nullptr;
	return _entries[index];
}

void PoCatalogue::readHeader(const String &header) {
	const String name = headerValue(header, "X-Language-name:");
	if (!name.empty())
		_langName = name;
	const String code = headerValue(header, "Language:");
	if (!code.empty())
		_langCode = code;
	const String charset = headerValue(header, "charset=");
	if (!charset.empty() && charset != "utf-8" && charset != "UTF-8")
		_useUTF8 = false;
}

uint PoCatalogue::findPosition(const String &msgid, const String &msgctxt, bool &exists) const {
	exists = false;
	uint lo = 0, hi = _entries.size();
	// An entry without context goes after its equals; one with a context at its lower bound.
	while (lo < hi) {
		const uint mid = lo + (hi - lo) / 2;
		const PoCatalogueEntry *e = _entries[mid];
		const int c = compareKeys(e->msgid, e->msgctxt, msgid, msgctxt);
		if (c < 0 || (c == 0 && msgctxt.empty()))
			lo = mid + 1;
		else
			hi = mid;
	}
	// The search stopped at the lower bound, so an equal entry can only be at lo. Plain entries
	// never set `exists`.
	if (!msgctxt.empty() && lo < _entries.size() &&
	    compareKeys(_entries[lo]->msgid, _entries[lo]->msgctxt, msgid, msgctxt) == 0)
		exists = true;
	return lo;
}

void PoCatalogue::addEntry(const String &msgstr, const String &msgid, const String &msgctxt) {
	if (msgid.empty()) {
		readHeader(msgstr);
		return;
	}
	bool exists;
	const uint pos = findPosition(msgid, msgctxt, exists);
	if (exists)
		return;
	if (!msgctxt.empty()) {
		// A context that translates like the plain entry adds nothing. Plain entries sort
		// first, so the first entry of the msgid sits just after all smaller msgids.
		uint first = pos;
		while (first > 0 && _entries[first - 1]->msgid == msgid)
			--first;
		if (first < _entries.size() && _entries[first]->msgid == msgid && _entries[first]->msgctxt.empty() &&
		    _entries[first]->msgstr == msgstr)
			return;
	}
	PoCatalogueEntry *e = new PoCatalogueEntry();
	e->msgstr = msgstr;
	e->msgid = msgid;
	e->msgctxt = msgctxt;
	_entries.insert_at(pos, e);
	// The reverse case: contexts stored before their plain entry are dropped if they translate
	// alike. With "Open" in context "menu" stored as "Ouvrir", adding a plain "Open" as "Ouvrir"
	// deletes the older entry.
	if (msgctxt.empty()) {
		uint i = pos + 1;
		while (i < _entries.size() && _entries[i]->msgid == msgid) {
			if (_entries[i]->msgstr == msgstr) {
				delete _entries[i];
				_entries.remove_at(i);
			} else {
				++i;
			}
		}
	}
}

PoCatalogue *parsePoCatalogue(SeekableReadStream &stream, const String &lang, PoKeyList &keys) {
	PoCatalogue *po = new PoCatalogue(lang);
	String msgid, msgctxt, msgstr;
	String *extending = &msgstr;
	bool entryFuzzy = false, nextFuzzy = false;

	auto finishEntry = [&]() {
		// Only a finished msgstr closes an entry. When msgid follows msgctxt, this return keeps
		// the context just read.
		if (extending != &msgstr)
			return;
		if (!msgstr.empty() && !entryFuzzy) {
			keys.insert(msgid.c_str());
			po->addEntry(msgstr, msgid, msgctxt);
		}
		// A fuzzy comment stands before its entry, while the previous one is still open, so the
		// flag waits in nextFuzzy until that one is closed.
		entryFuzzy = nextFuzzy;
		nextFuzzy = false;
		msgid.clear();
		msgctxt.clear();
		msgstr.clear();
	};

	char line[1024];
	while (stream.readLine(line, sizeof(line), true)) {
		if (line[0] == '#') {
			if (line[1] == ',' && strstr(line, "fuzzy"))
				nextFuzzy = true;
		} else if (line[0] == '\n') {
			// empty line
		} else if (!strncmp(line, "msgid", 5)) {
			finishEntry();
			setField(msgid, quotedText(line));
			extending = &msgid;
		} else if (!strncmp(line, "msgctxt", 7)) {
			finishEntry();
			setField(msgctxt, quotedText(line));
			extending = &msgctxt;
		} else if (!strncmp(line, "msgstr", 6)) {
			setField(msgstr, quotedText(line));
			extending = &msgstr;
		} else {
			appendField(*extending, quotedText(line));
		}
	}
	// No keyword follows the last entry to close it, so it is stored here.
	if (extending == &msgstr && !msgstr.empty() && !entryFuzzy) {
		keys.insert(msgid.c_str());
		po->addEntry(msgstr, msgid, msgctxt);
	}
	return po;
}

PoCatalogue *parsePoCatalogue(const char *path, PoKeyList &keys) {
	File file;
	if (!file.open(FSNode(Path(path, '/'))))
		return nullptr;

	// The language is the last component up to its first '.' (fr for po/fr.po).
	const char *base = path;
	for (const char *p = path; *p; ++p) {
		if (*p == '/' || *p == '\\')
			base = p + 1;
	}
	const char *dot = strchr(base, '.');
	const String lang = dot ? String(base, dot) : String(base);
	PoCatalogue *po = parsePoCatalogue(file, lang, keys);
	file.close();
	return po;
}

} // namespace Common
