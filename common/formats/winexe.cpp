/*
 * Holds what the NE and PE resource readers share: comparing and hashing resource IDs, opening
 * files, unpacking SZDD-compressed ones and reading version records. The createFromEXE functions
 * try NE first and then PE, each with a fresh object, and return null when neither loads. A
 * compressed file is expanded in memory and then goes through the same stream loader as a plain
 * one.
 */
#include "common/formats/winexe.h"

#include "common/file.h"
#include "common/formats/winexe_ne.h"
#include "common/formats/winexe_pe.h"
#include "common/memstream.h"
#include "common/textconsole.h"

#include <cstdlib>
#include <cstring>

namespace Common {

// The kind of ID is compared first, so the number 16 and the string "16" differ. Names match
// regardless of case, which is why the hash ignores case too.
bool WinResourceID::operator==(const WinResourceID &x) const {
	if (_idType != x._idType)
		return false;
	if (_idType == kIdTypeString)
		return _name.equalsIgnoreCase(x._name);
	if (_idType == kIdTypeNumeric)
		return _id == x._id;
	return true;
}

String WinResourceID::toString() const {
	if (_idType == kIdTypeString)
		return _name;
	if (_idType == kIdTypeNumeric)
		return String::format("0x%08x", _id);
	return String();
}

uint WinResourceID_Hash::operator()(const WinResourceID &id) const {
	if (id.getType() != WinResourceID::kIdTypeNumeric)
		return hashIgnoreCase(id.getNameString().c_str());
	// "0x%08x" of the number, as toString() writes it.
	static const char kDigits[] = "0123456789abcdef";
	char text[11] = {'0', 'x'};
	const uint32 n = id.getNumericId();
	// Highest digit first: for 0x1F, i = 6 shifts by 4 and gives '1', i = 7 shifts by 0 and gives
	// 'f'.
	for (int i = 0; i < 8; ++i)
		text[2 + i] = kDigits[(n >> (28 - 4 * i)) & 15];
	text[10] = 0;
	return hashIgnoreCase(text);
}

WinResources::VersionRecord::VersionRecord() : fileFlagsMask(0), fileFlags(0), fileOS(0), fileType(0), fileSubtype(0) {
	for (int i = 0; i < 4; ++i)
		fileVersion[i] = productVersion[i] = 0;
	fileDate[0] = fileDate[1] = 0;
}

bool WinResources::VersionRecord::parseVersionInfo(SeekableReadStream *res) {
	if (res->readUint32LE() != 0xFEEF04BD)
		return false;
	res->readUint32LE(); // structure version
	// Each pair is stored low word first, so the indexes run 1, 0, 3, 2: the words 2, 1, 4, 3
	// become version 1.2.3.4.
	fileVersion[1] = res->readUint16LE();
	fileVersion[0] = res->readUint16LE();
	fileVersion[3] = res->readUint16LE();
	fileVersion[2] = res->readUint16LE();
	productVersion[1] = res->readUint16LE();
	productVersion[0] = res->readUint16LE();
	productVersion[3] = res->readUint16LE();
	productVersion[2] = res->readUint16LE();
	fileFlagsMask = res->readUint32LE();
	fileFlags = res->readUint32LE();
	fileOS = res->readUint32LE();
	fileType = res->readUint32LE();
	fileSubtype = res->readUint32LE();
	fileDate[0] = res->readUint32LE();
	fileDate[1] = res->readUint32LE();

	values["File:"] =
	    U32String(String::format("%d.%d.%d.%d", fileVersion[0], fileVersion[1], fileVersion[2], fileVersion[3]));
	values["Prod:"] = U32String(
	    String::format("%d.%d.%d.%d", productVersion[0], productVersion[1], productVersion[2], productVersion[3]));
	return true;
}

bool WinResources::loadFromEXE(const Path &fileName) {
	if (fileName.empty())
		return false;
	File *file = new File();
	if (!file->open(fileName)) {
		delete file;
		return false;
	}
	return loadFromEXE(file, DisposeAfterUse::YES);
}

// Returns a new stream that owns the expanded bytes, or null if the header doesn't match, the
// declared size is implausible or memory runs out. The input stays with the caller.
SeekableReadStream *WinResources::expandSZDD(SeekableReadStream &file) {
	static const byte kSignature[8] = {0x53, 0x5A, 0x44, 0x44, 0x88, 0xF0, 0x27, 0x33};
	byte head[14];
	if (!file.seek(0) || file.read(head, 14) != 14 || memcmp(head, kSignature, 8) || head[8] != 0x41)
		return nullptr;
	const uint32 length = head[10] | head[11] << 8 | head[12] << 16 | (uint32)head[13] << 24;

	// Eight two-byte references after a control byte give 144 bytes for 17: a larger
	// declared size cannot come from the packed bytes there are.
	const int64 packed = file.size() - 14;
	// The negative case is tested first because the cast would turn it into a huge number. 144 /
	// 17 is about 8.5, rounded up to 9, so 10 packed bytes allow at most 90.
	if (packed < 0 || (uint64)length > (uint64)packed * 9) {
		warning("SZDD: declared size %u is beyond what %u packed bytes can hold", length,
		        (uint32)(packed < 0 ? 0 : packed));
		return nullptr;
	}
	// Zeroed memory gives a truncated file its zero tail. One byte is requested for length 0,
	// since calloc may return null for a size of zero.
	byte *out = (byte *)calloc(length ? length : 1, 1);
	if (!out)
		return nullptr;

	byte window[4096];
	// References may reach window positions not yet written; those read as spaces.
	memset(window, 0x20, sizeof(window));
	uint32 wpos = 0xFF0;
	uint32 outPos = 0;
	uint32 remaining = length;
	bool truncated = false;
	while (remaining > 0 && !truncated) {
		const byte control = file.readByte();
		if (file.eos())
			break;
		// Control bits are used from the lowest up: a set bit means one literal byte, a clear bit
		// a two-byte reference.
		for (int bit = 0; bit < 8 && remaining > 0; ++bit) {
			if (control & (1 << bit)) {
				const byte b = file.readByte();
				if (file.eos()) {
					truncated = true;
					break;
				}
				out[outPos++] = b;
				window[wpos] = b;
				wpos = (wpos + 1) & 0xFFF;
				--remaining;
			} else {
				const byte b1 = file.readByte();
				const byte b2 = file.readByte();
				if (file.eos()) {
					truncated = true;
					break;
				}
				// The source is an absolute window position, not a distance back: b1 = 0xF0 and b2
				// = 0xF2 give position 0xFF0 and 2 + 3 = 5 bytes.
				uint32 src = b1 | (b2 & 0xF0) << 4;
				uint32 count = (b2 & 0x0F) + 3;
				// Keeps the last reference from writing past the end of the output.
				if (count > remaining)
					count = remaining;
				// Copied byte by byte because source and target may overlap: a source one behind
				// wpos repeats the same byte.
				for (uint32 i = 0; i < count; ++i) {
					const byte c = window[src];
					out[outPos++] = c;
					window[wpos] = c;
					src = (src + 1) & 0xFFF;
					wpos = (wpos + 1) & 0xFFF;
				}
				remaining -= count;
			}
		}
	}
	if (remaining > 0)
		warning("SZDD: file ends after %u of %u bytes; the rest is zero", outPos, length);
	return new MemoryReadStream(out, length, DisposeAfterUse::YES);
}

bool WinResources::loadFromCompressedEXE(const Path &fileName) {
	File file;
	if (!file.open(fileName))
		return false;
	SeekableReadStream *expanded = expandSZDD(file);
	file.close();
	if (!expanded)
		return false;
	return loadFromEXE(expanded, DisposeAfterUse::YES);
}

// From position 5 this reads three bytes to reach 8; at 8 it reads none. The eos test ends the
// loop when the stream runs out before a boundary.
void WinResources::skipToAlignment(SeekableReadStream &stream) {
	while ((stream.pos() & 3) && !stream.eos())
		stream.readByte();
}

const Array<WinResourceID> WinResources::listLanguagesOf(const WinResourceID &, const WinResourceID &) const {
	return Array<WinResourceID>();
}

SeekableReadStream *WinResources::getResource(const WinResourceID &type, const WinResourceID &id,
                                              const WinResourceID &) {
	return getResource(type, id);
}

WinResources::VersionRecord *WinResources::loadVersionInfo(const WinResourceID &id) {
	SeekableReadStream *res = getResource(16, id);
	if (!res)
		return nullptr;
	VersionRecord *record = readVersionInfo(res);
	// The record must not refer to the stream's data after this point.
	delete res;
	return record;
}

WinResources *WinResources::createFromEXE(const Path &fileName) {
	WinResources *res = new NEResources();
	if (res->loadFromEXE(fileName))
		return res;
	delete res;
	res = new PEResources();
	if (res->loadFromEXE(fileName))
		return res;
	delete res;
	return nullptr;
}

// The stream stays the caller's, whatever the result. Neither attempt may dispose of it, as PE
// needs it after NE has failed, and it is rewound because the first attempt may have moved it.
WinResources *WinResources::createFromEXE(SeekableReadStream *stream) {
	stream->seek(0);
	WinResources *res = new NEResources();
	if (res->loadFromEXE(stream, DisposeAfterUse::NO))
		return res;
	delete res;
	stream->seek(0);
	res = new PEResources();
	if (res->loadFromEXE(stream, DisposeAfterUse::NO))
		return res;
	delete res;
	return nullptr;
}

} // namespace Common
