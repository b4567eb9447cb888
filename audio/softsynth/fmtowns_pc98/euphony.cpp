/*
 * Plays a song of six-byte records, turning those that fall due into MIDI bytes for the driver
 * chosen by each part's type. The timer drives it: timerCallback turns timer calls into pulses,
 * and each pulse advances the bar position, releases notes that have run out and then parses the
 * records now due. Sounding notes wait in _pendingEvents with the pulses they have left. The
 * control calls take the mixer's mutex because they change state the timer path works on, and init
 * has to succeed before a song is played.
 */
#include "audio/softsynth/fmtowns_pc98/euphony.h"

#include "common/textconsole.h"

#include <algorithm>

namespace {

// Ticks per beat by the high nibble of a time signature.
const int kTicksPerBeat[8] = {384, 192, 128, 96, 64, 48, 32, 24};

const uint32 kRecord = 6;

} // namespace

EuphonyPlayer::EuphonyPlayer(Audio::Mixer *mixer) : _mixer(mixer) {
	_eDriver = new EuphonyDriver(mixer, this);
	// One object under two names: it is deleted once, through _drivers, so init has to clear
	// _eDriver too when it drops this driver.
	_drivers[0] = _eDriver;
	_drivers[1] = new Type0Driver();
	_drivers[2] = nullptr;
	resetParts();
}

EuphonyPlayer::~EuphonyPlayer() {
	// The chip handle goes with the Euphony driver, so no timer calls this player afterwards.
	for (EuphonyBaseDriver *&d : _drivers) {
		delete d;
		d = nullptr;
	}
}

void EuphonyPlayer::resetParts() {
	// Parts 0-15 play through the Euphony driver on their own channels, 16-31 nowhere.
	for (int i = 0; i < 32; ++i) {
		_partConfig_enable[i] = 0xFF;
		_partConfig_type[i] = i < 16 ? 0xFF : 0;
		_partConfig_ordr[i] = (uint8)(i & 15);
		_partConfig_volume[i] = _partConfig_transpose[i] = 0;
	}
}

bool EuphonyPlayer::init() {
	for (int i = 0; i < 3; ++i) {
		if (_drivers[i] && !_drivers[i]->init()) {
			warning("EuphonyPlayer:: Driver initialization failed: %d", i);
			if (i == 0)
				_eDriver = nullptr;
			delete _drivers[i];
			_drivers[i] = nullptr;
		}
	}
	if (!_drivers[0] || !_drivers[1])
		return false;
	Common::StackLock lock(_mixer->mutex());
	_pendingEvents.clear();
	// reset takes the mutex that init already holds, so the mutex must let the same thread in
	// twice.
	reset();
	return true;
}

void EuphonyPlayer::reset() {
	Common::StackLock lock(_mixer->mutex());
	_eDriver->reset();
	TownsAudioInterface *chip = _eDriver->chip();
	chip->callback(21, 255, 1);
	chip->callback(21, 0, 1);
	chip->callback(22, 255, 221);

	resetParts();
	_pendingEvents.clear();

	// Four beats of 96 ticks: the low nibble plus one is the beats in a bar, the high nibble picks
	// the ticks per beat.
	_defaultBarLength = _barLength = 0x33;
	_playerUpdatesLeft = 0;
	_updatesPerPulseRemainder = 0;
	_barCounter = 0;
	_tickCounter = 0;
	_parseToBar = 0;
	_updatesPerPulse = 16;
	_defaultTempo = _trackTempo = 90;
	_loop = _playing = _endOfTrack = _suspendParsing = false;
	// resetTempo works from _trackTempo, and resetAllControls from the channels and types that
	// resetParts restored, so both come last.
	resetTempo();
	resetAllControls();
}

int EuphonyPlayer::startTrack(const uint8 *data, int trackSize, int barLen) {
	Common::StackLock lock(_mixer->mutex());
	if (_playing)
		return 2;
	// The data are not copied, so the caller's buffer must outlive playback.
	_musicStart = data;
	_musicPos = 0;
	// Cutting the size to whole records, such as 100 bytes to 96, keeps all six bytes of a record
	// within the data. A null or empty track gets size 0, which updateParser ends on the first
	// pulse, even when looping.
	_musicTrackSize = data && trackSize > 0 ? (uint32)trackSize - (uint32)trackSize % kRecord : 0;
	_barCounter = _parseToBar = _tickCounter = 0;
	_endOfTrack = false;
	_playing = true;
	_defaultBarLength = _barLength = (uint8)barLen;
	return 0;
}

void EuphonyPlayer::stop() {
	Common::StackLock lock(_mixer->mutex());
	if (!_playing)
		return;
	_playerUpdatesLeft = 0;
	_playing = false;
	_endOfTrack = false;
	sendPendingEventsOff();
	resetAllControls();
}

namespace {

// A setting is taken as the byte it is stored in, so 0xFF is -1.
bool inRange(int v, int lo, int hi) {
	const int b = (int8)(uint8)v;
	return b >= lo && b <= hi;
}

bool isPart(int part) {
	return part >= 0 && part <= 31;
}

} // namespace

int EuphonyPlayer::setPartEnable(int part, int enable) {
	Common::StackLock lock(_mixer->mutex());
	// Song data enables a part with 1 or with 0xFF.
	const uint8 b = (uint8)enable;
	if (!isPart(part) || !(b == 0 || b == 1 || b == 0xFF))
		return 3;
	_partConfig_enable[part] = b;
	return 0;
}

int EuphonyPlayer::setPartType(int part, int type) {
	Common::StackLock lock(_mixer->mutex());
	if (!isPart(part) || !inRange(type, -1, 7))
		return 3;
	_partConfig_type[part] = (uint8)type;
	return 0;
}

int EuphonyPlayer::setPartChannel(int part, int channel) {
	Common::StackLock lock(_mixer->mutex());
	if (!isPart(part) || !inRange(channel, -1, 15))
		return 3;
	_partConfig_ordr[part] = (uint8)channel;
	return 0;
}

int EuphonyPlayer::setPartVolume(int part, int volume) {
	Common::StackLock lock(_mixer->mutex());
	if (!isPart(part) || !inRange(volume, -40, 40))
		return 3;
	_partConfig_volume[part] = (int8)volume;
	return 0;
}

int EuphonyPlayer::setPartTranspose(int part, int trans) {
	Common::StackLock lock(_mixer->mutex());
	if (!isPart(part) || !inRange(trans, -40, 40))
		return 3;
	_partConfig_transpose[part] = (int8)trans;
	return 0;
}

int EuphonyPlayer::setTempo(int tempo) {
	Common::StackLock lock(_mixer->mutex());
	if (tempo > 250)
		return 3;
	_defaultTempo = _trackTempo = tempo;
	resetTempo();
	return 0;
}

void EuphonyPlayer::setLooping(bool loop) {
	Common::StackLock lock(_mixer->mutex());
	_loop = loop;
}

void EuphonyPlayer::resume() {
	Common::StackLock lock(_mixer->mutex());
	_suspendParsing = false;
}

bool EuphonyPlayer::isPlaying() const {
	Common::StackLock lock(_mixer->mutex());
	return _playing;
}

// Splits a tempo into a timer setting and sixteenths of a pulse per timer call. Doubling or
// halving both together keeps the pace while holding the setting in range. Tempo 90 gives 289 and
// 16, one pulse a call; tempo 0 gives 1158, halved twice to 289 and 4, one pulse every fourth
// call; tempo 250 gives 124, doubled to 248 and 32, two pulses a call.
void EuphonyPlayer::resetTempo() {
	// Song data can ask for more than setTempo accepts, and setTempo lets negative values through;
	// the clamp also keeps the divisor at 30 or above.
	const int t = std::max(0, std::min(_trackTempo, 500));
	int v = 34750 / (t + 30);
	_updatesPerPulse = 16;
	if (v <= 125) {
		_updatesPerPulse = 32;
		v <<= 1;
	}
	while (v >= 384) {
		v >>= 1;
		_updatesPerPulse >>= 1;
	}
	_timerSetting = v;
	_eDriver->chip()->callback(21, 255, 2 - v);
}

void EuphonyPlayer::timerCallback(int timerId) {
	if (timerId != 0)
		return;
	updatePulseCounters();
	while (_playerUpdatesLeft) {
		--_playerUpdatesLeft;
		// With bar length 0x33 the counter runs from 0 to 383, and the next pulse starts a new bar
		// at 0.
		if (++_tickCounter > ((_barLength & 15) + 1) * kTicksPerBeat[(_barLength >> 4) & 7] - 1) {
			++_barCounter;
			_tickCounter = 0;
		}
		if (!_playing)
			continue;
		// Releases come before new events, so a note ending on this pulse is off before the same
		// note can start again.
		updateHangingNotes();
		updateParser();
		// The track's end alone does not stop playback: notes still sounding run out their lengths
		// first.
		if (_endOfTrack && _pendingEvents.empty() && _playing) {
			_playerUpdatesLeft = 0;
			_playing = false;
			_endOfTrack = false;
			sendPendingEventsOff();
			resetAllControls();
		}
	}
}

void EuphonyPlayer::updatePulseCounters() {
	_updatesPerPulseRemainder += _updatesPerPulse;
	const int pulses = _updatesPerPulseRemainder >> 4;
	_updatesPerPulseRemainder &= 15;
	// While parsing is suspended no pulses are added, so the bar position stands still and
	// sounding notes are held until resume.
	if (_playing && !_suspendParsing)
		_playerUpdatesLeft += pulses;
}

void EuphonyPlayer::sendByte(uint8 type, uint8 command) {
	// Types 0xF0-0xFF go to the Euphony driver, 0x00-0x0F to the silent one, others nowhere.
	const int slot = ((type >> 4) + 1) & 3;
	// Slot 2 holds no driver and slot 3 does not exist, so bytes for either are dropped.
	EuphonyBaseDriver *d = slot < 3 ? _drivers[slot] : nullptr;
	if (d)
		d->send(command);
}

void EuphonyPlayer::updateHangingNotes() {
	for (std::list<HangingNote>::iterator i = _pendingEvents.begin(); i != _pendingEvents.end();) {
		// Lengths are at least 1 when queued, so this reaches 0 exactly; a length of 1 ends on the
		// pulse after the note began.
		if (--i->len) {
			++i;
			continue;
		}
		// A release velocity turns the status into a note off, 0x93 into 0x83. Without one the
		// note on status is sent again with velocity 0, which MIDI takes as a note off.
		sendByte(i->type, i->velo ? (uint8)(i->status & 0x8F) : i->status);
		sendByte(i->type, i->note);
		sendByte(i->type, i->velo);
		i = _pendingEvents.erase(i);
	}
}

void EuphonyPlayer::sendPendingEventsOff() {
	for (const HangingNote &e : _pendingEvents) {
		sendByte(e.type, e.velo ? (uint8)(e.status & 0x8F) : e.status);
		sendByte(e.type, e.note);
		sendByte(e.type, e.velo);
	}
	_pendingEvents.clear();
}

// Moves to the next record, or rewinds to the first and returns false when there is none. Pointers
// taken from at() before the call still point to the old record.
bool EuphonyPlayer::proceedToNextEvent() {
	_musicPos += kRecord;
	if (_musicPos < _musicTrackSize)
		return true;
	_musicPos = 0;
	return false;
}

// Handles every record due at the current bar and tick in one pulse, and leaves the first one that
// is not due for a later pulse.
void EuphonyPlayer::updateParser() {
	while (_playing && !_suspendParsing) {
		if (!_musicTrackSize) {
			_endOfTrack = true;
			sendPendingEventsOff();
			return;
		}
		const uint8 status = at()[0];
		if (status == 0xF7 || status == 0xFF) {
			if (!proceedToNextEvent()) {
				endOfData();
				return;
			}
			continue;
		}
		// A status below 0x90 is no event, so the track ends here and its notes are released at
		// once, whether or not it loops.
		if (status < 0x90) {
			_endOfTrack = true;
			sendPendingEventsOff();
			return;
		}
		// Position within the bar, seven bits in the low byte: bytes 0x40 and 1 give 128 + 64 =
		// 192.
		const int tick = (at()[3] << 7) | (at()[2] & 0x7F);
		if (_barCounter < _parseToBar || (_barCounter == _parseToBar && _tickCounter < tick))
			return;

		if (status == 0xFD) {
			_suspendParsing = true;
			return;
		}
		// parseEvent returns true when the track ran out inside an event; otherwise the step past
		// the event's last record happens here.
		if (status == 0xFE || parseEvent() || !proceedToNextEvent()) {
			endOfData();
			return;
		}
	}
}

void EuphonyPlayer::endOfData() {
	if (!_loop) {
		_endOfTrack = true;
		return;
	}
	_musicPos = 0;
	_endOfTrack = false;
	_tickCounter = _barCounter = _parseToBar = 0;
	// Bar records may have changed the length. Tempo and part settings changed by the song carry
	// over into the next pass.
	_barLength = _defaultBarLength;
	// The song starts again with the next pulse, so a song all at one tick cannot hold the
	// parser in one pulse for ever.
}

// A note pushed past either end of the MIDI range comes back by an octave: 120 up 10 gives 118,
// and 5 down 10 gives 7.
uint8 EuphonyPlayer::applyTranspose(uint8 part, uint8 note) const {
	const int t = _partConfig_transpose[part];
	if (!t)
		return note;
	int n = (note & 0x7F) + t;
	if (n > 127)
		n -= 12;
	else if (n < 0)
		n += 12;
	return (uint8)n;
}

bool EuphonyPlayer::parseEvent() {
	const uint8 *e = at();
	const uint8 status = e[0];
	if (status >= 0xF0) {
		// Statuses share a case in pairs: 0xF0 gives 7, 0xF2 gives 8, 0xF8 gives 11 and 0xFC gives
		// 13.
		switch (((status - 0xF0) >> 1) + 7) {
			case 7:
				eventSysex();
				break;
			case 8:
				// Later records count their ticks from the next bar, so they wait until
				// timerCallback's bar counter gets there.
				++_parseToBar;
				_barLength = e[1];
				break;
			case 11:
				_trackTempo = (e[5] << 7) | (e[4] & 0x7F);
				resetTempo();
				break;
			case 13: {
				const uint8 part = e[1];
				if (part < 32 && _partConfig_enable[part]) {
					if (e[4] == 1)
						_partConfig_type[part] = e[5];
					else if (e[4] == 2)
						_partConfig_ordr[part] = e[5];
				}
				break;
			}
			default:
				break;
		}
		return false;
	}

	const uint8 part = e[1];
	const bool enabled = part < 32 && _partConfig_enable[part];
	if (!enabled) {
		// A note's duration record goes with it.
		if ((status & 0xF0) == 0x90)
			return !proceedToNextEvent();
		return false;
	}
	switch (status & 0xF0) {
		case 0x90:
			return eventNoteOn();
		case 0xA0:
			eventChannel(3, true);
			break;
		case 0xB0:
		case 0xE0:
			eventChannel(3, false);
			break;
		case 0xC0:
		case 0xD0:
			eventChannel(2, false);
			break;
		default:
			break;
	}
	return false;
}

namespace {

// A channel of 16 or more, such as 0xFF, leaves the song's own channel in place; channel 5 turns
// 0x93 into 0x95.
uint8 remap(uint8 status, uint8 channel) {
	return channel < 16 ? (uint8)((status & 0xF0) | channel) : status;
}

} // namespace

void EuphonyPlayer::eventChannel(int bytes, bool transposeByte4) {
	const uint8 *e = at();
	const uint8 part = e[1];
	const uint8 type = _partConfig_type[part];
	sendByte(type, remap(e[0], _partConfig_ordr[part]));
	sendByte(type, transposeByte4 ? applyTranspose(part, e[4]) : e[4]);
	if (bytes == 3)
		sendByte(type, e[5]);
}

bool EuphonyPlayer::eventNoteOn() {
	const uint8 *e = at();
	const uint8 part = e[1];
	const uint8 type = _partConfig_type[part];
	const uint8 status = remap(e[0], _partConfig_ordr[part]);
	const uint8 note = applyTranspose(part, e[4]);
	// The floor of 1 matters: a part volume that brought the velocity down to 0 would turn the
	// note on into a note off.
	const int velo = std::max(1, std::min(127, (e[5] & 0x7F) + _partConfig_volume[part]));
	sendByte(type, status);
	sendByte(type, note);
	sendByte(type, (uint8)velo);

	if (!proceedToNextEvent())
		return true;
	const uint8 *d = at();
	if (d[0] == 0xFD || d[0] == 0xFE)
		return true;
	// The length comes in nibbles, lowest first: 8 then 1 gives 24 pulses. The cast keeps only the
	// low four bits of the fourth.
	uint16 len = (uint16)((d[1] & 0x0F) | (d[2] & 0x0F) << 4 | (d[3] & 0x0F) << 8 | d[4] << 12);
	if (!len)
		len = 1;
	// The note off names the note that was sent, so a transposed note is released too.
	_pendingEvents.push_front({status, type, note, d[5], len});
	return false;
}

void EuphonyPlayer::eventSysex() {
	const uint8 type = _partConfig_type[at()[1] & 31];
	sendByte(type, 0xF0);
	// The data follow in whole records; the last byte has bit 7 set. The track's end stops it.
	while (_musicPos + kRecord < _musicTrackSize) {
		// Stops on the record with the closing byte, or on the track's last, and leaves the step
		// past it to updateParser.
		_musicPos += kRecord;
		for (uint32 i = 0; i < kRecord; ++i) {
			const uint8 b = at()[i];
			// 0xFF is filler and is skipped before the bit 7 test, which would otherwise take it
			// for the closing byte.
			if (b == 0xFF)
				continue;
			sendByte(type, b);
			if (b & 0x80)
				return;
		}
	}
}

void EuphonyPlayer::resetAllControls() {
	for (int part = 0; part < 32; ++part) {
		const uint8 ch = _partConfig_ordr[part];
		for (int c = 0; c < 16; ++c) {
			// A part with a channel of its own resets just that one. Otherwise remap lets through
			// whatever channel the song names, so all sixteen are reset.
			if (ch < 16 && c != ch)
				continue;
			const uint8 status = (uint8)(0xB0 | c);
			const uint8 type = _partConfig_type[part];
			const uint8 msgs[3][2] = {{64, 0}, {123, 0}, {121, 64}};
			for (const auto &m : msgs) {
				sendByte(type, status);
				sendByte(type, m[0]);
				sendByte(type, m[1]);
			}
		}
	}
}
