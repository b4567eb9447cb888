#ifndef COMMON_FORMATS_WINEXE_NE_H
#define COMMON_FORMATS_WINEXE_NE_H

// Resources of 16-bit New Executable files.

#include "common/formats/winexe.h"
#include "common/hashmap.h"
#include "common/list.h"
#include "common/ptr.h"

namespace Common {

class NEResources : public WinResources {
public:
	NEResources();
	~NEResources() override;

	void clear() override;

	using WinResources::loadFromEXE;
	bool loadFromEXE(SeekableReadStream *stream,
	                 DisposeAfterUse::Flag disposeFileHandle = DisposeAfterUse::YES) override;

	// In table order; duplicates kept.
	const Array<WinResourceID> listIds(const WinResourceID &type) const override;

	using WinResources::getResource;
	SeekableReadStream *getResource(const WinResourceID &type, const WinResourceID &id) override;

	String loadString(uint32 stringID) override;
	VersionRecord *readVersionInfo(SeekableReadStream *stream) override;

private:
	struct Resource {
		WinResourceID id;
		WinResourceID type;
		uint32 offset; // file position of the data
		uint32 size;
		uint16 flags;
		uint16 handle;
		uint16 usage;
	};

	// At most this many resources of one type are taken from the table.
	static const uint32 kMaxResourcesPerType = 256;

	uint32 getResourceTableOffset();
	bool readResourceTable(uint32 offset);
	bool readNameTable(uint32 offset, uint32 size);
	static String readResourceString(SeekableReadStream &stream, uint32 offset);
	const Resource *lookupResource(const WinResourceID &type, const WinResourceID &id) const;

	SeekableReadStream *_exe;
	DisposeAfterUse::Flag _disposeFileHandle;
	List<Resource> _resources;
	typedef HashMap<WinResourceID, String, WinResourceID_Hash, WinResourceID_EqualTo> IdNameMap;
	// Inner tables are held by pointer: a table is no value type of another.
	HashMap<WinResourceID, SharedPtr<IdNameMap>, WinResourceID_Hash, WinResourceID_EqualTo> _nameTable;
};

} // namespace Common

#endif
