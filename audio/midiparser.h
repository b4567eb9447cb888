#ifndef AUDIO_MIDIPARSER_H
#define AUDIO_MIDIPARSER_H

// The sequencer: a piece of music of up to 120 tracks, each of up to 35 subtracks that play
// together, sent to a MidiDriver_BASE as its events fall due. onTimer is called once per timer
// period (from the driver's timer procedure) and sends every event due by the period's end.
// Each subtrack's next event is decoded ahead, once, into a record of its own; nothing is
// allocated while playing. The parser keeps the notes it has started so that it can end them,
// and the notes it must end itself (hanging notes). The loaded data stays the caller's.

#include "audio/mididrv.h"
#include "common/types.h"

#define AUDIO_MIDIPARSER_MAXIMUM_SUBTRACKS 35

namespace Common {
class SeekableReadStream;
}

// A note the parser ends itself after a time.
struct HangingNote {
	byte channel;
	byte note;
	uint32 timeLeft; // microseconds; 0: the slot is free
};

// One event, decoded ahead of time.
struct ParsedMidiEvent {
	const byte *start; // where the event begins, its delta included
	uint8 subtrack;
	uint32 delta; // ticks after the subtrack's previous event
	byte event;   // the status: command in the high nibble, channel in the low; 0xF0 sysex, 0xFF meta
	byte param1, param2;
	byte metaType;
	const byte *data; // of a system-exclusive or meta event
	// Of system-exclusive or meta data; of a note-on, a duration in ticks after which the
	// parser ends the note itself (0: none).
	uint32 length;
	bool loop; // this event made the track jump back
	bool skip; // not processed when it falls due

	byte command() const { return event >> 4; }
	byte channel() const { return event & 0x0F; }
	bool isEndOfTrack() const { return event == 0xFF && metaType == 0x2F; }
	void clear(uint8 number);
};

struct SubtrackPosition {
	const byte *playPos; // null: the subtrack does not play
	uint32 lastEventTime;
	uint32 lastEventTick;
	byte runningStatus;

	void clear();
};

// The play position.
struct Tracker {
	uint32 playTime;
	uint32 playTick;
	uint32 lastEventTime;
	uint32 lastEventTick;
	SubtrackPosition subtracks[AUDIO_MIDIPARSER_MAXIMUM_SUBTRACKS];

	void clear();
	bool isTracking(uint8 subtrack) const;
	// Whether any subtrack plays.
	bool isTracking() const;
	void stopTracking(uint8 subtrack);
};

class MidiParser {
public:
	static const int kMaxTracks = 120;

	// The numbers of property.
	enum {
		kPropertyAutoLoop = 2,                     // the track starts again at its end
		kPropertySmartJump = 3,                    // jumps let sounding notes end at their own time
		kPropertyCenterPitchWheelOnUnload = 4,     // unloading centres every channel's pitch wheel
		kPropertySendSustainOffOnNotesOff = 5,     // all notes off releases the sustain too
		kPropertyDisableAllNotesOffMidiEvents = 6, // all notes off sends only the single note-offs
		kPropertyDisableAutoStartPlayback = 7      // a selected track waits for startPlaying
	};

	static const uint32 kNotSet = 0xFFFFFFFF;
	// The most events one timer call sends: far more than a MIDI device takes in a call (a
	// cable carries about 3,000 messages a second). A loop of a few ticks at a tempo near 0, or
	// of no ticks at all, would otherwise keep the call going for ever; what is left waits for
	// the next call, as a busy device's system-exclusive message does.
	static const uint32 kMaxEventsPerTimerCall = 1 << 10;

	MidiParser(int8 source = -1);
	virtual ~MidiParser();

	// What an XMIDI file's controller 119 calls, with the controller's value.
	typedef void (*XMidiCallbackProc)(byte eventData, void *refCon);

	// A new parser of Standard MIDI Files; the caller owns it.
	static MidiParser *createParser_SMF(int8 source = -1);
	// A new parser of XMIDI files; the caller owns it.
	static MidiParser *createParser_XMIDI(XMidiCallbackProc proc = defaultXMidiCallback, void *refCon = nullptr,
	                                      int8 source = -1);
	// Only writes a debug line.
	static void defaultXMidiCallback(byte eventData, void *refCon);

	// Loads the size bytes at data (which stay the caller's) and selects track 0.
	virtual bool loadMusic(const byte *data, uint32 size) = 0;
	virtual void unloadMusic();
	virtual void property(int prop, int value);
	// How many bytes of the stream, from its position, the music occupies; kNotSet when unknown.
	virtual uint32 determineDataSize(Common::SeekableReadStream *stream);

	virtual void setMidiDriver(MidiDriver_BASE *driver) { _driver = driver; }
	void setTimerRate(uint32 rate) { _timerRate = rate; }
	virtual void setTempo(uint32 tempo);
	virtual void onTimer();

	bool isPlaying() const { return _position.isTracking() && _doParse; }
	bool startPlaying();
	void stopPlaying();
	void pausePlaying();
	void resumePlaying();

	bool setTrack(int track);
	bool jumpToTick(uint32 tick, bool fireEvents = false, bool stopNotes = true, bool dontSendNoteOn = false);
	virtual bool hasJumpIndex(uint8 /*index*/) { return false; }
	virtual bool jumpToIndex(uint8 /*index*/, bool /*stopNotes*/ = true) { return false; }

	// The loop section in ticks; an end of 0 loops from the start at the end of the track.
	void setLoopSection(uint32 startTick, uint32 endTick);
	void setLoopSectionMicroseconds(uint32 startMicroseconds, uint32 endMicroseconds);
	void clearLoopSection();

	virtual uint32 getTick() { return _position.playTick; }
	uint32 getPPQN() const { return _ppqn; }
	uint32 getMicrosecondsPerTick() const { return _psecPerTick; }

protected:
	virtual void resetTracking();
	virtual void allNotesOff();
	// Decodes the next event of the record's subtrack into the record and advances its position.
	virtual void parseNextEvent(ParsedMidiEvent &info) = 0;
	virtual void pickNextSubtrackEvent();
	virtual void rebaseSubtrackTimes();
	// False: nothing more is dispatched in this timer period.
	virtual bool processEvent(const ParsedMidiEvent &info, bool fireEvents = true);
	virtual void onTrackStart(uint8 /*track*/) {}
	virtual void sendToDriver(uint32 b);
	void sendToDriver(byte status, byte firstOp, byte secondOp) {
		sendToDriver((uint32)(status | (firstOp << 8) | (secondOp << 16)));
	}
	virtual void sendMetaEventToDriver(byte type, const byte *data, uint16 length);

	// A decoder with state beyond the play positions (XMIDI's loops) keeps it across the
	// read-ahead for note-offs, which decodes events that are played later.
	virtual void saveDecoderState() {}
	virtual void restoreDecoderState() {}

	// Up to four bytes of a chunk tag for a warning, quoted raw.
	static Common::String tagText(const byte *data, uint32 available);

	// Answers whether a slot took the note (false beyond 32 notes).
	bool hangingNote(byte channel, byte note, uint32 timeLeft, bool recycle = true);
	void activeNote(byte channel, byte note, bool active);
	void hangAllActiveNotes();

	// Reads a quantity of up to four groups of seven bits, most significant first, at most up
	// to end; false when the data ends inside it.
	static bool readVariableLength(const byte *&data, const byte *end, uint32 &value);
	// Reads count (1 or 2) data bytes at pos into the record; false when the data ends first.
	static bool readEventParams(ParsedMidiEvent &info, const byte *&pos, const byte *end, int count);
	// Decodes what follows a status of 0xF0 or more, the same in both file kinds; false when the
	// data ends inside it. parser names the caller in the warning for an unknown status.
	static bool readSystemEvent(ParsedMidiEvent &info, const byte *&pos, const byte *end, const char *parser);
	// Clears the record for the next event of its subtrack and answers where that event starts;
	// end is where the subtrack's data ends.
	const byte *beginEvent(ParsedMidiEvent &info, const byte *&end) const;
	// Makes the record an end of track where the data ends inside an event.
	static void endTrackAtDataEnd(ParsedMidiEvent &info, const byte *&pos, const byte *end);

	// Restarts the active track's subtracks at their starts and decodes their first events.
	void restartSubtracks();
	bool activeTrackValid() const { return _activeTrack < _numTracks; }
	uint8 activeSubtracks() const { return activeTrackValid() ? _numSubtracks[_activeTrack] : 0; }

	uint16 _activeNotes[128]; // bit k of entry n: note n sounds on channel k
	HangingNote _hangingNotes[32];
	byte _hangingNotesCount;

	MidiDriver_BASE *_driver;
	uint32 _timerRate;
	uint32 _ppqn;
	uint32 _tempo;
	uint32 _psecPerTick;
	uint32 _sysExDelay;
	bool _autoLoop;
	uint32 _loopStartTick, _loopEndTick, _loopStartMicroseconds, _loopEndMicroseconds;
	bool _smartJump;
	bool _centerPitchWheelOnUnload;
	bool _sendSustainOffOnNotesOff;
	bool _disableAllNotesOffMidiEvents;
	bool _disableAutoStartPlayback;

	// Each subtrack's data and where it ends; the data is the caller's.
	const byte *_tracks[kMaxTracks][AUDIO_MIDIPARSER_MAXIMUM_SUBTRACKS];
	const byte *_trackEnds[kMaxTracks][AUDIO_MIDIPARSER_MAXIMUM_SUBTRACKS];
	byte _numTracks;
	byte _numSubtracks[kMaxTracks];
	byte _activeTrack; // 255: none

	Tracker _position;
	ParsedMidiEvent *_nextEvent;
	ParsedMidiEvent _nextSubtrackEvents[AUDIO_MIDIPARSER_MAXIMUM_SUBTRACKS];

	bool _abortParse;
	bool _jumpingToTick;
	bool _doParse;
	bool _pause;

	int8 _source;

private:
	void clearEvents();
	void endHangingNotes();
	// Sends the note-offs of the notes set in notes and clears them.
	void endNotesNow(uint16 *notes);
	// The record's subtrack and the position move on to the event at time and tick.
	void advanceTo(const ParsedMidiEvent &info, uint32 time, uint32 tick);
	uint32 dueTime(const ParsedMidiEvent &info, uint32 *tick) const;
};

#endif
