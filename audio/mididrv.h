#ifndef AUDIO_MIDIDRV_H
#define AUDIO_MIDIDRV_H

// The MIDI output interface. Every music output, emulated chip or MIDI device, is a MidiDriver:
// it takes packed messages (status in bits 0-7, first data byte in bits 8-15, second in bits
// 16-23), system-exclusive bodies without their 0xF0 and 0xF7, and meta events, hands out
// channels, and calls its client's timer procedure periodically. MidiDriver_BASE is the bare
// sink that the engine's own players implement too.
//
// The device functions (detectDevice and the look-ups) walk the music plug-ins of the installed
// host (audio/music_device_host.h).

#include "audio/musicplugin.h"
#include "common/array.h"
#include "common/str.h"
#include "common/timer.h"
#include "common/types.h"

class MidiChannel;

// The kinds of music a game can play, the flags of MidiDriver::detectDevice.
enum MusicFlags {
	kMusicFlagPCSpeaker = 0x0001,   // PC speaker
	kMusicFlagCMS = 0x0002,         // Creative Music System
	kMusicFlagPCjr = 0x0004,        // IBM PCjr
	kMusicFlagAdLib = 0x0008,       // AdLib
	kMusicFlagC64 = 0x0010,         // C64
	kMusicFlagAmiga = 0x0020,       // Amiga
	kMusicFlagAppleIIGS = 0x0040,   // Apple IIGS
	kMusicFlagTowns = 0x0080,       // FM-Towns
	kMusicFlagPC98 = 0x0100,        // PC-98
	kMusicFlagSegaCD = 0x0200,      // Sega CD
	kMusicFlagMidi = 0x0400,        // General MIDI, MT-32 or GS devices
	kMusicFlagPreferMT32 = 0x0800,  // the game prefers an MT-32
	kMusicFlagPreferGM = 0x1000,    // the game prefers General MIDI
	kMusicFlagPreferFluid = 0x2000, // an "auto" setting means the device "fluidsynth"
	kMusicFlagMacintosh = 0x4000,   // Macintosh
	kMusicFlagSuppliedData = 0x8000 // the engine supplies its own sound data
};

// The results of MidiDriver::open.
enum MidiDriverError {
	kMidiDriverNoError = 0,
	kMidiDriverCannotConnect = 1,
	kMidiDriverStreamingNotAvailable = 2,
	kMidiDriverDeviceNotAvailable = 3,
	kMidiDriverAlreadyOpen = 4
};

class MidiDriver_BASE {
public:
	MidiDriver_BASE();
	// Writes the MIDI dump when one was recorded.
	virtual ~MidiDriver_BASE();

	virtual void send(uint32 b) = 0;
	// From one of several sources (-1: the only one).
	virtual void send(int8 /*source*/, uint32 b) { send(b); }
	// The body without the framing 0xF0 and 0xF7.
	virtual void sysEx(const byte * /*msg*/, uint16 /*length*/) {}
	// The same; answers the milliseconds to wait before the next system-exclusive message.
	virtual uint16 sysExNoDelay(const byte *msg, uint16 length) {
		sysEx(msg, length);
		return 0;
	}
	virtual void metaEvent(byte /*type*/, const byte * /*data*/, uint16 /*length*/) {}
	virtual void metaEvent(int8 /*source*/, byte type, const byte *data, uint16 length) {
		metaEvent(type, data, length);
	}
	// All notes off on channels 0 to 15, each followed by sustain off when asked.
	virtual void stopAllNotes(bool stopSustainedNotes = false);
	// A sequencer skips its step while its driver is not ready.
	virtual bool isReady(int8 /*source*/ = -1) { return true; }

	void send(byte status, byte firstOp, byte secondOp) { send((uint32)(status | (firstOp << 8) | (secondOp << 16))); }
	void send(int8 source, byte status, byte firstOp, byte secondOp) {
		send(source, (uint32)(status | (firstOp << 8) | (secondOp << 16)));
	}

protected:
	// Drivers that talk to a device record what they send when "dump_midi" is on.
	void dumpSentMessage(uint32 b);
	void dumpSentSysEx(const byte *msg, uint16 length);

private:
	void dumpDelta();
	void writeDumpFile();

	bool _dumpEnabled;
	uint32 _previousDumpMillis;
	// Belongs to the thread that sends; read at destruction, after the sending has stopped.
	Common::Array<byte> _dump;
};

class MidiDriver : public MidiDriver_BASE {
public:
	typedef uint32 DeviceHandle;

	// The kinds of text getDeviceString gives.
	enum DeviceStringType : int {
		kDriverName = 0,
		kDriverId = 1,
		kDeviceName = 2, // the complete name
		kDeviceId = 3    // the complete id
	};

	// 0 or a MidiDriverError.
	virtual int open() = 0;
	virtual bool isOpen() const = 0;
	virtual void close() = 0;

	// Numbers and meanings are each driver's own.
	virtual uint32 property(int /*prop*/, uint32 /*param*/) { return 0; }
	// Registered parameter 0 of the channel, then the null parameter.
	virtual void setPitchBendRange(byte channel, uint range);

	// The procedure is called every getBaseTempo microseconds with param; null removes it.
	virtual void setTimerCallback(void *param, Common::TimerManager::TimerProc proc) = 0;
	virtual uint32 getBaseTempo() = 0;

	// A free channel or null.
	virtual MidiChannel *allocateChannel() = 0;
	// The channel of MIDI channel 10.
	virtual MidiChannel *getPercussionChannel() = 0;

	virtual void takeExtraData(void * /*data*/) {}
	virtual bool acceptsExtraData() const { return false; }

	// Each sends its reset message and waits for the device.
	void resetMt32Device();
	void resetGmDevice();

	static const char *getErrorName(int code);
	// The GUI option of a music type; of MT_INVALID, every one.
	static Common::String musicTypeToGuiOptions(MusicType type);

	// The device functions, over the music plug-ins.
	static DeviceHandle detectDevice(int flags);
	static MidiDriver *createMidi(DeviceHandle handle);
	static bool checkDevice(DeviceHandle handle, int checkFlags, bool quiet);
	// MT_INVALID for handle 0 and for handles of no device; MT_MT32 for every handle while the
	// last selection took a preferred MT-32.
	static MusicType getMusicType(DeviceHandle handle);
	// "auto" for handle 0, for handles of no device and for other kinds.
	static Common::String getDeviceString(DeviceHandle handle, DeviceStringType type);
	// The handle of a driver id, complete id or complete name; 0 when none matches.
	static DeviceHandle getDeviceHandle(const Common::String &identifier);
};

class MidiChannel {
public:
	virtual ~MidiChannel() {}

	virtual MidiDriver *device() = 0;
	virtual byte getNumber() = 0;
	virtual void release() = 0;

	// The channel nibble becomes this channel's.
	virtual void send(uint32 b) = 0;

	virtual void noteOff(byte note) = 0;
	virtual void noteOn(byte note, byte velocity) = 0;
	virtual void programChange(byte program) = 0;
	// Signed around 0: -8192 to 8191.
	virtual void pitchBend(int16 bend) = 0;
	virtual void controlChange(byte control, byte value) = 0;

	virtual void modulationWheel(byte value) { controlChange(1, value); }
	virtual void volume(byte value) { controlChange(7, value); }
	virtual void panPosition(byte value) { controlChange(10, value); }
	// In semitones.
	virtual void pitchBendFactor(byte value) = 0;
	virtual void transpose(int8 /*value*/) {}
	virtual void detune(int16 value) { controlChange(17, (byte)(value & 0xFF)); }
	virtual void priority(byte /*value*/) {}
	virtual void sustain(bool value) { controlChange(64, value ? 1 : 0); }
	virtual void effectLevel(byte value) { controlChange(91, value); }
	virtual void chorusLevel(byte value) { controlChange(93, value); }
	virtual void selectBank(byte /*bank*/) {}
	virtual void allNotesOff() { controlChange(123, 0); }

	virtual void sysEx_customInstrument(uint32 type, const byte *instr, uint32 size) = 0;
};

#endif
