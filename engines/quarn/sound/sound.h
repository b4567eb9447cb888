#ifndef ENGINES_QUARN_SOUND_SOUND_H
#define ENGINES_QUARN_SOUND_SOUND_H

// The engine's sound front end and the interface of its music engine. Scripts queue sound
// starts and music commands during a game step; the sound pass of the same step starts the
// sounds newest first and hands the commands to the interactive music system. Talkies play
// their lines from the voice file and move the talking actor's mouth in time with them; the
// remastered editions play their effects, tracks and speech from the banks of their own.

#include "common/mutex.h"
#include "common/serializer.h"
#include "common/str.h"
#include "common/types.h"
#include "engines/quarn/sound/audio_thread.h"
#include "engines/quarn/sound/sound_cd.h"
#include "engines/quarn/sound/sound_se.h"

namespace Audio {
class Mixer;
} // namespace Audio

namespace Audio {
class SeekableAudioStream;
class SoundHandle;
} // namespace Audio

namespace Quarn {

class QuarnEngine;

// A player reads what its audio thread writes, and ends its streams, through AudioThreadUser.
class MusicEngine : public Common::Serializable, protected AudioThreadUser {
public:
	~MusicEngine() override {}
	// The class it is, for tests that check which player a game gets.
	virtual const char *name() const { return "MusicEngine"; }
	virtual void setMusicVolume(int vol) = 0;
	virtual void setSfxVolume(int /*vol*/) {}
	// Starts sound resource n; a missing or unsuitable resource is ignored.
	virtual void startSound(int sound) = 0;
	virtual void startSoundWithTrackID(int sound, int /*track*/) { startSound(sound); }
	virtual void stopSound(int sound) = 0;
	virtual void stopAllSounds() = 0;
	// Nonzero while the sound plays or the player still uses it.
	virtual int getSoundStatus(int sound) const = 0;
	// The player's clock, in 240ths of a second at the usual timer frequency.
	virtual int getMusicTimer() { return 0; }
	// The output quality of the Macintosh players.
	virtual void setQuality(int /*quality*/) {}
	virtual void toggleMusic(bool /*enable*/) {}
	virtual void toggleSoundEffects(bool /*enable*/) {}
	virtual void restoreAfterLoad() {}
	void saveLoadWithSerializer(Common::Serializer & /*s*/) override {}
};

class Sound : public Common::Serializable {
public:
	enum { kSoundQueueSize = 10, kCommandQueueSize = 256, kMaxCommandWords = 16 };

	// One pending start; only the sound number matters here, the rest carries the HE
	// parameters to the HE front end.
	struct SoundQueueEntry {
		int16 sound = 0;
		int32 offset = 0;
		int16 channel = 0, flags = 0, freq = 0, pan = 0, vol = 0;
	};

	// useReplacementAudioTracks: Loom without CD tracks plays its music from a track file.
	Sound(QuarnEngine *vm, Audio::Mixer *mixer, bool useReplacementAudioTracks);
	~Sound() override;
	// Whether pauseSounds last paused them.
	bool isPaused() const { return _soundsPaused; }

	void saveLoadWithSerializer(Common::Serializer &s) override;
	// Queues a start for the frame's sound pass and makes it the last sound.
	virtual void addSoundToQueue(int sound, int offset = 0, int channel = 0, int flags = 0, int freq = 0, int pan = 0,
	                             int vol = 0);
	// Appends the start record; an eleventh within one step is refused with a warning.
	virtual void addSoundToQueue2(int sound, int offset, int channel, int flags, int freq, int pan, int vol);
	virtual void modifySound(int /*sound*/, int /*offset*/, int /*frequencyShift*/, int /*pan*/, int /*volume*/,
	                         int /*flags*/) {}
	virtual int isSoundRunning(int sound) const;
	virtual bool isSoundInUse(int sound) const;
	virtual void stopSound(int sound);
	virtual void stopAllSounds();
	// Finds the voice file of the talkies.
	virtual void setupSound();
	virtual void pauseSounds(bool pause);
	// The sound pass: the start queue newest first, then the command queue oldest first.
	virtual void processSoundQues();

	// Appends a count and the words to the command queue; a first word of -1 runs the sound
	// pass at once instead. A negative count, or a record the queue cannot hold, is refused
	// with a warning.
	void addCommandToQueue(const int *args, int count);
	// Once a frame, and on a room change.
	virtual void processSound();
	// Starts a sound resource now.
	void triggerSound(int sound);
	void startSoundImmediately(int sound);
	// Starts the pending talk requests, moves the talking actor's mouth and ends the talk
	// when its line has played.
	void processSfxQueues();
	// Mode 1 a digital effect, mode 2 speech; started in the next sound pass.
	void queueTalkSound(uint32 offset, uint32 length, int mode, int channel);
	// Plays the sample at offset of the voice file: its mouth table, then a VOC file.
	void startTalkSound(uint32 offset, uint32 length, int mode, Audio::SoundHandle *handle);
	void stopTalkSound();
	bool isTalkSoundPlaying() const;
	// Whether the mouth is closed at speech-clock time pos of the current line.
	bool isMouthSyncOff(uint32 pos);
	void setupSfxFile();
	bool hasSfxFile() const { return !_sfxFilename.empty(); }
	// The Monkey Island editions with their re-recorded audio switched on.
	bool useRemasteredAudio() const;
	// Looks a message part up in the remastered speech index; a found line becomes request 2.
	void queueRemasteredTalkSound(const char *message, uint16 room, uint16 talkingActor, uint16 messagePart);
	bool isSoundMenuDisabled() const { return false; }
	// Copies the music clock into the script's music timer; once a game step.
	virtual void updateMusicTimer();
	void restoreAfterLoad();

	// Lets the audio-CD manager end or loop its track; from the frame wait.
	void updateCD();
	// The sound pass asks first: true when the CD object took the sound as a track.
	bool playCDSound(int sound) { return _soundCD->playCDSound(sound); }
	bool pollCD() const { return _soundCD->pollCD() != 0; }
	// A load stops the track and its clock before it reads the save.
	void stopCDForLoad();
	// The CD track as saves keep it; a load that finds one playing resumes it once the load
	// has ended.
	typedef SoundCD::Status CDStatus;
	CDStatus getCDStatus() const;
	void resumeCD(const CDStatus &status);

	// A start request or a start-sound command for the sound is still queued.
	bool isSoundInQueue(int sound) const;

	// The sound last queued for start (the version-0 loop reads it).
	int _lastSound = 0;
	// The remastered-audio object of the remastered editions (owned), else null; made before
	// the CD object, which borrows it.
	SoundSE *_soundSE;
	bool _useRemasteredAudio = false;
	bool _enableAmbienceSounds = false;
	// The CD object; created with the front end.
	SoundCD *_soundCD;
	// The CD object's current CD sound.
	int16 &_currentCDSound;
	// The status a load read; what a save writes while no CD plays.
	CDStatus _cdStatus;
	bool _cdResumePending = false;
	// The music device code that setupMusic chose.
	int _musicType = 0;
	// Saved with the game; the HE front end keeps its current music in it.
	int16 _savedMusic = 0;
	// The speech file found; empty when there is none.
	Common::String _sfxFilename;

	SoundQueueEntry _soundQueue[kSoundQueueSize];
	int16 _soundQueuePos = 0;
	// Records of a count and that many words.
	int16 _soundCommandQue[kCommandQueueSize] = {};
	int16 _soundCommandQuePos = 0;

	// Pending talk requests: bit 0 request 1, bit 1 request 2.
	uint32 _talkSoundA1 = 0, _talkSoundA2 = 0, _talkSoundB1 = 0, _talkSoundB2 = 0;
	uint8 _talkSoundMode = 0, _talkSoundChannel = 0;
	// Bit 0 a digital effect of the voice file plays, bit 1 speech plays.
	uint8 _sfxFlags = 0;
	// XOR byte of the voice file.
	uint8 _sfxFileEncByte = 0;
	// Where the voice file lies inside a PAK container; -1 when it does not.
	int64 _pakSfxFileOffset = -1;
	int32 _pakSfxFileSize = 0;

	// Mouth switching times of the current line in speech-clock ticks, ended by 0xFFFF.
	uint16 _mouthSyncTimes[64] = {};
	bool _endOfMouthSync = false;
	// 1 while the talking actor shows its talk-start frame because of mouth sync.
	uint8 _mouthSyncMode = 0;
	// The speech clock in quarters of the engine's timer ticks; guarded by _mutex.
	int32 _speechTimerCount = 0;
	int32 _speechTimerDivider = 0;
	Common::Mutex _mutex;
	// The channel of the current line.
	Audio::SoundHandle *_talkChannelHandle = nullptr;

protected:
	QuarnEngine *_vm;
	Audio::Mixer *_mixer;
	bool _useReplacementAudioTracks;
	bool _soundsPaused = false;

private:
	// The remastered effect of a sound in place of its resource; true when the edition has one.
	bool playRemasteredEffect(int sound);
	// The remastered stream of a talk request: an effect for mode 1, else speech.
	Audio::SeekableAudioStream *remasteredTalkStream(uint32 offset, int mode) const;
	void playSampleOf39(const byte *ptr, uint32 size);
	void playSoundBlaster(int sound, byte *ptr, uint32 size);
	void playRaw(int sound, const byte *from, uint32 length, int rate);
	static void speechTimerHandler(void *refCon);
	bool hasSpeechTimer() const;
	// The end of a line: the talk ends unless its text is still to be read.
	void endOfTalk();
};

} // namespace Quarn

#endif
