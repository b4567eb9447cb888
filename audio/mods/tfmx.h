#ifndef AUDIO_MODS_TFMX_H
#define AUDIO_MODS_TFMX_H

// The TFMX module player on the Amiga's Paula: a module of track steps, patterns and macros,
// and a file of signed 8-bit samples. Each interrupt is one tick of the player; its four
// channels drive the four voices. Damaged data stops the song, or the channel whose macro
// read it, with a warning; every tick runs a bounded number of commands.

#include "audio/mods/paula.h"
#include "common/stream.h"

namespace Audio {

class Tfmx : public Paula {
public:
	enum { kNumSubsongs = 32, kMaxPatternOffsets = 128, kMaxMacroOffsets = 128, kNumVoices = 4, kNumSlots = 8 };

	struct Header {
		uint16 flags;
		uint16 songStart[kNumSubsongs], songEnd[kNumSubsongs], tempo[kNumSubsongs];
		uint32 trackstepOffset, sfxTableOffset;
		uint32 patternOffset[kMaxPatternOffsets], macroOffset[kMaxMacroOffsets];
	};
	// A module as the player holds it.
	struct Module {
		Header header;
		const byte *data;  // the file from offset base on
		uint32 base;       // the file offset of data[0]
		uint32 fileLength; // the length of the whole file
	};

	Tfmx(int rate, bool stereo);
	~Tfmx() override;

	// The two files as load reads them; false or null with a warning when one is refused. The
	// module's data and the samples are allocated with new[].
	static bool readModule(Common::SeekableReadStream &musicData, Module &module);
	static int8 *readSamples(Common::SeekableReadStream &sampleData, uint32 &length);

	// Reads both files whole; false with a warning, the player unchanged, when one is refused.
	bool load(Common::SeekableReadStream &musicData, Common::SeekableReadStream &sampleData);
	// Plays the data of another player, which must outlive this one's use of it.
	void setModuleData(const Tfmx &otherPlayer);
	// Plays the given data; when owned, the player frees it (delete[]) once done with it.
	void setModuleData(const Module &module, const int8 *samples, uint32 sampleLen, bool owned);

	void doSong(int songPos, bool stopAudio = false);
	// The channel the effect plays on, or -1 when it is refused.
	int doSfx(uint16 sfxIndex, bool unlockChannel = false);
	void doMacro(int note, int macro, int relVol = 0, int finetune = 0, int channelNo = 0);
	void stopMacroEffect(int channel);
	void stopSong(bool stopAudio = true);
	// Cue values that the music writes (macro command 32, pattern command 0xFD).
	void setSignalPtr(uint16 *ptr, uint16 numSignals);

	int getSongIndex() const { return _song; }
	uint16 getTrackPosition() const { return _track.posInd; }
	uint16 getPatternSpeed() const { return _patternSpeed; }
	uint32 getTimerValue() const { return _timerValue; }
	uint32 getTicks() const { return _tickCount; }

protected:
	void interrupt() override;

private:
	struct ChannelContext {
		byte paulaChannel;
		uint32 macroOffset, macroReturnOffset;
		uint16 macroStep, macroReturnStep;
		byte macroLoopCount;
		bool macroRun;
		int8 effectsRun;
		uint16 macroWait;
		bool keyUp, deferWait;
		uint16 dmaIntCount;

		uint32 sampleStart;
		uint16 sampleLen;
		uint16 refPeriod, period;
		int8 volume;
		byte relVol, note, prevNote;
		int16 fineTune;

		byte portaSkip, portaCount;
		uint16 portaDelta, portaValue;
		byte vibLength, vibCount;
		int16 vibValue;
		int8 vibDelta;
		byte envSkip, envCount, envEndVolume;
		int8 envDelta;
		byte addBeginLength, addBeginCount;
		int32 addBeginDelta;

		byte customMacro[4];
		bool customMacroPending;
		uint16 customMacroIndex;
		byte customMacroPrio;
		bool sfxLocked;
		int16 sfxLockTime;
	};

	struct PatternContext {
		uint32 offset, savedOffset;
		uint16 step, savedStep;
		byte command; // below 0x90 playing, 0xFE stop the channel, 0xFF off
		int8 expose;
		byte loopCount, wait;
	};

	struct TrackContext {
		uint16 startInd, stopInd, posInd;
		int16 loopCount;
	};

	// The data from fileOffset on when count bytes of it are there; else null.
	const byte *moduleAt(uint32 fileOffset, uint32 count) const;
	void freeData();
	void stopSongImpl(bool stopAudio);

	void noteCommand(byte note, byte param1, byte param2, byte param3);
	void initMacroProgramm(ChannelContext &ch);
	void clearEffects(ChannelContext &ch);
	void haltMacroProgramm(ChannelContext &ch);
	void unlockMacroChannel(ChannelContext &ch);
	// Stops the channel's macro and voice after bad data.
	void failChannel(ChannelContext &ch, const char *what);
	bool setSampleStart(ChannelContext &ch, uint32 start);
	void setNotePeriod(ChannelContext &ch, int noteInd, int16 fine);
	void macroRun(ChannelContext &ch);
	void effects(ChannelContext &ch);

	void advancePatterns();
	// False when the pattern ended (the track advances next); the song may stop on bad data.
	bool patternRun(PatternContext &pattern);
	bool trackRun(bool incStep = false);
	void startFade(byte speed, byte endVolume);
	void writeSignal(byte index, uint16 value);

	Module _module;
	const int8 *_samples; // the sample file
	uint32 _samplesLen;
	bool _ownsData;

	ChannelContext _channels[kNumVoices];
	PatternContext _patterns[kNumSlots];
	TrackContext _track;
	int8 _song;
	uint16 _patternSpeed, _patternCount;
	byte _volume;
	byte _fadeSkip, _fadeCount, _fadeEndVolume;
	int8 _fadeDelta;
	uint16 *_signals;
	uint16 _numSignals;
	bool _stopWithLastPattern;
	uint32 _tickCount;
	uint32 _timerValue;
	int _commandBudget; // pattern and track commands still allowed in this tick
	Common::Mutex &_lock;
};

} // namespace Audio

#endif
