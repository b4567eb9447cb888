// The remastered editions' banks. Every reader checks each offset, count and window against
// the file it holds: a damaged bank warns and indexes what it can, never more than is there.
#include "engines/quarn/sound/sound_se.h"

#include "audio/audiostream.h"
#include "audio/decoders/adpcm.h"
#include "audio/decoders/mp3.h"
#include "audio/decoders/raw.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/substream.h"
#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/file.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace Quarn {

namespace {

// Takes plain ASCII letters alone, whatever the locale. The message hash and letter code rest on
// this, so widening it would change which speech records match.
bool isLetter(byte c) {
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isLetterOrDigit(byte c) {
	return isLetter(c) || (c >= '0' && c <= '9');
}

// The text of a fixed field: up to its first zero byte or its end.
Common::String fieldText(const byte *field, uint32 size) {
	uint32 n = 0;
	while (n < size && field[n])
		++n;
	return Common::String((const char *)field, n);
}

Common::String lowered(Common::String s) {
	s.toLowercase();
	return s;
}

// Reads size bytes at offset; false when the file does not hold all of them.
bool readAt(Common::SeekableReadStream &f, int64 offset, void *to, uint32 size) {
	if (offset < 0 || offset > f.size() || (int64)size > f.size() - offset)
		return false;
	return f.seek(offset) && f.read(to, size) == size;
}

// Leaves value untouched on failure, so a caller's preset stays in force.
bool readLE32At(Common::SeekableReadStream &f, int64 offset, uint32 &value) {
	byte b[4];
	if (!readAt(f, offset, b, 4))
		return false;
	value = READ_LE_UINT32(b);
	return true;
}

bool readLE16At(Common::SeekableReadStream &f, int64 offset, uint16 &value) {
	byte b[2];
	if (!readAt(f, offset, b, 2))
		return false;
	value = READ_LE_UINT16(b);
	return true;
}

// The zero-terminated text at offset, ending at limit at the latest; false when no zero byte
// comes before limit.
bool readCString(Common::SeekableReadStream &f, int64 offset, int64 limit, Common::String &text, int64 &next) {
	// next is set on success alone. After a failure text may hold the part read so far, so callers
	// drop it.
	text.clear();
	if (!f.seek(offset))
		return false;
	for (int64 p = offset; p < limit; ++p) {
		const byte c = f.readByte();
		// The end of the stream shows after a read has gone past it, so the test has to follow the
		// read.
		if (f.eos())
			return false;
		if (c == 0) {
			next = p + 1;
			return true;
		}
		text += (char)c;
	}
	return false;
}

// The window [offset, offset + length) cut to the file's size.
void clampWindow(AudioEntry &e, int64 fileSize) {
	// The offset is cut first, so the room left cannot be negative. In a file of 1000 bytes,
	// offset 900 with length 200 keeps 100 bytes, and offset 1200 becomes an empty window at 1000.
	if (e.offset > fileSize)
		e.offset = fileSize;
	if ((int64)e.length > fileSize - e.offset)
		e.length = (uint32)(fileSize - e.offset);
}

bool hasAnyPrefix(const Common::String &s, std::initializer_list<const char *> prefixes) {
	for (const char *p : prefixes)
		if (s.hasPrefix(p))
			return true;
	return false;
}

} // namespace

SoundSE::SoundSE(QuarnEngine *vm, Audio::Mixer *mixer) : _mixer(mixer), _gameId(vm->_game.id) {
	// Gives the caller a stream to own, or null. GID_TENTACLE's banks are opened through the
	// engine's own file class, the others as plain files. The engine pointer is captured, so the
	// engine must outlive this object.
	_opener = [vm](const Common::String &name) -> Common::SeekableReadStream * {
		if (vm->_game.id == GID_TENTACLE) {
			std::unique_ptr<BaseQuarnFile> member(vm->instantiateFile());
			if (member && vm->openFile(*member, Common::Path(name)))
				return member.release();
			return nullptr;
		}
		std::unique_ptr<Common::File> file(new Common::File());
		if (file->open(Common::Path(name)))
			return file.release();
		return nullptr;
	};
	initSoundFiles();
}

// Indexes banks without an engine: the files come from the given opener. A null from it makes that
// bank count as absent.
SoundSE::SoundSE(byte gameId, Audio::Mixer *mixer, FileOpener opener)
    : _mixer(mixer), _gameId(gameId), _opener(std::move(opener)) {
	initSoundFiles();
}

SoundSE::~SoundSE() {}

void SoundSE::stopAmbience() {
	if (_mixer)
		_mixer->stopHandle(_ambienceHandle);
}

// Music and CD audio share a bank. Ambience and patch have no .fsb name, and initSoundFiles does
// not index them for GID_TENTACLE.
Common::String SoundSE::getAudioFilename(int kind) const {
	const bool fsb = _gameId == GID_TENTACLE;
	switch (kind) {
		case kSoundSETypeMusic:
		case kSoundSETypeCDAudio:
			return fsb ? "iMUSEClient_Music.fsb" : "MusicOriginal.xwb";
		case kSoundSETypeSpeech:
			return fsb ? "iMUSEClient_VO.fsb" : "Speech.xwb";
		case kSoundSETypeSFX:
			return fsb ? "iMUSEClient_SFX.fsb" : "SFXOriginal.xwb";
		case kSoundSETypeAmbience:
			return "Ambience.xwb";
		case kSoundSETypeCommentary:
			return fsb ? "iMUSEClient_Commentary.fsb" : "commentary.xwb";
		case kSoundSETypePatch:
			return "patch.xwb";
		default:
			error("getAudioFilename: unknown SoundSEType %d", kind);
	}
}

// The caller owns the stream and has to expect null; the indexing methods then leave their list
// empty.
Common::SeekableReadStream *SoundSE::getAudioFile(const Common::String &name) const {
	Common::SeekableReadStream *f = _opener ? _opener(name) : nullptr;
	if (!f)
		warning("getAudioFile: failed to open %s", name.c_str());
	return f;
}

// Music and CD audio share one list, so it is indexed once, under the music kind. Indexing both
// kinds would append the same entries twice.
Common::Array<AudioEntry> &SoundSE::entriesOf(int kind) {
	switch (kind) {
		case kSoundSETypeMusic:
		case kSoundSETypeCDAudio:
			return _musicEntries;
		case kSoundSETypeSpeech:
			return _speechEntries;
		case kSoundSETypeSFX:
			return _sfxEntries;
		case kSoundSETypeAmbience:
			return _ambienceEntries;
		case kSoundSETypeCommentary:
			return _commentaryEntries;
		case kSoundSETypePatch:
			return _patchEntries;
		default:
			error("getAudioEntries: unknown SoundSEType %d", kind);
	}
}

const Common::Array<AudioEntry> &SoundSE::getAudioEntries(int kind) const {
	// The cast lets both accessors share one switch; the list is handed out as const.
	return const_cast<SoundSE *>(this)->entriesOf(kind);
}

void SoundSE::initSoundFiles() {
	if (_gameId == GID_TENTACLE) {
		// The mapping must be loaded before the banks, since nameFSBEntries looks names up in it
		// to fill _offsetToIndex. After that the names are no longer needed here.
		initAudioMapping();
		for (int kind : {kSoundSETypeMusic, kSoundSETypeSFX, kSoundSETypeSpeech, kSoundSETypeCommentary})
			indexFSBFile(kind);
		_nameToOffset.clear();
	} else if (_gameId == GID_MONKEY || _gameId == GID_MONKEY2) {
		indexSpeechInfoFile();
		for (int kind : {kSoundSETypeMusic, kSoundSETypeSFX, kSoundSETypeSpeech, kSoundSETypeAmbience})
			indexXWBFile(kind);
		if (_gameId == GID_MONKEY2) {
			// The order matters: the cue file names speech entries by index, so the speech bank
			// comes before it, and the patch bank finds its targets by those names, so it comes
			// last.
			indexXWBFile(kSoundSETypeCommentary);
			indexXSBFile();
			indexXWBFile(kSoundSETypePatch);
		}
	} else {
		error("initSoundFiles: unhandled game");
	}
}

void SoundSE::indexXWBFile(int kind) {
	std::unique_ptr<Common::SeekableReadStream> f(getAudioFile(getAudioFilename(kind)));
	if (!f)
		return;
	const int64 size = f->size();
	byte magic[4];
	uint32 version = 0, segments[10] = {};
	if (!readAt(*f, 0, magic, 4) || memcmp(magic, "WBND", 4) != 0) {
		warning("indexXWBFile: Invalid XWB file");
		return;
	}
	if (!readLE32At(*f, 4, version) || version < 42) {
		warning("indexXWBFile: Unsupported XWB version");
		return;
	}
	// The header lists five segments as pairs of offset and length. The offsets used are those of
	// the bank data, the entry metadata, the names and the wave data, at places 0, 2, 6 and 8.
	for (int i = 0; i < 10; ++i)
		if (!readLE32At(*f, 12 + 4 * i, segments[i])) {
			warning("indexXWBFile: Invalid XWB file");
			return;
		}
	const uint32 bankOffset = segments[0], metaOffset = segments[2], namesOffset = segments[6],
	             waveOffset = segments[8];
	uint32 flags = 0, count = 0, elementSize = 0;
	if (!readLE32At(*f, bankOffset, flags) || !readLE32At(*f, (int64)bankOffset + 4, count) ||
	    !readLE32At(*f, (int64)bankOffset + 72, elementSize)) {
		warning("indexXWBFile: Invalid XWB file");
		return;
	}
	if (elementSize < kXWBEntrySize) {
		warning("indexXWBFile: Unsupported XWB entry size");
		return;
	}
	if (flags & 0x20000) {
		warning("indexXWBFile: XWB compact format is not supported");
		return;
	}
	// The count comes from the file, so it is held to what fits between the metadata's start and
	// the file's end. Metadata starting past the end leaves room for none.
	const int64 room = metaOffset <= size ? (size - metaOffset) / kXWBEntrySize : 0;
	if ((int64)count > room) {
		warning("indexXWBFile: %s says it has %u entries, its metadata holds %u", getAudioFilename(kind).c_str(), count,
		        (uint32)room);
		count = (uint32)room;
	}

	Common::Array<AudioEntry> &entries = entriesOf(kind);
	uint32 unplayable = 0;
	for (uint32 i = 0; i < count; ++i) {
		byte rec[kXWBEntrySize];
		if (!readAt(*f, (int64)metaOffset + (int64)i * kXWBEntrySize, rec, kXWBEntrySize))
			break;
		// Packs codec in bits 0 and 1, channels from bit 2, rate from bit 5, block alignment from
		// bit 23 and the sample size in bit 31. For example 0x82158888 gives codec 0, 2 channels,
		// 44100 Hz, alignment 4 and sample-size bit 1.
		const uint32 format = READ_LE_UINT32(rec + 4);
		AudioEntry e;
		e.offset = (int64)waveOffset + READ_LE_UINT32(rec + 8);
		e.length = READ_LE_UINT32(rec + 12);
		e.codec = format & 3;
		e.channels = (uint8)((format >> 2) & 7);
		e.rate = (uint16)((format >> 5) & 0xFFFF);
		e.align = (uint16)((format >> 23) & 0xFF);
		e.bits = (uint8)(format >> 31);
		if (e.rate == 0 || e.channels < 1 || e.channels > 2)
			++unplayable;
		// Runs after the wave data's start has been added, as the window is cut in file positions.
		clampWindow(e, size);
		entries.push_back(e);
	}
	// The entries keep their places, so that the later ones keep their indices.
	if (unplayable)
		warning("indexXWBFile: %u entries of %s have no rate or a channel count other than 1 or 2 and will not play",
		        unplayable, getAudioFilename(kind).c_str());
	if (namesOffset != 0)
		nameXWBEntries(*f, kind, namesOffset, count);
}

void SoundSE::nameXWBEntries(Common::SeekableReadStream &f, int kind, uint32 namesOffset, uint32 count) {
	// Only the speech and patch banks' names are used.
	if (kind != kSoundSETypeSpeech && kind != kSoundSETypePatch)
		return;
	// Bounded by the list as well as the count, because the entry loop can stop early on a failed
	// read.
	for (uint32 i = 0; i < count && i < entriesOf(kind).size(); ++i) {
		byte field[64];
		if (!readAt(f, (int64)namesOffset + (int64)i * 64, field, 64))
			break;
		Common::String name = lowered(fieldText(field, 64));
		if (kind == kSoundSETypeSpeech) {
			// Names are kept in lower case here and in the speech records, so that the lookups
			// agree. If two entries share a name, the later one takes the map's place.
			_speechEntries[i].name = name;
			_speechNameToIndex[name] = (int32)i;
		} else if (kind == kSoundSETypePatch) {
			// Turns the patch bank's "chf_97_jungleb_" into "che_97_jungleb_", the spelling looked
			// up among the speech names.
			if (name.hasPrefix("chf_97_jungleb_"))
				name.setChar('e', 2);
			if (!_speechNameToIndex.contains(name))
				continue;
			const int32 j = _speechNameToIndex[name];
			// The cue file may have renamed an entry since its old name went into the map.
			// Comparing with the entry's present name keeps such a stale key from patching the
			// wrong line.
			if (j >= 0 && (uint32)j < _speechEntries.size() && _speechEntries[j].name == name) {
				_speechEntries[j].isPatched = true;
				_patchNameToIndex[name] = (int32)i;
			}
		}
	}
}

void SoundSE::indexFSBFile(int kind) {
	std::unique_ptr<Common::SeekableReadStream> f(getAudioFile(getAudioFilename(kind)));
	if (!f)
		return;
	const int64 size = f->size();
	byte magic[4];
	if (!readAt(*f, 0, magic, 4) || memcmp(magic, "FSB5", 4) != 0) {
		warning("indexFSBFile: Invalid FSB file");
		return;
	}
	uint32 count = 0, headerSize = 0, nameSize = 0, dataSize = 0;
	if (size < 60 || !readLE32At(*f, 8, count) || !readLE32At(*f, 12, headerSize) || !readLE32At(*f, 16, nameSize) ||
	    !readLE32At(*f, 20, dataSize)) {
		warning("indexFSBFile: Invalid FSB file");
		return;
	}
	// The file is laid out as 60 bytes of header, the sample headers, the name table and the
	// sample data. Adding in 64 bits keeps large sizes from wrapping before they are checked.
	const int64 nameStart = 60 + (int64)headerSize;
	const int64 dataStart = nameStart + nameSize;
	int64 dataEnd = dataStart + dataSize;
	if (nameStart > size || dataStart > size) {
		warning("indexFSBFile: the headers of %s run past its end", getAudioFilename(kind).c_str());
		return;
	}
	// Sample data cut short is still indexed, up to the samples that lie wholly inside what is
	// there.
	if (dataEnd > size) {
		warning("indexFSBFile: the sample data of %s runs past its end", getAudioFilename(kind).c_str());
		dataEnd = size;
		dataSize = (uint32)(dataEnd - dataStart);
	}

	Common::Array<AudioEntry> &entries = entriesOf(kind);
	int64 pos = 60;
	for (uint32 i = 0; i < count; ++i) {
		uint32 w = 0, second = 0;
		if (pos + 8 > nameStart || !readLE32At(*f, pos, w) || !readLE32At(*f, pos + 4, second))
			break;
		pos += 8;
		// Bit 0 of a sample header announces extra chunks. A chunk's word has its own such bit and
		// its size in the bits above: the word 9 means 4 bytes follow and then another chunk. The
		// walk is needed to find where the next sample header begins.
		bool more = (w & 1) != 0, cut = false;
		while (more) {
			uint32 chunk = 0;
			if (pos + 4 > nameStart || !readLE32At(*f, pos, chunk)) {
				cut = true;
				break;
			}
			pos += 4 + ((chunk >> 1) & 0x7FFFFF);
			if (pos > nameStart) {
				cut = true;
				break;
			}
			more = (chunk & 1) != 0;
		}
		if (cut) {
			warning("indexFSBFile: sample %u's header of %s runs past the headers", i, getAudioFilename(kind).c_str());
			break;
		}
		// Offsets are stored in units of 32 bytes from bit 7 up, and a sample ends where the next
		// one starts. A word of 256 starts at 64; if the next word is 1280, the end is 320 and the
		// length 256. The last sample runs to the end of the data.
		const int64 start = (int64)(w >> 7) * 32;
		int64 end = dataSize;
		uint32 next = 0;
		if (pos + 4 <= nameStart && readLE32At(*f, pos, next) && next != 0)
			end = (int64)(next >> 7) * 32;
		if (start > (int64)dataSize || end < start || end > (int64)dataSize) {
			warning("indexFSBFile: sample %u of %s lies outside the sample data", i, getAudioFilename(kind).c_str());
			// Stops instead of skipping: names are matched to entries by position, so a gap would
			// shift the later ones.
			break;
		}
		AudioEntry e;
		e.offset = dataStart + start;
		e.length = (uint32)(end - start);
		// Every sample is taken as MP3. createSoundStream passes none of the channels, rate or
		// bits on for that codec, so the fixed values do not shape playback.
		e.codec = AudioEntry::kMP3;
		e.channels = 2;
		e.rate = 48000;
		e.bits = 16;
		entries.push_back(e);
	}
	nameFSBEntries(*f, kind, nameStart, dataStart);
}

// The table opens with the offset of its first name, counted from the table's start. The names are
// then read one after another in entry order, without using the other offsets.
void SoundSE::nameFSBEntries(Common::SeekableReadStream &f, int kind, int64 tableStart, int64 tableEnd) {
	Common::Array<AudioEntry> &entries = entriesOf(kind);
	uint32 firstOffset = 0;
	if (tableEnd < tableStart + 4 || !readLE32At(f, tableStart, firstOffset))
		return;
	int64 pos = tableStart + firstOffset;
	for (uint32 i = 0; i < entries.size(); ++i) {
		Common::String name;
		int64 next = 0;
		if (pos >= tableEnd || !readCString(f, pos, tableEnd, name, next))
			break;
		// Moves on before the name is judged, so a passed-over name still uses up its entry. That
		// entry stays unnamed and out of _offsetToIndex, but can be reached by index.
		pos = next;
		name.toLowercase();
		if (hasAnyPrefix(name, {"ui_", "ft_front_end_", "de_", "fr_", "it_"}) || name.hasSuffix("-copy"))
			continue;
		// The language prefix goes first so that the next two tests see what follows it:
		// "en_hq_abc" ends as "abc", while "en_classic_abc" is passed over.
		if (name.hasPrefix("en_"))
			name = Common::String(name.c_str() + 3);
		if (name.hasPrefix("classic_"))
			continue;
		if (name.hasPrefix("hq_"))
			name = Common::String(name.c_str() + 3);
		entries[i].name = name;
		// Links the script's sound offset to this entry for getSoundIndexFromOffset. A later entry
		// with the same final name replaces an earlier one.
		if (_nameToOffset.contains(name))
			_offsetToIndex[_nameToOffset[name]] = i;
	}
}

void SoundSE::initAudioMapping() {
	std::unique_ptr<Common::SeekableReadStream> f(getAudioFile("audiomapping.info"));
	if (!f)
		return;
	const int64 size = f->size();
	// Records are 72 bytes apart: a 4-byte offset, a 64-byte name and 4 bytes that are not read.
	// The last record may therefore lack those final 4.
	for (int64 pos = 0; pos + 4 + 64 <= size; pos += 72) {
		byte rec[68];
		if (!readAt(*f, pos, rec, 68))
			break;
		_nameToOffset[lowered(fieldText(rec + 4, 64))] = READ_LE_UINT32(rec);
	}
}

void SoundSE::indexXSBFile() {
	std::unique_ptr<Common::SeekableReadStream> f(getAudioFile("speechcues.xsb"));
	if (!f)
		return;
	const int64 size = f->size();
	byte magic[4];
	uint32 count = 0, namesOffset = 0, cuesOffset = 0;
	if (!readAt(*f, 0, magic, 4) || memcmp(magic, "SDBK", 4) != 0) {
		warning("Invalid XSB file");
		return;
	}
	if (!readLE32At(*f, 19, count) || !readLE32At(*f, 42, namesOffset) || !readLE32At(*f, 70, cuesOffset)) {
		warning("indexXSBFile: speechcues.xsb is cut short");
		return;
	}
	// The cue table gives wave indices and a separate table gives names in the same order, so the
	// indices are gathered first and paired with the names afterwards.
	Common::Array<uint32> indices;
	int64 pos = cuesOffset;
	for (uint32 i = 0; i < count; ++i) {
		uint16 flags = 0, index = 0;
		if (!readLE16At(*f, pos, flags) || !readLE16At(*f, pos + 9, index)) {
			warning("indexXSBFile: the cue table of speechcues.xsb runs past its end");
			break;
		}
		indices.push_back(index);
		// A cue takes 19 bytes with flags 0x0410 and 12 otherwise. A wrong length would misread
		// the cues after it.
		pos += 11 + (flags == 0x0410 ? 8 : 1);
	}
	pos = namesOffset;
	for (uint32 index : indices) {
		Common::String name;
		int64 next = 0;
		if (!readCString(*f, pos, size, name, next))
			break;
		// The position advances even when the index lies outside the speech bank, which keeps
		// later names paired with their own cues.
		pos = next;
		name.toLowercase();
		if (index < _speechEntries.size()) {
			_speechEntries[index].name = name;
			_speechNameToIndex[name] = (int32)index;
		}
	}
}

void SoundSE::indexSpeechInfoFile() {
	_entriesMI.clear();
	std::unique_ptr<Common::SeekableReadStream> f(getAudioFile("speech.info"));
	if (!f)
		return;
	const int64 size = f->size();
	if (size % kSpeechInfoRecordSize)
		warning("indexSpeechInfoFile: the last record of speech.info is cut short");
	std::unique_ptr<byte[]> rec(new byte[kSpeechInfoRecordSize]);
	// A record is 16 bytes of numbers, five texts of 256 bytes and, at 16 + 5 * 256 = 1296, a
	// speech name of 32. An incomplete last record is left out.
	for (int64 pos = 0; pos + kSpeechInfoRecordSize <= size; pos += kSpeechInfoRecordSize) {
		if (!readAt(*f, pos, rec.get(), kSpeechInfoRecordSize))
			break;
		AudioEntryMI e;
		e.messageHash = READ_LE_UINT32(rec.get());
		e.room = READ_LE_UINT16(rec.get() + 4);
		e.scriptNumber = READ_LE_UINT16(rec.get() + 6);
		e.scriptOffset = READ_LE_UINT16(rec.get() + 8);
		e.messagePart = READ_LE_UINT16(rec.get() + 10);
		e.egoTalking = READ_LE_UINT16(rec.get() + 12);
		e.reserved = READ_LE_UINT16(rec.get() + 14);
		for (int t = 0; t < 5; ++t)
			e.texts[t] = fieldText(rec.get() + 16 + 256 * t, 256);
		e.speechName = lowered(fieldText(rec.get() + 1296, 32));
		// Worked out once here, from the same text that findSpeechEntryMI compares, so the search
		// can reject most mismatches without scoring.
		e.letterCode = letterCode(e.texts[0]);
		_entriesMI.push_back(e);
	}
}

Audio::SeekableAudioStream *SoundSE::getAudioStream(int index, int kind) const {
	const Common::Array<AudioEntry> &entries = getAudioEntries(kind);
	if (index < 0 || (uint32)index >= entries.size())
		return nullptr;
	// Copied, because a patched line swaps in the patch bank's entry, and the file name must
	// change along with it. If the patch cannot be found, the original line plays.
	AudioEntry entry = entries[index];
	int bank = kind;
	if (entry.isPatched && _patchNameToIndex.contains(entry.name)) {
		const int32 patch = _patchNameToIndex.getValOrDefault(entry.name, -1);
		if (patch >= 0 && (uint32)patch < _patchEntries.size()) {
			entry = _patchEntries[patch];
			bank = kSoundSETypePatch;
		}
	}
	Common::SeekableReadStream *file = getAudioFile(getAudioFilename(bank));
	if (!file)
		return nullptr;
	// The window was cut to the bank at indexing; a bank changed since is cut again.
	clampWindow(entry, file->size());
	// The window owns the file and the sound stream made below owns the window, so deleting the
	// returned stream releases the whole chain.
	Common::SeekableReadStream *window = new Common::SeekableSubReadStream(
	    file, (uint32)entry.offset, (uint32)(entry.offset + entry.length), DisposeAfterUse::YES);
	return createSoundStream(window, entry, true);
}

Audio::SeekableAudioStream *SoundSE::createSoundStream(Common::SeekableReadStream *stream, const AudioEntry &entry,
                                                       bool dispose) const {
	const DisposeAfterUse::Flag disposeFlag = dispose ? DisposeAfterUse::YES : DisposeAfterUse::NO;
	// With dispose set, the stream is freed on refusal too, so the caller has nothing to clean up
	// after a null.
	auto refuse = [&]() -> Audio::SeekableAudioStream * {
		if (dispose)
			delete stream;
		return nullptr;
	};
	// MP3 is exempt because its frames carry their own rate and channel count.
	if (entry.codec != AudioEntry::kMP3 && (entry.rate == 0 || entry.channels < 1 || entry.channels > 2)) {
		warning("createSoundStream: an entry of %u channels at %u Hz cannot play", entry.channels, entry.rate);
		return refuse();
	}
	switch (entry.codec) {
		case AudioEntry::kPCM: {
			byte flags = 0;
			// The sample-size bit of the wave bank: 1 stands for 16 bits, not for a width of one.
			if (entry.bits == 1)
				flags |= Audio::kRaw16Bits | Audio::kRawLittleEndian;
			if (entry.channels == 2)
				flags |= Audio::kRawStereo;
			return Audio::makeRawStream(stream, entry.rate, flags, disposeFlag);
		}
		case AudioEntry::kADPCM:
			// The bank stores the block size per channel less 22. An alignment of 48 in stereo
			// gives (48 + 22) * 2 = 140 bytes a block.
			return Audio::makeADPCMStream(stream, disposeFlag, entry.length, Audio::kADPCMMS, entry.rate,
			                              entry.channels, ((uint32)entry.align + 22) * entry.channels);
		case AudioEntry::kMP3:
			return Audio::makeMP3Stream(stream, disposeFlag);
		case AudioEntry::kXMA:
			// Damaged or foreign banks must not end the game: the entry is silent instead.
			warning("createSoundStream: XMA codec not supported");
			return refuse();
		case AudioEntry::kWMA:
			warning("createSoundStream: WMA codec not implemented");
			return refuse();
		default:
			warning("createSoundStream: Unknown XWB codec %d", (int)entry.codec);
			return refuse();
	}
}

// For GID_MONKEY and GID_MONKEY2 the value is already an index and is checked against the list
// later, in getAudioStream. For GID_TENTACLE it is looked up, with -1 for an unknown offset.
int SoundSE::getSoundIndexFromOffset(int offset) const {
	if (_gameId == GID_MONKEY || _gameId == GID_MONKEY2)
		return offset;
	if (_gameId == GID_TENTACLE)
		return _offsetToIndex.contains((uint32)offset) ? (int)_offsetToIndex.getValOrDefault((uint32)offset, 0) : -1;
	return -1;
}

Audio::SeekableAudioStream *SoundSE::getAudioStreamFromOffset(int offset, int kind) const {
	const int index = getSoundIndexFromOffset(offset);
	if (index == -1) {
		warning("getAudioStreamFromOffset: sound index not found for offset %d", offset);
		return nullptr;
	}
	return getAudioStream(index, kind);
}

// Speech lookup.

Common::String SoundSE::normalizeMessage(const char *message) {
	Common::String out;
	const byte *p = (const byte *)message;
	while (*p && out.size() < kMaxMessageBytes) {
		byte c = *p++;
		if (c == 0xFF || c == 0xFE) {
			// Looked at without being consumed, so that a zero byte right after an escape still
			// ends the loop.
			const byte code = *p;
			if (code == 2 || code == 3)
				break;
			if (code == 1) {
				out += '\n';
				++p;
				continue;
			}
			// The escape byte alone is dropped; what follows is read as text.
			continue;
		}
		if (c == 13)
			c = 10;
		if (c == '@' || c == 8)
			continue;
		out += (char)c;
	}
	return out;
}

// Letters count in upper case, and other characters than letters and digits are passed over
// without raising the multiplier. "a!" and "A" both give 65 * 7902 = 513630. The growing
// multiplier makes order matter, and a text without letters or digits gives 0.
uint32 SoundSE::messageHash(const Common::String &text) {
	uint32 h = 0, k = 7901;
	for (uint i = 0; i < text.size(); ++i) {
		byte c = (byte)text[i];
		if (c >= 'a' && c <= 'z')
			c = (byte)(c - 'a' + 'A');
		if (isLetterOrDigit(c)) {
			++k;
			h ^= (uint32)c * k;
		}
	}
	return h;
}

// Joins the low four bits of the first four letters: "Look" gives 0xCFFB and "Hi 5" gives 0x89.
// Case makes no difference, as it lies in a higher bit.
uint32 SoundSE::letterCode(const Common::String &text) {
	uint32 c = 0;
	int letters = 0;
	for (uint i = 0; i < text.size() && letters < 4; ++i) {
		const byte b = (byte)text[i];
		if (isLetter(b)) {
			c = c * 16 + (b & 15);
			++letters;
		}
	}
	return c;
}

int SoundSE::findSpeechEntryMI(const Common::String &text, uint16 room, uint16 talkingActor, uint16 scriptNumber,
                               uint16 scriptOffset, uint16 messagePart) const {
	const uint32 h = messageHash(text);
	// A hash of 0 says there is nothing to compare, so it counts as no match.
	if (h == 0 || _entriesMI.empty())
		return -1;
	const uint32 code = letterCode(text);
	const int n = (int)text.size();
	int best = -1;
	// Lower scores are better. This start value lies far above what the penalties can add up to,
	// so they rank the candidates but do not rule one out.
	int64 bestScore = 1073741824;
	for (uint i = 0; i < _entriesMI.size(); ++i) {
		const AudioEntryMI &e = _entriesMI[i];
		if (e.messageHash != h || e.messagePart != messagePart || e.letterCode != code)
			continue;
		// The distance is 0 when the current offset is 7 past the recorded one, for example 107
		// against 100.
		int64 s = std::abs((int64)scriptOffset - (int64)e.scriptOffset - 7);
		if (e.room == room) {
			// Script number 0 in a record fits any script. A different script in the right room
			// costs a flat 10000, replacing the offset distance, which means little across
			// scripts.
			if (e.scriptNumber != 0 && e.scriptNumber != scriptNumber)
				s = 10000;
		} else {
			s += 10000;
		}
		const Common::String &r = e.texts[0];
		int64 p = 0;
		int last = 0;
		for (int j = 0; j < (int)r.size(); ++j) {
			const byte rj = (byte)r[j];
			if (!isLetterOrDigit(rj))
				continue;
			int found = -1;
			// Looks up to three places either side for a character with the same low five bits,
			// which ignores letter case. A missing one costs 9.
			for (int k = MAX(j - 3, 0); k <= j + 3 && k < n; ++k)
				if (((byte)text[k] & 31) == (rj & 31)) {
					found = k;
					break;
				}
			if (found < 0) {
				p += 9;
			} else {
				const int d = j - found;
				// A shift is charged when it changes, not for each letter after it: a steady shift
				// of 2 adds 4 once, or 40 points after the factor below.
				if (d != last) {
					p += d * d;
					last = d;
				}
			}
		}
		s += 10 * p;
		// For actor 255 a record marked as the ego's costs a mild 2000. Otherwise the mark must
		// agree with whether the actor is 1, and a mismatch costs 20000, twice the price of a
		// wrong room.
		if (talkingActor == 255) {
			if (e.egoTalking == 1)
				s += 2000;
		} else if (!((e.egoTalking == 1 && talkingActor == 1) || (e.egoTalking == 0 && talkingActor != 1))) {
			s += 20000;
		}
		// The strict comparison lets the earliest record win a tie.
		if (s < bestScore) {
			bestScore = s;
			best = (int)i;
		}
	}
	return best;
}

// Finds the record for a message, then turns its speech name into an index for the speech bank.
// The answer is -1 when no record fits or the bank has no entry of that name.
int SoundSE::getSpeechIndexForMessage(const char *message, uint16 room, uint16 talkingActor, uint16 messagePart) const {
	const Common::String text = normalizeMessage(message);
	// The script position is cut to 16 bits because the records hold it in that width.
	const int i = findSpeechEntryMI(text, room, talkingActor, (uint16)(_currentScriptNumber & 0xFFFF),
	                                (uint16)(_currentScriptOffset & 0xFFFF), messagePart);
	if (i < 0 || (uint32)i >= _entriesMI.size())
		return -1;
	return _speechNameToIndex.getValOrDefault(_entriesMI[i].speechName, -1);
}

} // namespace Quarn
