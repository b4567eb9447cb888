/*
 * Finds the translations file, reads its language list once at construction and then holds the
 * messages of one language at a time. The list gives the codes, the names and the English texts.
 * setLanguage matches a code against it, and loadLanguageDat fills the message table from a PO
 * file or from the translations file. Lookups reach that table through a hash index after a PO
 * load and by binary search otherwise. A message with no translation comes back as the English
 * text, so a failed load leaves the interface in English.
 */
#include "common/translation.h"

#include "common/algorithm.h"
#include "common/archive.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/formats/po_parser.h"
#include "common/fs.h"
#include "common/searchman.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <cstring>

namespace Common {

namespace {

const uint kMaxLanguageString = 256; // codes and names, NUL included
const uint kMaxContext = 1024;       // NUL included
const uint32 kTranslationsVersion = 4;

// Bounds the walk below "themepath": a link back up the tree must not make it run forever.
const int kThemePathDepth = 6;
// Directories one search may visit over all its branches; the depth limit alone would not bound a
// very wide tree.
const int kThemePathBudget = 2048;

// A string as the file stores it: a 16-bit length counting the NUL, then the bytes.
bool readFileString(SeekableReadStream &in, String &out, uint maxLength) {
	// "de" is stored as length 3, then 'd', 'e' and the NUL. Length 0 is therefore damage, not an
	// empty string, which has length 1.
	const uint16 len = in.readUint16BE();
	if (in.eos() || in.err() || len == 0 || len > maxLength)
		return false;
	// Checked before reading, so a damaged length cannot ask for more bytes than the stream has
	// left.
	if ((int64)len > in.size() - in.pos())
		return false;
	char buf[256];
	out.clear();
	uint left = len - 1;
	while (left > 0) {
		const uint piece = left < sizeof(buf) ? left : (uint)sizeof(buf);
		if (in.read(buf, piece) != piece)
			return false;
		out += String(buf, piece);
		left -= piece;
	}
	in.readByte(); // the terminator
	return !in.eos() && !in.err();
}

} // namespace

TranslationManager::TranslationManager(const String &fileName)
    : _currentLang(-1), _translationsFileName(fileName), _usePoDirectory(false), _poMode(false) {
	const FSNode poDir = FSNode(Path(".")).getChild("po");
	_usePoDirectory = poDir.exists() && poDir.isDirectory();
	// The list must be loaded before setLanguage, which matches codes against _langs.
	loadLanguageList();
	setLanguage(String());
}

TranslationManager::~TranslationManager() {}

void TranslationManager::setLanguage(const String &lang) {
	String code = lang;
	if (code.empty() && g_system)
		code = g_system->getSystemLanguage();

	int pos = matchLanguageCode(code);
	// Cuts the code at its last underscore until something matches: if "de_AT" is unknown, "de" is
	// tried, and that also finds an entry "de_DE". If nothing matches, pos stays -1, the built-in
	// English.
	while (pos == -1) {
		const uint cut = code.findLastOf('_');
		if (cut == String::npos)
			break;
		code = String(code.c_str(), cut);
		pos = matchLanguageCode(code);
	}

	// An unchanged match is not loaded again. After a failed load _currentLang is -1, so a later
	// request for the same language makes a new attempt.
	if (pos != _currentLang) {
		// A language whose messages could not be loaded is not claimed as current.
		_currentLang = loadLanguageDat(pos) ? pos : -1;
	}
}

// Returns the first entry that equals the code or continues it with an underscore, ignoring case:
// "pt" finds "pt_BR" but not "ptx". An entry shorter than the code never matches; setLanguage does
// the shortening.
int TranslationManager::matchLanguageCode(const String &code) const {
	for (uint i = 0; i < _langs.size(); ++i) {
		const String &candidate = _langs[i];
		if (candidate.size() < code.size())
			continue;
		String prefix = candidate;
		if (candidate.size() > code.size()) {
			if (candidate[code.size()] != '_')
				continue;
			prefix = String(candidate.c_str(), code.size());
		}
		if (prefix.equalsIgnoreCase(code))
			return (int)i;
	}
	return -1;
}

U32String TranslationManager::getTranslation(const char *message) const {
	return lookup(message, nullptr);
}

U32String TranslationManager::getTranslation(const String &message) const {
	return lookup(message.c_str(), nullptr);
}

U32String TranslationManager::getTranslation(const char *message, const char *context) const {
	return lookup(message, context);
}

U32String TranslationManager::getTranslation(const String &message, const String &context) const {
	return lookup(message.c_str(), context.c_str());
}

U32String TranslationManager::lookup(const char *message, const char *context) const {
	if (!message)
		return U32String();
	// The table is empty for built-in English and after a failed load. _poMode may still hold its
	// earlier value then, so this test comes before it is read.
	if (_currentTranslationMessages.empty() || !*message)
		return U32String(message);

	const bool withContext = context && *context;

	if (_poMode) {
		String key(message);
		const int *found = nullptr;
		if (withContext) {
			// The key is message, byte 4, context. loadPoFile builds its keys the same way, and
			// the two must stay alike.
			String contextKey = key;
			contextKey += '\x04';
			contextKey += context;
			if (_messageIndex.contains(contextKey))
				found = &_messageIndex.getVal(contextKey);
		}
		// Without an entry for this context, the translation stored without one is used.
		if (!found && _messageIndex.contains(key))
			found = &_messageIndex.getVal(key);
		if (found && *found >= 0 && *found < (int)_currentTranslationMessages.size())
			return U32String(_currentTranslationMessages[*found].msgstr);
		return U32String(message);
	}

	// Records are sorted by the English text their index names, the plain record first.
	int lo = 0, hi = (int)_currentTranslationMessages.size() - 1;
	// strcmp order must be the order of the records in the file, or the search misses entries. The
	// msgid is a valid index into _messageIds because readLanguageBlock rejects larger ones.
	while (lo <= hi) {
		const int mid = lo + (hi - lo) / 2;
		const int c = strcmp(message, _messageIds[_currentTranslationMessages[mid].msgid].c_str());
		if (c < 0) {
			hi = mid - 1;
			continue;
		}
		if (c > 0) {
			lo = mid + 1;
			continue;
		}
		const int id = _currentTranslationMessages[mid].msgid;
		// Records for one message in different contexts lie side by side, and mid may be any of
		// them, so both ends of the run are searched for.
		int first = mid, last = mid;
		while (first > 0 && _currentTranslationMessages[first - 1].msgid == id)
			--first;
		while (last + 1 < (int)_currentTranslationMessages.size() && _currentTranslationMessages[last + 1].msgid == id)
			++last;
		if (withContext && last > first) {
			// Contexts ascend within the run, so the walk down can stop early. With "a" and "c"
			// present, a search for "b" passes "c", stops at "a" and falls back to the first
			// record.
			for (int i = last; i > first; --i) {
				const int cc = strcmp(context, _currentTranslationMessages[i].msgctxt.c_str());
				if (cc == 0)
					return U32String(_currentTranslationMessages[i].msgstr);
				if (cc > 0)
					break;
			}
		}
		return U32String(_currentTranslationMessages[first].msgstr);
	}
	return U32String(message);
}

const TLangArray TranslationManager::listLanguages() const {
	TLangArray languages;
	// Ids are given before sorting, so they keep the file's order and getLangById can turn them
	// back into an index, whatever place the name takes in the sorted list.
	for (uint i = 0; i < _langNames.size(); ++i)
		languages.push_back(TLanguage(U32String(_langNames[i]), (int)i + 1));
	sort(languages.begin(), languages.end());
	return languages;
}

String TranslationManager::getLangById(int id) const {
	if (id == kTranslationAutodetectId)
		return String();
	if (id == kTranslationBuiltinId)
		return "en";
	if (id > 0 && id <= (int)_langs.size())
		return _langs[id - 1];
	warning("Invalid language id %d passed to TranslationManager::getLangById", id);
	return String();
}

// The code must equal an entry exactly; there is no shortening as in setLanguage. An unknown code
// gives the built-in English id.
int TranslationManager::findLanguageId(const String &lang) const {
	for (uint i = 0; i < _langs.size(); ++i) {
		if (_langs[i] == lang)
			return (int)i + 1;
	}
	return kTranslationBuiltinId;
}

String TranslationManager::currentLanguageCode() const {
	if (_currentLang == -1)
		return "en";
	return _langs[_currentLang];
}

// The index is a position in the current table, the same one getContextsOfCurrentMessages uses,
// and not a msgid.
String TranslationManager::getTranslationByIndex(int index) const {
	if (index < 0 || index >= (int)_currentTranslationMessages.size())
		return String();
	return _currentTranslationMessages[index].msgstr;
}

Array<String> TranslationManager::getContextsOfCurrentMessages() const {
	Array<String> contexts;
	for (const PoMessageEntry &entry : _currentTranslationMessages)
		contexts.push_back(entry.msgctxt);
	return contexts;
}

void TranslationManager::loadLanguageList() {
	File in;
	if (!openCatalogueFile(in)) {
		warning("You are missing a valid '%s' file. GUI translation will not be available",
		        _translationsFileName.c_str());
		return;
	}
	if (!readLanguageList(in, _langs, _langNames, _messageIds)) {
		warning("File '%s' is damaged. GUI translation will not be available", _translationsFileName.c_str());
		// Reading may have stopped halfway with the arrays already resized, so all three are
		// emptied together.
		_langs.clear();
		_langNames.clear();
		_messageIds.clear();
	}
}

bool TranslationManager::readLanguageList(SeekableReadStream &in, Array<String> &codes, Array<String> &names,
                                          Array<String> &messageIds) {
	const uint16 count = in.readUint16BE();
	// Skips the table of count + 2 block sizes. Only readLanguageBlock needs it; here the strings
	// are read straight through.
	if (in.eos() || (int64)4 * (count + 2) > in.size() - in.pos() || !in.skip(4u * ((uint32)count + 2)))
		return false;
	codes.resize(count);
	names.resize(count);
	for (uint i = 0; i < count; ++i) {
		if (!readFileString(in, codes[i], kMaxLanguageString) || !readFileString(in, names[i], kMaxLanguageString))
			return false;
	}
	const uint16 messages = in.readUint16BE();
	if (in.eos())
		return false;
	messageIds.resize(messages);
	for (uint i = 0; i < messages; ++i) {
		// The limit is above any 16-bit length, so only the bytes left in the stream restrict a
		// message.
		if (!readFileString(in, messageIds[i], 0x10000))
			return false;
	}
	return true;
}

bool TranslationManager::loadLanguageDat(int index) {
	// Emptied before anything can fail, so messages of the previous language never remain under a
	// new one.
	_currentTranslationMessages.clear();
	_messageIndex.clear();

	if (index == -1)
		return true;
	if (index < 0 || index >= (int)_langs.size()) {
		warning("Invalid language index %d passed to TranslationManager::loadLanguageDat", index);
		return false;
	}

	if (_usePoDirectory && loadPoFile(index))
		return true;

	// Also undoes the mode set by a loadPoFile that found its file but could not parse it.
	_poMode = false;
	File in;
	if (!openCatalogueFile(in))
		return false;
	// The list sizes read at construction go along, so that a file replaced since then is noticed.
	return readLanguageBlock(in, _translationsFileName, index, _langs.size(), _messageIds.size(),
	                         _currentTranslationMessages);
}

bool TranslationManager::readLanguageBlock(SeekableReadStream &in, const String &fileName, int index,
                                           uint languageCount, uint messageCount, Array<PoMessageEntry> &messages) {
	// Every damage exit empties the table, so the caller never sees part of a language.
	auto damaged = [&]() {
		warning("File '%s' is damaged. GUI translation will not be available", fileName.c_str());
		messages.clear();
		return false;
	};

	const uint16 count = in.readUint16BE();
	if (in.eos())
		return damaged();
	if (count != languageCount || index < 0 || index >= (int)count) {
		warning(
		    "The 'translations.dat' file has changed since starting Vantrel. GUI translation will not be available");
		return false;
	}

	// The size table covers the language list, the message ids and then each language. The first
	// index + 2 sizes add up to the data before the wanted block. The sum is 64 bits wide because
	// the 32-bit sizes together could overflow.
	uint64 skipBytes = 0;
	for (int i = 0; i < index + 2; ++i)
		skipBytes += in.readUint32BE();
	// Adds the sizes not yet read. With 3 languages and index 1, three of the five entries were
	// read and two remain, 8 bytes.
	skipBytes += 4u * (uint64)(count - index);
	if (in.eos() || (int64)skipBytes > in.size() - in.pos() || !in.seek((int64)skipBytes, SEEK_CUR))
		return damaged();

	const uint16 records = in.readUint16BE();
	// A record takes at least six bytes: no count allocates more than the file can hold.
	if (in.eos() || (int64)records * 6 > in.size() - in.pos())
		return damaged();
	messages.resize(records);
	for (uint i = 0; i < records; ++i) {
		PoMessageEntry &entry = messages[i];
		entry.msgid = in.readUint16BE();
		if (in.eos() || entry.msgid >= (int)messageCount || !readFileString(in, entry.msgstr, 0x10000))
			return damaged();
		// Unlike the other strings, a context may have length 0, which means the record has none.
		const uint16 contextLength = in.readUint16BE();
		entry.msgctxt.clear();
		if (in.eos() || contextLength > kMaxContext || (int64)contextLength > in.size() - in.pos())
			return damaged();
		if (contextLength > 0) {
			char buf[kMaxContext];
			if (in.read(buf, contextLength) != contextLength)
				return damaged();
			// Ends the context at its NUL if the stored bytes contain one.
			entry.msgctxt = String(buf, strnlen(buf, contextLength));
		}
	}
	return true;
}

bool TranslationManager::loadPoFile(int index) {
	const String path = String("po/") + _langs[index] + ".po";
	if (!FSNode(Path(path, '/')).exists())
		return false;

	// Set before parsing; when parsing fails, loadLanguageDat resets it and goes on to the
	// translations file.
	_poMode = true;
	PoKeyList keys;
	PoCatalogue *po = parsePoCatalogue(path.c_str(), keys);
	if (!po)
		return false; // it exists but could not be read: try the translations file instead
	debug(0, "TranslationManager: Loading strings from file %s", path.c_str());
	_currentTranslationMessages.reserve(po->size());
	for (int i = 0; i < po->size(); ++i) {
		const PoCatalogueEntry *entry = po->entry(i);
		String key = entry->msgid;
		if (!entry->msgctxt.empty()) {
			key += '\x04';
			key += entry->msgctxt;
		}
		// Maps the key to the position the entry takes in _currentTranslationMessages, so both
		// must be filled in the same order.
		_messageIndex.setVal(key, i);
		PoMessageEntry message;
		// Here msgid is just the position; it does not index _messageIds as it does for records of
		// the translations file.
		message.msgid = i;
		message.msgctxt = entry->msgctxt;
		message.msgstr = entry->msgstr;
		_currentTranslationMessages.push_back(message);
	}
	// The catalogue belongs to this function; the strings needed later have been copied out of it.
	delete po;
	return true;
}

// Tries the theme path first, then the search manager's matches. On success the file is left open
// just after its header, where readLanguageList and readLanguageBlock start.
bool TranslationManager::openCatalogueFile(File &in) {
	if (ConfMan.hasKey(Settings::kThemepath)) {
		int budget = kThemePathBudget;
		if (findCatalogueInDirectory(FSNode(ConfMan.getPath(Settings::kThemepath)), in, kThemePathDepth, budget))
			return true;
	}

	ArchiveMemberList members;
	SearchMan.listMatchingMembers(members, Path(_translationsFileName, '/'));
	for (const ArchiveMemberPtr &member : members) {
		SeekableReadStream *stream = member->createReadStream();
		if (!stream)
			continue;
		if (!in.open(stream, member->getName()))
			continue;
		if (checkHeader(in))
			return true;
		// A file with a bad header is closed so that the next candidate can be opened in the same
		// object.
		in.close();
	}
	return false;
}

// Searches depth first, a directory's own file before its subdirectories. depth counts down along
// one branch, while budget is shared by reference across the whole search, and unusable nodes use
// it up too.
bool TranslationManager::findCatalogueInDirectory(const FSNode &node, File &in, int depth, int &budget) {
	if (--budget < 0)
		return false;
	if (!node.exists() || !node.isReadable() || !node.isDirectory())
		return false;

	const FSNode child = node.getChild(_translationsFileName);
	if (child.exists() && child.isReadable() && !child.isDirectory()) {
		if (in.open(child)) {
			if (checkHeader(in))
				return true;
			in.close();
		}
	}

	if (depth == 0)
		return false;
	FSList dirs;
	if (!node.getChildren(dirs, FSNode::kListDirectoriesOnly, true))
		return false;
	for (const FSNode &dir : dirs) {
		if (findCatalogueInDirectory(dir, in, depth - 1, budget))
			return true;
	}
	return false;
}

// Consumes 13 bytes, the 12 letters without a NUL and one version byte. Callers rely on that
// position when it returns true.
bool TranslationManager::checkHeader(File &in) {
	char magic[12];
	if (in.read(magic, sizeof(magic)) != sizeof(magic) || memcmp(magic, "TRANSLATIONS", sizeof(magic)) != 0) {
		warning("File '%s' is not a valid translations data file. Skipping this file", in.getName());
		return false;
	}
	const byte version = in.readByte();
	if (version != kTranslationsVersion) {
		warning("File '%s' has a mismatching version, expected was %d but you got %d. Skipping this file", in.getName(),
		        (int)kTranslationsVersion, (int)version);
		return false;
	}
	return true;
}

} // namespace Common
