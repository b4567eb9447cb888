#ifndef AUDIO_MPU401_H
#define AUDIO_MPU401_H

// Drivers of devices with 16 plain MIDI channels: the channels turn their calls into packed
// messages, and the client's timer procedure runs every 10 ms on the timer manager's thread
// (named "MPU401"), where it sends its messages.

#include "audio/mididrv.h"

class MidiChannel_MPU401 : public MidiChannel {
public:
	MidiChannel_MPU401() : _owner(nullptr), _allocated(false), _channel(0) {}
	void init(MidiDriver *owner, byte channel) {
		_owner = owner;
		_channel = channel;
		_allocated = false;
	}
	// False when it is handed out already.
	bool allocate();

	MidiDriver *device() override { return _owner; }
	byte getNumber() override { return _channel; }
	void release() override { _allocated = false; }

	void send(uint32 b) override;

	void noteOff(byte note) override;
	void noteOn(byte note, byte velocity) override;
	void programChange(byte program) override;
	void pitchBend(int16 bend) override;
	void controlChange(byte control, byte value) override;
	void pitchBendFactor(byte value) override;

	void sysEx_customInstrument(uint32, const byte *, uint32) override {}

private:
	MidiDriver *_owner;
	bool _allocated;
	byte _channel;
};

class MidiDriver_MPU401 : public MidiDriver {
public:
	// The property whose parameter's low 16 bits say which channels may be handed out.
	static const int kPropertyChannelMask = 3;

	MidiDriver_MPU401();
	// Removes a timer procedure still installed, so that it cannot run into a driver that is
	// gone; the driver is not closed.
	~MidiDriver_MPU401() override;

	// Removes the timer procedure, then, when open, sends all notes off on every channel.
	void close() override;
	uint32 property(int prop, uint32 param) override;
	// A procedure installed stays until it is removed with a null one.
	void setTimerCallback(void *param, Common::TimerManager::TimerProc proc) override;
	uint32 getBaseTempo() override { return 10000; }

	// Channels 0 to 8 and 10 to 15 in order; channel 10 (index 9) is only the percussion one.
	MidiChannel *allocateChannel() override;
	MidiChannel *getPercussionChannel() override { return &_channels[9]; }

private:
	void removeTimer();

	MidiChannel_MPU401 _channels[16];
	Common::TimerManager::TimerProc _timerProc;
	uint16 _channelMask;
};

#endif
