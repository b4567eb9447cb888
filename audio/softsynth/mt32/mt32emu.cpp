/*
 * Binds a shared library's C functions at run time and wraps them in the Library and Synth
 * classes. loadLibrary opens the file and fills a Functions table; LoadedLibrary keeps it and
 * makes a LoadedSynth for each context, which passes calls on through the same table. Reports come
 * back the other way, through kReportHandler to the IReportHandler given at creation. Synths must
 * be deleted before their library, whose end unloads the code they call.
 */
#include "audio/softsynth/mt32/mt32emu.h"

#include <dlfcn.h>
#include <stdarg.h>

namespace MT32Emu {

const char *const kLibraryFileName = "libmt32emu.so.2";

namespace {

// The library's C types, as its interface lays them out.
struct Context;
typedef unsigned int Boolean;

struct ReportHandlerV0;
union ReportHandlerRef {
	const ReportHandlerV0 *v0;
};

// Version 0 of the report handler's table; the library reads no further than its version says.
struct ReportHandlerV0 {
	// The library finds each entry by its position, so order and signatures must stay as they are,
	// unused entries included.
	int (*getVersionID)(ReportHandlerRef);
	void (*printDebug)(void *, const char *, va_list);
	void (*onErrorControlROM)(void *);
	void (*onErrorPCMROM)(void *);
	void (*showLCDMessage)(void *, const char *);
	void (*onMIDIMessagePlayed)(void *);
	Boolean (*onMIDIQueueOverflow)(void *);
	void (*onMIDISystemRealtime)(void *, uint8);
	void (*onDeviceReset)(void *);
	void (*onDeviceReconfig)(void *);
	void (*onNewReverbMode)(void *, uint8);
	void (*onNewReverbTime)(void *, uint8);
	void (*onNewReverbLevel)(void *, uint8);
	void (*onPolyStateChanged)(void *, uint8);
	void (*onProgramChanged)(void *, uint8, const char *, const char *);
};

// data is the IReportHandler pointer that createContext handed over; casting back to that same
// type is what makes the static_cast valid.
IReportHandler &handlerOf(void *data) {
	return *static_cast<IReportHandler *>(data);
}

void nothing(void *) {}
void nothingWithByte(void *, uint8) {}

// The values follow the field order of ReportHandlerV0. The first returns 0, the version that
// tells the library how far the table goes.
const ReportHandlerV0 kReportHandler = {
    [](ReportHandlerRef) { return 0; },
    [](void *data, const char *fmt, va_list args) {
	    // Formatting uses up the list it is given, so it works on a copy and leaves the library's
	    // own args untouched.
	    va_list copy;
	    va_copy(copy, args);
	    const Common::String text = Common::String::vformat(fmt, copy);
	    va_end(copy);
	    handlerOf(data).printDebug(text.c_str());
    },
    [](void *data) { handlerOf(data).onErrorControlROM(); },
    [](void *data) { handlerOf(data).onErrorPCMROM(); },
    [](void *data, const char *message) { handlerOf(data).showLCDMessage(message ? message : ""); },
    nothing,
    [](void *data) -> Boolean { return handlerOf(data).onMIDIQueueOverflow() ? 1 : 0; },
    nothingWithByte,
    nothing,
    nothing,
    nothingWithByte,
    nothingWithByte,
    nothingWithByte,
    nothingWithByte,
    [](void *, uint8, const char *, const char *) {},
};

// dlsym gives bare addresses, so nothing checks these signatures against the library: a wrong one
// would compile and bind, and go wrong only when called.
struct Functions {
	Context *(*createContext)(ReportHandlerRef, void *);
	void (*freeContext)(Context *);
	int (*addROMData)(Context *, const uint8 *, size_t, const void *);
	int (*openSynth)(Context *);
	void (*closeSynth)(Context *);
	int (*playMsg)(Context *, uint32);
	int (*playSysex)(Context *, const uint8 *, uint32);
	void (*writeSysex)(Context *, uint8, const uint8 *, uint32);
	void (*setOutputGain)(Context *, float);
	void (*setReverbOutputGain)(Context *, float);
	void (*setMIDIDelayMode)(Context *, int);
	uint32 (*getActualStereoOutputSamplerate)(Context *);
	void (*renderBit16s)(Context *, int16 *, uint32);
};

const int kMidiDelayModeImmediate = 0;

class LoadedSynth : public Synth {
public:
	LoadedSynth(const Functions &functions, Context *context) : _f(functions), _context(context) {}
	~LoadedSynth() override { _f.freeContext(_context); }

	int addROMData(const byte *data, size_t size) override { return _f.addROMData(_context, data, size, nullptr); }
	int openSynth() override { return _f.openSynth(_context); }
	void closeSynth() override { _f.closeSynth(_context); }
	void playMsg(uint32 msg) override { _f.playMsg(_context, msg); }
	void playSysex(const byte *sysex, uint32 length) override { _f.playSysex(_context, sysex, length); }
	void writeSysex(byte channel, const byte *data, uint32 length) override {
		_f.writeSysex(_context, channel, data, length);
	}
	void setOutputGain(float gain) override { _f.setOutputGain(_context, gain); }
	void setReverbOutputGain(float gain) override { _f.setReverbOutputGain(_context, gain); }
	void setMIDIDelayModeImmediate() override { _f.setMIDIDelayMode(_context, kMidiDelayModeImmediate); }
	uint32 getActualStereoOutputSamplerate() override { return _f.getActualStereoOutputSamplerate(_context); }
	void renderBit16s(int16 *stream, uint32 frames) override { _f.renderBit16s(_context, stream, frames); }

private:
	const Functions &_f;
	Context *_context;
};

class LoadedLibrary : public Library {
public:
	LoadedLibrary(void *handle, const Functions &functions) : _handle(handle), _f(functions) {}
	~LoadedLibrary() override { dlclose(_handle); }

	Synth *createContext(IReportHandler &handler) override {
		ReportHandlerRef ref;
		ref.v0 = &kReportHandler;
		Context *context = _f.createContext(ref, &handler);
		return context ? new LoadedSynth(_f, context) : nullptr;
	}

private:
	void *_handle;
	Functions _f;
};

template<typename T>
bool bind(void *handle, const char *name, T &function, Common::String &why) {
	// T comes from the field passed in, so the address gets that field's signature without naming
	// it again.
	function = reinterpret_cast<T>(dlsym(handle, name));
	if (!function)
		why = Common::String::format("%s has no function %s", kLibraryFileName, name);
	return function != nullptr;
}

Library *g_testLibrary = nullptr;

} // namespace

Library *loadLibrary(const char *fileName, Common::String &why) {
	// RTLD_NOW makes a library with unresolved functions fail here, not in the middle of playing;
	// RTLD_LOCAL keeps its symbols from resolving those of libraries loaded later.
	void *handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
	if (!handle) {
		const char *error = dlerror();
		why = error ? error : fileName;
		return nullptr;
	}
	Functions f;
	// The chain stops at the first missing function, so why names that one, and the handle is
	// closed before anything uses the partly filled f.
	if (!bind(handle, "mt32emu_create_context", f.createContext, why) ||
	    !bind(handle, "mt32emu_free_context", f.freeContext, why) ||
	    !bind(handle, "mt32emu_add_rom_data", f.addROMData, why) ||
	    !bind(handle, "mt32emu_open_synth", f.openSynth, why) ||
	    !bind(handle, "mt32emu_close_synth", f.closeSynth, why) || !bind(handle, "mt32emu_play_msg", f.playMsg, why) ||
	    !bind(handle, "mt32emu_play_sysex", f.playSysex, why) ||
	    !bind(handle, "mt32emu_write_sysex", f.writeSysex, why) ||
	    !bind(handle, "mt32emu_set_output_gain", f.setOutputGain, why) ||
	    !bind(handle, "mt32emu_set_reverb_output_gain", f.setReverbOutputGain, why) ||
	    !bind(handle, "mt32emu_set_midi_delay_mode", f.setMIDIDelayMode, why) ||
	    !bind(handle, "mt32emu_get_actual_stereo_output_samplerate", f.getActualStereoOutputSamplerate, why) ||
	    !bind(handle, "mt32emu_render_bit16s", f.renderBit16s, why)) {
		dlclose(handle);
		return nullptr;
	}
	return new LoadedLibrary(handle, f);
}

Library *currentLibrary(Common::String *why) {
	if (g_testLibrary)
		return g_testLibrary;
	// Looked for once: the answer does not change while the program runs.
	static Common::String failure;
	// failure must come before system, whose initializer writes it. Neither is touched while a
	// test library is set. A failed load is kept too: later calls return null with the same
	// reason.
	static Library *const system = loadLibrary(kLibraryFileName, failure);
	if (!system && why)
		*why = failure;
	return system;
}

// Only the pointer is kept: the caller still owns the library and has to keep it alive until it is
// replaced.
void setLibrary(Library *library) {
	g_testLibrary = library;
}

} // namespace MT32Emu
