// Sound resources of the games with four-letter block tags: a container that may hold one part
// per sound device, of which only the part that suits the chosen device is kept. Every amount
// read is checked against the file before anything is allocated for it.
#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/data_file.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/adlib_convert.h"
#include "engines/quarn/sound/sound.h"

#include <cstring>

namespace Quarn {

namespace {

const uint32 kDebugSound = 7;

// Rates a part for the chosen device; readSoundResource() keeps the part with the highest value. A
// part rated -1 is never taken, because the search starts from -1 and asks for more.
int partPriority(uint32 tag, int musicType, bool nativeMT32, Common::Platform platform, bool rolandCounts) {
	const bool speaker = musicType == MDT_PCSPK || musicType == MDT_PCJR;
	const bool adlibOrTowns = musicType == MDT_ADLIB || musicType == MDT_TOWNS;
	const bool amigaOrMac = musicType == MDT_AMIGA || musicType == 0x4000;
	const bool amigaPlatform = platform == Common::kPlatformAmiga;
	// The speaker devices accept the SPK part and nothing else. For the other devices SPK falls to
	// the default below and is refused.
	if (speaker)
		return tag == makeTag('S', 'P', 'K', ' ') ? 11 : -1;
	switch (tag) {
		case makeTag('R', 'O', 'L', ' '):
			if (!rolandCounts || (adlibOrTowns && !amigaPlatform))
				return -1;
			// The general MIDI part is rated 4, so a native MT-32 prefers its own data at 5, while
			// other devices take it only when no GMD part is there.
			return nativeMT32 ? 5 : 3;
		case makeTag('G', 'M', 'D', ' '):
			return adlibOrTowns && !amigaPlatform ? -1 : 4;
		case makeTag('A', 'M', 'I', ' '):
			return adlibOrTowns && !amigaPlatform ? -1 : 3;
		case makeTag('M', 'A', 'C', ' '):
			return 2;
		case makeTag('A', 'D', 'L', ' '):
			// First choice after SBL and TOWS for AdLib and Towns, refused for the Amiga and
			// 0x4000 types, and the last resort for the others.
			return adlibOrTowns ? 10 : (amigaOrMac ? -1 : 1);
		case makeTag('S', 'B', 'L', ' '):
			return 15;
		case makeTag('T', 'O', 'W', 'S'):
			return 16;
		default:
			return -1;
	}
}

} // namespace

// Builds the resource from headLen bytes of head followed by len bytes of the file at from.
// resSize may be larger than both together; the bytes behind them are not written here.
bool QuarnEngine::loadSoundBytes(int idx, int64 from, uint32 len, uint32 resSize, const byte *head, uint32 headLen) {
	BaseQuarnFile &file = *_fileHandle;
	// The range is checked against the file and the resource before memory is asked for. The sum
	// is made in 64 bits, so it can't wrap round to a small value.
	if (from < 0 || (int64)len > file.size() - from || headLen + (uint64)len > resSize)
		error("Resource Sound %d of size %u does not fit in %s", idx, len, file.getName());
	byte *ptr = _res->createResource(rtSound, (ResId)idx, resSize);
	// False without an error message means that the resource could not be created. The sound is
	// not marked as absent then.
	if (!ptr)
		return false;
	if (headLen)
		memcpy(ptr, head, headLen);
	file.seek(from, SEEK_SET);
	if (file.read(ptr + headLen, len) != len || file.err())
		error("Cannot read resource");
	return true;
}

void QuarnEngine::markSoundAbsent(int idx) {
	// The index is validated first, since it is used directly on the table in the next step.
	if (_res->validateResource("markSoundAbsent", rtSound, (ResId)idx))
		_res->_types[rtSound][(ResId)idx]._roomOffset = 0xFFFFFFFF;
}

// The file must stand at the start of the resource: a tag, the outer size, the base tag and the
// base size, four bytes each and high byte first. True means that the sound was loaded; on false
// there is no resource, and in most such cases the sound has been marked as absent.
bool QuarnEngine::readSoundResource(int idx) {
	debugChannel(kDebugSound, "readSoundResource(%d)", idx);
	BaseQuarnFile &file = *_fileHandle;
	const int64 start = file.pos();
	if (start < 0 || start + 12 > file.size())
		error("Cannot read resource");
	file.readUint32BE();
	const uint32 outer = file.readUint32BE();
	const uint32 baseTag = file.readUint32BE();
	// A short sound at the very end of its file has no base size.
	const uint32 baseSize = start + 16 <= file.size() ? file.readUint32BE() : 0;
	char tagBuf[5];
	debugChannel(kDebugSound, "  basetag: %s, total_size=%d", tagToString(baseTag, tagBuf), (int)baseSize);
	// There may be no sound object yet; the type is then 0.
	const int musicType = _sound ? _sound->_musicType : 0;
	const bool quietPlatform = _game.platform == Common::kPlatformAmiga || _game.platform == Common::kPlatformMacintosh;
	// Sizes below a header leave nothing to copy.
	const uint32 outerData = outer >= 8 ? outer - 8 : 0;

	switch (baseTag) {
		case makeTag('S', 'O', 'U', ' '): {
			if (baseSize == 0) {
				// On these two platforms a sound without usable data is not marked, so a later
				// request looks for it again.
				if (quietPlatform) {
					debugChannel(kDebugSound, "No appropriate sound data for target platform found in resource %d",
					             idx);
					return false;
				}
				markSoundAbsent(idx);
				return false;
			}
			// Roland parts count everywhere but in the Macintosh Monkey Island 2, where they need
			// the enhancement to be switched on.
			const bool rolandCounts =
			    !(_game.id == GID_MONKEY2 && _game.platform == Common::kPlatformMacintosh) || enhancementEnabled(0x10);
			int best = -1;
			int64 bestPos = 0;
			uint32 bestSize = 0;
			uint64 walked = 0;
			int64 pos = start + 16;
			// The parts lie inside the outer block: the walk never leaves it.
			const int64 end = start + (int64)outer < file.size() ? start + (int64)outer : file.size();
			// A part is taken only when it lies inside its container block too.
			const int64 blockEnd = start + 16 + (int64)baseSize;
			const int64 partsEnd = blockEnd < end ? blockEnd : end;
			// Take outer size 116 and base size 100 at start 0, holding ADL with 40 data bytes and
			// ROL with 44. The walk sees ADL from 16 to 64 and ROL from 64 to 116. An AdLib device
			// rates them 10 and -1, so the 48 bytes at 16 are loaded.
			while (walked < baseSize && pos + 8 <= end) {
				file.seek(pos, SEEK_SET);
				const uint32 tag = file.readUint32BE();
				// The step includes the part's own header, so it is at least 8 and the walk moves
				// on even past an empty part. In 64 bits a size near the 32-bit limit can't wrap.
				const uint64 step = (uint64)file.readUint32BE() + 8;
				const int pri = partPriority(tag, musicType, _nativeMT32, _game.platform, rolandCounts);
				debugChannel(kDebugSound, "    tag: %s, total_size=%d, pri=%d", tagToString(tag, tagBuf),
				             (int)(step - 8), pri);
				// Of two parts with equal priority the first is kept. A part that reaches beyond
				// its container is not taken, however well it suits the device.
				if (pri > best && pos + (int64)step <= partsEnd) {
					best = pri;
					bestPos = pos;
					bestSize = (uint32)step;
				}
				walked += step;
				pos += (int64)step;
			}
			// The part is kept with its eight header bytes.
			if (best >= 0)
				return loadSoundBytes(idx, bestPos, bestSize, bestSize);
			if (quietPlatform) {
				debugChannel(kDebugSound, "No appropriate sound data for target platform found in resource %d", idx);
				return false;
			}
			warning("Unrecognized base tag '%s' in sound %d", tagToString(baseTag, tagBuf), idx);
			markSoundAbsent(idx);
			return false;
		}
		case makeTag('M', 'a', 'c', '0'):
			// The outer header is dropped and the resource begins with the base tag.
			return loadSoundBytes(idx, start + 8, outerData, outerData);
		case makeTag('R', 'I', 'F', 'F'):
			if (_game.heversion > 0) {
				// The RIFF chunk behind a header of our own: "WSOU" and the whole size.
				const uint32 riffLen = SWAP_BYTES_32(baseSize);
				// RIFF stores its size low byte first, hence the swap above. The limit keeps the
				// two sums below from wrapping: for a size of 1000, 1008 bytes are read behind the
				// 8-byte head, which makes a resource of 1016.
				if (riffLen > 0xFFFFFFFFu - 16)
					error("Resource Sound %d of size %u does not fit in %s", idx, riffLen, file.getName());
				byte head[8];
				WRITE_BE_UINT32(head, makeTag('W', 'S', 'O', 'U'));
				WRITE_BE_UINT32(head + 4, riffLen + 16);
				return loadSoundBytes(idx, start + 8, riffLen + 8, riffLen + 16, head, 8);
			}
			return loadSoundBytes(idx, start + 8, outerData, outer);
		case makeTag('M', 'a', 'c', '1'):
		case makeTag('D', 'I', 'G', 'I'):
		case makeTag('M', 'R', 'A', 'W'):
		case makeTag('C', 'r', 'e', 'a'):
		case makeTag('T', 'A', 'L', 'K'):
		case 0x460E200D:
			// The resource gets the full outer size, though the data copied is eight bytes
			// shorter.
			return loadSoundBytes(idx, start + 8, outerData, outer);
		case makeTag('i', 'M', 'U', 'S'):
		case makeTag('M', 'I', 'D', 'I'):
			// The length comes from the base block and not from the outer one, and its header is
			// kept. For the speaker types the sound goes on to the checks behind the switch
			// instead.
			if (musicType != MDT_PCSPK && musicType != MDT_PCJR) {
				if (baseSize > 0xFFFFFFFFu - 8)
					error("Resource Sound %d of size %u does not fit in %s", idx, baseSize, file.getName());
				return loadSoundBytes(idx, start + 8, baseSize + 8, baseSize + 8);
			}
			break;
		case makeTag('H', 'S', 'H', 'D'):
			// This type keeps its outer header, so the copy begins at the start of the resource.
			return loadSoundBytes(idx, start, outer, outer);
		case makeTag('F', 'M', 'U', 'S'):
			return readSeparateMusicFile(idx, start);
		default:
			break;
	}
	// The four bytes read as a tag may be a size with its low byte first: with an outer size of
	// 108, the bytes 64 00 00 00 swap to 100, which equals the outer data.
	if (outer >= 8 && SWAP_BYTES_32(baseTag) == outerData) {
		// The tag bytes hold the data size themselves: the block is kept as it stands.
		return loadSoundBytes(idx, start, outerData, outerData);
	}
	// An empty block is marked as absent without a warning.
	if (baseSize != 0)
		warning("Unrecognized base tag '%s' in sound %d", tagToString(baseTag, tagBuf), idx);
	markSoundAbsent(idx);
	return false;
}

// Loads a sound whose data lies in a file of its own: the resource gives the name, and the whole
// of that file becomes the resource.
bool QuarnEngine::readSeparateMusicFile(int idx, int64 start) {
	BaseQuarnFile &file = *_fileHandle;
	// Two sub-blocks (tag, size of the data, data); the second's data is the file name.
	int64 pos = start + 16;
	if (pos + 8 > file.size())
		error("Cannot read resource");
	file.seek(pos + 4, SEEK_SET);
	// Moves past the first sub-block, its header and its data, to the second. The position is 64
	// bits wide, so a bad size leads beyond the file and is caught by the next check.
	pos += 8 + (int64)file.readUint32BE();
	if (pos + 8 > file.size())
		error("Cannot read resource");
	file.seek(pos + 4, SEEK_SET);
	uint32 nameLen = file.readUint32BE();
	// The buffer has one byte more than this limit and starts out zeroed, so the name is
	// terminated whatever its length.
	if (nameLen > 128)
		nameLen = 128;
	char raw[129] = {};
	if (pos + 8 + nameLen > file.size() || file.read(raw, nameLen) != nameLen)
		error("Cannot read resource");
	debugChannel(kDebugSound, "Found base tag FMUS in sound %d, size %d", idx, (int)nameLen);
	debugChannel(kDebugSound, "It was at position %d", (int)pos);
	// The name from the data names a file of the game's folder, never a path elsewhere.
	const char *name = raw;
	for (const char *p = raw; *p; ++p)
		if (*p == '/' || *p == '\\' || *p == ':')
			name = p + 1;
	Common::String fileName(name);
	// The extension is replaced by .dmu. A dot among the first 12 characters ends the name:
	// TUNE1.XMI becomes TUNE1.dmu. Without one the name is cut to 8 characters, so LONGNAMED
	// becomes LONGNAME.dmu.
	const size_t scan = fileName.size() < 12 ? fileName.size() : 12;
	size_t cut = 8;
	for (size_t i = 0; i < scan; ++i) {
		if (fileName[i] == '.') {
			cut = i;
			break;
		}
	}
	if (cut < fileName.size())
		fileName = Common::String(fileName.c_str(), cut);
	fileName += ".dmu";
	debugChannel(kDebugSound, "FMUS file %s", fileName.c_str());
	Common::File dmu;
	// An empty name leaves just the extension, which is treated like a missing file.
	if (fileName == ".dmu" || !dmu.open(Common::Path(fileName)))
		error("Can't open music file %s", fileName.c_str());
	// The size field behind the four tag bytes counts the file from its start, so the header is
	// read again as a part of the resource.
	dmu.seek(4);
	const uint32 len = dmu.readUint32BE();
	debugChannel(kDebugSound, "dmu file size %d", (int)len);
	if (dmu.size() < 8 || (int64)len > dmu.size())
		error("Music file %s is shorter than the %u bytes it claims", fileName.c_str(), len);
	byte *ptr = _res->createResource(rtSound, (ResId)idx, len);
	if (!ptr)
		return false;
	dmu.seek(0);
	if (dmu.read(ptr, len) != len)
		error("Cannot read resource");
	return true;
}

bool QuarnEngine::readSoundResourceSmallHeader(int idx) {
	debugChannel(kDebugSound, "readSoundResourceSmallHeader(%d)", idx);
	BaseQuarnFile &file = *_fileHandle;
	const int64 start = file.pos();
	const int64 fileSize = file.size();
	if (start < 0 || start > fileSize)
		error("Cannot read resource");
	const int64 avail = fileSize - start;
	const int musicType = _sound ? _sound->_musicType : 0;
	const bool oldBundle = (_game.features & GF_OLD_BUNDLE) != 0;

	// 0xFF means that the variable has no number in this game, so it must be ruled out before
	// VAR() is used.
	if (_game.id == GID_LOOM && _game.version == 3 && _game.platform == Common::kPlatformDOS && VAR_SOUNDCARD != 0xFF &&
	    VAR(VAR_SOUNDCARD) == 4) {
		// The Roland data behind its own tag.
		if (avail < 4)
			error("Cannot read resource");
		const uint32 n = file.readUint16LE();
		if (n < 4 || (int64)n > avail)
			error("Resource Sound %d of size %u does not fit in %s", idx, n, file.getName());
		static const byte kRoland[2] = {'R', 'O'};
		// The four header bytes are replaced by the two letters RO. For n = 100, 96 bytes are
		// copied behind them into a resource of 102 bytes.
		return loadSoundBytes(idx, start + 4, n - 4, n + 2, kRoland, 2);
	}

	// The parts found: the first (speaker) part at p1 and the AdLib part at p2, each with its
	// size. Every part lies inside the resource and the file.
	bool has1 = false, has2 = false;
	int64 p1 = 0, p2 = 0;
	uint32 s1 = 0, s2 = 0;
	int64 end = fileSize;
	if (oldBundle) {
		if (avail < 2)
			error("Cannot read resource");
		const uint32 size1 = file.readUint16LE();
		// A size that doesn't fit is no error here: the part counts as not found, and the choice
		// below decides what that means for the device.
		if (size1 >= 2 && (int64)size1 <= avail) {
			has1 = true;
			p1 = start;
			s1 = size1;
			const bool adlibFollows =
			    _game.platform != Common::kPlatformAtariST && _game.platform != Common::kPlatformMacintosh;
			if (adlibFollows && (int64)size1 + 4 <= avail) {
				file.seek(start + size1, SEEK_SET);
				const uint32 size2 = file.readUint16LE();
				// The second part must hold at least its 4-byte header, because that much is taken
				// off its size further down.
				if (size2 >= 4 && (int64)size1 + size2 <= avail) {
					has2 = true;
					p2 = start + size1;
					s2 = size2;
				}
			}
		}
	} else {
		if (avail < 6)
			error("Cannot read resource");
		const uint32 total = file.readUint32LE();
		const uint16 tag = file.readUint16LE();
		debugChannel(kDebugSound, "  tag='%c%c', size=%d", (char)(tag & 0xFF), (char)(tag >> 8), (int)total);
		if ((int64)total > avail)
			error("Resource Sound %d of size %u does not fit in %s", idx, total, file.getName());
		end = start + total;
		if (tag == ('R' | ('O' << 8))) {
			// Starting at offset 4 drops the size but keeps the letters RO in front, the same form
			// as the Roland data above.
			if (musicType != MDT_CMS && total >= 6)
				return loadSoundBytes(idx, start + 4, total - 4, total - 4);
			markSoundAbsent(idx);
			return false;
		}
		uint32 off = 6;
		while (off + 6 <= total) {
			file.seek(start + off, SEEK_SET);
			const uint32 size = file.readUint32LE();
			const uint16 kind = file.readUint16LE();
			// A size below the header's would stop the walk from moving on, and a larger one than
			// is left would lead out of the resource. The parts found before it still count.
			if (size < 6 || size > total - off)
				break;
			if (kind == ('A' | ('D' << 8)) && !has2) {
				has2 = true;
				p2 = start + off + 6;
				s2 = size;
			} else if (kind == ('W' | ('A' << 8)) && !has1) {
				has1 = true;
				p1 = start + off + 6;
				s1 = size;
			}
			// SO is a container: only its header is passed, so the walk goes on with the parts
			// inside. With SO at 6, WA at 12 of size 50 and AD at 62, p1 is start + 18 and p2 is
			// start + 68.
			off += kind == ('S' | ('O' << 8)) ? 6 : size;
		}
	}

	// Loads from `from` as many of n bytes as the resource holds; the rest stays zero.
	auto loadPart = [&](int64 from, uint32 n) {
		// A caller may ask for more than is there: a 50-byte part at the very end is requested
		// with 56 bytes, and held limits the read to 50.
		const int64 held = end - from;
		return loadSoundBytes(idx, from, held < (int64)n ? (uint32)held : n, n);
	};
	const byte *adlibData = nullptr;
	// In an old bundle p2 points at the part's 4-byte header; in the other layout it is already
	// behind the 6-byte one. Both sizes were checked to be at least that long, so the length below
	// can't go under zero.
	const int64 adlibAt = oldBundle ? p2 + 4 : p2;
	const uint32 adlibLen = has2 ? s2 - (oldBundle ? 4 : 6) : 0;
	Common::Array<byte> data;
	// The AdLib data is read before the device is considered, because the choice for CMS depends
	// on its third byte.
	if (has2) {
		data.resize(adlibLen);
		file.seek(adlibAt, SEEK_SET);
		if (adlibLen && file.read(&data[0], adlibLen) != adlibLen)
			error("Cannot read resource");
		adlibData = adlibLen ? &data[0] : nullptr;
	}
	const bool speaker = musicType == MDT_PCSPK || musicType == MDT_PCJR || musicType == MDT_MACINTOSH;
	// CMS uses the first part too, unless the AdLib data has 0x80 as its third byte; then it takes
	// the second part unconverted.
	if (speaker || (musicType == MDT_CMS && !(adlibLen > 2 && adlibData && adlibData[2] == 0x80))) {
		if (has1)
			return oldBundle ? loadPart(p1, s1) : loadPart(p1 - 6, s1 + 6);
		// A speaker device without a first part goes on with the AdLib data if there is any. CMS
		// has no such way out.
		if (!speaker || !has2) {
			markSoundAbsent(idx);
			return false;
		}
	} else if (musicType == MDT_CMS) {
		return oldBundle ? loadPart(p2, s2) : loadPart(p2 - 4, s2 + 4);
	} else if (!has2) {
		markSoundAbsent(idx);
		return false;
	}

	if (_game.id == GID_INDY3 || _game.id == GID_LOOM) {
		// Their own AdLib player reads the data as it stands.
		byte *ptr = _res->createResource(rtSound, (ResId)idx, adlibLen);
		// An empty part has a null data pointer, so the copy is skipped.
		if (ptr && adlibLen)
			memcpy(ptr, adlibData, adlibLen);
		return ptr != nullptr;
	}
	Common::Array<byte> converted;
	// Other games need their AdLib data converted. When that fails the sound is marked as absent,
	// so that it is not tried again at each request.
	if (!convertADResource(adlibData, adlibLen, idx, converted)) {
		markSoundAbsent(idx);
		return false;
	}
	byte *ptr = _res->createResource(rtSound, (ResId)idx, converted.size());
	if (!ptr)
		return false;
	memcpy(ptr, &converted[0], converted.size());
	return true;
}

} // namespace Quarn
