#ifndef COMMON_TRANSLATION_H
#define COMMON_TRANSLATION_H

#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/noncopyable.h"
#include "common/singleton.h"
#include "common/str.h"
#include "common/ustr.h"

namespace Common {

class File;
class FSNode;
class SeekableReadStream;

// Interface language ids: 0 is the system's language, 1000 the built-in English, 1..n the file's.
enum TranslationIDs { kTranslationAutodetectId = 0, kTranslationBuiltinId = 1000 };

struct TLanguage {
	U32String name;
	int id;

	TLanguage() : id(0) {}
	TLanguage(const U32String &n, int i) : name(n), id(i) {}
	bool operator<(const TLanguage &other) const { return name < other.name; }
};

typedef Array<TLanguage> TLangArray;

struct PoMessageEntry {
	int msgid;
	String msgctxt;
	String msgstr;
};

// Turns the program's English messages into the current interface language, from
// "translations.dat" or, when a "po" folder exists, from its PO catalogues.
class TranslationManager : public NonCopyable {
public:
	explicit TranslationManager(const String &fileName);
	~TranslationManager();

	// Selects the best match of a code; the empty code means the system's language.
	void setLanguage(const String &lang);

	U32String getTranslation(const char *message) const;
	U32String getTranslation(const String &message) const;
	U32String getTranslation(const char *message, const char *context) const;
	U32String getTranslation(const String &message, const String &context) const;

	const TLangArray listLanguages() const;
	String getLangById(int id) const;
	int findLanguageId(const String &lang) const;
	String currentLanguageCode() const;
	bool isBuiltinLanguageActive() const { return _currentLang == -1; }

	// The translation at a position of the current messages (empty when out of range).
	String getTranslationByIndex(int index) const;
	// The contexts of all current messages in table order.
	Array<String> getContextsOfCurrentMessages() const;

	// The reading steps on an open translations file, after its header: the language table and
	// message ids; then, from the same point, one language's messages. False on damaged data.
	static bool readLanguageList(SeekableReadStream &in, Array<String> &codes, Array<String> &names,
	                             Array<String> &messageIds);
	// Warnings name the file.
	static bool readLanguageBlock(SeekableReadStream &in, const String &fileName, int index, uint languageCount,
	                              uint messageCount, Array<PoMessageEntry> &messages);

private:
	void loadLanguageList();
	int matchLanguageCode(const String &code) const;
	// False when the language's messages could not be loaded.
	bool loadLanguageDat(int index);
	bool loadPoFile(int index);
	bool openCatalogueFile(File &in);
	bool findCatalogueInDirectory(const FSNode &node, File &in, int depth, int &budget);
	bool checkHeader(File &in);

	U32String lookup(const char *message, const char *context) const;

	Array<String> _langs;
	Array<String> _langNames;
	Array<String> _messageIds;
	Array<PoMessageEntry> _currentTranslationMessages;
	int _currentLang;
	String _translationsFileName;
	bool _usePoDirectory;
	bool _poMode;
	HashMap<String, int> _messageIndex;
};

class MainTranslationManager : public Singleton<MainTranslationManager>, public TranslationManager {
public:
	MainTranslationManager() : TranslationManager("translations.dat") {}
	~MainTranslationManager() {}
};

} // namespace Common

#define TransMan Common::MainTranslationManager::instance()

// Marks a message for translation and translates it.
#define _(str) TransMan.getTranslation(str)
#define _c(str, context) TransMan.getTranslation(str, context)
#define _s(str) str
#define _sc(str, context) str

#endif
