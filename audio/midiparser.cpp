/*
 * Plays a track by merging its subtracks: each has one event decoded ahead, and the one with the
 * lowest tick goes next. For each event onTimer gets the due time from dueTime, lets processEvent
 * send it or act on it, moves _position with advanceTo, refills the record with parseNextEvent and
 * chooses again with pickNextSubtrackEvent. jumpToTick runs the same steps from the track's start
 * without waiting for the clock, and hangAllActiveNotes runs a reduced form of them to find
 * note-offs, then puts the position back. A jump or unload sets _abortParse, which tells onTimer
 * that the event and times it holds belong to an old position. Sounding notes are kept either in
 * _activeNotes, until a note-off arrives, or in _hangingNotes, with the time they have left.
 */
#include "audio/midiparser.h"

#include "common/textconsole.h"
#include "common/util.h"

#include <cstring>

void ParsedMidiEvent::clear(uint8 number) {
	start = nullptr;
	subtrack = number;
	delta = 0;
	event = 0;
	param1 = param2 = 0;
	metaType = 0;
	data = nullptr;
	length = 0;
	loop = false;
	skip = false;
}

// A null playPos is what marks a subtrack as stopped, so clearing a position also stops it.
void SubtrackPosition::clear() {
	playPos = nullptr;
	lastEventTime = 0;
	lastEventTick = 0;
	runningStatus = 0;
}

void Tracker::clear() {
	playTime = playTick = lastEventTime = lastEventTick = 0;
	for (SubtrackPosition &s : subtracks)
		s.clear();
}

bool Tracker::isTracking(uint8 subtrack) const {
	assert(subtrack < AUDIO_MIDIPARSER_MAXIMUM_SUBTRACKS);
	return subtracks[subtrack].playPos != nullptr;
}

bool Tracker::isTracking() const {
	for (const SubtrackPosition &s : subtracks) {
		if (s.playPos)
			return true;
	}
	return false;
}

void Tracker::stopTracking(uint8 subtrack) {
	assert(subtrack < AUDIO_MIDIPARSER_MAXIMUM_SUBTRACKS);
	subtracks[subtrack].playPos = nullptr;
}

// The starting _psecPerTick agrees with what setTempo computes from the other defaults: (500000 +
// 24) / 96 = 5208.
MidiParser::MidiParser(int8 source)
    : _hangingNotesCount(0), _driver(nullptr), _timerRate(0x4A0000), _ppqn(96), _tempo(500000), _psecPerTick(5208),
      _sysExDelay(0), _autoLoop(false), _loopStartTick(kNotSet), _loopEndTick(kNotSet), _loopStartMicroseconds(kNotSet),
      _loopEndMicroseconds(kNotSet), _smartJump(false), _centerPitchWheelOnUnload(false),
      _sendSustainOffOnNotesOff(false), _disableAllNotesOffMidiEvents(false), _disableAutoStartPlayback(false),
      _numTracks(0), _activeTrack(255), _nextEvent(&_nextSubtrackEvents[0]), _abortParse(false), _jumpingToTick(false),
      _doParse(true), _pause(false), _source(source) {
	memset(_activeNotes, 0, sizeof(_activeNotes));
	memset(_hangingNotes, 0, sizeof(_hangingNotes));
	memset(_tracks, 0, sizeof(_tracks));
	memset(_trackEnds, 0, sizeof(_trackEnds));
	memset(_numSubtracks, 1, sizeof(_numSubtracks));
	_position.clear();
	clearEvents();
}

MidiParser::~MidiParser() {
	stopPlaying();
}

void MidiParser::clearEvents() {
	// Each record carries its own subtrack number, which beginEvent, dueTime and advanceTo use as
	// the index into the position.
	for (uint8 i = 0; i < AUDIO_MIDIPARSER_MAXIMUM_SUBTRACKS; ++i)
		_nextSubtrackEvents[i].clear(i);
	_nextEvent = &_nextSubtrackEvents[0];
}

void MidiParser::property(int prop, int value) {
	const bool on = value != 0;
	switch (prop) {
		case kPropertyAutoLoop:
			_autoLoop = on;
			break;
		case kPropertySmartJump:
			_smartJump = on;
			break;
		case kPropertyCenterPitchWheelOnUnload:
			_centerPitchWheelOnUnload = on;
			break;
		case kPropertySendSustainOffOnNotesOff:
			_sendSustainOffOnNotesOff = on;
			break;
		case kPropertyDisableAllNotesOffMidiEvents:
			_disableAllNotesOffMidiEvents = on;
			break;
		case kPropertyDisableAutoStartPlayback:
			_disableAutoStartPlayback = on;
			break;
		default:
			break;
	}
}

Common::String MidiParser::tagText(const byte *data, uint32 available) {
	Common::String text;
	// The bytes as they are; a zero byte ends the text, as it would a printed character.
	for (uint32 i = 0; i < 4 && i < available && data[i]; ++i)
		text += (char)data[i];
	return text;
}

uint32 MidiParser::determineDataSize(Common::SeekableReadStream *) {
	return kNotSet;
}

void MidiParser::sendToDriver(uint32 b) {
	if (!_driver)
		return;
	// A negative source selects the driver calls that take no source number.
	if (_source < 0)
		_driver->send(b);
	else
		_driver->send(_source, b);
}

void MidiParser::sendMetaEventToDriver(byte type, const byte *data, uint16 length) {
	if (!_driver)
		return;
	if (_source < 0)
		_driver->metaEvent(type, data, length);
	else
		_driver->metaEvent(_source, type, data, length);
}

// At 96 ticks a quarter note the quotient goes up once the remainder reaches 72: 500000 leaves 32
// and gives 5208. With _ppqn at 0 the tempo is kept but the tick length stays as it was.
void MidiParser::setTempo(uint32 tempo) {
	_tempo = tempo;
	if (_ppqn) {
		// A quarter of ppqn rounds, as the players of these games did. A tick of no time would
		// divide by zero below: a file's tempo of (nearly) 0 plays one tick a microsecond.
		_psecPerTick = (tempo + _ppqn / 4) / _ppqn;
		if (!_psecPerTick)
			_psecPerTick = 1;
	}
}

// The bytes 0x81 0x48 give (1 << 7) | 0x48 = 200. Four bytes hold at most 28 bits, and the fourth
// ends the value even if its high bit is set. On failure data has already moved past the bytes
// read.
bool MidiParser::readVariableLength(const byte *&data, const byte *end, uint32 &value) {
	value = 0;
	for (int i = 0; i < 4; ++i) {
		if (data >= end)
			return false;
		const byte b = *data++;
		value = (value << 7) | (b & 0x7F);
		if (!(b & 0x80))
			break;
	}
	return true;
}

// On failure neither the record nor pos is changed.
bool MidiParser::readEventParams(ParsedMidiEvent &info, const byte *&pos, const byte *end, int count) {
	if (end - pos < count)
		return false;
	info.param1 = pos[0];
	info.param2 = count > 1 ? pos[1] : 0;
	pos += count;
	return true;
}

// Needs a valid _activeTrack, as that indexes _trackEnds. event and metaType keep the values of
// the previous event until the decoder sets them.
const byte *MidiParser::beginEvent(ParsedMidiEvent &info, const byte *&end) const {
	const byte *pos = _position.subtracks[info.subtrack].playPos;
	end = _trackEnds[_activeTrack][info.subtrack];
	info.start = pos;
	info.delta = 0;
	info.length = 0;
	info.data = nullptr;
	info.param1 = info.param2 = 0;
	info.loop = info.skip = false;
	return pos;
}

// The delta already in the record stays, so the subtrack ends when the broken event would have
// fallen due.
void MidiParser::endTrackAtDataEnd(ParsedMidiEvent &info, const byte *&pos, const byte *end) {
	info.event = 0xFF;
	info.metaType = 0x2F;
	info.length = 0;
	info.data = end;
	pos = end;
}

// Expects info.event to be set and pos to stand just after the status byte. After a false answer
// pos may have moved and the record may be partly filled.
bool MidiParser::readSystemEvent(ParsedMidiEvent &info, const byte *&pos, const byte *end, const char *parser) {
	// A length and that many bytes of data.
	auto block = [&]() {
		// The length is held against the bytes left, so data and length together stay inside the
		// subtrack's data; processEvent relies on that when it reads the last byte.
		if (!readVariableLength(pos, end, info.length) || info.length > (uint32)(end - pos))
			return false;
		info.data = pos;
		pos += info.length;
		return true;
	};
	switch (info.event) {
		case 0xF0:
			return block();
		case 0xF2:
			return readEventParams(info, pos, end, 2);
		case 0xF3:
			return readEventParams(info, pos, end, 1);
		case 0xF6:
		case 0xF8:
		case 0xFA:
		case 0xFB:
		case 0xFC:
		case 0xFE:
			return true;
		case 0xFF:
			if (pos >= end)
				return false;
			info.metaType = *pos++;
			return block();
		default:
			warning("%s::parseNextEvent: Unsupported event code %x", parser, info.event);
			return true;
	}
}

// Note 60 on channel 9 is bit 0x200 of entry 60. Both a start and an end cancel a running
// countdown for the same note, which would otherwise cut a later note short. Nothing is sent from
// here.
void MidiParser::activeNote(byte channel, byte note, bool active) {
	if (note >= 128 || channel >= 16)
		return;
	if (active)
		_activeNotes[note] |= (1 << channel);
	else
		_activeNotes[note] &= ~(1 << channel);

	// The note's end is the parser's no more.
	for (HangingNote &h : _hangingNotes) {
		// A freed slot keeps its channel and note, so without the test of timeLeft it would match
		// again and lower the count twice.
		if (h.channel == channel && h.note == note && h.timeLeft) {
			h.timeLeft = 0;
			--_hangingNotesCount;
			break;
		}
	}
}

// Looks first for the slot that last held this channel and note and otherwise takes the first free
// one, so a note has at most one countdown running. A false answer leaves the caller to end the
// note another way.
bool MidiParser::hangingNote(byte channel, byte note, uint32 timeLeft, bool recycle) {
	if (_hangingNotesCount >= ARRAYSIZE(_hangingNotes)) {
		warning("MidiParser::hangingNote(): Exceeded polyphony");
		return false;
	}

	HangingNote *best = nullptr;
	for (HangingNote &h : _hangingNotes) {
		if (h.channel == channel && h.note == note) {
			if (h.timeLeft && h.timeLeft < timeLeft && recycle)
				return true; // it ends later already
			best = &h;
			// The slot is still counting: its old note is ended first if recycle is set, and the
			// count drops here to balance the increment at the end.
			if (h.timeLeft) {
				if (recycle)
					sendToDriver(0x80 | channel, note, 0);
				--_hangingNotesCount;
			}
			break;
		}
		if (!best && h.timeLeft == 0)
			best = &h;
	}

	// Ends in the next period at the earliest.
	if (timeLeft == 0 || (timeLeft & 0x80000000))
		timeLeft = 1;

	// Fewer than 32 counted notes means that some slot is free, so best is null only if the count
	// and the slots disagree.
	if (!best) {
		warning("MidiParser::hangingNote(): Internal error");
		return false;
	}
	best->channel = channel;
	best->note = note;
	best->timeLeft = timeLeft;
	++_hangingNotesCount;
	return true;
}

// Callers pass a copy of _activeNotes, not the array itself. activeNote also frees a slot that
// counts the same note down, so no second note-off follows from there.
void MidiParser::endNotesNow(uint16 *notes) {
	for (int note = 0; note < 128; ++note) {
		for (int channel = 0; channel < 16; ++channel) {
			if (!(notes[note] & (1 << channel)))
				continue;
			activeNote(channel, note, false);
			sendToDriver(0x80 | channel, note, 0);
		}
		notes[note] = 0;
	}
}

// Time is counted from the last event of the whole track, not of the subtrack, so a tempo change
// in one subtrack applies to the ticks after it in all of them. With the last event at tick 100
// and 520800 microseconds, a subtrack last at tick 96 and a delta of 10, the event is due at tick
// 106 and 520800 + 6 * 5208 = 552048.
uint32 MidiParser::dueTime(const ParsedMidiEvent &info, uint32 *tick) const {
	*tick = _position.subtracks[info.subtrack].lastEventTick + info.delta;
	return _position.lastEventTime + (*tick - _position.lastEventTick) * _psecPerTick;
}

void MidiParser::advanceTo(const ParsedMidiEvent &info, uint32 time, uint32 tick) {
	SubtrackPosition &s = _position.subtracks[info.subtrack];
	s.lastEventTime = time;
	s.lastEventTick = tick;
	_position.playTime = _position.lastEventTime = time;
	_position.playTick = _position.lastEventTick = tick;
}

// Tempo events met on the way are not applied, so the remaining times use the current tick length:
// a note-off 48 ticks ahead at 5208 microseconds gives 249984. The events read here are played
// later or dropped by a jump, which is why position, records and decoder state are all put back.
void MidiParser::hangAllActiveNotes() {
	// Read ahead for each sounding note's note-off and let it end then; only note-offs are sent.
	uint16 pending[128];
	memcpy(pending, _activeNotes, sizeof(pending));
	const uint32 advanceTick = _position.lastEventTick;

	const Tracker savedPosition = _position;
	ParsedMidiEvent savedEvents[AUDIO_MIDIPARSER_MAXIMUM_SUBTRACKS];
	memcpy(savedEvents, _nextSubtrackEvents, sizeof(savedEvents));
	ParsedMidiEvent *const savedNext = _nextEvent;
	// The loop below is left by break alone, so the matching restoreDecoderState is reached on
	// every path.
	saveDecoderState();

	for (;;) {
		bool anyPending = false;
		for (uint16 channels : pending)
			anyPending = anyPending || channels;
		if (!anyPending)
			break;

		pickNextSubtrackEvent();
		if (!_position.isTracking()) {
			endNotesNow(pending);
			break;
		}
		// The record's event is the next one not played yet: it is looked at before reading on.
		ParsedMidiEvent &info = *_nextEvent;
		// Past a jump back the track repeats (for ever, perhaps): notes it has not ended by
		// then end now.
		if (info.loop) {
			endNotesNow(pending);
			break;
		}
		const uint32 tick = _position.subtracks[info.subtrack].lastEventTick + info.delta;
		if (info.command() == 0x8 && info.param1 < 128) {
			uint16 &channels = pending[info.param1];
			// Only the first note-off found for a note counts, as its bit is cleared at once.
			// Since recycle is false, a slot already counting this note takes the new time without
			// a note-off in between.
			if (channels & (1 << info.channel())) {
				channels &= ~(1 << info.channel());
				// A note no slot takes ends now rather than never.
				if (!hangingNote(info.channel(), info.param1, (tick - advanceTick) * _psecPerTick, false))
					sendToDriver(0x80 | info.channel(), info.param1, 0);
			}
		} else if (info.isEndOfTrack()) {
			_position.stopTracking(info.subtrack);
			if (!_position.isTracking()) {
				endNotesNow(pending);
				break;
			}
		}
		_position.subtracks[info.subtrack].lastEventTick = tick;
		_position.lastEventTick = tick;
		if (_position.isTracking(info.subtrack))
			parseNextEvent(info);
	}

	_position = savedPosition;
	memcpy(_nextSubtrackEvents, savedEvents, sizeof(savedEvents));
	_nextEvent = savedNext;
	restoreDecoderState();
}

// On equal ticks the lower subtrack number wins, so a tempo event in subtrack 0 acts before notes
// at that tick in subtrack 1. With nothing playing the result is record 0, not null, so callers
// must test isTracking before using it.
void MidiParser::pickNextSubtrackEvent() {
	ParsedMidiEvent *best = nullptr;
	uint32 bestTick = 0;
	const uint8 count = activeSubtracks();
	for (uint8 i = 0; i < count; ++i) {
		if (!_position.isTracking(i))
			continue;
		const uint32 tick = _position.subtracks[i].lastEventTick + _nextSubtrackEvents[i].delta;
		if (!best || tick < bestTick) {
			best = &_nextSubtrackEvents[i];
			bestTick = tick;
		}
	}
	_nextEvent = best ? best : &_nextSubtrackEvents[0];
}

// Keeps the counters of a looping track from growing without end, while the distances between them
// stay. Subtracks last at ticks 5000 and 5040 with the play position at 5060 become 0, 40 and 60.
void MidiParser::rebaseSubtrackTimes() {
	const uint8 count = activeSubtracks();
	bool found = false;
	uint32 minTick = 0, minTime = 0;
	for (uint8 i = 0; i < count; ++i) {
		if (!_position.isTracking(i))
			continue;
		if (!found || _position.subtracks[i].lastEventTick < minTick) {
			minTick = _position.subtracks[i].lastEventTick;
			minTime = _position.subtracks[i].lastEventTime;
			found = true;
		}
	}
	if (!found)
		return;
	auto lower = [](uint32 &value, uint32 by) { value = value > by ? value - by : 0; };
	for (uint8 i = 0; i < count; ++i) {
		if (!_position.isTracking(i))
			continue;
		lower(_position.subtracks[i].lastEventTick, minTick);
		lower(_position.subtracks[i].lastEventTime, minTime);
	}
	lower(_position.playTick, minTick);
	lower(_position.lastEventTick, minTick);
	lower(_position.playTime, minTime);
	lower(_position.lastEventTime, minTime);
}

void MidiParser::onTimer() {
	// This comes before the checks below, so the delay runs down even while the music is paused or
	// stopped.
	_sysExDelay = _sysExDelay > _timerRate ? _sysExDelay - _timerRate : 0;

	if (!_position.isTracking() || !_driver || !_doParse || _pause || !_driver->isReady(_source))
		return;

	const uint32 endTime = _position.playTime + _timerRate;
	_abortParse = false;

	// Must run before the events: a note started below gets a time measured from endTime, and
	// lowering it in this same call would end it a period early.
	for (HangingNote &h : _hangingNotes) {
		if (!h.timeLeft)
			continue;
		if (h.timeLeft > _timerRate) {
			h.timeLeft -= _timerRate;
		} else {
			sendToDriver(0x80 | h.channel, h.note, 0);
			h.timeLeft = 0;
			--_hangingNotesCount;
		}
	}
	if (_abortParse)
		return;

	bool looped = false;
	// When the budget runs out, playTime stays at the last event played, so the next call carries
	// on from there.
	for (uint32 budget = kMaxEventsPerTimerCall;; --budget) {
		if (budget == 0)
			return;
		ParsedMidiEvent &info = *_nextEvent;
		uint32 eventTick;
		const uint32 eventTime = dueTime(info, &eventTick);

		// A loop section given in microseconds learns its start tick as it is passed.
		if (_loopStartTick == kNotSet && _loopStartMicroseconds != kNotSet && _loopStartMicroseconds <= eventTime)
			_loopStartTick = eventTick;
		if (_loopStartTick != kNotSet && _loopEndTick != 0) {
			const uint32 endPeriodTick = (endTime - _position.lastEventTime) / _psecPerTick + _position.lastEventTick;
			// The period's end is tested as well as the event, so a loop need not wait for a
			// distant event: with the loop end at 400, the next event at 480 and the period ending
			// at tick 410, the jump happens now. An event at tick 400 itself is still played. A
			// limit of kNotSet is the largest value and so cannot trigger the jump.
			if (_loopEndTick < MIN(eventTick, endPeriodTick) || _loopEndMicroseconds < MIN(eventTime, endTime)) {
				jumpToTick(_loopStartTick, false, true, false);
				_abortParse = true;
				return;
			}
		}

		if (eventTime > endTime) {
			if (!_abortParse) {
				// Nothing more is due, so the position moves to the period's end between events:
				// 20000 microseconds after an event at tick 100, with 5208 a tick, is tick 103.
				_position.playTime = endTime;
				_position.playTick = (endTime - _position.lastEventTime) / _psecPerTick + _position.lastEventTick;
				if (looped)
					rebaseSubtrackTimes();
			}
			return;
		}

		if (!info.skip) {
			if (info.event < 0x80) {
				warning("Bad command or running status %02X", info.event);
				for (uint8 i = 0; i < AUDIO_MIDIPARSER_MAXIMUM_SUBTRACKS; ++i)
					_position.stopTracking(i);
				return;
			}
			if (info.command() == 0x8) {
				activeNote(info.channel(), info.param1, false);
			} else if (info.command() == 0x9) {
				if (info.length) {
					// For a note that ends inside this period the result is below zero and wraps
					// to a value with the high bit set, for example 10000 + 5208 - 20000.
					// hangingNote turns that into 1, and the note ends in the next call.
					const uint32 left = eventTime + info.length * _psecPerTick - endTime;
					// A note no slot takes sounds until all notes end, not for ever.
					if (!hangingNote(info.channel(), info.param1, left))
						activeNote(info.channel(), info.param1, true);
				} else {
					activeNote(info.channel(), info.param1, true);
				}
			}
			// The note was registered first because hangingNote may send a note-off for the same
			// note, which must reach the driver before the new note-on. On false the position is
			// not advanced, so a waiting system-exclusive message is tried again in the next call
			// and the music waits with it.
			if (!processEvent(info))
				return;
		}

		// Taken now, because parseNextEvent reuses the record.
		looped = looped || info.loop;
		if (_abortParse)
			return;

		// Must precede pickNextSubtrackEvent, which adds each new delta to the subtrack's
		// lastEventTick.
		advanceTo(info, eventTime, eventTick);

		if (_position.isTracking(info.subtrack))
			parseNextEvent(info);
		pickNextSubtrackEvent();
		if (_abortParse)
			return;
	}
}

// With fireEvents false nothing is sent for the event itself, but tempo changes and the end of the
// track still take effect.
bool MidiParser::processEvent(const ParsedMidiEvent &info, bool fireEvents) {
	if (info.event == 0xF0) {
		if (!fireEvents)
			return true;
		// The device is still busy with the previous message: this one waits.
		if (_sysExDelay)
			return false;
		uint32 length = info.length;
		// The driver gets the message without its closing 0xF7.
		if (length && info.data[length - 1] == 0xF7)
			--length;
		if (length > 0xFFFF) {
			warning("MidiParser: a system-exclusive message of %u bytes is too long to send", length);
			return true;
		}
		// The driver's delay is scaled to the microseconds that onTimer counts down: 40 becomes
		// 40000, which a period of 10000 uses up in four calls.
		if (_driver)
			_sysExDelay = _driver->sysExNoDelay(info.data, (uint16)length) * 1000;
		return true;
	}

	if (info.event == 0xFF) {
		const uint16 length = (uint16)MIN<uint32>(info.length, 0xFFFF);
		if (info.metaType == 0x2F) {
			_position.stopTracking(info.subtrack);
			if (_position.isTracking())
				return true;
			// A loop that cannot jump (its start lies past the end) ends as an unlooped track.
			if (_loopStartTick != kNotSet && _loopEndTick == 0) {
				// A successful jump has already put all subtracks in their new places, so false
				// makes onTimer leave without advancing them.
				if (jumpToTick(_loopStartTick, false, true, false))
					return false;
			} else if (_autoLoop) {
				if (jumpToTick(0, false, true, false))
					return false;
			}
			// Nothing counts the notes the parser was to end down any more: they end now.
			endHangingNotes();
			// No subtrack is left, so isPlaying is false and stopPlaying skips allNotesOff; that
			// is why the counted notes are ended separately.
			stopPlaying();
			if (fireEvents)
				sendMetaEventToDriver(info.metaType, info.data, length);
			return false;
		}
		// The bytes 07 A1 20 give 500000 microseconds a quarter note. A shorter event leaves the
		// tempo alone.
		if (info.metaType == 0x51 && info.length >= 3)
			setTempo(info.data[0] << 16 | info.data[1] << 8 | info.data[2]);
		if (fireEvents)
			sendMetaEventToDriver(info.metaType, info.data, length);
		return true;
	}

	// A data byte where a status belongs (a broken track met while seeking) goes nowhere.
	if (fireEvents && info.event >= 0x80)
		sendToDriver(info.event | (info.param1 << 8) | (info.param2 << 16));
	return true;
}

void MidiParser::endHangingNotes() {
	for (HangingNote &h : _hangingNotes) {
		if (h.timeLeft) {
			sendToDriver(0x80 | h.channel, h.note, 0);
			h.timeLeft = 0;
		}
	}
	_hangingNotesCount = 0;
}

// Without a driver the note records stay as they are.
void MidiParser::allNotesOff() {
	if (!_driver)
		return;
	for (int note = 0; note < 128; ++note) {
		for (int channel = 0; channel < 16; ++channel) {
			if (_activeNotes[note] & (1 << channel))
				sendToDriver(0x80 | channel, note, 0);
		}
	}
	endHangingNotes();
	if (!_disableAllNotesOffMidiEvents)
		_driver->stopAllNotes(_sendSustainOffOnNotesOff);
	memset(_activeNotes, 0, sizeof(_activeNotes));
}

void MidiParser::resetTracking() {
	_position.clear();
}

// Sets only playPos, so setTrack and jumpToTick call resetTracking first to start ticks, times and
// running status from zero. A subtrack without data stays stopped.
void MidiParser::restartSubtracks() {
	const uint8 count = activeSubtracks();
	for (uint8 i = 0; i < count; ++i) {
		_position.subtracks[i].playPos = _tracks[_activeTrack][i];
		if (_position.subtracks[i].playPos)
			parseNextEvent(_nextSubtrackEvents[i]);
	}
	pickNextSubtrackEvent();
}

// Choosing the track that already plays succeeds without restarting it.
bool MidiParser::setTrack(int track) {
	if (track < 0 || track >= _numTracks)
		return false;
	if (track == _activeTrack && isPlaying())
		return true;

	// The notes are dealt with before resetTracking, since both branches depend on the old
	// position.
	if (_smartJump)
		hangAllActiveNotes();
	else if (isPlaying())
		allNotesOff();

	resetTracking();
	_pause = false;
	memset(_activeNotes, 0, sizeof(_activeNotes));
	if (_disableAutoStartPlayback)
		_doParse = false;
	clearEvents();
	// _activeTrack still holds the previous track during this call.
	onTrackStart((uint8)track);
	_activeTrack = (byte)track;
	restartSubtracks();
	return true;
}

// Replays the track from its start up to the tick. Events before the tick are processed and those
// at the tick are left for onTimer: a jump to 480 processes an event at 479 but not one at 480. If
// the track ends sooner, the old position returns and the answer is false.
bool MidiParser::jumpToTick(uint32 tick, bool fireEvents, bool stopNotes, bool dontSendNoteOn) {
	if (!activeTrackValid() || _pause)
		return false;
	assert(!_jumpingToTick);
	_jumpingToTick = true;

	const Tracker savedPosition = _position;
	ParsedMidiEvent savedEvents[AUDIO_MIDIPARSER_MAXIMUM_SUBTRACKS];
	memcpy(savedEvents, _nextSubtrackEvents, sizeof(savedEvents));
	ParsedMidiEvent *const savedNext = _nextEvent;

	auto restore = [&]() {
		_position = savedPosition;
		memcpy(_nextSubtrackEvents, savedEvents, sizeof(savedEvents));
		_nextEvent = savedNext;
	};

	resetTracking();
	restartSubtracks();

	if (tick > 0) {
		for (;;) {
			if (!_position.isTracking()) {
				// The track ends before the tick.
				restore();
				_jumpingToTick = false;
				return false;
			}
			ParsedMidiEvent &info = *_nextEvent;
			uint32 eventTick;
			const uint32 eventTime = dueTime(info, &eventTick);
			if (eventTick >= tick)
				break;

			// The end is handled here because processEvent might loop the track by calling
			// jumpToTick again, which the assertion above forbids.
			if (info.isEndOfTrack()) {
				_position.stopTracking(info.subtrack);
			} else if (info.command() == 0x9) {
				if (!dontSendNoteOn)
					processEvent(info, fireEvents);
			} else {
				processEvent(info, fireEvents);
			}

			advanceTo(info, eventTime, eventTick);
			if (_position.isTracking(info.subtrack))
				parseNextEvent(info);
			pickNextSubtrackEvent();
		}
		// playTime stands at the last event before the tick, so the remaining ticks are added:
		// from 470 to 480 that is 10 * 5208 = 52080.
		_position.playTime += (tick - _position.lastEventTick) * _psecPerTick;
		_position.playTick = tick;
	}

	// Comes after the seek, so a jump that fails does not end the sounding notes.
	if (stopNotes) {
		// When the jump comes from the end of the track, no subtrack of the old position plays and
		// there are no note-offs to look ahead for.
		if (!_smartJump || !savedPosition.isTracking()) {
			allNotesOff();
		} else {
			// The old position knows which note-offs are to come.
			const Tracker newPosition = _position;
			ParsedMidiEvent newEvents[AUDIO_MIDIPARSER_MAXIMUM_SUBTRACKS];
			memcpy(newEvents, _nextSubtrackEvents, sizeof(newEvents));
			ParsedMidiEvent *const newNext = _nextEvent;
			restore();
			hangAllActiveNotes();
			_position = newPosition;
			memcpy(_nextSubtrackEvents, newEvents, sizeof(newEvents));
			_nextEvent = newNext;
		}
	}

	_abortParse = true;
	_jumpingToTick = false;
	return true;
}

// The data pointers are dropped because the data is the caller's and may be freed afterwards. With
// no tracks loaded the call does nothing, and a loop section set before loading stays.
void MidiParser::unloadMusic() {
	if (!_numTracks)
		return;
	stopPlaying();
	_numTracks = 0;
	_activeTrack = 255;
	_abortParse = true;
	memset(_tracks, 0, sizeof(_tracks));
	memset(_trackEnds, 0, sizeof(_trackEnds));
	memset(_numSubtracks, 1, sizeof(_numSubtracks));
	clearEvents();
	clearLoopSection();

	if (_centerPitchWheelOnUnload && _driver) {
		// The two data bytes make 0x40 << 7 = 8192, the middle of the pitch wheel's range of 0 to
		// 16383.
		for (int channel = 0; channel < 16; ++channel)
			sendToDriver(0xE0 | channel, 0x00, 0x40);
	}
}

// A track that is already in place, such as one selected with auto start disabled, goes on from
// its position; a stopped one starts from the beginning.
bool MidiParser::startPlaying() {
	if (!activeTrackValid() || _pause)
		return false;
	if (!_position.isTracking()) {
		clearEvents();
		restartSubtracks();
	}
	_doParse = true;
	return true;
}

// isPlaying needs the position, so the notes are ended before it is cleared. The selected track is
// kept for startPlaying.
void MidiParser::stopPlaying() {
	if (isPlaying())
		allNotesOff();
	resetTracking();
	_pause = false;
}

// The position stays and isPlaying remains true. Notes ended here do not sound again on resuming;
// the next note-on does.
void MidiParser::pausePlaying() {
	if (isPlaying() && !_pause) {
		_pause = true;
		allNotesOff();
	}
}

void MidiParser::resumePlaying() {
	_pause = false;
}

// A refused section leaves the previous one in force.
void MidiParser::setLoopSection(uint32 startTick, uint32 endTick) {
	if (endTick != 0 && endTick <= startTick) {
		warning("MidiParser::setLoopSection - Attempt to set loop end point before start point");
		return;
	}
	_loopStartTick = startTick;
	_loopEndTick = endTick;
}

void MidiParser::setLoopSectionMicroseconds(uint32 startMicroseconds, uint32 endMicroseconds) {
	if (endMicroseconds != 0 && endMicroseconds <= startMicroseconds) {
		warning("MidiParser::setLoopSectionMicroseconds - Attempt to set loop end point before start point");
		return;
	}
	// A start above 0 has no tick yet; onTimer fills it in when playback passes that time. An end
	// of 0 is stored as tick 0, which turns off onTimer's check and leaves the loop to the end of
	// the track in processEvent.
	_loopStartTick = startMicroseconds ? kNotSet : 0;
	_loopEndTick = endMicroseconds ? kNotSet : 0;
	_loopStartMicroseconds = startMicroseconds;
	_loopEndMicroseconds = endMicroseconds;
}

// With the start at kNotSet, the end of the track falls back to _autoLoop.
void MidiParser::clearLoopSection() {
	_loopStartTick = _loopEndTick = _loopStartMicroseconds = _loopEndMicroseconds = kNotSet;
}
