#ifndef ENGINES_QUARN_PLAYERS_PLAYER_V2BASE_H
#define ENGINES_QUARN_PLAYERS_PLAYER_V2BASE_H

// The sound data of the early DOS games' PC speaker, PCjr and CMS sound, and the four-channel
// sequencer that turns it, tick by tick, into a frequency and a volume per channel. The
// speaker, PCjr and CMS players derive from it, drive its tick and read the channels.

#include "engines/quarn/sound/sound.h"

namespace Quarn {

class QuarnEngine;

class Player_V2Base : public MusicEngine {
public:
	// The words of a channel record, which the data addresses by byte offset (word n at 2n).
	enum ChannelWord {
		kTimeLeft = 0,        // ticks until the channel reads commands again; 0 idle
		kCommandOffset = 1,   // from the sound's start; 0 ended
		kBaseFrequency = 2,   //
		kFrequencySlide = 3,  // signed, added each tick
		kOutputFrequency = 4, // base plus modulation
		kVolume = 5,          //
		kVolumeSlide = 6,     // added each tick
		kTempo = 7,           // note-length multiplier; 0 counts as 1
		kReleaseLead = 8,     // the release starts this many ticks before the note's end
		kTranspose = 9,       // signed
		kUntilRelease = 10,   // ticks until the release
		kHullCurve = 11,      // word index into the hull data
		kHullOffset = 12,     // bytes from the curve start to the next entry
		kHullCounter = 13,    //
		kModCurve = 14,       // start index into the modulation values
		kModPosition = 15,    //
		kModStep = 16,        //
		kModDepth = 17,       //
		kModLength = 18,      // 0: no modulation
		kMusicTimerWord = 23, // the music timer of versions 1 and 2 (channel 0's)
		kSoundNumber = 24,
		kChannelWords = 25
	};
	enum { kMaxCommandsPerStep = 256 };

	struct SequencerChannel {
		uint16 w[kChannelWords];
	};

	// mixer: the one whose thread runs the sequencer.
	Player_V2Base(QuarnEngine *vm, Audio::Mixer *mixer, bool pcjr);

	// The sequencer's clock, which its tick moves on the audio thread.
	int getMusicTimer() override;

	virtual void nextTick();
	virtual void clearChannel(int channel);
	virtual void chainSound(int sound, const byte *data, uint32 size);
	virtual void chainNextSound();

	const SequencerChannel &channel(int i) const { return _channels[i]; }
	bool isPCjr() const { return _pcjr; }

protected:
	// The sound's words from its start: priority and restart flag, then the channel offsets.
	int priorityOf(const byte *data) const { return data[_headerLength]; }
	bool restartableOf(const byte *data) const { return data[_headerLength + 1] != 0; }
	// Whether a resource holds the header the sequencer reads.
	bool holdsHeader(uint32 size) const { return size >= (uint32)_headerLength + 18; }

	// The queue rule of a new effect: a weaker one waits when it may restart, a stronger one
	// plays at once and queues the interrupted one when that may restart.
	void startEffect(int sound, const byte *data, uint32 size);
	// A queued effect of that number leaves the queue; the current one stops and the queued one
	// follows.
	void stopEffect(int sound);

	// The clock of getMusicTimer, for a caller that holds the mixer's lock.
	int musicTimerLocked() const { return _isV3Game ? _musicTimer : _channels[0].w[kMusicTimerWord]; }

	void forgetCurrent() {
		_currentNr = 0;
		_currentData = nullptr;
		_currentSize = 0;
	}
	void forgetNext() {
		_nextNr = 0;
		_nextData = nullptr;
		_nextSize = 0;
	}

	const bool _isV3Game;
	QuarnEngine *_vm;
	Audio::Mixer *_mixer;
	const bool _pcjr;
	const int _headerLength;

	int _currentNr = 0;
	const byte *_currentData = nullptr;
	uint32 _currentSize = 0;
	int _nextNr = 0;
	const byte *_nextData = nullptr;
	uint32 _nextSize = 0;
	uint32 _retaddr = 0;

	SequencerChannel _channels[5];

	int _musicTimer = 0, _musicTimerTicks = 0, _musicTimerPeriod = 0xFFFF;
	const uint16 *_freqsTable;

private:
	void nextFrequencies(int channel);
	void executeCommands(int channel);
	// Word 1-6, 8-9 and 11-18 of a record.
	void clearRecord(SequencerChannel &record);
	void playNote(SequencerChannel &reader, int target, uint16 length, int note);
	void stepHull(SequencerChannel &channel);
	bool allChannelsIdle() const;
	// The current sound is over: the queued one starts.
	void endSound();
};

} // namespace Quarn

#endif
