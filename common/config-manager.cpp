/*
 * Settings live in several domains, and lookUp searches these in a fixed order, so that a value
 * given for this run hides one from the file, and the file's value hides a registered default.
 * Loading runs through parseFromStream, which rebuilds the stored domains section by section, and
 * flushToDisk writes the lasting ones back in the same text form. The typed getters parse what
 * lookUp returns, and the typed setters turn their value into text and pass it to set.
 * _activeDomain points into _gameDomains, so code that clears, renames, removes or copies game
 * domains has to renew it from _activeDomainName. _writeBlocked links loading to writing: a file
 * that could not be fully read is not overwritten.
 */
#include "common/config-manager.h"

#include "common/debug.h"
#include "common/file.h"
#include "common/fs.h"
#include "common/stream.h"
#include "common/system.h"
#include "common/text-util.h"
#include "common/textconsole.h"

#include <cstdlib>
#include <cstring>

namespace Common {

char const *const ConfigManager::kApplicationDomain = "vantrel";
char const *const ConfigManager::kTransientDomain = "__TRANSIENT";
char const *const ConfigManager::kSessionDomain = "__SESSION";
char const *const ConfigManager::kKeymapperDomain = "keymapper";

// The lookups return references, so a missing key needs an empty string that outlives the call.
static const String &emptyString() {
	static const String empty;
	return empty;
}

String ConfigManager::Domain::getValOrDefault(const String &key) const {
	StringMap::const_iterator it = _entries.find(key);
	if (it == _entries.end())
		return String();
	return it->_value;
}

// When the key is missing, out keeps the value it had, so a caller may preset it.
bool ConfigManager::Domain::tryGetVal(const String &key, String &out) const {
	StringMap::const_iterator it = _entries.find(key);
	if (it == _entries.end())
		return false;
	out = it->_value;
	return true;
}

ConfigManager::ConfigManager() : _activeDomain(nullptr), _writeBlocked(false) {}

// The empty name passes, since the loop has nothing to reject; callers that need a name check that
// separately. The characters are the same as in isSectionChar, so an accepted name can be read
// back from a section header.
bool ConfigManager::isValidDomainName(const String &domName) {
	for (uint i = 0; i < domName.size(); ++i) {
		char c = domName[i];
		if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
			return false;
	}
	return true;
}

// Unlike isspace, this does not depend on the locale and takes negative char values, which bytes
// above 127 can be.
static bool isAsciiSpace(char c) {
	return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// False for the closing NUL too, which is what stops the header scan in parseFromStream at the end
// of the line.
static bool isSectionChar(char c) {
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Trims ASCII white space at both ends.
static String trimmed(const char *begin, const char *end) {
	while (begin < end && isAsciiSpace(*begin))
		++begin;
	// Comparing the pointers first keeps end[-1] inside the range; text of nothing but white space
	// ends with both pointers equal and gives the empty string.
	while (end > begin && isAsciiSpace(end[-1]))
		--end;
	return String(begin, end);
}

// Shares trimmed with parseFromStream, so isStorable judges a key by exactly what a reload would
// make of it.
String ConfigManager::keyAsRead(const String &key) {
	return trimmed(key.c_str(), key.c_str() + key.size());
}

static String nativeName(const Path &path) {
	return path.toString('/');
}

// The result is false when the file is unreadable or has a bad line; in the second case the good
// lines are loaded all the same.
bool ConfigManager::loadDefaultConfigFile(const Path &initialFileName) {
	assert(g_system);

	SeekableReadStream *stream = g_system->createConfigReadStream();
	// An empty _filename makes getConfigFileName and flushToDisk use the system's default file,
	// even if another file was loaded by name before.
	_filename.clear();
	_writeBlocked = false;

	if (stream) {
		bool result = parseFromStream(*stream);
		// The stream belongs to this method once the system has handed it over.
		delete stream;
		return result;
	}

	// A file that is there but unreadable must not be replaced by a fresh one.
	Path defaultName = g_system->getDefaultConfigFileName();
	// A null stream alone does not tell a missing file from an unreadable one; the existence check
	// does.
	if (!defaultName.empty() && FSNode(defaultName).exists()) {
		warning("Unable to read configuration file: %s; it is left unchanged", nativeName(defaultName).c_str());
		_writeBlocked = true;
		return false;
	}

	if (initialFileName.empty() || !loadInitialConfigFile(initialFileName))
		debug("Default configuration file missing, creating a new one");

	// The file is written at once here, whereas loadConfigFile leaves it to the next flush.
	flushToDisk();
	return true;
}

bool ConfigManager::loadConfigFile(const Path &filename, const Path &initialFileName) {
	// Set before the file is opened, so that a file that does not exist yet is still the target of
	// the next flush.
	_filename = filename;
	_writeBlocked = false;

	FSNode node(filename);
	File cfgFile;
	// A missing file is the normal first start: it is created without a warning.
	if (node.exists() && cfgFile.open(node)) {
		debug("Using configuration file: %s", nativeName(_filename).c_str());
		return parseFromStream(cfgFile);
	}

	if (node.exists()) {
		warning("Unable to read configuration file: %s; it is left unchanged", nativeName(_filename).c_str());
		_writeBlocked = true;
		return false;
	}

	if (initialFileName.empty() || !loadInitialConfigFile(initialFileName))
		debug("Creating configuration file: %s", nativeName(_filename).c_str());
	return true;
}

// _filename is left alone: the settings come from this file, but later flushes go to the file
// chosen by the caller.
bool ConfigManager::loadInitialConfigFile(const Path &filename) {
	if (filename.empty())
		return false;

	FSNode node(filename);
	File cfgFile;
	if (!cfgFile.open(node))
		return false;

	debug("Using initial configuration file: %s", nativeName(filename).c_str());
	// A read error here must not stop the new file from being written: only the file
	// that is written to is protected.
	bool writeBlocked = _writeBlocked;
	// The parse result is dropped because bad lines have had their warnings and the answer here is
	// only whether the file opened.
	parseFromStream(cfgFile);
	_writeBlocked = writeBlocked;
	return true;
}

// Replaces everything held except the registered defaults and the name of the active domain. Three
// locals carry state from line to line: domainName (empty while no section is open), the domain
// being filled, and the comment lines waiting for an owner.
bool ConfigManager::parseFromStream(SeekableReadStream &stream) {
	_appDomain.clear();
	_transientDomain.clear();
	_sessionDomain.clear();
	_keymapperDomain.clear();
	_gameDomains.clear();
	_miscDomains.clear();
	_domainSaveOrder.clear();
	_inSaveOrder.clear();
	// The active domain was just removed; it is found again below.
	_activeDomain = nullptr;

	String domainName;
	String comment;
	Domain domain;
	bool result = true;
	int lineno = 0;

	// The whole file is read first and split here rather than by the stream's line reader:
	// that one cuts a line at a NUL byte and joins the rest to the next line, so that one
	// damaged byte could swallow a section header.
	Array<char> text;
	char chunk[4096];
	// A read error ends the loop as the end of the file does; what arrived before it is still
	// parsed below.
	while (!stream.eos() && !stream.err()) {
		uint32 n = stream.read(chunk, sizeof(chunk));
		for (uint32 i = 0; i < n; ++i)
			text.push_back(chunk[i]);
	}
	bool readError = stream.err();

	// A bad line is reported and skipped: the rest of the file still loads, so that
	// writing the file later keeps every setting it held.
	uint32 next = 0;
	while (next < text.size()) {
		lineno++;

		// A line ends at LF, CR LF or a lone CR.
		uint32 start = next, end = next;
		while (end < text.size() && text[end] != '\n' && text[end] != '\r')
			end++;
		// For a last line without a line ending, next goes one past the size, which the loop
		// condition allows for. With "a=1\r\nb=2" the first line is 0 to 3 and next moves from 4
		// to 5 over the LF; the second is 5 to 8, next becomes 9, and the loop ends.
		next = end + 1;
		if (end < text.size() && text[end] == '\r' && next < text.size() && text[next] == '\n')
			next++;

		bool hasNul = false;
		for (uint32 i = start; i < end; ++i)
			hasNul = hasNul || text[i] == '\0';
		String line(text.data() + start, end - start);

		// Checked before any parsing, because the C string functions used below would stop at the
		// NUL and silently drop the rest of the line.
		if (hasNul) {
			String shown;
			for (uint32 i = start; i < end; ++i)
				shown += text[i] ? text[i] : '?';
			warning("Config file buggy: Junk found in line %d: '%s'", lineno, shown.c_str());
			result = false;
			continue;
		}

		// Skips a UTF-8 byte order mark, which would otherwise keep a header in the first line
		// from starting with '['. The casts are needed where char is signed, since 0xEF would then
		// compare as a negative number.
		if (lineno == 1 && line.size() >= 3 && (byte)line[0] == 0xEF && (byte)line[1] == 0xBB && (byte)line[2] == 0xBF)
			line = String(line.c_str() + 3);

		if (line.empty())
			continue;

		// Comment lines gather here, each with its '#' and a line break, until the next accepted
		// header or key takes them; writeSection can then write them back unchanged.
		if (line[0] == '#') {
			comment += line;
			comment += "\n";
			continue;
		}

		if (line[0] == '[') {
			// A section is stored when the next header starts, even a broken one. Clearing
			// domainName then makes the keys under a broken header count as outside a domain,
			// instead of landing in the section before it.
			if (!domainName.empty())
				storeReadSection(domainName, domain);
			domainName.clear();
			domain = Domain();

			const char *p = line.c_str() + 1;
			while (isSectionChar(*p))
				p++;

			if (*p == '\0') {
				warning("Config file buggy: missing ] in line %d", lineno);
				result = false;
				continue;
			}
			if (*p != ']') {
				warning("Config file buggy: Invalid character '%c' occurred in section name in line %d", *p, lineno);
				result = false;
				continue;
			}

			// Text after the ']' is ignored. An empty header "[]" leaves domainName empty, so the
			// keys below it are rejected as well.
			domainName = String(line.c_str() + 1, p);
			domain.setComment(comment);
			comment.clear();
			continue;
		}

		const char *t = line.c_str();
		while (isAsciiSpace(*t))
			t++;
		// A line of white space only is skipped without a warning, just like an empty one.
		if (*t == '\0')
			continue;

		if (domainName.empty()) {
			warning("Config file buggy: Key/value pair found outside a domain in line %d", lineno);
			result = false;
			continue;
		}

		// The first '=' divides the line, so a value may hold more of them: "path = a=b" gives the
		// key "path" and the value "a=b".
		const char *p = strchr(t, '=');
		if (!p) {
			warning("Config file buggy: Junk found in line %d: '%s'", lineno, t);
			result = false;
			continue;
		}

		String key = trimmed(t, p);
		String value = trimmed(p + 1, p + strlen(p));
		// A key repeated within a section keeps its last value.
		domain.setVal(key, value);
		domain.setKeyComment(key, comment);
		comment.clear();
	}

	// No header follows the last section, so it is stored here.
	if (!domainName.empty())
		storeReadSection(domainName, domain);

	if (readError) {
		// Part of the file is missing: keep the file as it is on disk.
		warning("Unable to read configuration file: read error after line %d", lineno);
		_writeBlocked = true;
		result = false;
	}

	// The clearing above invalidated the pointer, so it is taken again by name. If the file lacks
	// that section, an empty game domain is created; writeSection skips it while it has no
	// entries.
	if (!_activeDomainName.empty())
		_activeDomain = &_gameDomains[_activeDomainName];

	return result;
}

// Sorts a finished section by its name, then by its content: outside the two fixed names, holding
// the game id key makes it a game domain. A repeated section replaces the earlier one as a whole;
// the two are not merged.
void ConfigManager::storeReadSection(const String &domainName, const Domain &domain) {
	if (domainName.empty())
		return;

	if (domainName == kApplicationDomain) {
		_appDomain = domain;
	} else if (domainName == kKeymapperDomain) {
		_keymapperDomain = domain;
	} else if (domain.contains(Settings::kGameid)) {
		if (_gameDomains.contains(domainName))
			warning("Game domain %s already exists in ConfigManager", domainName.c_str());
		_gameDomains[domainName] = domain;

		addToSaveOrder(domainName);
		// An earlier section of this name without the game id went to the misc map; dropping it
		// keeps the name from being written twice.
		_miscDomains.erase(domainName);
	} else {
		if (_miscDomains.contains(domainName))
			warning("Misc domain %s already exists in ConfigManager", domainName.c_str());
		_miscDomains[domainName] = domain;
	}
}

Path ConfigManager::getConfigFileName() const {
	if (!_filename.empty())
		return _filename;
	assert(g_system);
	return g_system->getDefaultConfigFileName();
}

// Writes the application, keymapper, misc and game domains in that order. The transient, session
// and defaults domains are left out, so their values do not outlast the run through the file.
void ConfigManager::flushToDisk() {
	WriteStream *stream;
	String target;

	if (!_filename.empty()) {
		target = nativeName(_filename);
		// Tested before a stream is made, so that the existing file is not touched.
		if (_writeBlocked) {
			warning("Unable to write configuration file: %s", target.c_str());
			return;
		}
		DumpFile *dump = new DumpFile();
		if (!dump->open(_filename, false)) {
			warning("Unable to write configuration file: %s", target.c_str());
			delete dump;
			return;
		}
		// From here on stream owns the dump file, and the delete at the end serves both branches.
		stream = dump;
	} else {
		assert(g_system);
		target = nativeName(g_system->getDefaultConfigFileName());
		if (_writeBlocked) {
			warning("Unable to write configuration file: %s", target.c_str());
			return;
		}
		stream = g_system->createConfigWriteStream();
		if (!stream) {
			warning("Unable to write configuration file: %s", target.c_str());
			return;
		}
	}

	writeSection(stream, kApplicationDomain, _appDomain);
	writeSection(stream, kKeymapperDomain, _keymapperDomain);

	for (DomainMap::iterator it = _miscDomains.begin(); it != _miscDomains.end(); ++it)
		writeSection(stream, it->_key, it->_value);

	// Each game domain goes out once, under the name its map holds, even when the save
	// order spells it in another case or twice.
	HashMap<String, bool, IgnoreCase_Hash, IgnoreCase_EqualTo> written;
	for (uint i = 0; i < _domainSaveOrder.size(); ++i) {
		DomainMap::iterator it = _gameDomains.find(_domainSaveOrder[i]);
		// The save order may still list domains that were removed or renamed; those are not in the
		// map and are passed over.
		if (it == _gameDomains.end() || written.contains(it->_key))
			continue;
		written.setVal(it->_key, true);
		writeSection(stream, it->_key, it->_value);
	}
	// Picks up game domains that are missing from the save order, such as those created by
	// setActiveDomain or renameGameDomain, which do not add to it.
	for (DomainMap::iterator it = _gameDomains.begin(); it != _gameDomains.end(); ++it) {
		if (!written.contains(it->_key))
			writeSection(stream, it->_key, it->_value);
	}

	// Closing the stream commits the file: a failed write leaves the old one in place.
	stream->finalize();
	// The error state has to be fetched before the stream is deleted.
	bool failed = stream->err();
	delete stream;
	if (failed)
		warning("Unable to write configuration file: %s", target.c_str());
}

void ConfigManager::writeSection(WriteStream *stream, const String &name, const Domain &domain) {
	// Without entries not even the header or the domain's comment is written.
	if (domain.empty())
		return;
	// A domain with this key is kept in memory but stays out of the file.
	if (domain.contains(Settings::kIdCameFromCommandLine))
		return;

	if (!domain.comment().empty())
		stream->writeString(domain.comment());

	stream->writeByte('[');
	stream->writeString(name);
	stream->writeString("]\n");

	for (Domain::const_iterator x = domain.begin(); x != domain.end(); ++x) {
		// An empty value is not saved, so after a reload the key is absent and a lookup goes on to
		// the next domain in the chain.
		if (x->_value.empty())
			continue;
		// Entries stored past set cannot break the file either.
		if (!isStorable(x->_key, x->_value))
			continue;
		// Keys set by the program have no comment entry, and keyComment must not be asked for one.
		if (domain.hasKeyComment(x->_key)) {
			const String &comment = domain.keyComment(x->_key);
			if (!comment.empty())
				stream->writeString(comment);
		}
		stream->writeString(x->_key);
		stream->writeByte('=');
		stream->writeString(x->_value);
		stream->writeByte('\n');
	}

	stream->writeByte('\n');
}

// Accepts only keys and values that keep their place in the line format. A line break would start
// a new line: the value "1\n[b]" would come back as "1" followed by a section named b.
bool ConfigManager::isStorable(const String &key, const String &value) {
	if (strpbrk(key.c_str(), "\r\n") || strpbrk(value.c_str(), "\r\n")) {
		warning("ConfigManager: refusing the setting '%s': keys and values must not hold line breaks", key.c_str());
		return false;
	}
	// The key "a=b" with the value "c" would be written as "a=b=c" and read as the key "a" with
	// the value "b=c". A leading '#' or '[' would turn the line into a comment or a header.
	if (strchr(key.c_str(), '=') || (!key.empty() && (key[0] == '#' || key[0] == '['))) {
		warning("ConfigManager: refusing the key '%s': keys must not hold '=' or begin with '#' or '['", key.c_str());
		return false;
	}
	// The reader trims a key: " logfile" would come back as the program's "logfile".
	if (keyAsRead(key) != key) {
		warning("ConfigManager: refusing the key '%s': keys must not begin or end with white space", key.c_str());
		return false;
	}
	return true;
}

// The cast is harmless because the other overload only searches and does not create a missing
// domain.
const ConfigManager::Domain *ConfigManager::getDomain(const String &domName) const {
	return const_cast<ConfigManager *>(this)->getDomain(domName);
}

// The fixed names come before the maps, and a game domain before a misc domain of the same name.
// An unknown name gives null, which hasKey takes as "no" while lookUp, set and removeKey treat it
// as fatal.
ConfigManager::Domain *ConfigManager::getDomain(const String &domName) {
	assert(!domName.empty());
	assert(isValidDomainName(domName));

	if (domName == kTransientDomain)
		return &_transientDomain;
	if (domName == kApplicationDomain)
		return &_appDomain;
	if (domName == kKeymapperDomain)
		return &_keymapperDomain;
	if (domName == kSessionDomain)
		return &_sessionDomain;

	DomainMap::iterator it = _gameDomains.find(domName);
	if (it != _gameDomains.end())
		return &it->_value;
	it = _miscDomains.find(domName);
	if (it != _miscDomains.end())
		return &it->_value;

	return nullptr;
}

// Registered defaults do not count, so get may return a value for a key that is not "had" here.
bool ConfigManager::hasKey(const String &key) const {
	if (_transientDomain.contains(key))
		return true;
	if (_sessionDomain.contains(key))
		return true;
	if (_activeDomain && _activeDomain->contains(key))
		return true;
	return _appDomain.contains(key);
}

// With a domain named, neither the transient nor the application domain is asked, although get
// with the same arguments does fall back to the application domain.
bool ConfigManager::hasKey(const String &key, const String &domName) const {
	if (domName.empty())
		return hasKey(key);
	if (_sessionDomain.contains(key))
		return true;
	const Domain *domain = getDomain(domName);
	return domain && domain->contains(key);
}

bool ConfigManager::hasKeyInTransientOrSession(const String &key) const {
	return _transientDomain.contains(key) || _sessionDomain.contains(key);
}

bool ConfigManager::hasDefault(const String &key) const {
	return _defaultsDomain.contains(key);
}

// Returns a reference into the domain that holds the key, so it must not be kept across a change
// to that entry. The source tells an empty value that was stored from a key held nowhere.
const String &ConfigManager::lookUp(const String &key, const String &domName, ValueSource &source) const {
	source = kFoundForThisRun;
	// Transient values apply only to lookups without a domain name; session values, tested next,
	// override named domains too.
	if (domName.empty() && _transientDomain.contains(key))
		return _transientDomain[key];
	if (_sessionDomain.contains(key))
		return _sessionDomain[key];

	source = kFoundInFile;
	if (domName.empty()) {
		if (_activeDomain && _activeDomain->contains(key))
			return (*_activeDomain)[key];
	} else {
		const Domain *domain = getDomain(domName);
		// Reached only when the session domain lacks the key, so a session value is returned
		// without checking that the named domain exists.
		if (!domain)
			error("ConfigManager::get(%s,%s) called on non-existent domain", key.c_str(), domName.c_str());
		if (domain->contains(key))
			return (*domain)[key];
	}
	// Both kinds of lookup fall back to the application domain: a key missing from a named game
	// domain is still found here.
	if (_appDomain.contains(key))
		return _appDomain[key];

	source = kFoundInDefaults;
	if (_defaultsDomain.contains(key))
		return _defaultsDomain[key];
	source = kFoundNowhere;
	return emptyString();
}

const String &ConfigManager::get(const String &key) const {
	ValueSource source;
	return lookUp(key, String(), source);
}

const String &ConfigManager::get(const String &key, const String &domName) const {
	ValueSource source;
	return lookUp(key, domName, source);
}

// Gives null when the malformed value is itself the registered default, as parsing the same text
// again would fail again.
const String *ConfigManager::registeredFallback(const String &key, ValueSource source) const {
	if (source == kFoundInDefaults || !_defaultsDomain.contains(key))
		return nullptr;
	return &_defaultsDomain[key];
}

void ConfigManager::warnMalformed(const String &key, const String &value, ValueSource source, const char *kind,
                                  const String &taken) const {
	// One text is remembered per key, so a repeated read stays quiet but a changed value warns
	// again: "abc", "abc", "xyz" gives two warnings.
	HashMap<String, String, IgnoreCase_Hash, IgnoreCase_EqualTo>::const_iterator it = _warnedValues.find(key);
	if (it != _warnedValues.end() && it->_value == value)
		return;
	_warnedValues.setVal(key, value);

	// getConfigFileName asserts g_system when no file name is set, so both are tested before it is
	// called.
	String where;
	if (source == kFoundForThisRun)
		where = "given for this run";
	else if (source == kFoundInDefaults)
		where = "registered as a default";
	else if (!_filename.empty() || g_system)
		where = "in " + nativeName(getConfigFileName());
	else
		where = "in the configuration";
	warning("The setting %s=%s %s is not a valid %s; using %s", key.c_str(), value.c_str(), where.c_str(), kind,
	        taken.c_str());
}

// A number at the start of the text, read by strtol or strtof; the empty text is 0, and text
// after the number is ignored.
template<typename T, typename Reader>
static bool parseNumber(const String &text, T &out, Reader read) {
	if (text.empty()) {
		out = T();
		return true;
	}
	char *end;
	const T value = (T)read(text.c_str(), &end);
	// An end pointer still at the start means that no number was found. "12px" stops at the 'p'
	// and gives 12; "px" fails and leaves out unchanged.
	if (end == text.c_str())
		return false;
	out = value;
	return true;
}

// Base 0 lets the prefix choose the base: "0x10" is 16 and "010" is 8.
static bool parseInteger(const String &text, int &out) {
	return parseNumber(text, out, [](const char *s, char **end) { return strtol(s, end, 0); });
}

static bool parseFloat(const String &text, float &out) {
	return parseNumber(text, out, [](const char *s, char **end) { return strtof(s, end); });
}

// Tries the found text, then the registered default, then 0. With "abc" stored and 640 registered,
// the first parse fails, the fallback gives 640, and the warning names 640 as the value used.
int ConfigManager::getInt(const String &key, const String &domName) const {
	ValueSource source;
	const String &value = lookUp(key, domName, source);
	int result;
	if (parseInteger(value, result))
		return result;
	const String *fallback = registeredFallback(key, source);
	if (!fallback || !parseInteger(*fallback, result))
		result = 0;
	warnMalformed(key, value, source, "integer", String::format("%d", result));
	return result;
}

bool ConfigManager::getBool(const String &key, const String &domName) const {
	return getBoolOr(key, false, domName);
}

bool ConfigManager::getBoolOr(const String &key, bool absent, const String &domName) const {
	ValueSource source;
	const String &value = lookUp(key, domName, source);
	// An empty text counts as absent, whether it was stored or the key was found nowhere.
	if (value.empty())
		return absent;
	bool result;
	if (parseBool(value, result))
		return result;
	const String *fallback = registeredFallback(key, source);
	// An empty registered default counts as none. For the text "maybe" with absent true, a
	// registered "false" gives false, and no registered default gives true.
	if (!fallback || fallback->empty() || !parseBool(*fallback, result))
		result = absent;
	warnMalformed(key, value, source, "bool", result ? "true" : "false");
	return result;
}

float ConfigManager::getFloat(const String &key, const String &domName) const {
	ValueSource source;
	const String &value = lookUp(key, domName, source);
	float result;
	if (parseFloat(value, result))
		return result;
	const String *fallback = registeredFallback(key, source);
	if (!fallback || !parseFloat(*fallback, result))
		result = 0.0f;
	warnMalformed(key, value, source, "number", String::format("%g", result));
	return result;
}

// A declared default of another kind than a flag counts as false.
bool ConfigManager::getBool(const ConfigKey &key, const String &domName) const {
	const bool absent = key.defaultValue.kind == ConfigDefaultValue::kFlag && key.defaultValue.flag;
	return getBoolOr(key.name, absent, domName);
}

int ConfigManager::getInt(const ConfigKey &key, const String &domName) const {
	ValueSource source;
	// Only the source matters here; the value is looked up again and parsed by getInt below.
	lookUp(key.name, domName, source);
	if (source == kFoundNowhere)
		return key.defaultValue.kind == ConfigDefaultValue::kNumber ? key.defaultValue.number : 0;
	// The conversion to String selects the other overload; passing key itself would call this
	// method without end.
	return getInt(String(key.name), domName);
}

const String &ConfigManager::get(const ConfigKey &key) const {
	return get(key, String());
}

// A stored empty value is returned as it is; the declared default steps in only when the key is
// held nowhere.
const String &ConfigManager::get(const ConfigKey &key, const String &domName) const {
	ValueSource source;
	const String &value = lookUp(key.name, domName, source);
	if (source != kFoundNowhere || !key.hasDefault())
		return value;
	const String name(key.name);
	// The text is built once per name and not replaced, because callers may still hold a reference
	// to it.
	if (!_declaredDefaultTexts.contains(name))
		_declaredDefaultTexts.setVal(name, key.defaultText());
	return _declaredDefaultTexts[name];
}

// Path::fromConfig reads the form that setPath and registerDefault store with toConfig.
Path ConfigManager::getPath(const ConfigKey &key, const String &domName) const {
	return Path::fromConfig(get(key, domName));
}

Path ConfigManager::getPath(const String &key, const String &domName) const {
	return Path::fromConfig(get(key, domName));
}

void ConfigManager::set(const String &key, const String &value) {
	// Checked first, so that a refused setting leaves the present values in place.
	if (!isStorable(key, value))
		return;

	// Transient and session values come earlier in lookUp and would hide the new one.
	_transientDomain.erase(key);
	_sessionDomain.erase(key);

	if (_activeDomain)
		(*_activeDomain).setVal(key, value);
	else
		_appDomain.setVal(key, value);
}

void ConfigManager::set(const String &key, const String &value, const String &domName) {
	if (domName.empty()) {
		set(key, value);
		return;
	}

	Domain *domain = getDomain(domName);
	if (!domain)
		error("ConfigManager::set(%s,%s,%s) called on non-existent domain", key.c_str(), value.c_str(),
		      domName.c_str());

	if (!isStorable(key, value))
		return;

	// A session value would hide the new one from named lookups too. The transient value stays, as
	// named lookups ignore it, but a lookup without a domain still sees it first.
	if (domName != kSessionDomain && domName != kTransientDomain)
		_sessionDomain.erase(key);

	domain->setVal(key, value);
}

// Also drops the session value, which would otherwise still answer for the key. A value in the
// application or defaults domain may show through afterwards.
void ConfigManager::removeKey(const String &key, const String &domName) {
	Domain *domain = getDomain(domName);
	if (!domain)
		error("ConfigManager::removeKey(%s, %s) called on non-existent domain", key.c_str(), domName.c_str());

	domain->erase(key);
	_sessionDomain.erase(key);
}

void ConfigManager::setAndFlush(const String &key, const String &value) {
	if (value.empty() && !hasKey(key))
		return;
	// hasKey ignores registered defaults, so a value equal to the default is still stored and
	// written if no domain holds the key yet.
	if (hasKey(key) && get(key) == value)
		return;

	set(key, value);
	flushToDisk();
}

// Plain decimal text has no leading zero, so the base 0 parsing in parseInteger reads back the
// same number.
void ConfigManager::setInt(const String &key, int value, const String &domName) {
	set(key, String::format("%i", value), domName);
}

void ConfigManager::setBool(const String &key, bool value, const String &domName) {
	set(key, String(value ? "true" : "false"), domName);
}

// Six digits are kept after the point: 0.1234567 is stored as 0.123457.
void ConfigManager::setFloat(const String &key, float value, const String &domName) {
	set(key, String::format("%f", value), domName);
}

void ConfigManager::setPath(const String &key, const Path &value, const String &domName) {
	set(key, value.toConfig(), domName);
}

// There is no isStorable check, because defaults are not written to the file.
void ConfigManager::registerDefault(const String &key, const String &value) {
	_defaultsDomain.setVal(key, value);
}

// Without this overload a string literal would become a bool, since C++ prefers that built-in
// conversion to one through the String class.
void ConfigManager::registerDefault(const String &key, const char *value) {
	registerDefault(key, String(value));
}

void ConfigManager::registerDefault(const String &key, const Path &value) {
	registerDefault(key, value.toConfig());
}

void ConfigManager::registerDefault(const String &key, int value) {
	registerDefault(key, String::format("%i", value));
}

void ConfigManager::registerDefault(const String &key, bool value) {
	registerDefault(key, String(value ? "true" : "false"));
}

void ConfigManager::registerDefault(const ConfigKey &key) {
	assert(key.hasDefault());
	const String name(key.name);
	switch (key.defaultValue.kind) {
		case ConfigDefaultValue::kNumber:
			registerDefault(name, key.defaultValue.number);
			break;
		case ConfigDefaultValue::kFlag:
			registerDefault(name, key.defaultValue.flag);
			break;
		case ConfigDefaultValue::kText:
		case ConfigDefaultValue::kNone:
			registerDefault(name, key.defaultText());
			break;
	}
}

// Naming a game domain that does not exist creates it empty. The name is kept beside the pointer
// so that the domain can be found again after a reload or a copy.
void ConfigManager::setActiveDomain(const String &domName) {
	if (domName.empty()) {
		_activeDomain = nullptr;
	} else {
		assert(isValidDomainName(domName));
		_activeDomain = &_gameDomains[domName];
	}
	_activeDomainName = domName;
}

void ConfigManager::addGameDomain(const String &domName) {
	assert(!domName.empty());
	assert(isValidDomainName(domName));

	// An existing domain stays as it is.
	_gameDomains[domName];
	addToSaveOrder(domName);
}

void ConfigManager::addToSaveOrder(const String &domName) {
	if (_inSaveOrder.contains(domName))
		return;
	_inSaveOrder.setVal(domName, true);
	_domainSaveOrder.push_back(domName);
}

void ConfigManager::addMiscDomain(const String &domName) {
	assert(!domName.empty());
	assert(isValidDomainName(domName));

	_miscDomains[domName];
}

// The name stays in the save order, where flushToDisk passes over it; a domain added again under
// the same spelling gets its old place back.
void ConfigManager::removeGameDomain(const String &domName) {
	assert(!domName.empty());
	assert(isValidDomainName(domName));

	DomainMap::iterator it = _gameDomains.find(domName);
	if (it == _gameDomains.end())
		return;
	// Compared by domain, not by name: the active name may differ in case.
	if (&it->_value == _activeDomain) {
		_activeDomainName.clear();
		_activeDomain = nullptr;
	}
	_gameDomains.erase(domName);
}

// No active domain to reset here, as _activeDomain points only into _gameDomains.
void ConfigManager::removeMiscDomain(const String &domName) {
	assert(!domName.empty());
	assert(isValidDomainName(domName));

	_miscDomains.erase(domName);
}

// The save order keeps the old name. A new name not listed there is written after the listed ones,
// while a change of case alone keeps its place because the map ignores case.
void ConfigManager::renameGameDomain(const String &oldName, const String &newName) {
	renameDomain(oldName, newName, _gameDomains);
}

void ConfigManager::renameMiscDomain(const String &oldName, const String &newName) {
	renameDomain(oldName, newName, _miscDomains);
}

// If the new name exists, the entries are merged and the old domain's values win: {a=1, b=2}
// renamed onto {b=3, c=4} gives {a=1, b=2, c=4}. If the old name is missing, the new domain is
// still created, empty unless it existed.
void ConfigManager::renameDomain(const String &oldName, const String &newName, DomainMap &map) {
	assert(!oldName.empty());
	assert(!newName.empty());
	assert(isValidDomainName(oldName));
	assert(isValidDomainName(newName));

	if (oldName == newName)
		return;

	DomainMap::iterator oldIt = map.find(oldName);
	// Determined before the erase below, after which the pointer could no longer be compared with
	// the entry. For the misc map this is false.
	bool wasActive = oldIt != map.end() && &oldIt->_value == _activeDomain;

	// Copied out first: with names that differ only in case, old and new are one domain.
	Domain entries;
	if (oldIt != map.end()) {
		for (Domain::const_iterator i = oldIt->_value.begin(); i != oldIt->_value.end(); ++i)
			entries.setVal(i->_key, i->_value);
	}

	if (oldName.equalsIgnoreCase(newName)) {
		// Erased before it is set, so that the map takes the new spelling as its key.
		map.erase(oldName);
		map.setVal(newName, entries);
	} else {
		Domain &newDom = map[newName];
		for (Domain::const_iterator i = entries.begin(); i != entries.end(); ++i)
			newDom.setVal(i->_key, i->_value);
		map.erase(oldName);
	}

	if (wasActive) {
		_activeDomainName = newName;
		_activeDomain = &map[newName];
	}
}

// An invalid name is answered with false; only an empty one is a caller's error.
bool ConfigManager::hasGameDomain(const String &domName) const {
	assert(!domName.empty());
	return isValidDomainName(domName) && _gameDomains.contains(domName);
}

bool ConfigManager::hasMiscDomain(const String &domName) const {
	assert(!domName.empty());
	return isValidDomainName(domName) && _miscDomains.contains(domName);
}

void ConfigManager::copyFrom(ConfigManager &source) {
	_transientDomain = source._transientDomain;
	_gameDomains = source._gameDomains;
	_miscDomains = source._miscDomains;
	_appDomain = source._appDomain;
	_defaultsDomain = source._defaultsDomain;
	_keymapperDomain = source._keymapperDomain;
	_sessionDomain = source._sessionDomain;
	_domainSaveOrder = source._domainSaveOrder;
	_inSaveOrder = source._inSaveOrder;
	_activeDomainName = source._activeDomainName;
	// The source's pointer leads into the source's own map, so the domain is looked up by name
	// here, which needs _gameDomains and _activeDomainName to be copied first.
	_activeDomain = _activeDomainName.empty() ? nullptr : &_gameDomains[_activeDomainName];
	_filename = source._filename;
	// The block goes along with the file name, so that the copy does not overwrite an unreadable
	// file either.
	_writeBlocked = source._writeBlocked;
}

} // namespace Common
