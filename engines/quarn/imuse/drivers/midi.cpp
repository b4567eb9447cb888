/*
 * Turns the sequencer's channel calls into MIDI messages for one output device. open() builds the
 * parts and voices before any setup message goes out, and close() quiets the device before freeing
 * them. A part stamps its channel number on a message and passes it to the driver's send(), which
 * drops it when trackMidiState() finds the value already held. In the old system notes go straight
 * out; in the new one they are first recorded in per-note channel masks and then given a voice
 * node, which moves between the free and busy chains that the parts share by reference.
 */
#include "engines/quarn/imuse/drivers/midi.h"

#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <cassert>
#include <cstring>

namespace Quarn {

// The head pointer moves just when the node is at the front, hence the reference. A node with null
// links that is not the head leaves the chain as it was.
void disconnectNode(ChannelNode *&chain, ChannelNode *node) {
	if (node->_next)
		node->_next->_prev = node->_prev;
	if (node->_prev)
		node->_prev->_next = node->_next;
	else if (chain == node)
		chain = node->_next;
	node->_next = node->_prev = nullptr;
}

// The newest node goes to the front, so a walk along _next runs from the most recent to the
// oldest; voice stealing counts on that order. The node must be off its old chain first, as its
// links are overwritten.
void connectNode(ChannelNode *&chain, ChannelNode *node) {
	node->_prev = nullptr;
	node->_next = chain;
	if (chain)
		chain->_prev = node;
	chain = node;
}

namespace {

// Index of a tracked controller in the state table (1..7); 0 for the others.
int trackedControllerIndex(byte controller) {
	switch (controller) {
		case 0:
			return 1;
		case 1:
			return 2;
		case 7:
			return 3;
		case 10:
			return 4;
		case 64:
			return 5;
		case 91:
			return 6;
		case 93:
			return 7;
		default:
			return 0;
	}
}

// Stores the new value and answers whether it differs from the one held.
bool changes(byte &held, byte value) {
	if (held == value)
		return false;
	held = value;
	return true;
}

} // namespace

IMuseDriver_GMidi::IMuseDriver_GMidi(MidiDriver::DeviceHandle dev, bool rolandGSMode, bool newSystem)
    : _newSystem(newSystem), _gsMode(rolandGSMode) {
	_drv = dev ? MidiDriver::createMidi(dev) : nullptr;
	_midiRegState = new byte[160];
	// MIDI data bytes have 7 bits, so 0xFF matches none of them and the first message for each
	// tracked value gets through.
	memset(_midiRegState, 0xFF, 160);
}

IMuseDriver_GMidi::~IMuseDriver_GMidi() {
	// Teardown sends messages through _drv and looks at the state table, so both must outlive this
	// call.
	close();
	delete _drv;
	delete[] _midiRegState;
}

// The table holds 16 program bytes, 16 bytes for each of the seven tracked controllers and a
// two-byte bend per channel: 16 + 112 + 32 = 160. Controller 7 on channel 2 has index 3, so it
// sits at 16 * 3 + 2 = 50. Notes and untracked controllers always count as a change.
bool IMuseDriver_GMidi::trackMidiState(uint32 b) {
	const byte status = b & 0xF0;
	const byte chan = b & 0x0F;
	const byte par1 = (b >> 8) & 0xFF;
	const byte par2 = (b >> 16) & 0xFF;
	switch (status) {
		case 0xB0: {
			const int index = trackedControllerIndex(par1);
			return index ? changes(_midiRegState[16 * index + chan], par2) : true;
		}
		case 0xC0:
			// With _noProgramTracking set the table is not touched and even a repeated program
			// change goes out.
			return _noProgramTracking || changes(_midiRegState[chan], par1);
		case 0xE0: {
			// Both bytes are compared; the pair changes when either does.
			byte *held = &_midiRegState[128 + 2 * chan];
			const bool first = changes(held[0], par1);
			// Done apart from the || below, which would skip this store after a changed first byte
			// and leave a stale value for later comparisons.
			const bool second = changes(held[1], par2);
			return first || second;
		}
		default:
			return true;
	}
}

void IMuseDriver_GMidi::send(uint32 b) {
	if (_drv && trackMidiState(b))
		_drv->send(b);
}

void IMuseDriver_GMidi::sysEx(const byte *msg, uint16 length) {
	if (_drv)
		_drv->sysEx(msg, length);
}

// Gives 0 on success, 1 without a device driver, or else the device driver's own error; after a
// failure no parts or voices have been made.
int IMuseDriver_GMidi::open() {
	if (!_drv)
		return 1;
	const int result = _drv->open();
	if (result)
		return result;
	// The parts must exist before the setup, since sendGsSetup() looks up the percussion part and
	// an overriding setupDevice() may walk the parts.
	createChannels();
	if (_gsMode)
		sendGsSetup();
	setupDevice();
	return 0;
}

bool IMuseDriver_GMidi::isOpen() const {
	return _drv && _drv->isOpen();
}

void IMuseDriver_GMidi::close() {
	if (isOpen()) {
		teardownDevice();
		_drv->close();
	}
	// Runs even if the device was not open; a repeated call finds only null pointers.
	releaseChannels();
}

uint32 IMuseDriver_GMidi::property(int prop, uint32 param) {
	return _drv ? _drv->property(prop, param) : 0;
}

void IMuseDriver_GMidi::setPitchBendRange(byte channel, uint range) {
	if (_drv)
		_drv->setPitchBendRange(channel, range);
}

void IMuseDriver_GMidi::setTimerCallback(void *timerParam, Common::TimerManager::TimerProc timerProc) {
	if (_drv)
		_drv->setTimerCallback(timerParam, timerProc);
}

uint32 IMuseDriver_GMidi::getBaseTempo() {
	return _drv ? _drv->getBaseTempo() : 0;
}

MidiChannel *IMuseDriver_GMidi::allocateChannel() {
	if (!isOpen())
		return nullptr;
	// The first part not yet taken wins. Number 9 is passed over because percussion is reached
	// through getPercussionChannel().
	for (int i = 0; i < _numChannels; ++i) {
		IMSMidi::IMuseChannel_Midi *ch = _imsParts[i];
		if (ch && ch->getNumber() != 9 && ch->tryAllocate())
			return ch;
	}
	return nullptr;
}

MidiChannel *IMuseDriver_GMidi::getPercussionChannel() {
	return isOpen() ? findPart(9) : nullptr;
}

// Searches by number and not by index, because an overriding createParts() may number the parts
// differently from their place in the array.
IMSMidi::IMuseChannel_Midi *IMuseDriver_GMidi::findPart(byte number) const {
	if (!_imsParts)
		return nullptr;
	for (int i = 0; i < _numChannels; ++i) {
		if (_imsParts[i] && _imsParts[i]->getNumber() == number)
			return _imsParts[i];
	}
	return nullptr;
}

void IMuseDriver_GMidi::createParts() {
	_imsParts = new IMSMidi::IMuseChannel_Midi *[_numChannels];
	for (int i = 0; i < _numChannels; ++i)
		_imsParts[i] = new IMSMidi::IMuseChannel_Midi(this, (byte)i);
}

void IMuseDriver_GMidi::createChannels() {
	// Opening again would otherwise leak the former parts and voices.
	releaseChannels();
	createParts();
	for (int i = 0; i < _numVoices; ++i)
		connectNode(_freeVoices, new ChannelNode());
	if (_newSystem) {
		// One entry per note and one bit per channel, all clear at first: bit 3 of entry 60 stands
		// for note 60 on channel 3. In the old system both pointers stay null.
		_noteOnMask = new uint16[128]();
		_noteHeldMask = new uint16[128]();
	}
}

void IMuseDriver_GMidi::deleteChain(ChannelNode *&head, int &count) {
	while (head) {
		ChannelNode *next = head->_next;
		delete head;
		head = next;
		++count;
	}
}

void IMuseDriver_GMidi::releaseChannels() {
	if (_imsParts) {
		for (int i = 0; i < _numChannels; ++i)
			delete _imsParts[i];
		delete[] _imsParts;
		_imsParts = nullptr;
	}
	// Between calls a voice is on one of the two chains, so the counts add up to _numVoices, or to
	// 0 when nothing was built. A node lost while changing chains trips the assert.
	int released = 0;
	deleteChain(_freeVoices, released);
	deleteChain(_busyVoices, released);
	assert(released == 0 || released == _numVoices);
	delete[] _noteOnMask;
	delete[] _noteHeldMask;
	_noteOnMask = _noteHeldMask = nullptr;
}

void IMuseDriver_GMidi::sendGsSetup() {
	MidiChannel *percussion = getPercussionChannel();

	static const byte gmSystemOn[] = {0x7E, 0x7F, 0x09, 0x01};
	sysEx(gmSystemOn, sizeof(gmSystemOn));
	// The module needs time to carry out a reset before it can take further messages.
	g_system->delayMillis(200);
	debug(2, "GM SysEx: GM System On");

	static const byte gsReset[] = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41};
	sysEx(gsReset, sizeof(gsReset));
	g_system->delayMillis(200);
	debug(2, "GS SysEx: GS Reset");

	static const byte masterTune[] = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x00, 0x00, 0x04, 0x04, 0x0F, 0x29};
	sysEx(masterTune, sizeof(masterTune));
	debug(2, "GS SysEx: Master Tune set to 442.0kHz");

	for (byte c = 0; c < 16; ++c) {
		MidiDriver_BASE::send(0xB0 | c, 0x00, 0x7F);
		MidiDriver_BASE::send(0xB0 | c, 0x20, 0x01);
		MidiDriver_BASE::send(0xC0 | c, 0x00, 0x00);
	}
	debug(2, "GS Program Change: CM-64/32L Map Selected");

	if (percussion) {
		percussion->controlChange(0, 0);
		percussion->controlChange(32, 1);
	}
	MidiDriver_BASE::send(0xC9, 0x7F, 0x00);
	debug(2, "GS Program Change: Drum Map is CM-64/32L");

	static const byte chorusLevel[] = {0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x3A, 0x00, 0x05};
	sysEx(chorusLevel, sizeof(chorusLevel));
	debug(2, "GS SysEx: Master Chorus Level is 0");

	for (byte c = 0; c < 16; ++c)
		MidiDriver_BASE::send(0xB0 | c, 0x5B, 0x40);
	debug(2, "GM Controller 91 Change: Channels 1-16 Reverb Level is 64");

	for (byte c = 0; c < 16; ++c)
		setPitchBendRange(c, 12);
	debug(2, "GM Controller 6 Change: Channels 1-16 Pitch Bend Sensitivity is 12 semitones");

	for (byte x = 0x20; x <= 0x2F; ++x) {
		// The last byte is the Roland checksum, which brings address and data to a multiple of
		// 128. For x = 0x20 it is 0x18: 0x40 + 0x20 + 0x04 + 0x04 + 0x18 = 0x80.
		const byte lfoDepth[] = {0x41, 0x10, 0x42, 0x12, 0x40, x, 0x04, 0x04, (byte)(0x38 - x)};
		sysEx(lfoDepth, sizeof(lfoDepth));
	}
	debug(2, "GS SysEx: Channels 1-16 Mod. LFO1 Pitch Depth Level is 4");

	if (percussion)
		percussion->controlChange(11, 80);
	debug(2, "GM Controller 11 Change: Percussion Channel Expression Level is 80");

	static const byte rxExpressionOff[] = {0x41, 0x10, 0x42, 0x12, 0x40, 0x10, 0x0E, 0x00, 0x22};
	sysEx(rxExpressionOff, sizeof(rxExpressionOff));
	debug(2, "GS SysEx: Percussion Channel Rx. Expression is OFF");

	static const byte reverbCharacter[] = {0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x31, 0x00, 0x0E};
	sysEx(reverbCharacter, sizeof(reverbCharacter));
	debug(2, "GS SysEx: Reverb Character is 0");

	static const byte reverbPreLF[] = {0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x32, 0x04, 0x09};
	sysEx(reverbPreLF, sizeof(reverbPreLF));
	debug(2, "GS SysEx: Reverb Pre-LF is 4");

	static const byte reverbTime[] = {0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x34, 0x6A, 0x21};
	sysEx(reverbTime, sizeof(reverbTime));
	debug(2, "GS SysEx: Reverb Time is 106");
}

void IMuseDriver_GMidi::setupDevice() {
	for (byte c = 0; c < 16; ++c) {
		// Controllers 100 and 101 select registered parameter 0, the bend range, and controller 6
		// then sets it, so these three keep their order. pitchBend() relies on the 16 semitones:
		// 8192 steps / 16 = 512 per semitone.
		MidiDriver_BASE::send(0xB0 | c, 0x64, 0x00);
		MidiDriver_BASE::send(0xB0 | c, 0x65, 0x00);
		MidiDriver_BASE::send(0xB0 | c, 0x06, 0x10); // bend range 16 semitones
		MidiDriver_BASE::send(0xB0 | c, 0x07, 0x7F);
		MidiDriver_BASE::send(0xB0 | c, 0x0A, 0x3F);
		MidiDriver_BASE::send(0xC0 | c, 0x00, 0x00);
		MidiDriver_BASE::send(0xE0 | c, 0x00, 0x40);
		MidiDriver_BASE::send(0xB0 | c, 0x01, 0x00);
		MidiDriver_BASE::send(0xB0 | c, 0x40, 0x00);
		MidiDriver_BASE::send(0xB0 | c, 0x5B, 0x40);
		MidiDriver_BASE::send(0xB0 | c, 0x5D, 0x00);
		MidiDriver_BASE::send(0xB0 | c, 0x00, 0x00);
		MidiDriver_BASE::send(0xB0 | c, 0x7B, 0x00);
	}
}

void IMuseDriver_GMidi::teardownDevice() {
	for (byte c = 0; c < 16; ++c) {
		// The pedal goes up first, as a device may keep notes sounding after "all notes off" while
		// it is down.
		MidiDriver_BASE::send(0xB0 | c, 0x40, 0x00);
		MidiDriver_BASE::send(0xB0 | c, 0x7B, 0x00);
	}
}

namespace IMSMidi {

// The chains are bound as references to the driver's own head pointers, so a voice moved by one
// part is seen by the others. A part must not outlive its driver.
IMuseChannel_Midi::IMuseChannel_Midi(IMuseDriver_GMidi *drv, byte number)
    : _drv(drv), _channelNumber(number), _newSystem(drv->_newSystem), _idleChain(drv->_freeVoices),
      _activeChain(drv->_busyVoices) {}

bool IMuseChannel_Midi::tryAllocate() {
	if (_allocated)
		return false;
	_allocated = true;
	_noteCount = 0;
	_overPolyphony = false;
	return true;
}

void IMuseChannel_Midi::sendChannelMessage(byte status, byte par1, byte par2) {
	// The driver's send(uint32) hides the three-byte overload, hence the qualified name. That
	// overload packs the bytes and calls the virtual send(), so the state table still sees the
	// message.
	_drv->MidiDriver_BASE::send((byte)((status & 0xF0) | _channelNumber), par1, par2);
}

void IMuseChannel_Midi::send(uint32 b) {
	// Whatever channel the caller put in the low four bits is replaced: 0xB3 sent on part 5
	// becomes 0xB5.
	_drv->send((b & ~0x0Fu) | _channelNumber);
}

void IMuseChannel_Midi::sendNoteOff(byte note) {
	sendChannelMessage(0x80, note, 0x40);
}

void IMuseChannel_Midi::sendNoteOn(byte note, byte velocity) {
	sendChannelMessage(0x90, note, velocity);
}

void IMuseChannel_Midi::noteOff(byte note) {
	if (!_newSystem) {
		sendNoteOff(note);
		return;
	}
	// These bounds keep the shift within the 16 mask bits and the index within the 128 entries.
	if (!_drv->_noteOnMask || _channelNumber > 15 || note > 127)
		return;
	const uint16 mask = (uint16)(1 << _channelNumber);
	// A note off for a note that is not on, such as a second one in a row, ends here.
	if (!(_drv->_noteOnMask[note] & mask))
		return;
	_drv->_noteOnMask[note] &= ~mask;
	// With the pedal down the note only changes masks and keeps its voice until sustain(false)
	// ends it.
	if (_sustain)
		_drv->_noteHeldMask[note] |= mask;
	else
		noteOffIntern(note);
}

void IMuseChannel_Midi::noteOn(byte note, byte velocity) {
	if (!_newSystem) {
		sendNoteOn(note, velocity);
		return;
	}
	if (!_drv->_noteOnMask || _channelNumber > 15 || note > 127) {
		noteOnIntern(note, velocity);
		return;
	}
	// The masks record what the sequencer asked for, not what sounds: a bit stays set when its
	// voice is stolen. A repeated or pedal-held note is ended first, or it would take a second
	// voice that one note off could not release.
	const uint16 mask = (uint16)(1 << _channelNumber);
	if (_drv->_noteOnMask[note] & mask) {
		noteOffIntern(note);
	} else if (_drv->_noteHeldMask[note] & mask) {
		_drv->_noteOnMask[note] |= mask;
		_drv->_noteHeldMask[note] &= ~mask;
		noteOffIntern(note);
	} else {
		_drv->_noteOnMask[note] |= mask;
	}
	noteOnIntern(note, velocity);
}

void IMuseChannel_Midi::programChange(byte program) {
	sendChannelMessage(0xC0, program, 0);
}

// Both formulas give 512 steps per semitone: transpose 1 makes 128 * 4 in the old system and 256 *
// 2 in the new. A bend of 4096 with range 2 makes 128 * 4 or 256 * 2, also one semitone. One
// detune unit is 4 steps in the old system and 2 in the new.
void IMuseChannel_Midi::pitchBend(int16 bend) {
	_pitchBend = bend;
	int32 v;
	if (_newSystem) {
		v = (((int32)bend * _pitchBendRange) >> 5) + _detune + _transpose * 256;
		v *= 2;
	} else {
		v = (((int32)bend * _pitchBendRange) >> 6) + _detune + _transpose * 128;
		// After the scaling by 4 and the centre offset these limits become 0 and 16380, within the
		// 14-bit bend value.
		if (v < -2048)
			v = -2048;
		else if (v > 2047)
			v = 2047;
		v *= 4;
	}
	v += 0x2000;
	_pitchBendValue = (uint16)v;
	// The value is even in both systems, so masking with 0x7E loses nothing.
	sendChannelMessage(0xE0, v & 0x7E, (v >> 7) & 0x7F);
}

void IMuseChannel_Midi::controlChange(byte control, byte value) {
	switch (control) {
		case 1:
		case 7:
		case 10:
		case 91:
		case 93:
			sendChannelMessage(0xB0, control, value);
			break;
		// One controller number, two meanings: a voice limit for the new system, a detune for the
		// old.
		case 17:
			if (_newSystem)
				_polyphony = value;
			else
				detune(value);
			break;
		case 18:
			priority(value);
			break;
		case 123:
			allNotesOff();
			break;
		default:
			if (!_newSystem)
				sendChannelMessage(0xB0, control, value);
			else
				warning("Unhandled Control: %d", control);
			break;
	}
}

void IMuseChannel_Midi::pitchBendFactor(byte value) {
	// Sent before the range changes, which makes no difference to a zero bend. It also clears the
	// stored bend, so a later transpose() or detune() does not rescale an old one.
	pitchBend(0);
	_pitchBendRange = value;
}

void IMuseChannel_Midi::transpose(int8 value) {
	_transpose = value;
	pitchBend(_pitchBend);
}

void IMuseChannel_Midi::detune(int16 value) {
	_detune = value;
	pitchBend(_pitchBend);
}

void IMuseChannel_Midi::sustain(bool value) {
	if (!_newSystem) {
		// The pedal is down at 64 and up: "on" as 1 would leave it up on every device.
		sendChannelMessage(0xB0, 64, value ? 127 : 0);
		return;
	}
	_sustain = value ? 1 : 0;
	if (value || !_drv->_noteHeldMask || _channelNumber > 15)
		return;
	// The pedal has come up: end the notes whose note off arrived while it was down. Those still
	// in _noteOnMask sound on.
	const uint16 mask = (uint16)(1 << _channelNumber);
	for (int n = 0; n < 128; ++n) {
		if (_drv->_noteHeldMask[n] & mask) {
			_drv->_noteHeldMask[n] &= ~mask;
			noteOffIntern((byte)n);
		}
	}
}

void IMuseChannel_Midi::allNotesOff() {
	if (!_newSystem) {
		sendChannelMessage(0xB0, 123, 0);
		return;
	}
	// While the pedal is down this does nothing; both masks and their voices stay as they are.
	if (_sustain || !_drv->_noteOnMask || _channelNumber > 15)
		return;
	const uint16 mask = (uint16)(1 << _channelNumber);
	for (int n = 0; n < 128; ++n) {
		if (_drv->_noteOnMask[n] & mask) {
			noteOffIntern((byte)n);
			_drv->_noteOnMask[n] &= ~mask;
		} else if (_drv->_noteHeldMask[n] & mask) {
			noteOffIntern((byte)n);
			_drv->_noteHeldMask[n] &= ~mask;
		}
	}
}

void IMuseChannel_Midi::noteOffIntern(byte note) {
	if (!_activeChain || !isNotePlayable(note))
		return;
	// The busy chain mixes the voices of all channels, so both channel and note must match.
	// Finding none is normal: the voice was stolen, or the note never got one.
	ChannelNode *node = _activeChain;
	while (node && !(node->_channel == _channelNumber && node->_note == note))
		node = node->_next;
	if (!node)
		return;
	sendNoteOff(note);
	if (_newSystem) {
		if (_noteCount)
			--_noteCount;
		// With a limit of 1, a count falling from 2 to 1 clears the flag.
		_overPolyphony = _polyphony < _noteCount;
	}
	disconnectNode(_activeChain, node);
	node->_in = nullptr;
	connectNode(_idleChain, node);
}

void IMuseChannel_Midi::noteOnIntern(byte note, byte velocity) {
	if (!isNotePlayable(note))
		return;
	ChannelNode *node = nullptr;
	if (_idleChain) {
		node = _idleChain;
		disconnectNode(_idleChain, node);
	} else {
		// Steal: an owner over its polyphony before one within it, then the lowest priority,
		// then the oldest voice.
		IMuseChannel_Midi *best = this;
		// The search starts from this part's own rank, so a voice of a better-ranked owner is
		// spared. The walk goes from newest to oldest, and >= lets a tie pass to the older voice:
		// for a part of priority 80 and owners 100, 80, 60, 60, none over the limit, the last 60
		// is taken.
		for (ChannelNode *i = _activeChain; i; i = i->_next) {
			assert(i->_in);
			IMuseChannel_Midi *owner = i->_in;
			if (best->_overPolyphony == owner->_overPolyphony) {
				if (best->_priority >= owner->_priority) {
					node = i;
					best = owner;
				}
			} else if (owner->_overPolyphony && !best->_overPolyphony) {
				node = i;
				best = owner;
			}
		}
		// No voice may be taken, so the new note is dropped.
		if (!node)
			return;
		// The loser's note off and count are handled here because the node goes straight to its
		// new owner without passing through the idle chain. The loser may be this same part.
		if (IMuseChannel_Midi *prt = _drv->findPart(node->_channel)) {
			prt->sendChannelMessage(0x80, node->_note, 0x40);
			if (_newSystem) {
				if (prt->_noteCount)
					--prt->_noteCount;
				prt->_overPolyphony = prt->_polyphony < prt->_noteCount;
			}
		}
		disconnectNode(_activeChain, node);
	}
	node->_in = this;
	node->_channel = _channelNumber;
	node->_note = note;
	connectNode(_activeChain, node);
	if (_newSystem) {
		++_noteCount;
		_overPolyphony = _polyphony < _noteCount;
	}
	sendNoteOn(note, velocity);
}

} // namespace IMSMidi

} // namespace Quarn
