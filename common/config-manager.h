#ifndef COMMON_CONFIG_MANAGER_H
#define COMMON_CONFIG_MANAGER_H

#include "common/array.h"
#include "common/config-keys.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/path.h"
#include "common/singleton.h"
#include "common/str.h"

namespace Common {

class ReadStream;
class SeekableReadStream;
class WriteStream;

// Every setting of the program and of each configured game, in named domains of
// case-insensitive keys, read from and written to one INI-style file.
class ConfigManager : public Singleton<ConfigManager> {
public:
	class Domain {
	private:
		StringMap _entries;
		StringMap _keyValueComments;
		String _domainComment;

	public:
		typedef StringMap::const_iterator const_iterator;
		typedef StringMap::iterator iterator;

		iterator begin() { return _entries.begin(); }
		iterator end() { return _entries.end(); }
		const_iterator begin() const { return _entries.begin(); }
		const_iterator end() const { return _entries.end(); }

		bool empty() const { return _entries.empty(); }
		uint size() const { return _entries.size(); }
		bool contains(const String &key) const { return _entries.contains(key); }

		String &operator[](const String &key) { return _entries[key]; }
		const String &operator[](const String &key) const { return _entries[key]; }

		void setVal(const String &key, const String &value) { _entries.setVal(key, value); }
		String &getVal(const String &key) { return _entries.getVal(key); }
		const String &getVal(const String &key) const { return _entries.getVal(key); }
		// The value, or the empty string when the key is missing.
		String getValOrDefault(const String &key) const;
		// Copies the value into out when the key is present.
		bool tryGetVal(const String &key, String &out) const;

		// Empties the entries; the comments stay.
		void clear() { _entries.clear(true); }
		void erase(const String &key) { _entries.erase(key); }

		void setComment(const String &comment) { _domainComment = comment; }
		const String &comment() const { return _domainComment; }

		void setKeyComment(const String &key, const String &comment) { _keyValueComments.setVal(key, comment); }
		bool hasKeyComment(const String &key) const { return _keyValueComments.contains(key); }
		// Fatal for a key without a comment entry.
		const String &keyComment(const String &key) const { return _keyValueComments.getVal(key); }
	};

	typedef HashMap<String, Domain, IgnoreCase_Hash, IgnoreCase_EqualTo> DomainMap;

	static char const *const kApplicationDomain;
	static char const *const kTransientDomain;
	static char const *const kSessionDomain;
	static char const *const kKeymapperDomain;

	ConfigManager();

	// Reads the system's configuration file; a missing one is created (from initialFileName when given).
	bool loadDefaultConfigFile(const Path &initialFileName);
	// Reads the file at filename and writes back there from now on.
	bool loadConfigFile(const Path &filename, const Path &initialFileName);
	// Reads an initial configuration; the answer is whether the file opened.
	bool loadInitialConfigFile(const Path &filename);

	// The reader: a bad line gets its warning, is skipped, and makes the result false.
	bool parseFromStream(SeekableReadStream &stream);
	void flushToDisk();
	// The file that flushToDisk writes: the one loaded by name, else the system's default.
	Path getConfigFileName() const;
	// After a file that could not be read was saved elsewhere: the next flush replaces it.
	void allowOverwrite() { _writeBlocked = false; }

	Domain *getDomain(const String &domName);
	const Domain *getDomain(const String &domName) const;

	// Lookup chain: transient, session, active game, application, defaults.
	const String &get(const String &key) const;
	const String &get(const String &key, const String &domName) const;
	bool hasKey(const String &key) const;
	bool hasKey(const String &key, const String &domName) const;
	bool hasKeyInTransientOrSession(const String &key) const;
	bool hasDefault(const String &key) const;

	// Keys and values holding a line break, and keys that the file could not hold, are refused.
	void set(const String &key, const String &value);
	void set(const String &key, const String &value, const String &domName);
	void removeKey(const String &key, const String &domName);
	// Stores the value and writes the file, unless nothing changes.
	void setAndFlush(const String &key, const String &value);

	// A value that is no number (or bool) is a slip of a hand-edited file, not a reason to stop:
	// it is warned about once, naming the key and where it was set, and the registered default
	// (else 0 or false) is taken. An empty value is 0 or false.
	int getInt(const String &key, const String &domName = String()) const;
	bool getBool(const String &key, const String &domName = String()) const;
	float getFloat(const String &key, const String &domName = String()) const;
	// A bool setting that may be absent, read through the lookup of get (registered defaults
	// included): absent when nothing holds it, or when its text is no bool and no default is registered.
	bool getBoolOr(const String &key, bool absent, const String &domName = String()) const;
	// A setting read through its declaration: held nowhere (not even as a registered default), it
	// is the declared default of its type (none: empty, 0 or false).
	bool getBool(const ConfigKey &key, const String &domName = String()) const;
	int getInt(const ConfigKey &key, const String &domName = String()) const;
	const String &get(const ConfigKey &key) const;
	const String &get(const ConfigKey &key, const String &domName) const;
	Path getPath(const ConfigKey &key, const String &domName = String()) const;
	Path getPath(const String &key, const String &domName = String()) const;
	void setInt(const String &key, int value, const String &domName = String());
	void setBool(const String &key, bool value, const String &domName = String());
	void setFloat(const String &key, float value, const String &domName = String());
	void setPath(const String &key, const Path &value, const String &domName = String());

	void registerDefault(const String &key, const String &value);
	void registerDefault(const String &key, const char *value);
	void registerDefault(const String &key, const Path &value);
	void registerDefault(const String &key, int value);
	void registerDefault(const String &key, bool value);
	// Registers the declared default of a key that declares one.
	void registerDefault(const ConfigKey &key);

	void setActiveDomain(const String &domName);
	Domain *getActiveDomain() { return _activeDomain; }
	const Domain *getActiveDomain() const { return _activeDomain; }
	const String &getActiveDomainName() const { return _activeDomainName; }

	void addGameDomain(const String &domName);
	void removeGameDomain(const String &domName);
	void renameGameDomain(const String &oldName, const String &newName);

	void addMiscDomain(const String &domName);
	void removeMiscDomain(const String &domName);
	void renameMiscDomain(const String &oldName, const String &newName);

	bool hasGameDomain(const String &domName) const;
	bool hasMiscDomain(const String &domName) const;

	const DomainMap &getGameDomains() const { return _gameDomains; }
	const DomainMap &getMiscDomains() const { return _miscDomains; }

	static bool isValidDomainName(const String &domName);
	// The key as the file's reader takes it back: without white space at either end.
	static String keyAsRead(const String &key);

	void copyFrom(ConfigManager &source);

private:
	friend class Singleton<ConfigManager>;

	void storeReadSection(const String &domainName, const Domain &domain);
	void writeSection(WriteStream *stream, const String &name, const Domain &domain);
	void renameDomain(const String &oldName, const String &newName, DomainMap &map);
	// Appends a game domain's name to the save order unless that very spelling is there.
	void addToSaveOrder(const String &domName);
	// Whether set may store this key and value; warns when not.
	static bool isStorable(const String &key, const String &value);

	// Where a lookup found its value.
	enum ValueSource { kFoundNowhere, kFoundForThisRun, kFoundInFile, kFoundInDefaults };
	// The value that get answers, and where it was found.
	const String &lookUp(const String &key, const String &domName, ValueSource &source) const;
	// The registered default's text, when the value looked up is not it.
	const String *registeredFallback(const String &key, ValueSource source) const;
	// Warns once per key and text that the value is no `kind`, saying what is taken instead.
	void warnMalformed(const String &key, const String &value, ValueSource source, const char *kind,
	                   const String &taken) const;

	Domain _transientDomain;
	DomainMap _gameDomains;
	DomainMap _miscDomains;
	Domain _appDomain;
	Domain _defaultsDomain;
	Domain _keymapperDomain;
	Domain _sessionDomain;

	StringArray _domainSaveOrder;
	// The names in the save order, so that a file of many sections reads in linear time.
	HashMap<String, bool> _inSaveOrder;

	String _activeDomainName;
	Domain *_activeDomain;

	Path _filename;
	// Set when the file exists but could not be read: it is not replaced by a partial one.
	bool _writeBlocked;
	// The malformed text last warned about, by key.
	mutable HashMap<String, String, IgnoreCase_Hash, IgnoreCase_EqualTo> _warnedValues;
	// The declared defaults' texts that get has handed out, by key: they live as long as the manager.
	mutable HashMap<String, String, IgnoreCase_Hash, IgnoreCase_EqualTo> _declaredDefaultTexts;
};

} // namespace Common

// The configuration manager.
#define ConfMan Common::ConfigManager::instance()

#endif
