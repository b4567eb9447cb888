/*
 * Adapts the General MIDI driver to the MT-32, which has eight melodic hardware parts and a rhythm
 * part. Channels outnumber the hardware in the new system, so a channel borrows a part when it
 * plays a note, and its messages are dropped while it has none. Volume, pan, program and bend are
 * therefore stored in the channel and sent again once it gets a part. In the old system each
 * channel also owns a patch slot in the device's memory, and a program change rewrites that slot.
 * Setup and timbres travel as SysEx built by sendMt32SysEx().
 */
#include "engines/quarn/imuse/drivers/mt32.h"

#include "common/system.h"
#include "common/textconsole.h"
#include "common/version.h"
#include "engines/quarn/imuse/imuse_internal.h"

#include <cassert>
#include <cstring>
#include <vector>

namespace Quarn {

namespace {

const uint32 kRolandTag = 0x524F4C20; // 'ROL '

// Roland addresses, three 7-bit bytes packed.
const uint32 kDisplayAddress = 0x80000; // 20 00 00
// Seven bits per byte: 7F 00 00 is 0x7F << 14 = 0x1FC000.
const uint32 kResetAddress = 0x1FC000;  // 7F 00 00
const uint32 kSystemAddress = 0x40000;  // 10 00 00
const uint32 kRhythmAddress = 0xC090;   // 03 01 10
const uint32 kPatchMemory = 0x14000;    // 05 00 00
const uint32 kTimbreMemory = 0x20000;   // 08 00 00
const uint32 kPatchTempArea = 0xC000;   // 03 00 00
const uint32 kCustomTimbres = 0x22000;  // 08 20 00
const uint32 kTimbreSize = 246;

} // namespace

IMuseDriver_MT32::IMuseDriver_MT32(MidiDriver::DeviceHandle dev, bool newSystem)
    : IMuseDriver_GMidi(dev, false, newSystem), _hasProgramMap(newSystem) {
	// Parts get the numbers 1 to 9 in the old system and 1 to 15, then 0, in the new;
	// createParts() does the numbering.
	_numChannels = newSystem ? 16 : 9;
	_numVoices = 9;
	// An old-system channel keeps sending the same program number while the contents of its patch
	// slot change, so a filter on repeated programs would keep the new timbre from being loaded.
	_noProgramTracking = !newSystem;
	// The device driver itself hands out channels 1 to 9 only.
	if (_drv)
		_drv->property(3, 0x3FE);
}

IMuseDriver_MT32::~IMuseDriver_MT32() {
	// Here, so that this class's shutdown and release run, not the base's.
	close();
}

// The message is four header bytes, three address bytes, the data and a checksum, hence dataSize +
// 8. data may be null when dataSize is 0.
void IMuseDriver_MT32::sendMt32SysEx(uint32 addr, const byte *data, uint32 dataSize) {
	std::vector<byte> msg(dataSize + 8);
	msg[0] = 0x41; // Roland
	msg[1] = 0x10; // device
	msg[2] = 0x16; // MT-32
	msg[3] = 0x12; // data set
	msg[4] = (addr >> 14) & 0x7F;
	msg[5] = (addr >> 7) & 0x7F;
	msg[6] = addr & 0x7F;
	if (dataSize)
		memcpy(&msg[7], data, dataSize);
	// The sum covers address and data but not the header. The reset address 7F 00 00 without data
	// sums to 0x7F, so the checksum is 0x01 and the total 0x80.
	byte sum = 0;
	for (uint32 i = 4; i < 7 + dataSize; ++i)
		sum += msg[i];
	msg[7 + dataSize] = (byte)(-sum) & 0x7F;
	sysEx(msg.data(), (uint16)msg.size());
}

// Keeps the leading digits and dots of the version, at most 12, so that with the eight-character
// prefix the text fits 20 characters. Five such characters make 13, and (20 - 13) / 2 = 3 spaces
// on each side give 19.
Common::String IMuseDriver_MT32::displayText(const Common::String &version) {
	Common::String number;
	for (uint i = 0; i < version.size() && number.size() < 12; ++i) {
		const char c = version[i];
		if ((c < '0' || c > '9') && c != '.')
			break;
		number += c;
	}
	Common::String text = "Vantrel " + number;
	if (text.size() < 20) {
		Common::String pad;
		for (uint i = 0; i < (20 - text.size()) / 2; ++i)
			pad += ' ';
		text = pad + text + pad;
	}
	return text;
}

void IMuseDriver_MT32::createParts() {
	_imsParts = new IMSMidi::IMuseChannel_Midi *[_numChannels];
	for (int i = 0; i < _numChannels; ++i)
		_imsParts[i] = new IMSMidi::IMuseChannel_MT32(this, (byte)((i + 1) % 16));
}

void IMuseDriver_MT32::createChannels() {
	// The assert in the release allows just 0 or 8 hardware nodes, so former ones must go before
	// new ones are linked.
	releaseChannels();
	IMuseDriver_GMidi::createChannels();
	// Needs the parts made by the base call. Hardware part i starts out with the channel of the
	// same number, so a node has an owner from the beginning, as sendNoteOn() asserts.
	for (byte i = 1; i <= 8; ++i) {
		ChannelNode *node = new ChannelNode();
		node->_channel = i;
		node->_in = findPart(i);
		assert(node->_in);
		node->_in->setHardwareNode(node);
		node->_patchTempAddress = kPatchTempArea + 16 * i;
		connectNode(_hardwareParts, node);
	}
}

void IMuseDriver_MT32::releaseChannels() {
	IMuseDriver_GMidi::releaseChannels();
	int released = 0;
	while (_hardwareParts) {
		ChannelNode *next = _hardwareParts->_next;
		delete _hardwareParts;
		_hardwareParts = next;
		++released;
	}
	assert(released == 0 || released == 8);
}

void IMuseDriver_MT32::setupDevice() {
	const Common::String text = displayText(Common::versionString());
	sendMt32SysEx(kDisplayAddress, (const byte *)text.c_str(), text.size() < 20 ? (uint32)text.size() : 20);

	sendMt32SysEx(kResetAddress, nullptr, 0);
	// The device is busy after a reset, and data sent too early could be lost; the shorter pauses
	// further on pace the memory writes likewise.
	g_system->delayMillis(250);

	static const byte system[] = {
	    0x40,                                                 // master tune
	    0x00,                                                 // reverb mode
	    0x04,                                                 // reverb time
	    0x04,                                                 // reverb level
	    0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x00, // partial reserve, parts 1-8 and rhythm
	    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, // MIDI channels, parts 1-8 and rhythm
	    0x64                                                  // master volume
	};
	sendMt32SysEx(kSystemAddress, system, sizeof(system));
	g_system->delayMillis(40);

	if (!_newSystem) {
		// Timbre, output level, pan and reverb switch of 11 keys.
		static const byte rhythm[] = {0x40, 0x64, 0x07, 0x00, 0x4A, 0x64, 0x06, 0x00, 0x41, 0x64, 0x07,
		                              0x00, 0x4B, 0x64, 0x08, 0x00, 0x45, 0x64, 0x06, 0x00, 0x44, 0x64,
		                              0x0B, 0x00, 0x51, 0x64, 0x05, 0x00, 0x43, 0x64, 0x08, 0x00, 0x50,
		                              0x64, 0x07, 0x00, 0x42, 0x64, 0x03, 0x00, 0x4C, 0x64, 0x07, 0x00};
		sendMt32SysEx(kRhythmAddress, rhythm, sizeof(rhythm));
		g_system->delayMillis(40);
	}

	// Byte 4 of each of the 128 patches: a bender range of 16 semitones.
	const byte benderRange = 0x10;
	// One byte per message, so the other seven bytes of each patch keep their values. Addresses
	// run from 0x14004 to 0x143FC in steps of 8, with 128 pauses of 5 ms, about 640 ms in all.
	for (uint32 addr = kPatchMemory + 4; addr < kPatchMemory + 0x400; addr += 8) {
		sendMt32SysEx(addr, &benderRange, 1);
		g_system->delayMillis(5);
	}

	for (byte c = 0; c < 16; ++c) {
		MidiDriver_BASE::send(0xC0 | c, 0x00, 0x00);
		MidiDriver_BASE::send(0xB0 | c, 0x40, 0x00);
		MidiDriver_BASE::send(0xB0 | c, 0x7B, 0x00);
		MidiDriver_BASE::send(0xB0 | c, 0x0A, 0x3F);
		MidiDriver_BASE::send(0xE0 | c, 0x00, 0x40);
	}

	for (int i = 0; i < _numChannels; ++i) {
		// The cast holds because createParts() puts only MT-32 channels in the array.
		auto *ch = static_cast<IMSMidi::IMuseChannel_MT32 *>(_imsParts[i]);
		if (!_newSystem) {
			// Fills the channel's own patch slot. The timbre number splits into a group and a
			// number within 64: 70 gives group 1, number 6.
			const byte patch[7] = {(byte)(ch->_timbre >> 6),
			                       (byte)(ch->_timbre & 0x3F),
			                       0x18, // key shift 24: none
			                       0x32, // fine tune 50: none
			                       0x10, // bender range 16
			                       0x00, // assign mode
			                       ch->_reverbSwitch};
			sendMt32SysEx(ch->_patchAddress, patch, sizeof(patch));
		}
		g_system->delayMillis(5);
	}
}

void IMuseDriver_MT32::teardownDevice() {
	for (byte c = 0; c < 16; ++c) {
		MidiDriver_BASE::send(0xB0 | c, 0x40, 0x00);
		MidiDriver_BASE::send(0xB0 | c, 0x7B, 0x00);
	}
	// Comes last, after the notes have been stopped on all 16 channels.
	sendMt32SysEx(kResetAddress, nullptr, 0);
}

namespace IMSMidi {

IMuseChannel_MT32::IMuseChannel_MT32(IMuseDriver_MT32 *drv, byte number)
    : IMuseChannel_Midi(drv, number), _mt32Drv(drv), _hwChain(drv->_hardwareParts), _programMap(drv->_hasProgramMap),
      _patchAddress(kPatchMemory + 8 * number), _timbreAddress(kTimbreMemory + 256 * number) {}

bool IMuseChannel_MT32::tryAllocate() {
	if (!IMuseChannel_Midi::tryAllocate())
		return false;
	// The program number is the channel's own patch slot, 8 * number bytes into patch memory, and
	// stays so; programChange() alters what the slot points at.
	if (!_newSystem)
		_program = _channelNumber;
	return true;
}

// Melodic channels speak on the MIDI channel of the part they hold, not on their own number.
// Without a part the message is dropped, and sendNoteOn() later makes up for it from the stored
// state.
void IMuseChannel_MT32::sendChannelMessage(byte status, byte par1, byte par2) {
	byte channel;
	if (_hardwarePart)
		channel = _hardwarePart->_channel;
	else if (_channelNumber == 9)
		channel = 9;
	else
		return;
	_drv->MidiDriver_BASE::send((byte)((status & 0xF0) | channel), par1, par2);
}

bool IMuseChannel_MT32::isNotePlayable(byte note) const {
	// A program above 127 means there is no instrument to play, so the channel stays silent.
	if (_program > 127)
		return false;
	return !(_newSystem && _channelNumber == 9 && note > 75);
}

void IMuseChannel_MT32::sendSysexPatchData(byte offset, const byte *data, uint32 dataSize) {
	assert(!_newSystem);
	_mt32Drv->sendMt32SysEx(_patchAddress + offset, data, dataSize);
}

void IMuseChannel_MT32::sendSysexTimbreData(const byte *data, uint32 dataSize) {
	assert(!_newSystem);
	_mt32Drv->sendMt32SysEx(_timbreAddress, data, dataSize);
}

void IMuseChannel_MT32::programChange(byte program) {
	if (program > 127)
		return;
	if (_newSystem) {
		// The mapped program may lie above 127. It is stored all the same, so that
		// isNotePlayable() turns down the notes that follow.
		if (_programMap)
			program = imuseGmToMt32(program);
		_program = program;
		if (program > 127)
			return;
	} else {
		if (program != _timbre) {
			// The channel's patch slot now points at the timbre asked for.
			_timbre = program;
			const byte timbre[2] = {(byte)((program >> 6) & 3), (byte)(program & 0x3F)};
			sendSysexPatchData(0, timbre, 2);
		}
		// What goes out is the slot number, not the program asked for. It is sent even when the
		// timbre is unchanged.
		program = _program;
		if (program > 127)
			return;
	}
	sendChannelMessage(0xC0, program, 0);
}

void IMuseChannel_MT32::modulationWheel(byte value) {
	if (!_newSystem)
		sendChannelMessage(0xB0, 1, value);
}

void IMuseChannel_MT32::volume(byte value) {
	// Stored even while no part is held, since a part taken later is given this value.
	_volume = value;
	// The new system's rhythm volume goes out with each note.
	if (!(_newSystem && _channelNumber == 9))
		sendChannelMessage(0xB0, 7, value);
}

void IMuseChannel_MT32::panPosition(byte value) {
	_pan = value;
	sendChannelMessage(0xB0, 10, value);
}

void IMuseChannel_MT32::effectLevel(byte value) {
	if (_newSystem)
		return;
	// The device has only on and off here, so 1 and 127 are the same, and a message goes out just
	// when the state flips.
	const byte reverbSwitch = value ? 1 : 0;
	if (reverbSwitch == _reverbSwitch)
		return;
	_reverbSwitch = reverbSwitch;
	_mt32Drv->sendMt32SysEx(_patchAddress + 6, &reverbSwitch, 1);
	if (_hardwarePart)
		_mt32Drv->sendMt32SysEx(_hardwarePart->_patchTempAddress + 6, &reverbSwitch, 1);
}

void IMuseChannel_MT32::sendNoteOn(byte note, byte velocity) {
	if (_channelNumber == 9) {
		// Volume goes ahead of the note; the driver's state table drops it when it has not
		// changed.
		sendChannelMessage(0xB0, 7, _volume);
		sendChannelMessage(0x90, note, velocity);
		return;
	}
	if (!_hardwarePart) {
		// Take the part used longest ago and give it this channel's state.
		ChannelNode *nodeReal = _hwChain;
		// A part moves to the front with each note, so the last node is the one unused for
		// longest.
		while (nodeReal && nodeReal->_next)
			nodeReal = nodeReal->_next;
		assert(nodeReal);
		assert(nodeReal->_in);
		// The former owner loses its part before the new one is entered; its messages are dropped
		// until its next note fetches a part again.
		nodeReal->_in->setHardwareNode(nullptr);
		nodeReal->_in = this;
		setHardwareNode(nodeReal);
		// Sent after setHardwareNode(), as the channel comes from the part now held. The former
		// owner's notes are cut first, then this channel's stored state replaces what was left on
		// the part.
		sendChannelMessage(0xB0, 123, 0);
		sendChannelMessage(0xB0, 7, _volume);
		sendChannelMessage(0xB0, 10, _pan);
		sendChannelMessage(0xC0, _program, 0);
		sendChannelMessage(0xE0, _pitchBendValue & 0x7F, (_pitchBendValue >> 7) & 0x7F);
	}
	// Marks the part as most recently used, whether it was just taken or already held.
	disconnectNode(_hwChain, _hardwarePart);
	connectNode(_hwChain, _hardwarePart);
	sendChannelMessage(0x90, note, velocity);
}

void IMuseChannel_MT32::sysEx_customInstrument(uint32 type, const byte *instr, uint32 size) {
	if (type != kRolandTag) {
		warning("IMuseChannel_MT32: Receiving '%s' instrument data. Probably loading a savegame with that sound "
		        "setting",
		        Common::fourCCToString(type).c_str());
		return;
	}
	if (size <= 5 || !instr || instr[0] != 0x41) {
		warning("IMuseChannel_MT32::sysEx_customInstrument(): Invalid sysex message received");
		return;
	}
	// 254 bytes are the 7 of header and address, 246 of timbre and 1 checksum. That checksum is
	// not passed on; sendMt32SysEx() makes a new one for the new address.
	if (size != 254) {
		warning("IMuseChannel_MT32::sysEx_customInstrument(): Unsupported sysex message received");
		return;
	}
	const byte *timbre = instr + 7;
	const uint32 address = ((uint32)instr[4] << 14) | ((uint32)instr[5] << 7) | instr[6];
	// Such a message goes to a timbre slot chosen by its second byte, in both systems, and leaves
	// the channel's own patch alone. A second byte of 16 writes at 0x22000 + 0x1000 = 0x23000.
	if ((address & 0xFFFF) && instr[1] > 15) {
		_mt32Drv->sendMt32SysEx(kCustomTimbres + 256 * instr[1], timbre, kTimbreSize);
		return;
	}
	// The new system programs no timbres of its own.
	if (_newSystem)
		return;
	sendSysexTimbreData(timbre, kTimbreSize);
	// No program up to 127 equals 0xFF, so the next programChange() is sure to point the slot away
	// from this timbre.
	_timbre = 0xFF;
	const byte patch[2] = {2, _program}; // timbre group 2: memory
	sendSysexPatchData(0, patch, 2);
	// The slot has the same number as before, so the program is sent again to make the held part
	// load it.
	if (_hardwarePart)
		sendChannelMessage(0xC0, _program, 0);
}

} // namespace IMSMidi

} // namespace Quarn
