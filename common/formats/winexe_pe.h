#ifndef COMMON_FORMATS_WINEXE_PE_H
#define COMMON_FORMATS_WINEXE_PE_H

// Resources of 32-bit Portable Executable files.

#include "common/formats/winexe.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/ptr.h"

namespace Common {

class PEResources : public WinResources {
public:
	PEResources();
	~PEResources() override;

	void clear() override;

	using WinResources::loadFromEXE;
	bool loadFromEXE(SeekableReadStream *stream,
	                 DisposeAfterUse::Flag disposeFileHandle = DisposeAfterUse::YES) override;

	const Array<WinResourceID> listTypes() const;
	const Array<WinResourceID> listIds(const WinResourceID &type) const override;
	const Array<WinResourceID> listLanguagesOf(const WinResourceID &type, const WinResourceID &id) const override;

	// Without a language: the one first in the language table.
	SeekableReadStream *getResource(const WinResourceID &type, const WinResourceID &id) override;
	SeekableReadStream *getResource(const WinResourceID &type, const WinResourceID &id,
	                                const WinResourceID &lang) override;

	// Each UTF-16 unit of the string gives its low byte.
	String loadString(uint32 stringID) override;
	VersionRecord *readVersionInfo(SeekableReadStream *stream) override;

	// The walk stops after this many directory entries in all, or after as many as the section
	// has room for.
	static const uint32 kMaxDirectoryEntries = 65536;

private:
	struct Section {
		uint32 virtualAddress;
		uint32 size;
		uint32 offset;
	};

	struct Resource {
		uint32 offset;
		uint32 size;
	};

	void readResourceDirectoryLevel(const Section &section, uint32 offset, int level);
	// The name at that offset of the section, read once per walk.
	String readResourceName(const Section &section, uint32 nameOffset);

	HashMap<String, Section, IgnoreCase_Hash, IgnoreCase_EqualTo> _sections;
	SeekableReadStream *_exe;
	DisposeAfterUse::Flag _disposeFileHandle;
	WinResourceID _curType, _curName, _curLang;

	typedef HashMap<WinResourceID, Resource, WinResourceID_Hash, WinResourceID_EqualTo> LangMap;
	// Inner tables are held by pointer: a table is no value type of another.
	typedef HashMap<WinResourceID, SharedPtr<LangMap>, WinResourceID_Hash, WinResourceID_EqualTo> NameMap;
	typedef HashMap<WinResourceID, SharedPtr<NameMap>, WinResourceID_Hash, WinResourceID_EqualTo> TypeMap;
	TypeMap _resources;

	// Guards of one directory walk.
	HashMap<uint32, bool> _visitedDirectories;
	uint32 _entriesWalked;
	uint32 _entryLimit; // kMaxDirectoryEntries, or fewer when the section holds fewer
	// Many entries may share one name: each is read only once.
	HashMap<uint32, String> _names;
};

} // namespace Common

#endif
