/*
 * Turns a stream of single MIDI bytes into numbered calls on the chip interface. send gathers
 * bytes in _message until a message is complete, then one handler reads it and walks the chip
 * channels of its MIDI channel. That walk follows a linked list: _partToChanMapping holds the
 * head, Channel::next the rest, and -1 ends it. init has to succeed before bytes have any effect;
 * it also sizes _channels, which is indexed by chip channel number.
 */
#include "audio/softsynth/fmtowns_pc98/euphony_drivers.h"

EuphonyDriver::EuphonyDriver(Audio::Mixer *mixer, TownsAudioInterfacePluginDriver *driver)
    : _mixer(mixer), _intf(new TownsAudioInterface(mixer, driver)) {
	for (int i = 0; i < 16; ++i) {
		_partToChanMapping[i] = -1;
		_sustainChannels[i] = 0;
	}
}

EuphonyDriver::~EuphonyDriver() {}

bool EuphonyDriver::init() {
	if (!_intf->init())
		return false;
	_channels.assign(128, Channel());
	_initialized = true;
	reset();
	return true;
}

// assignChipChannel takes this lock again while it is held here, so the mutex has to allow nested
// locking by one thread.
void EuphonyDriver::reset() {
	// The audio thread's sequencer reads the channel map: change it under the mixer's lock.
	Common::StackLock lock(_mixer->mutex());
	_intf->callback(0);
	_intf->callback(74);
	_intf->callback(70, 0);
	_intf->callback(75, 3);
	_message.clear();
	for (int i = 0; i < 16; ++i) {
		_partToChanMapping[i] = -1;
		_sustainChannels[i] = 0;
	}
	_channels.assign(128, Channel());
	// Chip channels 0 to 5 go to MIDI channels 0 to 5, and 64 to 71 go to 6 to 13 (0x40 - 0x3A =
	// 6). MIDI channels 14 and 15 start with empty lists, so their notes are dropped.
	for (int i = 0; i < 6; ++i)
		assignChipChannel(i, i);
	for (int i = 0x40; i < 0x48; ++i)
		assignChipChannel(i, i - 0x3A);
}

// Moves a chip channel into the list of a MIDI channel. Answers 0 when it is there, 3 when a
// number is out of range, init has not run, or the old list does not contain it.
int EuphonyDriver::assignChipChannel(int chipChannel, int midiChannel) {
	Common::StackLock lock(_mixer->mutex());
	if (chipChannel < 0 || chipChannel > 127 || midiChannel < 0 || midiChannel > 15 || _channels.empty())
		return 3;
	Channel &c = _channels[(size_t)chipChannel];
	if (c.chan == midiChannel)
		return 0;

	if (c.chan != -1) {
		// link points at the index that leads to the channel, either the list head or a
		// predecessor's next, so one assignment unlinks it in both cases.
		int8 *link = &_partToChanMapping[c.chan];
		while (*link != -1 && *link != chipChannel)
			link = &_channels[(size_t)*link].next;
		if (*link == -1)
			return 3;
		*link = c.next;
		// A sounding note must stop before the move: the entry is cleared next, and no later
		// note-off could match it.
		if (c.note)
			_intf->callback(2, chipChannel);
		c = Channel();
	}

	c.chan = (int8)midiChannel;
	// New entries go to the front, so the channel assigned last is the first one noteOn tries.
	c.next = _partToChanMapping[midiChannel];
	c.note = 0;
	_partToChanMapping[midiChannel] = (int8)chipChannel;
	return 0;
}

int EuphonyDriver::loadInstrument(int chanType, int id, const uint8 *data, uint32 size) {
	return _intf->callback(5, chanType, id, data, size);
}

int EuphonyDriver::setInstrument(int chan, int instrId) {
	return _intf->callback(4, chan, instrId);
}

int EuphonyDriver::setChannelLevel(int chan, int lvl) {
	return _intf->callback(8, chan, lvl);
}

int EuphonyDriver::setOutputVolume(int mode, int volLeft, int volRight) {
	return _intf->callback(67, mode, volLeft, volRight);
}

int EuphonyDriver::setCdAudioMode(int value) {
	return _intf->callback(73, value);
}

int EuphonyDriver::reserveSoundEffectChannels(int num) {
	const int res = _intf->callback(33, num);
	// The mask fills downward from bit 13: num = 2 gives 3 << 12 = 0x3000, num = 8 gives 0xFF << 6
	// = 0x3FC0.
	if (num >= 0 && num <= 8)
		_intf->setSoundEffectChanMask(((1 << num) - 1) << (14 - num));
	return res;
}

int EuphonyDriver::playSoundEffect(int chan, int note, int velo, const uint8 *data, uint32 size) {
	return _intf->callback(37, chan, note, velo, data, size);
}

int EuphonyDriver::stopSoundEffect(int chan) {
	return _intf->callback(39, chan);
}

bool EuphonyDriver::soundEffectIsPlaying(int chan) {
	return _intf->callback(40, chan) != 0;
}

void EuphonyDriver::setMusicVolume(int volume) {
	_intf->setMusicVolume(volume);
}

void EuphonyDriver::send(uint8 command) {
	if (!_initialized)
		return;
	// A status byte drops any unfinished message. From 0xF0 up a 0 is stored instead, which makes
	// the data bytes that follow be ignored until the next channel status.
	if (command & 0x80) {
		_message.assign(1, command >= 0xF0 ? 0 : command);
		return;
	}
	if (_message.empty() || _message[0] == 0)
		return;
	static const uint8 kLength[8] = {3, 3, 3, 3, 2, 2, 3, 0}; // statuses 0x8 to 0xF
	const size_t length = kLength[(_message[0] >> 4) - 8];
	// Past its length a message only grows, which plays nothing: it is not kept growing.
	if (_message.size() >= length)
		return;
	_message.push_back(command);
	if (_message.size() != length)
		return;
	switch (_message[0] & 0xF0) {
		case 0x80:
			noteOff();
			break;
		case 0x90:
			if (_message[2])
				noteOn();
			else
				noteOff();
			break;
		case 0xB0:
			controlChange();
			break;
		case 0xC0:
			programChange();
			break;
		case 0xE0:
			pitchWheel();
			break;
		default:
			break;
	}
}

// Note 0 is refused because a note of 0 marks a chip channel as free.
void EuphonyDriver::noteOn() {
	const uint8 note = _message[1];
	const int m = _message[0] & 0x0F;
	int8 i = _partToChanMapping[m];
	if (!note || i == -1)
		return;
	for (int8 c = i; c != -1; c = _channels[(size_t)c].next)
		++_channels[(size_t)c].pri;

	int8 chosen = -1;
	// The first free channel in list order wins. One held by sustain still has bit 7 set in its
	// note, so it does not count as free.
	for (int8 c = i; c != -1; c = _channels[(size_t)c].next) {
		if (!_channels[(size_t)c].note) {
			chosen = c;
			break;
		}
	}
	if (chosen == -1) {
		uint8 oldest = 0;
		for (int8 c = i; c != -1; c = _channels[(size_t)c].next) {
			// Ages restart at 0 with each new note, so the highest is the longest-running. On a
			// tie >= takes the later one in the list: ages 2, 5, 5 pick the third.
			if (chosen == -1 || _channels[(size_t)c].pri >= oldest) {
				oldest = _channels[(size_t)c].pri;
				chosen = c;
			}
		}
		_intf->callback(2, chosen);
	}
	Channel &c = _channels[(size_t)chosen];
	c.pri = 0;
	c.note = note;
	_intf->callback(1, chosen, note, _message[2]);
}

// Ends one matching note per message, so a note struck twice needs two note-offs.
void EuphonyDriver::noteOff() {
	const int m = _message[0] & 0x0F;
	for (int8 c = _partToChanMapping[m]; c != -1; c = _channels[(size_t)c].next) {
		Channel &ch = _channels[(size_t)c];
		if (ch.note != _message[1])
			continue;
		if (_sustainChannels[m]) {
			// Bit 7 marks a note released while sustain is down. Data bytes stay below 0x80, so a
			// further note-off skips it and finds the next channel with the same note.
			ch.note |= 0x80;
		} else {
			ch.note = 0;
			_intf->callback(2, c);
		}
		return;
	}
}

void EuphonyDriver::controlChange() {
	const int m = _message[0] & 0x0F;
	const uint8 value = _message[2] & 0x7F;
	switch (_message[1]) {
		case 7:
			for (int8 c = _partToChanMapping[m]; c != -1; c = _channels[(size_t)c].next)
				_intf->callback(8, c, value);
			break;
		case 10:
			for (int8 c = _partToChanMapping[m]; c != -1; c = _channels[(size_t)c].next)
				_intf->callback(3, c, value);
			break;
		case 64:
			sustain(_message[2]);
			break;
		default:
			break;
	}
}

void EuphonyDriver::sustain(int val) {
	const int m = _message[0] & 0x0F;
	if (val >= 64) {
		_sustainChannels[m] = 0xFF;
		return;
	}
	_sustainChannels[m] = 0;
	// Only notes marked by noteOff stop here; keys still held go on sounding.
	for (int8 c = _partToChanMapping[m]; c != -1; c = _channels[(size_t)c].next) {
		Channel &ch = _channels[(size_t)c];
		if (ch.note & 0x80) {
			ch.note = 0;
			_intf->callback(2, c);
		}
	}
}

void EuphonyDriver::programChange() {
	const int m = _message[0] & 0x0F;
	for (int8 c = _partToChanMapping[m]; c != -1; c = _channels[(size_t)c].next) {
		_intf->callback(4, c, _message[1]);
		_intf->callback(7, c, 0);
	}
}

void EuphonyDriver::pitchWheel() {
	const int m = _message[0] & 0x0F;
	// Two 7-bit halves, low one first, make 0 to 16383, centred on 8192: bytes 0x00, 0x40 give 0,
	// and 0x7F, 0x7F give 8191.
	const int bend = ((_message[2] << 7) | _message[1]) - 8192;
	for (int8 c = _partToChanMapping[m]; c != -1; c = _channels[(size_t)c].next)
		_intf->callback(7, c, bend);
}
