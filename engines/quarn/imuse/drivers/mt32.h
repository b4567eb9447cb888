#ifndef ENGINES_QUARN_IMUSE_DRIVERS_MT32_H
#define ENGINES_QUARN_IMUSE_DRIVERS_MT32_H

// The interactive music on a Roland MT-32: eight melodic hardware parts and a rhythm part, whose
// memory (system area, rhythm set-up, patches, timbres, the display) is written by Roland
// system-exclusive messages. The channel objects bind to hardware parts; in the new system more
// channels than parts share them, the one used longest ago handed on first.

#include "common/str.h"
#include "engines/quarn/imuse/drivers/midi.h"

namespace Quarn {

namespace IMSMidi {
class IMuseChannel_MT32;
} // namespace IMSMidi

class IMuseDriver_MT32 : public IMuseDriver_GMidi {
	friend class IMSMidi::IMuseChannel_MT32;

public:
	IMuseDriver_MT32(MidiDriver::DeviceHandle dev, bool newSystem);
	~IMuseDriver_MT32() override;

	// A Roland DT1 message to an address of three 7-bit bytes packed into one integer.
	void sendMt32SysEx(uint32 addr, const byte *data, uint32 dataSize);

	// The text the display shows after the set-up: the name and the version's number, centred.
	static Common::String displayText(const Common::String &version);

private:
	void createChannels() override;
	void createParts() override;
	void releaseChannels() override;
	void setupDevice() override;
	void teardownDevice() override;

	ChannelNode *_hardwareParts = nullptr; // front: used most recently
	const bool _hasProgramMap;
};

namespace IMSMidi {

class IMuseChannel_MT32 : public IMuseChannel_Midi {
	friend class Quarn::IMuseDriver_MT32;

public:
	IMuseChannel_MT32(IMuseDriver_MT32 *drv, byte number);

	void programChange(byte program) override;
	void modulationWheel(byte value) override;
	void volume(byte value) override;
	void panPosition(byte value) override;
	void effectLevel(byte value) override;
	void chorusLevel(byte /*value*/) override {}
	void sysEx_customInstrument(uint32 type, const byte *instr, uint32 size) override;

	bool tryAllocate() override;
	void setHardwareNode(ChannelNode *node) override { _hardwarePart = node; }
	void sendChannelMessage(byte status, byte par1, byte par2) override;
	bool isNotePlayable(byte note) const override;
	void sendNoteOn(byte note, byte velocity) override;

	// The MIDI channel of the bound hardware part; -1 none.
	int hardwareChannel() const { return _hardwarePart ? _hardwarePart->_channel : -1; }

private:
	void sendSysexPatchData(byte offset, const byte *data, uint32 dataSize);
	void sendSysexTimbreData(const byte *data, uint32 dataSize);

	IMuseDriver_MT32 *_mt32Drv;
	ChannelNode *_hardwarePart = nullptr;
	byte _program = 0;
	byte _timbre = 0xFF;
	byte _volume = 0x7F;
	byte _pan = 0x40;
	byte _reverbSwitch = 1;
	ChannelNode *&_hwChain;
	const bool _programMap;
	const uint32 _patchAddress;
	const uint32 _timbreAddress;
};

} // namespace IMSMidi

} // namespace Quarn

#endif
