// One playing sound: its parser, its parts and its own settings.

#include "common/debug.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/imuse/imuse_internal.h"
#include "engines/quarn/imuse/midiparser_ro.h"

#include <cstring>
#include <utility>

namespace Quarn {

namespace {

// Runs one sound from start to stop. startSound() picks a parser for the data and makes this
// player its driver, so events come back through send(), sysEx() and metaEvent(), which create
// parts on demand and pass changes to them. onTimer() drives it all: faders first, then the loop
// check, then the parser. The player's settings are pushed to the parts whenever they change. An
// event or a finished fade can end the sound in the middle of a call, so _active has to be tested
// again afterwards. _data must outlive the parser's use of it.
const uint32 kDebugIMuse = 6;
const int kTicksPerBeat = 480;

} // namespace

// One bit per channel for each note, filled only while scanning. The table is shared by all
// players and holds good only from the memset in scan() to the end of playActiveNotes().
uint16 Player::_activeNotes[128];

Player::~Player() {
	delete _parser;
}

bool Player::startSound(int sound, MidiDriver *midi) {
	const SoundData data(*_se, sound);
	if (!_se->findStartOfSound(data, sound, 3))
		error("Player::startSound(): Couldn't find start of sound %d", sound);

	_isMT32 = _se->soundIsMT32(sound);
	_isMIDI = _se->soundIsMidi(sound);
	_hasPercussion = _se->soundHasPercussion(sound);
	_active = true;
	// Drops the list without detaching its parts, so a player being restarted must have gone
	// through uninitParts() before.
	_parts = nullptr;
	_midi = midi;
	_id = sound;

	_priority = _se->samnmaxRules() ? 64 : 128;
	_volume = 127;
	_volChan = 0xFFFF;
	_volumeEff = (byte)((_volume + 1) * _se->channelVolume(0xFFFF) >> 7);
	_pan = 0;
	_transpose = 0;
	_detune = 0;

	uint32 left = 0;
	const byte *mdhd = _se->findStartOfSound(data, sound, 4, &left);
	// The header's settings replace the defaults only if it is long enough, its second four-byte
	// field is not zero, and at least one of priority, volume and speed is set.
	if (mdhd && left >= 16 && READ_BE_UINT32(mdhd + 4) && (mdhd[10] || mdhd[11] || mdhd[15])) {
		_priority = mdhd[10];
		_volume = mdhd[11];
		_pan = (int8)mdhd[12];
		_transpose = (int8)mdhd[13];
		_detune = mdhd[14];
		setSpeed(mdhd[15]);
	}

	_hook = HookData();
	for (ParameterFader &f : _faders)
		f.init();

	if (startSeqSound(sound, true) != 0) {
		_active = false;
		_midi = nullptr;
		// The parser lets go of the music before the bytes are freed. The parser object itself is
		// kept for the next sound of the same type.
		if (_parser)
			_parser->unloadMusic();
		_data = SoundData();
		return false;
	}
	debugChannel(kDebugIMuse, "Starting music %d", sound);
	return true;
}

// Loads the sound into a parser and returns 0, or -1 on failure. With resetVars false, the track,
// loop and speed already in the player are kept and applied to the new parser.
int Player::startSeqSound(int sound, bool resetVars) {
	if (resetVars) {
		_loopToBeat = 1;
		_loopFromBeat = 1;
		_trackIndex = 0;
		_loopCounter = 0;
		_loopToTick = 0;
		_loopFromTick = 0;
	}
	SoundData data(*_se, sound);
	uint32 left = 0;
	const byte *ptr = _se->findStartOfSound(data, sound, 3, &left);
	if (!ptr)
		return -1;

	// Decided by the first bytes: "RO" gives 1, "FORM" gives 2 for XMIDI, and anything else is
	// taken as a standard MIDI file.
	int type = 3;
	if (left >= 2 && ptr[0] == 'R' && ptr[1] == 'O')
		type = 1;
	else if (left >= 4 && !memcmp(ptr, "FORM", 4))
		type = 2;
	if (_parser && _parserType != type) {
		delete _parser;
		_parser = nullptr;
	}
	if (!_parser) {
		// Source 255, which as a signed source is none: events arrive through plain send.
		if (type == 1)
			_parser = new MidiParser_RO(-1);
		else if (type == 2)
			_parser = MidiParser::createParser_XMIDI(MidiParser::defaultXMidiCallback, nullptr, -1);
		else
			_parser = MidiParser::createParser_SMF(-1);
		_parserType = type;
	}
	_parser->setMidiDriver(this);
	_parser->property(MidiParser::kPropertySmartJump, 1);
	// ptr points into data, so moving data into _data must keep the buffer at the same address.
	const bool loaded = _parser->loadMusic(ptr, left);
	// The parser reads these bytes now; the ones it read before may go.
	_data = std::move(data);
	if (!loaded) {
		_parser->unloadMusic();
		return -1;
	}
	_parser->setTrack(_trackIndex);

	byte speed = _speed;
	if (resetVars) {
		// The neutral speed for each rule set: setSpeed() shifts by 6 or 7, so 64 or 128 leaves
		// the tempo as it is.
		speed = _se->samnmaxRules() ? 64 : 128;
		uint32 mleft = 0;
		const byte *mdhd = _se->findStartOfSound(_data, sound, 4, &mleft);
		if (mdhd && mleft >= 16 && READ_BE_UINT32(mdhd + 4) && mdhd[15])
			speed = mdhd[15];
	}
	setSpeed(speed);
	return 0;
}

void Player::uninitParts() {
	// Each uninit() moves _parts on to the next part. That needs the part's _player to be set,
	// since uninit() returns early without one, and getPart() sets it before linking.
	while (_parts)
		_parts->uninit();
	if (_se->dynamicChannels() && _midi)
		_se->reassignChannels(_midi);
}

// Order matters: the parser is unloaded before its bytes go, and the parts are detached while
// _midi is still set, as the reassignment needs it. Triggers come last, when the player already
// reads as idle, with the id kept in a local.
void Player::clear() {
	if (!_active)
		return;
	debugChannel(kDebugIMuse, "Stopping music %d", _id);
	if (_parser) {
		_parser->unloadMusic();
		_parser->setMidiDriver(nullptr);
	}
	_data = SoundData();
	uninitParts();
	const int id = _id;
	_active = false;
	_midi = nullptr;
	_id = 0;
	_noteOffset = 0;
	_speed = _se->samnmaxRules() ? 64 : 128;
	_se->processTriggers(id);
}

void Player::removeParts() {
	uninitParts();
}

Part *Player::getActivePart(byte chan) {
	for (Part *p = _parts; p; p = p->_next)
		if (p->_chan == chan)
			return p;
	return nullptr;
}

// Returns the channel's part, allocating one at the player's priority if there is none. It can
// return null, so callers have to check.
Part *Player::getPart(byte chan) {
	Part *part = getActivePart(chan);
	if (part)
		return part;
	part = _se->allocatePart(_priority, _midi);
	if (!part) {
		debug(1, "No parts available");
		return nullptr;
	}
	part->_player = this;
	part->_next = _parts;
	part->_prev = nullptr;
	if (_parts)
		_parts->_prev = part;
	_parts = part;
	// Must come before setup(), which uses the channel number to recognise percussion.
	part->_chan = chan;
	part->setup(this);
	return part;
}

// The status is in the low byte and the parameters follow above it: 0x643C91 is command 9 on
// channel 1 with note 60 and velocity 100.
void Player::send(uint32 b) {
	const byte status = b & 0xFF;
	const byte chan = status & 15;
	byte param1 = (b >> 8) & 0xFF;
	const byte param2 = (b >> 16) & 0xFF;
	Part *part;

	switch (status >> 4) {
		case 0x8: {
			const int note = param1 + _noteOffset;
			// Notes pushed past the MIDI range do not exist.
			if (note < 0 || note >= 128)
				return;
			if (_scanning) {
				// While scanning, notes only set or clear a channel bit, whereas controllers and
				// programs still reach the parts. The parts thus hold the right state at the
				// target position.
				_activeNotes[note] &= ~(1 << chan);
				return;
			}
			part = getPart(chan);
			if (part)
				part->noteOff((byte)note);
			return;
		}
		case 0x9: {
			const int note = param1 + _noteOffset;
			if (note < 0 || note >= 128)
				return;
			if (_scanning) {
				_activeNotes[note] |= (1 << chan);
				return;
			}
			byte velocity = param2;
			// Compresses the velocity for devices that are not an MT-32: 100 becomes 75 + 32 = 107
			// and 127 stays 127, so the mask cuts nothing off within the MIDI range.
			if (_isMT32 && !_se->isNativeMT32())
				velocity = (byte)((((velocity * 3) >> 2) + 32) & 127);
			part = getPart(chan);
			if (part)
				part->noteOn((byte)note, velocity);
			return;
		}
		case 0xB:
			// All notes off must not allocate a part just to silence it, so controller 123 only
			// looks for an existing one.
			part = param1 == 123 ? getActivePart(chan) : getPart(chan);
			if (!part)
				return;
			switch (param1) {
				// Accepted and ignored; without these cases they would end in the error below.
				case 0:
				case 116:
				case 117:
					break;
				case 1:
					part->setModWheel(param2);
					break;
				case 7:
					part->setVolume(param2);
					break;
				case 10:
					part->setPan(param2 - 0x40);
					break;
				case 16:
					part->setPitchBendFactor(param2);
					break;
				case 17:
					// Controller 17 has two meanings: polyphony under samnmaxRules(), otherwise a
					// detune centred on 64.
					if (_se->samnmaxRules())
						part->setPolyphony(param2);
					else
						part->setDetune(param2 - 0x40);
					break;
				case 18:
					part->setPri(_se->samnmaxRules() ? (int8)param2 : (int8)(param2 - 0x40));
					// Part priority can decide who holds a channel, so a change calls for a new
					// distribution.
					if (_se->dynamicChannels())
						_se->reassignChannels(_midi);
					break;
				case 64:
					part->setPedal(param2 != 0);
					break;
				case 91:
					part->setEffectLevel(param2);
					break;
				case 93:
					part->setChorus(param2);
					break;
				case 123:
					part->allNotesOff();
					break;
				default:
					error("Player::send(): Invalid control change %d", param1);
			}
			return;
		case 0xC:
			part = getPart(chan);
			if (!part)
				return;
			// For MIDI sounds the number is a program; for others it selects one of the 32 global
			// instruments.
			if (_isMIDI) {
				if (param1 < 128)
					part->programChange(param1);
			} else if (param1 < 32) {
				part->loadGlobalInstrument(param1);
			}
			return;
		case 0xE:
			part = getPart(chan);
			// Joins two 7-bit halves and centres them: 0x40 and 0 give 0, while 127 and 127 give
			// 8191.
			if (part)
				part->pitchBend((int16)(((param2 << 7) | param1) - 0x2000));
			return;
		case 0xA:
		case 0xD:
		case 0xF:
			return;
		default:
			if (!_scanning)
				error("Player::send(): Invalid command %d", (status >> 4) << 4);
	}
}

// The first byte selects the handler: 0x7D goes to the engine's own callback, 0x41 holds a Roland
// instrument, and other codes are reported and dropped.
void Player::sysEx(const byte *p, uint16 len) {
	if (!len)
		return;
	const byte code = p[0];
	if (code == 0x7D) {
		if (len < 2 || len - 2 > 127)
			return;
		if (!_scanning) {
			Common::String text;
			for (int i = 1; i < len && i <= 19; ++i)
				text += Common::String::format(" %02X", p[i]);
			if (len > 20)
				text += "...";
			debugChannel(kDebugIMuse, "[%02d] SysEx:%s", _id, text.c_str());
		}
		// Called during a scan as well; only the log is held back then. The handler gets the
		// message without its first and last byte.
		if (_se->_sysexHandler)
			_se->_sysexHandler(this, p + 1, len - 2);
		return;
	}
	if (code == 0x41) {
		if (len < 2)
			return;
		if ((_isMIDI && _se->soundType() != kIMuseTypeAmiga) || _isMT32) {
			// The low four bits of the second byte name the channel, and a part is created for it
			// if needed.
			Part *part = getPart(p[1] & 15);
			if (part) {
				part->_instrument.roland(p, len);
				if (part->clearToTransmit())
					part->_instrument.send(part->_mc);
			}
		}
		return;
	}
	if (code == 0) {
		warning("Unknown SysEx manufacturer 0x00 0x%02X 0x%02X", len > 1 ? p[1] : 0, len > 2 ? p[2] : 0);
		return;
	}
	warning("Unknown SysEx manufacturer 0x%02X", code);
}

// Handles the message, then returns 20 if it is shorter than 25 bytes and 70 otherwise. That
// applies to MT-32 sounds outside a scan, for Roland messages and 0x7D messages whose second byte
// is 0; the rest return 0.
uint16 Player::sysExNoDelay(const byte *msg, uint16 length) {
	sysEx(msg, length);
	if (_isMT32 && !_scanning && length && (msg[0] == 0x41 || (msg[0] == 0x7D && length > 1 && msg[1] == 0)))
		return length < 25 ? 20 : 70;
	return 0;
}

// Type 0x2F is the MIDI end of track and stops the sound. It arrives from inside a parser call, so
// code running the parser must expect _midi to be null and _active false afterwards.
void Player::metaEvent(byte type, const byte * /*data*/, uint16 /*length*/) {
	if (type == 0x2F && _active)
		clear();
}

// The speed is stored even without a parser. With a base tempo of 4000, a shift of 7 and speed
// 160, the rate is 640000 >> 7 = 5000, and a tempoPercent() of 50 makes it 2500.
void Player::setSpeed(byte speed) {
	int shift = 7;
	if (_se->samnmaxRules()) {
		if (speed > 127)
			return;
		shift = 6;
	}
	_speed = speed;
	if (_parser && _midi)
		_parser->setTimerRate(((_midi->getBaseTempo() * speed) >> shift) * _se->tempoPercent() / 100);
}

void Player::setPriority(int pri) {
	_priority = (byte)pri;
	// Setting each part's own priority again makes it recompute the effective one from the new
	// player value. Volume, pan, detune and transpose are passed on in the same way.
	for (Part *p = _parts; p; p = p->_next)
		p->setPri(p->_pri);
	if (_se->dynamicChannels())
		_se->reassignChannels(_midi);
}

int Player::setVolume(byte vol) {
	if (vol > 127)
		return -1;
	_volume = vol;
	// Must be updated before the loop, since the parts read it. With vol 63 and a channel volume
	// of 100, 64 * 100 >> 7 = 50.
	_volumeEff = (byte)(((vol + 1) * _se->channelVolume(_volChan)) >> 7);
	for (Part *p = _parts; p; p = p->_next)
		p->setVolume(p->_vol);
	return 0;
}

void Player::setPan(int pan) {
	_pan = (int8)pan;
	for (Part *p = _parts; p; p = p->_next)
		p->setPan(p->_pan);
}

void Player::setDetune(int detune) {
	_detune = (int16)detune;
	for (Part *p = _parts; p; p = p->_next)
		p->setDetune(p->_detune);
}

// Moves a value outside -7..7 by whole octaves until it lies within: 14 becomes 2, 8 becomes -4
// and -8 becomes 4.
static int foldOctaves(int v) {
	if (v < -7)
		return 4 - ((4 - v) % 12);
	if (v > 7)
		return ((v + 4) % 12) - 4;
	return v;
}

// The limit of 24 applies to b as passed in. A relative change is then added and folded, so 5 plus
// 9 gives 14 and ends as 2. Returns -1 if refused.
int Player::setTranspose(byte relative, int b) {
	if (b > 24 || b < -24 || relative > 1)
		return -1;
	if (relative)
		b = foldOctaves(_transpose + b);
	_transpose = (int8)b;
	const int8 range = (_se->gameId() == GID_TENTACLE || _se->isNativeMT32()) ? 12 : 24;
	for (Part *p = _parts; p; p = p->_next)
		p->setTranspose(p->_transpose, -range, range);
	return 0;
}

bool Player::jump(uint track, uint beat, uint tick) {
	if (!_parser)
		return false;
	if (_parser->setTrack(track))
		_trackIndex = track;
	if (beat == 0)
		beat = 1;
	// Beats count from 1, so beat 3, tick 10 is 2 * 480 + 10 = 970.
	const uint32 pos = (beat - 1) * kTicksPerBeat + tick;
	if (!_parser->jumpToTick(pos, false, true, false))
		return false;
	// The jump may pass over the event that lifts the pedal, which would leave notes hanging.
	for (Part *p = _parts; p; p = p->_next)
		if (p->_pedal)
			p->setPedal(false);
	return true;
}

void Player::turnOffParts() {
	for (Part *p = _parts; p; p = p->_next)
		p->off(_se->dynamicChannels());
	if (_midi)
		_se->reassignChannels(_midi);
}

void Player::playActiveNotes() {
	for (int i = 0; i < 16; ++i) {
		Part *part = getPart(i);
		if (!part)
			continue;
		const uint16 mask = 1 << i;
		// The table records which notes sound but not how loud, so they restart at a fixed
		// velocity of 80.
		for (int n = 0; n < 128; ++n)
			if (_activeNotes[n] & mask)
				part->noteOn(n, 80);
	}
}

// Moves to a position as if the music had been played up to it: events are fired with notes only
// recorded, and those still held are struck at the end. Returns 0, or -1 on failure.
int Player::scan(uint totrack, uint tobeat, uint totick) {
	if (!_active || !_parser)
		return -1;
	turnOffParts();
	memset(_activeNotes, 0, sizeof(_activeNotes));
	_scanning = true;
	if ((int)totrack != _trackIndex) {
		// Runs the current track to its end, firing what it holds.
		_parser->jumpToTick(0xFFFFFFF, true, true, false);
	}
	_parser->setTrack(totrack);
	if (tobeat == 0)
		tobeat = 1;
	// Note-ons are fired too: while scanning they only mark _activeNotes.
	const bool done = _parser->jumpToTick((tobeat - 1) * kTicksPerBeat + totick, true, true, false);
	_scanning = false;
	// A fired event may have stopped the sound, which leaves nothing to resume.
	if (!done || !_active)
		return -1;
	// turnOffParts() may have released the channels, so they are handed out again before the held
	// notes are played.
	if (_midi)
		_se->reassignChannels(_midi);
	playActiveNotes();
	if ((int)totrack != _trackIndex) {
		_trackIndex = totrack;
		_loopCounter = 0;
	}
	return 0;
}

bool Player::setLoop(uint count, uint tobeat, uint totick, uint frombeat, uint fromtick) {
	// The loop end must lie at least two beats after the start as passed in: 1 to 3 is accepted, 1
	// to 2 is not.
	if (tobeat + 1 >= frombeat)
		return false;
	if (tobeat == 0)
		tobeat = 1;
	// Zero disables the loop check in onTimer() while the bounds change. The real count is written
	// last.
	_loopCounter = 0;
	_loopToBeat = tobeat;
	_loopToTick = totick;
	_loopFromBeat = frombeat;
	_loopFromTick = fromtick;
	_loopCounter = count;
	return true;
}

// The inverse of the sum in jump(): tick 970 is beat 3, and getTickInBeat() gives 10. Without a
// parser the result is 0, which is not a beat number.
int Player::getBeat() const {
	return _parser ? (int)(_parser->getTick() / kTicksPerBeat) + 1 : 0;
}

int Player::getTickInBeat() const {
	return _parser ? (int)(_parser->getTick() % kTicksPerBeat) : 0;
}

// Starts a gradual change of one setting over time steps. With no time the target applies at once,
// and parameter 127 cancels all faders.
int Player::addParameterFader(int param, int target, int time) {
	int start;
	switch (param) {
		case ParameterFader::pfVolume:
			if (!time) {
				setVolume((byte)target);
				return 0;
			}
			start = _volume;
			break;
		// Works on _detune, both here and in transitionParameters(), and not on _transpose.
		case ParameterFader::pfTranspose:
			if (!time) {
				setDetune(target);
				return 0;
			}
			start = _detune;
			break;
		case ParameterFader::pfSpeed:
			// A speed fade of no time would divide by it: the target applies at once.
			if (!time) {
				setSpeed((byte)target);
				return 0;
			}
			start = _speed;
			break;
		case 127:
			for (ParameterFader &f : _faders)
				f.init();
			return 0;
		default:
			debug(0, "Player::addParameterFader(%d, %d, %d): Unknown parameter", param, target, time);
			return 0;
	}

	// A fader already running for this parameter is taken over, so two never work on the same
	// setting. Otherwise a free slot, one with param 0, is used.
	ParameterFader *ptr = nullptr;
	ParameterFader *best = nullptr;
	for (ParameterFader &f : _faders) {
		if (f.param == param) {
			best = &f;
			break;
		}
		if (!f.param)
			ptr = &f;
	}
	if (!best)
		best = ptr;
	if (!best) {
		debug(0, "IMuse Player %d: Out of parameter faders", _id);
		return -1;
	}
	best->param = param;
	best->state = (int16)start;
	best->ttime = best->cntdwn = (uint16)time;
	// Splits the distance into a whole step and a remainder. From 100 to 0 in 30 steps gives incr
	// -3, ifrac 10 and dir -1: the remainder adds one extra unit on each third step, so 30 steps
	// make -90 - 10 = -100.
	const int d = target - start;
	best->dir = d < 0 ? -1 : 1;
	best->incr = (int16)(d / time);
	best->ifrac = (uint16)((d < 0 ? -d : d) % time);
	best->irem = 0;
	return 0;
}

bool Player::isFadingOut() const {
	for (const ParameterFader &f : _faders) {
		if (f.param == ParameterFader::pfVolume && f.ttime) {
			// Works out where the running volume fade will end from the steps left. At the start
			// of a fade from 100 to 0 in 30 steps this is 100 - 90 - 10 = 0.
			const int end = _volume + f.incr * f.cntdwn + f.dir * ((f.ifrac * f.cntdwn + f.irem) / f.ttime);
			return end == 0;
		}
	}
	return false;
}

// Turns timer calls into fader steps of 16667 units and carries the rest over: a base tempo of
// 40000 gives two steps and leaves 6666. It reads _midi, so the player must have a driver.
void Player::transitionParameters() {
	_faderTimer += _midi->getBaseTempo();
	while (_faderTimer > 16666) {
		_faderTimer -= 16667;
		for (ParameterFader &f : _faders) {
			if (!f.param)
				continue;
			f.irem += f.ifrac;
			int mod = f.incr;
			if (f.ttime && f.irem >= f.ttime) {
				f.irem -= f.ttime;
				mod += f.dir;
			}
			if (mod) {
				f.state += mod;
				switch (f.param) {
					case ParameterFader::pfVolume:
						if (f.state >= 0 && f.state <= 127) {
							setVolume((byte)f.state);
							// Reaching volume 0 stops the sound. clear() also drops _midi and the
							// parts, so the function must return and not go on with the other
							// faders.
							if (f.state == 0) {
								if (_active)
									clear();
								return;
							}
						}
						break;
					case ParameterFader::pfTranspose:
						if (f.state >= -9216 && f.state <= 9216) {
							_detune = f.state;
							for (Part *p = _parts; p; p = p->_next)
								p->setDetune(p->_detune);
						}
						break;
					case ParameterFader::pfSpeed:
						if (f.state >= 0 && f.state <= 127)
							setSpeed((byte)f.state);
						break;
					default:
						f.param = 0;
						break;
				}
			}
			// The last step frees the slot by setting param to 0, so a fader with time 30 makes
			// exactly 30 steps.
			if (f.cntdwn <= 1) {
				f.cntdwn = 0;
				f.param = 0;
			} else {
				--f.cntdwn;
			}
		}
	}
}

void Player::onTimer() {
	transitionParameters();
	// The fader step above may have just stopped the sound.
	if (!_active || !_parser)
		return;
	if (_loopCounter) {
		const uint32 tick = _parser->getTick();
		const int beat = (int)(tick / kTicksPerBeat) + 1;
		const int inBeat = (int)(tick % kTicksPerBeat);
		// Checked before the parser runs, so the jump happens before further events are played.
		// With _loopFromBeat 5 and tick 0 it triggers from tick 1920, once for each unit of
		// _loopCounter.
		if (beat > _loopFromBeat || (beat == _loopFromBeat && inBeat >= _loopFromTick)) {
			--_loopCounter;
			jump(_trackIndex, _loopToBeat, _loopToTick);
		}
	}
	_parser->onTimer();
}

int Player::getMusicTimer() const {
	if (!_parser || !_parser->getPPQN())
		return 0;
	// Counts two units per quarter note: at 480 ticks per quarter, tick 960 gives 4.
	return (int)(_parser->getTick() * 2 / _parser->getPPQN());
}

// Arms a hook that HookData::check() later compares. For the part classes, channel 16 sets all
// sixteen entries, and higher channels change nothing but still return 0.
int Player::setHook(byte cls, byte value, byte chan) {
	switch (cls) {
		case 0:
			// Keeps the previous jump id in reserve; repeating the current id does not push it
			// out.
			if (value != _hook.jump[0]) {
				_hook.jump[1] = _hook.jump[0];
				_hook.jump[0] = value;
			}
			return 0;
		case 1:
			_hook.transpose = value;
			return 0;
		case 2:
		case 3:
		case 4:
		case 5: {
			byte *table = cls == 2   ? _hook.partOnOff
			              : cls == 3 ? _hook.partVolume
			              : cls == 4 ? _hook.partProgram
			                         : _hook.partTranspose;
			if (chan < 16)
				table[chan] = value;
			else if (chan == 16)
				memset(table, value, 16);
			return 0;
		}
		default:
			return -1;
	}
}

int Player::queryHook(byte cls, byte chan) const {
	// The part tables have sixteen entries; higher channels have no hook.
	if (cls >= 2 && chan > 15)
		return -1;
	switch (cls) {
		case 0:
			return _hook.jump[0];
		case 1:
			return _hook.transpose;
		case 2:
			return _hook.partOnOff[chan];
		case 3:
			return _hook.partVolume[chan];
		case 4:
			return _hook.partProgram[chan];
		case 5:
			return _hook.partTranspose[chan];
		default:
			return -1;
	}
}

// Tells whether an event with this id may take effect. Id 0 passes without a hook, and other ids
// must match the armed one. Ids below 128 work once and are then cleared, while 128 and above stay
// armed.
bool HookData::check(int cls, byte id, byte chan) {
	if (!id)
		return true;
	byte *slot;
	switch (cls) {
		case 0:
			if (id != jump[0])
				return false;
			if (id < 128) {
				// The reserve id moves up: after arming 5 and then 7, a check for 7 succeeds and
				// leaves 5 armed.
				jump[0] = jump[1];
				jump[1] = 0;
			}
			return true;
		case 1:
			slot = &transpose;
			break;
		case 2:
			slot = chan < 16 ? &partOnOff[chan] : nullptr;
			break;
		case 3:
			slot = chan < 16 ? &partVolume[chan] : nullptr;
			break;
		case 4:
			slot = chan < 16 ? &partProgram[chan] : nullptr;
			break;
		default:
			slot = chan < 16 ? &partTranspose[chan] : nullptr;
			break;
	}
	if (!slot || *slot != id)
		return false;
	if (id < 128)
		*slot = 0;
	return true;
}

int Player::getParam(int param, byte chan) {
	switch (param) {
		case 0:
			return _priority;
		case 1:
			return _volume;
		case 2:
			// The cast returns negative settings as bytes, so a pan of -10 reads as 246 and cannot
			// be mistaken for the -1 of an unknown parameter.
			return (byte)_pan;
		case 3:
			return (byte)_transpose;
		case 4:
			return (byte)_detune;
		case 5:
			return _speed;
		case 6:
			return _trackIndex;
		case 7:
			return getBeat();
		case 8:
			return getTickInBeat();
		case 9:
			return _loopCounter;
		case 10:
			return _loopToBeat;
		case 11:
			return _loopToTick;
		case 12:
			return _loopFromBeat;
		case 13:
			return _loopFromTick;
		case 14:
		case 15:
		case 16:
		case 17: {
			// A query must not allocate a part; a channel without one answers 129.
			Part *part = getActivePart(chan);
			if (!part)
				return 129;
			if (param == 14)
				return part->_on;
			if (param == 15)
				return part->_vol;
			if (param == 16)
				error("Player::getParam(): Part query 16 unsupported");
			return part->_transpose;
		}
		case 18:
		case 19:
		case 20:
		case 21:
		case 22:
		case 23:
			// Parameters 18 to 23 are hook classes 0 to 5.
			return queryHook(param - 18, chan);
		default:
			return -1;
	}
}

} // namespace Quarn
