#ifndef COMMON_FORMATS_INI_FILE_H
#define COMMON_FORMATS_INI_FILE_H

// Common::INIFile: reads, edits and writes INI text: [section] headers, key=value lines,
// and comment lines (';', '#', "//" or '(') kept in front of what they precede. Section
// and key lookups ignore ASCII case; a repeated section header gives a second section and
// lookups find the first.

#include "common/list.h"
#include "common/path.h"
#include "common/str.h"

namespace Common {

class SeekableReadStream;
class WriteStream;

class INIFile {
public:
	struct KeyValue {
		String key;
		String value;
		String comment; // the comment lines before the pair, each ending in a line feed
	};

	typedef List<KeyValue> SectionKeyList;

	struct Section {
		String name;
		List<KeyValue> keys;
		String comment;

		bool hasKey(const String &key) const;
		KeyValue *getKey(const String &key);
		const KeyValue *getKey(const String &key) const;
		// A value with a line break is refused: it would split into lines of its own.
		void setKey(const String &key, const String &value);
		void removeKey(const String &key);
		const SectionKeyList getKeys() const { return keys; }
	};

	typedef List<Section> SectionList;

	INIFile();

	void clear();

	// Names: letters, digits, space and "-.:_" by default; relaxed, anything but "#=[]"
	// and line breaks.
	bool isValidName(const String &name) const;
	void allowRelaxedNames() { _allowRelaxedNames = true; }
	void suppressJunkLineWarning() { _suppressJunkWarning = true; }
	void skipUndelimitedLines() { _skipUndelimitedLines = true; }
	// Pairs before the first header go into a section of this name instead of failing.
	void setImplicitSectionName(const String &name) { _implicitSectionName = name; }

	// Loading adds to the sections present. False on a damaged line (the rest still loads)
	// or a failed read.
	bool loadFromStream(SeekableReadStream &stream);
	// Through the search path.
	bool loadFromFile(const Path &filename);
	// A plain file or the data fork of a Macintosh file, through the search path.
	bool loadFromFileOrDataFork(const Path &filename);
	bool loadFromSaveFile(const String &filename);

	bool saveToStream(WriteStream &stream);
	bool saveToFile(const Path &filename);
	bool saveToSaveFile(const String &filename);

	void addSection(const String &section);
	void removeSection(const String &section);
	bool hasSection(const String &section) const;
	void renameSection(const String &oldName, const String &newName);

	bool hasKey(const String &key, const String &section) const;
	bool getKey(const String &key, const String &section, String &value) const;
	void setKey(const String &key, const String &section, const String &value);
	void removeKey(const String &key, const String &section);

	const SectionList getSections() const { return _sections; }
	const SectionKeyList getKeys(const String &section) const;
	Section *getSection(const String &section);
	const Section *getSection(const String &section) const;

private:
	String _implicitSectionName;
	SectionList _sections;
	bool _allowRelaxedNames;
	bool _suppressJunkWarning;
	bool _skipUndelimitedLines;

	bool checkKey(const String &key) const;
	bool checkSection(const String &section) const;
};

} // namespace Common

#endif
