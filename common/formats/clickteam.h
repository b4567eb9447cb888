#ifndef COMMON_FORMATS_CLICKTEAM_H
#define COMMON_FORMATS_CLICKTEAM_H

// The data of Clickteam installer executables as an archive: the block list found by its
// markers, the file list, complete members and patches rebuilt from a reference file.

#include "common/archive.h"
#include "common/array.h"
#include "common/hashmap.h"
#include "common/path.h"
#include "common/ptr.h"
#include "common/stream.h"

namespace Common {

class ClickteamInstaller : public MemcachingCaseInsensitiveArchive {
public:
	struct ClickteamPatchDescriptor {
		uint32 referenceChecksum; // stored XOR the header checksum
		uint32 referenceSize;
		uint32 dataOffset;
		uint32 dataSize;
	};

	struct ClickteamFileDescriptor {
		Path name; // one component: no character of the stored name separates
		uint32 dataOffset = 0;
		uint32 compressedSize = 0;
		uint32 uncompressedSize = 0;
		uint32 checksum = 0;
		bool supported = false;
		bool patch = false;
		bool checksumXored = false;
		bool referenceMissing = false;
		Array<ClickteamPatchDescriptor> descriptors;

		// The descriptor matching the reference file, -1 for none, -2 when the reference
		// already is the patched file.
		int findPatchIndex(SeekableReadStream &reference, const Path &printName, uint32 headerChecksum,
		                   bool warn) const;
	};

	struct ClickteamTag {
		ClickteamTag(uint16 id, byte *data, uint32 dataSize) : tagId(id), contents(data), size(dataSize) {}
		~ClickteamTag();
		ClickteamTag(const ClickteamTag &) = delete;
		ClickteamTag &operator=(const ClickteamTag &) = delete;

		uint16 tagId;
		byte *contents; // owned, from malloc
		uint32 size;    // the uncompressed size for compressed blocks
	};

	enum { kTagText = 0x1237, kTagFileList = 0x123A, kTagFileListWithPatches = 0x1242, kTagEnd = 0x7F7F };

	// A new installer or null. With dispose YES the installer deletes the stream; on
	// failure the stream stays with the caller.
	static ClickteamInstaller *open(SeekableReadStream *stream, bool checkReferences, bool skipMissingReferences,
	                                Archive *reference, DisposeAfterUse::Flag dispose);
	static ClickteamInstaller *open(SeekableReadStream *stream, DisposeAfterUse::Flag dispose);
	static ClickteamInstaller *openFromMember(const ArchiveMember &member);

	~ClickteamInstaller() override;

	bool hasFile(const Path &path) const override;
	int listMembers(ArchiveMemberList &list) const override;
	const ArchiveMemberPtr getMember(const Path &path) const override;
	SharedArchiveContents loadMemberContents(const Path &path) const override;

	SharedPtr<ClickteamTag> getTag(uint16 tagId) const;

	// The installer's rotate-and-add checksum, continued from value.
	static uint32 checksum(uint32 value, const byte *data, uint32 len);

private:
	typedef HashMap<Path, ClickteamFileDescriptor, Path::IgnoreCase_Hash, Path::IgnoreCase_EqualTo> FileMap;
	typedef HashMap<uint16, SharedPtr<ClickteamTag>> TagMap;

	ClickteamInstaller(const FileMap &files, const TagMap &tags, SeekableReadStream *stream,
	                   DisposeAfterUse::Flag dispose, uint32 headerChecksum, uint32 dataOffset, Archive *reference);

	// Reads a patch block head at the stream's position; false (warned) for an unknown codec.
	bool readBlockHead(bool &compressed, uint32 &uncompressedSize, uint32 &storedSize) const;
	// Rebuilds a patched member into out, at most the member's size; false when refused.
	// The output grows with what the patch really gives, not with the size it claims.
	bool rebuildPatch(const ClickteamFileDescriptor &desc, const ClickteamPatchDescriptor &patch,
	                  SeekableReadStream &reference, Array<byte> &out) const;

	// Warns about a mismatch; members stored with checksum 0 named Uninstal.exe pass unchecked.
	bool checksumMatches(const ClickteamFileDescriptor &desc, uint32 actual, const String &printName) const;

	FileMap _files;
	TagMap _tags;
	SeekableReadStream *_stream;
	DisposeAfterUse::Flag _dispose;
	uint32 _headerChecksum;
	uint32 _dataOffset;
	Archive *_reference;
};

} // namespace Common

#endif
