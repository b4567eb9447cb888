#ifndef AUDIO_SOFTSYNTH_FMTOWNS_PC98_EUPHONY_H
#define AUDIO_SOFTSYNTH_FMTOWNS_PC98_EUPHONY_H

#include "audio/softsynth/fmtowns_pc98/euphony_drivers.h"

#include <list>
#include <memory>

// Plays FM-Towns songs in the Euphony event format: 6-byte records in bars, up to 32 parts,
// each through an output driver to a MIDI channel. The chip's timer A is its clock; the
// operations take the chip's lock, as the clock holds it.
class EuphonyPlayer : public TownsAudioInterfacePluginDriver {
public:
	explicit EuphonyPlayer(Audio::Mixer *mixer);
	~EuphonyPlayer() override;

	bool init();

	// The track is the caller's and must outlive the playing; a size that is no multiple of
	// 6 ends at the last whole record, and the end of the data ends the song as its end
	// record does. Answers 2 while a track plays.
	int startTrack(const uint8 *data, int trackSize, int barLen);
	void stop();
	void reset();

	int setPartEnable(int part, int enable);
	int setPartType(int part, int type);
	int setPartChannel(int part, int channel);
	int setPartVolume(int part, int volume);
	int setPartTranspose(int part, int trans);
	int setTempo(int tempo);
	void setLooping(bool loop);
	void resume();

	bool isPlaying() const;
	EuphonyDriver *driver() { return _eDriver; }

	void timerCallback(int timerId) override;

private:
	struct HangingNote {
		uint8 status;
		uint8 type;
		uint8 note;
		uint8 velo;
		uint16 len;
	};

	void resetParts();
	void resetTempo();
	void updatePulseCounters();
	void updateHangingNotes();
	void sendPendingEventsOff();
	void updateParser();
	// Answers false when it ran off the end of the data and went back to the start.
	bool proceedToNextEvent();
	// A song ends, or starts again when it loops, at its end record or the end of its data.
	void endOfData();
	// Runs the event at the position; true when it ended the track.
	bool parseEvent();
	bool eventNoteOn();
	void eventChannel(int bytes, bool transposeByte4);
	void eventSysex();
	void resetAllControls();
	void sendByte(uint8 type, uint8 command);
	uint8 applyTranspose(uint8 part, uint8 note) const;
	const uint8 *at() const { return _musicStart + _musicPos; }

	uint8 _partConfig_enable[32];
	uint8 _partConfig_type[32];
	uint8 _partConfig_ordr[32];
	int8 _partConfig_volume[32];
	int8 _partConfig_transpose[32];

	std::list<HangingNote> _pendingEvents;

	uint8 _defaultBarLength = 0x33;
	uint8 _barLength = 0x33;
	int _playerUpdatesLeft = 0;
	int _updatesPerPulseRemainder = 0;
	int _updatesPerPulse = 16;
	int _timerSetting = 0;
	int _barCounter = 0;
	int _defaultTempo = 90;
	int _trackTempo = 90;
	int _parseToBar = 0;
	int _tickCounter = 0; // tick in the bar

	bool _loop = false;
	bool _playing = false;
	bool _endOfTrack = false;
	bool _suspendParsing = false;

	const uint8 *_musicStart = nullptr;
	uint32 _musicPos = 0;
	uint32 _musicTrackSize = 0;

	// The chip's lock, the mixer's: the clock runs on the audio thread.
	Audio::Mixer *_mixer;
	EuphonyDriver *_eDriver;
	EuphonyBaseDriver *_drivers[3];
};

#endif
