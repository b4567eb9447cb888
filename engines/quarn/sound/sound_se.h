#ifndef ENGINES_QUARN_SOUND_SOUND_SE_H
#define ENGINES_QUARN_SOUND_SOUND_SE_H

// The re-recorded audio of the remastered editions: their wave banks (XWB for the Monkey
// Island editions, FSB5 for Day of the Tentacle) are indexed once, and each request opens its
// bank again and plays one entry's window of it. The Monkey Island editions' scripts name no
// speech sample; the line to play is looked up by its text in "speech.info".

#include "audio/mixer.h"
#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/str.h"
#include "common/types.h"

#include <functional>

namespace Audio {
class SeekableAudioStream;
} // namespace Audio

namespace Common {
class SeekableReadStream;
} // namespace Common

namespace Quarn {

class QuarnEngine;

enum SoundSEType {
	kSoundSETypeMusic = 0,
	kSoundSETypeCDAudio = 1, // the music bank's entries, by track number
	kSoundSETypeSpeech = 2,
	kSoundSETypeSFX = 3,
	kSoundSETypeAmbience = 4,
	kSoundSETypeCommentary = 5,
	kSoundSETypePatch = 6
};

struct AudioEntry {
	enum Codec { kPCM = 0, kXMA = 1, kADPCM = 2, kWMA = 3, kMP3 = 4 };
	int64 offset = 0;
	uint32 length = 0;
	uint32 codec = 0;
	uint8 channels = 0;
	uint16 rate = 0;
	uint16 align = 0;
	uint8 bits = 0; // XWB: 1 for 16-bit samples
	Common::String name;
	bool isPatched = false;
};

class SoundSE {
public:
	// Opens one bank or index file by name; null when it does not open.
	typedef std::function<Common::SeekableReadStream *(const Common::String &name)> FileOpener;

	struct AudioEntryMI {
		uint32 messageHash = 0;
		uint16 room = 0;
		uint16 scriptNumber = 0;
		uint16 scriptOffset = 0;
		uint16 messagePart = 0;
		uint16 egoTalking = 0;
		uint16 reserved = 0;
		Common::String texts[5];
		Common::String speechName;
		uint32 letterCode = 0;
	};

	enum { kSpeechInfoRecordSize = 1328, kXWBEntrySize = 24, kMaxMessageBytes = 511 };

	// Indexes the running game's banks: plain files for the Monkey Island editions, members of
	// the game's container for Day of the Tentacle.
	SoundSE(QuarnEngine *vm, Audio::Mixer *mixer);
	// The same over files that opener gives, for the game of that id.
	SoundSE(byte gameId, Audio::Mixer *mixer, FileOpener opener);
	~SoundSE();

	Common::String getAudioFilename(int kind) const;
	Common::SeekableReadStream *getAudioFile(const Common::String &name) const;
	const Common::Array<AudioEntry> &getAudioEntries(int kind) const;

	// The stream of entry index of that kind, its patch in place of a patched speech entry;
	// null when there is no such entry, its bank does not open or its codec cannot play.
	Audio::SeekableAudioStream *getAudioStream(int index, int kind) const;
	int getSoundIndexFromOffset(int offset) const;
	Audio::SeekableAudioStream *getAudioStreamFromOffset(int offset, int kind) const;
	// Takes the stream of one entry's bytes (owned when dispose is set).
	Audio::SeekableAudioStream *createSoundStream(Common::SeekableReadStream *stream, const AudioEntry &entry,
	                                              bool dispose) const;

	// The ambience tracks are indexed, but nothing of theirs plays.
	void startAmbience(int /*track*/) {}
	void stopAmbience();

	// The speech-bank index of the line a message part speaks, or -1.
	int getSpeechIndexForMessage(const char *message, uint16 room, uint16 talkingActor, uint16 messagePart) const;
	// The text that the index's hashes and spellings are made of.
	static Common::String normalizeMessage(const char *message);
	int findSpeechEntryMI(const Common::String &text, uint16 room, uint16 talkingActor, uint16 scriptNumber,
	                      uint16 scriptOffset, uint16 messagePart) const;
	static uint32 messageHash(const Common::String &text);
	static uint32 letterCode(const Common::String &text);

	const Common::Array<AudioEntryMI> &speechIndex() const { return _entriesMI; }
	bool hasSpeechName(const Common::String &name) const { return _speechNameToIndex.contains(name); }

	// Written before each printed line of a version-5 script.
	int32 _currentScriptNumber = 0;
	int32 _currentScriptOffset = 0;

private:
	void initSoundFiles();
	Common::Array<AudioEntry> &entriesOf(int kind);
	void indexXWBFile(int kind);
	void indexFSBFile(int kind);
	void indexXSBFile();
	void indexSpeechInfoFile();
	void initAudioMapping();
	void nameXWBEntries(Common::SeekableReadStream &f, int kind, uint32 namesOffset, uint32 count);
	void nameFSBEntries(Common::SeekableReadStream &f, int kind, int64 tableStart, int64 tableEnd);

	Audio::Mixer *_mixer;
	byte _gameId;
	FileOpener _opener;

	Common::HashMap<uint32, uint32> _offsetToIndex;
	Common::HashMap<Common::String, uint32> _nameToOffset;
	Common::HashMap<Common::String, int32> _speechNameToIndex;
	Common::HashMap<Common::String, int32> _patchNameToIndex;
	Common::Array<AudioEntry> _musicEntries;
	Common::Array<AudioEntry> _speechEntries;
	Common::Array<AudioEntry> _sfxEntries;
	Common::Array<AudioEntry> _ambienceEntries;
	Common::Array<AudioEntry> _commentaryEntries;
	Common::Array<AudioEntry> _patchEntries;
	Common::Array<AudioEntryMI> _entriesMI;
	Audio::SoundHandle _ambienceHandle;
};

} // namespace Quarn

#endif
