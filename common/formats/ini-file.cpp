/*
 * Parses INI text into a list of sections, each with an ordered list of pairs, and writes that
 * list back. The load functions open their source in different ways and all end in loadFromStream;
 * the save functions likewise end in saveToStream. Editing by name checks the names given, finds
 * the section by a linear search and leaves the pair to the section's own methods. The options for
 * names, junk lines and the implicit section are consulted during parsing, so they must be set
 * before loading.
 */
#include "common/formats/ini-file.h"

#include "common/array.h"
#include "common/chartype.h"
#include "common/file.h"
#include "common/formats/macresman.h"
#include "common/savefile.h"
#include "common/searchman.h"
#include "common/stream.h"
#include "common/system.h"
#include "common/textconsole.h"

namespace Common {

namespace {

bool hasLineBreak(const String &text) {
	return text.contains('\r') || text.contains('\n');
}

// The cast keeps a byte above 0x7F from reaching isAlnum as a negative number where char is
// signed.
bool isStrictNameChar(char c) {
	return isAlnum((byte)c) || c == ' ' || c == '-' || c == '.' || c == ':' || c == '_';
}

} // namespace

INIFile::INIFile() : _allowRelaxedNames(false), _suppressJunkWarning(false), _skipUndelimitedLines(false) {}

void INIFile::clear() {
	_sections.clear();
}

// An empty name is refused in both modes. The relaxed set still bars the characters that would
// make a saved name parse differently: a key "a=b" would come back as key "a".
bool INIFile::isValidName(const String &name) const {
	if (name.empty())
		return false;
	for (const char *p = name.begin(); p != name.end(); ++p) {
		const char c = *p;
		if (_allowRelaxedNames) {
			if (c == '#' || c == '=' || c == '[' || c == ']' || c == '\r' || c == '\n')
				return false;
		} else if (!isStrictNameChar(c)) {
			return false;
		}
	}
	return true;
}

bool INIFile::checkKey(const String &key) const {
	if (isValidName(key))
		return true;
	warning("Invalid key name: %s", key.c_str());
	return false;
}

bool INIFile::checkSection(const String &section) const {
	if (isValidName(section))
		return true;
	warning("Invalid section name: %s", section.c_str());
	return false;
}

bool INIFile::loadFromFile(const Path &filename) {
	File file;
	if (!file.open(filename))
		return false;
	return loadFromStream(file);
}

// The opened stream belongs to this function, so the result is stored before the stream is
// deleted.
bool INIFile::loadFromFileOrDataFork(const Path &filename) {
	SeekableReadStream *file = MacResManager::openDataFork(filename, SearchMan);
	if (!file)
		return false;
	const bool status = loadFromStream(*file);
	delete file;
	return status;
}

bool INIFile::saveToFile(const Path &filename) {
	DumpFile file;
	if (!file.open(filename))
		return false;
	return saveToStream(file);
}

bool INIFile::loadFromSaveFile(const String &filename) {
	SaveFileManager *saveFileMan = g_system->getSavefileManager();
	if (!saveFileMan)
		return false;
	SeekableReadStream *loadFile = saveFileMan->openForLoading(filename);
	if (!loadFile)
		return false;
	const bool status = loadFromStream(*loadFile);
	delete loadFile;
	return status;
}

// One pass over the lines, with a single Section as the work area: a header stores the section
// before it and starts the next, and the end of the input stores the last. Comment lines collect
// in a buffer until a sound header or a pair takes them.
bool INIFile::loadFromStream(SeekableReadStream &stream) {
	Section section;
	// With no implicit name set this is empty, which is how a pair before the first header is
	// recognised below.
	section.name = _implicitSectionName;
	// A bad header discards its keys: they must not land in the section before it.
	bool sectionDiscarded = false;
	String comment;
	int lineno = 0;
	bool damaged = false;

	// Whole lines, as the configuration file reads them: the stream's line reader cuts a
	// line at a NUL byte and joins the rest to the next line.
	Array<TextLine> lines;
	readTextLines(stream, lines);
	for (uint32 n = 0; n < lines.size(); ++n) {
		++lineno;
		if (lines[n].hasNul) {
			// Damage, not style: reported whatever the junk-line setting, and dropped.
			warning("Config file buggy: Junk found in line %d: '%s'", lineno, lines[n].text.c_str());
			damaged = true;
			continue;
		}
		String line = lines[n].text;

		// Drops a UTF-8 byte order mark, which would otherwise hide a '[' or comment sign at the
		// start of the first line. The casts matter where char is signed: 0xEF would compare as a
		// negative number.
		if (lineno == 1 && line.size() >= 3 && (byte)line[0] == 0xEF && (byte)line[1] == 0xBB && (byte)line[2] == 0xBF)
			line.erase(0, 3);

		line.trim();
		if (line.empty())
			continue;

		const char first = line.firstChar();
		if (first == ';' || first == '#' || first == '(' || line.hasPrefix("//")) {
			comment += line;
			comment += '\n';
			continue;
		}

		if (first == '[') {
			const char *p = line.c_str() + 1;
			const char *end = line.c_str() + line.size();
			// Strict mode stops at the first bad character so the warning can name it. Relaxed
			// mode runs on to the ']' and leaves the verdict to isValidName.
			while (p < end && *p != ']' && (_allowRelaxedNames || isStrictNameChar(*p)))
				++p;

			// The section before a header ends there, whether or not the header is sound.
			if (!sectionDiscarded && !section.name.empty())
				_sections.push_back(section);
			// The list has its own copy by now, so the work area can be emptied. The section
			// counts as discarded until its header has passed each check below.
			section.keys.clear();
			section.name.clear();
			sectionDiscarded = true;

			if (p == end) {
				warning("INIFile::loadFromStream: missing ] in line %d", lineno);
				damaged = true;
				continue;
			}
			if (*p != ']') {
				warning("INIFile::loadFromStream: Invalid character '%c' occurred in section name in line %d", *p,
				        lineno);
				damaged = true;
				continue;
			}

			// Text after the ']' is ignored, and the name is not trimmed: "[ a ] x" gives the name
			// " a ", which a lookup of "a" does not match. "[]" gets this far and fails as an
			// empty name.
			section.name = String(line.c_str() + 1, p);
			section.comment = comment;
			comment.clear();
			if (!isValidName(section.name)) {
				warning("Invalid section name: %s", section.name.c_str());
				damaged = true;
				continue;
			}
			sectionDiscarded = false;
			continue;
		}

		// A key line.
		if (sectionDiscarded)
			continue;
		if (section.name.empty()) {
			warning("INIFile::loadFromStream: Key/value pair found outside a section in line %d", lineno);
			damaged = true;
			continue;
		}

		KeyValue kv;
		// Only the first '=' separates, so "a=b=c" gives key "a" and value "b=c".
		const uint32 eq = line.find('=');
		if (eq == String::npos) {
			// A line without '=' does not count as damage. Unless such lines are skipped, the
			// whole line becomes a key with an empty value, and it would be saved with a '='
			// added.
			if (!_suppressJunkWarning)
				warning("Config file buggy: Junk found in line %d: '%s'", lineno, line.c_str());
			if (_skipUndelimitedLines)
				continue;
			kv.key = line;
		} else {
			kv.key = String(line.c_str(), eq);
			kv.value = String(line.c_str() + eq + 1);
		}
		kv.key.trim();
		kv.value.trim();
		kv.comment = comment;
		comment.clear();

		// Checked after trimming, so "=x" and " = x" both fail here with an empty key. Only this
		// pair is lost; the section goes on.
		if (!isValidName(kv.key)) {
			warning("Invalid key name: %s", kv.key.c_str());
			damaged = true;
			continue;
		}
		section.keys.push_back(kv);
	}

	if (!sectionDiscarded && !section.name.empty())
		_sections.push_back(section);

	// Reaching the end of the stream is the normal way out, so an error counts as a failed read
	// only when the end was not reached.
	if (stream.err() && !stream.eos())
		return false;
	return !damaged;
}

bool INIFile::saveToSaveFile(const String &filename) {
	SaveFileManager *saveFileMan = g_system->getSavefileManager();
	if (!saveFileMan)
		return false;
	WriteStream *file = saveFileMan->openForSaving(filename, true);
	if (!file)
		return false;
	const bool status = saveToStream(*file);
	delete file;
	return status;
}

// Writes the sections in list order, each comment ahead of what it belongs to. Comments carry
// their own line feeds, so none is added after them.
bool INIFile::saveToStream(WriteStream &stream) {
	for (SectionList::const_iterator i = _sections.begin(); i != _sections.end(); ++i) {
		if (!i->comment.empty())
			stream.writeString(i->comment);
		stream.writeByte('[');
		stream.writeString(i->name);
		stream.writeByte(']');
		stream.writeByte('\n');

		for (List<KeyValue>::const_iterator kv = i->keys.begin(); kv != i->keys.end(); ++kv) {
			// A line break would turn the rest of the value into lines of their own.
			if (hasLineBreak(kv->value) || hasLineBreak(kv->key)) {
				warning("INIFile::saveToStream: Skipping key '%s' with a line break", kv->key.c_str());
				continue;
			}
			if (!kv->comment.empty())
				stream.writeString(kv->comment);
			stream.writeString(kv->key);
			stream.writeByte('=');
			stream.writeString(kv->value);
			stream.writeByte('\n');
		}
	}
	// Flushed before the error check so that a failure in writing buffered data still shows in the
	// result.
	stream.flush();
	return !stream.err();
}

void INIFile::addSection(const String &section) {
	if (!checkSection(section))
		return;
	if (getSection(section))
		return;
	Section newSection;
	newSection.name = section;
	_sections.push_back(newSection);
}

// Erases the first match only; a later section of the same name then becomes the one that lookups
// find. The return is needed because the iterator is no longer valid after the erase.
void INIFile::removeSection(const String &section) {
	if (!checkSection(section))
		return;
	for (SectionList::iterator i = _sections.begin(); i != _sections.end(); ++i) {
		if (section.equalsIgnoreCase(i->name)) {
			_sections.erase(i);
			return;
		}
	}
}

bool INIFile::hasSection(const String &section) const {
	if (!checkSection(section))
		return false;
	return getSection(section) != nullptr;
}

void INIFile::renameSection(const String &oldName, const String &newName) {
	if (!checkSection(oldName) || !checkSection(newName))
		return;

	Section *s = getSection(oldName);
	// The new name is looked up without regard to case, so changing only the case of a section's
	// name counts as already used. An unknown old name does nothing, without a warning.
	if (getSection(newName)) {
		if (s)
			warning("INIFile::renameSection: Section name \"%s\" already used", newName.c_str());
		return;
	}
	if (s)
		s->name = newName;
}

bool INIFile::hasKey(const String &key, const String &section) const {
	if (!checkKey(key) || !checkSection(section))
		return false;
	const Section *s = getSection(section);
	return s && s->hasKey(key);
}

// The output argument is written only on success, so a caller may preset it with a default.
bool INIFile::getKey(const String &key, const String &section, String &value) const {
	if (!checkKey(key) || !checkSection(section))
		return false;
	const Section *s = getSection(section);
	if (!s)
		return false;
	const KeyValue *kv = s->getKey(key);
	if (!kv)
		return false;
	value = kv->value;
	return true;
}

void INIFile::setKey(const String &key, const String &section, const String &value) {
	if (!checkKey(key) || !checkSection(section))
		return;
	// Tested before the section is looked up: left to Section::setKey alone, a refused value would
	// still add an empty section.
	if (hasLineBreak(value)) {
		warning("INIFile::setKey: Refusing a value with a line break for key '%s'", key.c_str());
		return;
	}
	Section *s = getSection(section);
	if (!s) {
		Section newSection;
		newSection.name = section;
		newSection.setKey(key, value);
		_sections.push_back(newSection);
		return;
	}
	s->setKey(key, value);
}

void INIFile::removeKey(const String &key, const String &section) {
	if (!checkKey(key) || !checkSection(section))
		return;
	Section *s = getSection(section);
	if (s)
		s->removeKey(key);
}

// Returns a copy, so changes to it do not reach the file. An unknown section and one without keys
// both give an empty list.
const INIFile::SectionKeyList INIFile::getKeys(const String &section) const {
	if (!checkSection(section))
		return SectionKeyList();
	const Section *s = getSection(section);
	return s ? s->getKeys() : SectionKeyList();
}

// Points into the list itself, so the result must not be used after that section is removed or the
// file cleared. The name is not validated, so a bad one simply finds nothing.
INIFile::Section *INIFile::getSection(const String &section) {
	for (SectionList::iterator i = _sections.begin(); i != _sections.end(); ++i)
		if (section.equalsIgnoreCase(i->name))
			return &(*i);
	return nullptr;
}

const INIFile::Section *INIFile::getSection(const String &section) const {
	for (SectionList::const_iterator i = _sections.begin(); i != _sections.end(); ++i)
		if (section.equalsIgnoreCase(i->name))
			return &(*i);
	return nullptr;
}

// --- Section ---

bool INIFile::Section::hasKey(const String &key) const {
	return getKey(key) != nullptr;
}

const INIFile::KeyValue *INIFile::Section::getKey(const String &key) const {
	for (List<KeyValue>::const_iterator i = keys.begin(); i != keys.end(); ++i)
		if (key.equalsIgnoreCase(i->key))
			return &(*i);
	return nullptr;
}

INIFile::KeyValue *INIFile::Section::getKey(const String &key) {
	for (List<KeyValue>::iterator i = keys.begin(); i != keys.end(); ++i)
		if (key.equalsIgnoreCase(i->key))
			return &(*i);
	return nullptr;
}

// An existing pair keeps its position, its comment and the spelling of its key; only the value
// changes. A new pair goes to the end.
void INIFile::Section::setKey(const String &key, const String &value) {
	if (hasLineBreak(value)) {
		warning("INIFile::Section::setKey: Refusing a value with a line break for key '%s'", key.c_str());
		return;
	}
	KeyValue *kv = getKey(key);
	if (kv) {
		kv->value = value;
		return;
	}
	KeyValue newKV;
	newKV.key = key;
	newKV.value = value;
	keys.push_back(newKV);
}

void INIFile::Section::removeKey(const String &key) {
	for (List<KeyValue>::iterator i = keys.begin(); i != keys.end(); ++i) {
		if (key.equalsIgnoreCase(i->key)) {
			keys.erase(i);
			return;
		}
	}
}

} // namespace Common
