#ifndef AUDIO_SOFTSYNTH_MT32_MT32EMU_H
#define AUDIO_SOFTSYNTH_MT32_MT32EMU_H

// The MT-32 emulation library, reached through its plain C functions. The library is not
// linked: it is loaded at run time, so that the program runs without it and only the "mt32"
// device is missing. Tests put a fake in its place.

#include "common/str.h"
#include "common/types.h"

#include <stddef.h>

namespace MT32Emu {

// Results of the library's calls.
enum ReturnCode { kReturnOk = 0, kReturnAddedControlROM = 1, kReturnAddedPCMROM = 2 };

// What the emulation reports back while it works (from the thread that called into it).
class IReportHandler {
public:
	virtual ~IReportHandler() {}

	virtual void printDebug(const char * /*text*/) {}
	virtual void onErrorControlROM() {}
	virtual void onErrorPCMROM() {}
	virtual void showLCDMessage(const char * /*message*/) {}
	// True would ask the library to wait for room; the driver never waits.
	virtual bool onMIDIQueueOverflow() { return false; }
};

// One emulated unit (the library's context); deleting it frees the context.
class Synth {
public:
	virtual ~Synth() {}

	// A ReturnCode: which kind of ROM the image was taken as, or an error.
	virtual int addROMData(const byte *data, size_t size) = 0;
	virtual int openSynth() = 0;
	virtual void closeSynth() = 0;
	virtual void playMsg(uint32 msg) = 0;
	// A whole message, framing bytes included.
	virtual void playSysex(const byte *sysex, uint32 length) = 0;
	// Data from a three-byte address on, written straight into the unit's memory.
	virtual void writeSysex(byte channel, const byte *data, uint32 length) = 0;
	virtual void setOutputGain(float gain) = 0;
	virtual void setReverbOutputGain(float gain) = 0;
	// Messages act at once, not after the delay of a real MIDI cable.
	virtual void setMIDIDelayModeImmediate() = 0;
	virtual uint32 getActualStereoOutputSamplerate() = 0;
	// frames stereo frames of 16-bit samples.
	virtual void renderBit16s(int16 *stream, uint32 frames) = 0;
};

class Library {
public:
	virtual ~Library() {}
	// A new unit reporting to handler (which must outlive it); null when the library refuses.
	virtual Synth *createContext(IReportHandler &handler) = 0;
};

// The shared object the program looks for.
extern const char *const kLibraryFileName;

// Loads a build of the library from fileName; null with the reason in why when it cannot be
// loaded or lacks a function. The caller owns the result.
Library *loadLibrary(const char *fileName, Common::String &why);

// The library the "mt32" device plays with: the one set for a test, else the system's,
// loaded once; null with the reason when there is none.
Library *currentLibrary(Common::String *why = nullptr);
// Puts a library in place of the system's (null: the system's again).
void setLibrary(Library *library);

} // namespace MT32Emu

#endif
