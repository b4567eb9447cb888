#ifndef ENGINES_QUARN_IMUSE_DRIVERS_MIDI_H
#define ENGINES_QUARN_IMUSE_DRIVERS_MIDI_H

// The interactive music on a MIDI device (General MIDI, optionally set up as a GS module). The
// driver owns the device's driver, hands the sequencer channel objects of its own and keeps
// messages that would not change the device's state off the link. In the new system (Sam & Max)
// it manages a fixed set of voices itself, with polyphony limits, priorities and stealing.

#include "audio/mididrv.h"

namespace Quarn {

namespace IMSMidi {
class IMuseChannel_Midi;
} // namespace IMSMidi

// One voice (here) or one MT-32 hardware part, on one of the driver's chains.
struct ChannelNode {
	ChannelNode *_prev = nullptr;
	ChannelNode *_next = nullptr;
	IMSMidi::IMuseChannel_Midi *_in = nullptr; // the owner; none while free
	byte _channel = 0;                         // the owner's number, or the part's MIDI channel
	byte _note = 0;
	uint32 _patchTempAddress = 0; // the MT-32 part's patch temporary area
};

class IMuseDriver_GMidi : public MidiDriver {
	friend class IMSMidi::IMuseChannel_Midi;

public:
	IMuseDriver_GMidi(MidiDriver::DeviceHandle dev, bool rolandGSMode, bool newSystem);
	~IMuseDriver_GMidi() override;

	// Whether a driver could be made for the device; without one open gives 1.
	bool hasDevice() const { return _drv != nullptr; }
	// Whether the driver manages the voices itself (Sam & Max).
	bool isNewSystem() const { return _newSystem; }

	void send(uint32 b) override;
	void sysEx(const byte *msg, uint16 length) override;

	int open() override;
	bool isOpen() const override;
	void close() override;
	uint32 property(int prop, uint32 param) override;
	void setPitchBendRange(byte channel, uint range) override;
	void setTimerCallback(void *timerParam, Common::TimerManager::TimerProc timerProc) override;
	uint32 getBaseTempo() override;
	MidiChannel *allocateChannel() override;
	MidiChannel *getPercussionChannel() override;

protected:
	virtual void createChannels();
	virtual void createParts();
	virtual void releaseChannels();
	virtual void setupDevice();
	virtual void teardownDevice();

	IMSMidi::IMuseChannel_Midi *findPart(byte number) const;
	// True when the message changes what the device holds.
	bool trackMidiState(uint32 b);

	MidiDriver *_drv = nullptr;
	const bool _newSystem;
	byte _numChannels = 16;
	byte _numVoices = 12;
	IMSMidi::IMuseChannel_Midi **_imsParts = nullptr;
	bool _noProgramTracking = false;

	ChannelNode *_freeVoices = nullptr;
	ChannelNode *_busyVoices = nullptr;
	uint16 *_noteOnMask = nullptr;
	uint16 *_noteHeldMask = nullptr;

private:
	void sendGsSetup();
	static void deleteChain(ChannelNode *&head, int &count);

	const bool _gsMode;
	byte *_midiRegState = nullptr; // 160 bytes, see trackMidiState
};

// Unlinks a node from the chain it is on; puts one at a chain's front.
void disconnectNode(ChannelNode *&chain, ChannelNode *node);
void connectNode(ChannelNode *&chain, ChannelNode *node);

namespace IMSMidi {

class IMuseChannel_Midi : public MidiChannel {
public:
	IMuseChannel_Midi(IMuseDriver_GMidi *drv, byte number);
	~IMuseChannel_Midi() override {}

	MidiDriver *device() override { return _drv; }
	byte getNumber() override { return _channelNumber; }
	void release() override { _allocated = false; }

	void send(uint32 b) override;
	void noteOff(byte note) override;
	void noteOn(byte note, byte velocity) override;
	void programChange(byte program) override;
	void pitchBend(int16 bend) override;
	void controlChange(byte control, byte value) override;
	void pitchBendFactor(byte value) override;
	void transpose(int8 value) override;
	void detune(int16 value) override;
	void priority(byte value) override { _priority = value; }
	void sustain(bool value) override;
	void allNotesOff() override;
	void sysEx_customInstrument(uint32 /*type*/, const byte * /*instr*/, uint32 /*size*/) override {}

	virtual bool tryAllocate();
	virtual void setHardwareNode(ChannelNode * /*node*/) {}
	virtual void sendChannelMessage(byte status, byte par1, byte par2);
	virtual bool isNotePlayable(byte /*note*/) const { return true; }
	virtual void sendNoteOff(byte note);
	virtual void sendNoteOn(byte note, byte velocity);

	uint16 pitchBendValue() const { return _pitchBendValue; }
	byte noteCount() const { return _noteCount; }
	bool overPolyphony() const { return _overPolyphony; }

protected:
	void noteOffIntern(byte note);
	void noteOnIntern(byte note, byte velocity);

	IMuseDriver_GMidi *_drv;
	const byte _channelNumber;
	const bool _newSystem;
	uint16 _pitchBendValue = 0x2000;
	bool _allocated = false;
	byte _polyphony = 1;
	byte _noteCount = 0;
	bool _overPolyphony = false;
	byte _priority = 0x80;
	int16 _detune = 0;
	int8 _transpose = 0;
	int16 _pitchBend = 0;
	byte _pitchBendRange = 2;
	byte _sustain = 0;
	ChannelNode *&_idleChain;
	ChannelNode *&_activeChain;
};

} // namespace IMSMidi

} // namespace Quarn

#endif
