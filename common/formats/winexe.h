#ifndef COMMON_FORMATS_WINEXE_H
#define COMMON_FORMATS_WINEXE_H

// Resources inside Windows executables: the identifiers, the reader interface shared by
// the NE and PE readers, the factory that picks one, SZDD-packed executables and the
// fixed part of version resources.

#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/path.h"
#include "common/str.h"
#include "common/stream.h"
#include "common/types.h"
#include "common/ustr.h"

namespace Common {

// A resource type, name or language: a number or a text.
class WinResourceID {
public:
	enum IDType { kIdTypeNone = 0, kIdTypeNumeric = 1, kIdTypeString = 2 };

	WinResourceID() : _idType(kIdTypeNone), _id(0) {}
	WinResourceID(uint32 x) : _idType(kIdTypeNumeric), _id(x) {}
	WinResourceID(const String &x) : _idType(kIdTypeString), _name(x), _id(0) {}
	WinResourceID(const char *x) : _idType(kIdTypeString), _name(x), _id(0) {}

	// Names compare ignoring case; a number never equals a name.
	bool operator==(const WinResourceID &x) const;
	bool operator!=(const WinResourceID &x) const { return !(*this == x); }
	bool operator==(const String &x) const { return _idType == kIdTypeString && _name.equalsIgnoreCase(x); }
	bool operator==(uint32 x) const { return _idType == kIdTypeNumeric && _id == x; }

	IDType getType() const { return _idType; }
	// The name, or the number as 0x%08x, or empty.
	String toString() const;
	String getNameString() const { return _idType == kIdTypeString ? _name : String(); }
	uint32 getNumericId() const { return _idType == kIdTypeNumeric ? _id : 0xFFFFFFFF; }

private:
	IDType _idType;
	String _name;
	uint32 _id;
};

struct WinResourceID_Hash {
	// The hash of toString(), made without building the string.
	uint operator()(const WinResourceID &id) const;
};

struct WinResourceID_EqualTo {
	bool operator()(const WinResourceID &a, const WinResourceID &b) const { return a == b; }
};

class WinResources {
public:
	struct VersionRecord {
		VersionRecord();

		// Reads the fixed file information at the stream's position; false on a wrong signature.
		bool parseVersionInfo(SeekableReadStream *res);

		uint16 fileVersion[4];    // most significant part first
		uint16 productVersion[4]; // likewise
		uint32 fileFlagsMask;
		uint32 fileFlags;
		uint32 fileOS;
		uint32 fileType;
		uint32 fileSubtype;
		uint32 fileDate[2]; // most significant half first

		HashMap<String, U32String, IgnoreCase_Hash, IgnoreCase_EqualTo> values;
	};

	virtual ~WinResources() {}

	// Releases the executable and the tables.
	virtual void clear() = 0;

	// Opens the file through the search path; the reader owns it from then on.
	virtual bool loadFromEXE(const Path &fileName);
	// Opens an SZDD-packed executable and loads its expansion.
	virtual bool loadFromCompressedEXE(const Path &fileName);
	// Forgets what was loaded and reads the executable's resource directory.
	virtual bool loadFromEXE(SeekableReadStream *stream,
	                         DisposeAfterUse::Flag disposeFileHandle = DisposeAfterUse::YES) = 0;

	virtual const Array<WinResourceID> listIds(const WinResourceID &type) const = 0;
	virtual const Array<WinResourceID> listLanguagesOf(const WinResourceID &type, const WinResourceID &id) const;

	// A copy of the resource's bytes the caller owns, or null.
	virtual SeekableReadStream *getResource(const WinResourceID &type, const WinResourceID &id) = 0;
	virtual SeekableReadStream *getResource(const WinResourceID &type, const WinResourceID &id,
	                                        const WinResourceID &lang);

	virtual String loadString(uint32 stringID) = 0;
	// Never null; filled from the version resource in the stream.
	virtual VersionRecord *readVersionInfo(SeekableReadStream *stream) = 0;

	// The version resource with the given id, or null.
	VersionRecord *loadVersionInfo(const WinResourceID &id);

	// A reader for the executable (NE first, then PE), or null when neither accepts it.
	static WinResources *createFromEXE(const Path &fileName);
	// The same over an open stream, which the caller keeps and which must outlive the reader.
	static WinResources *createFromEXE(SeekableReadStream *stream);

	// Expands the SZDD file in the stream into a new memory stream, or null when it is no
	// SZDD file or its declared size cannot be had. A truncated file's tail is zeroed.
	static SeekableReadStream *expandSZDD(SeekableReadStream &file);

protected:
	// Version blocks start on 4-byte boundaries: skips up to the next one or the end.
	static void skipToAlignment(SeekableReadStream &stream);
};

} // namespace Common

#endif
