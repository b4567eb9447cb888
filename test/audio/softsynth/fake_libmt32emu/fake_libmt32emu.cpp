// A shared object with the C functions of the MT-32 emulation library, for the loader's test:
// it keeps what the last unit was called with in a text that the test reads through
// fake_mt32emu_calls(), and reports back through the handler table it was given.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

struct HandlerV0 {
	int (*getVersionID)(const HandlerV0 *);
	void (*printDebug)(void *, const char *, va_list);
	void (*onErrorControlROM)(void *);
	void (*onErrorPCMROM)(void *);
	void (*showLCDMessage)(void *, const char *);
	void (*onMIDIMessagePlayed)(void *);
	unsigned (*onMIDIQueueOverflow)(void *);
	// The rest is not called here.
};

struct Context {
	const HandlerV0 *handler;
	void *data;
	int roms;
};

std::string g_calls;

void note(const char *format, ...) {
	char line[256];
	va_list args;
	va_start(args, format);
	vsnprintf(line, sizeof(line), format, args);
	va_end(args);
	g_calls += line;
	g_calls += '\n';
}

void debugThrough(const Context *c, const char *format, ...) {
	va_list args;
	va_start(args, format);
	c->handler->printDebug(c->data, format, args);
	va_end(args);
}

} // namespace

extern "C" {

const char *fake_mt32emu_calls() {
	return g_calls.c_str();
}

// Each unit's calls from its creation on.
Context *mt32emu_create_context(const HandlerV0 *handler, void *data) {
	g_calls.clear();
	note("create version=%d", handler->getVersionID(handler));
	return new Context{handler, data, 0};
}

void mt32emu_free_context(Context *c) {
	note("free");
	delete c;
}

int mt32emu_add_rom_data(Context *c, const uint8_t *data, size_t size, const void *digest) {
	note("rom %.*s digest=%s", (int)size, (const char *)data, digest ? "set" : "none");
	return ++c->roms;
}

int mt32emu_open_synth(Context *c) {
	debugThrough(c, "opening at %d Hz", 32000);
	c->handler->showLCDMessage(c->data, "FAKE UNIT");
	note("open overflow=%u", c->handler->onMIDIQueueOverflow(c->data));
	return 0;
}

void mt32emu_close_synth(Context *) {
	note("close");
}

int mt32emu_play_msg(Context *, uint32_t msg) {
	note("msg %06X", msg);
	return 0;
}

int mt32emu_play_sysex(Context *, const uint8_t *sysex, uint32_t length) {
	note("sysex %u first=%02X", length, sysex[0]);
	return 0;
}

void mt32emu_write_sysex(Context *, uint8_t channel, const uint8_t *data, uint32_t length) {
	note("write %u %u last=%02X", channel, length, data[length - 1]);
}

void mt32emu_set_output_gain(Context *, float gain) {
	note("gain %.2f", gain);
}

void mt32emu_set_reverb_output_gain(Context *, float gain) {
	note("reverb %.2f", gain);
}

void mt32emu_set_midi_delay_mode(Context *, int mode) {
	note("delay %d", mode);
}

uint32_t mt32emu_get_actual_stereo_output_samplerate(Context *) {
	return 32000;
}

void mt32emu_render_bit16s(Context *, int16_t *stream, uint32_t frames) {
	for (uint32_t i = 0; i < 2 * frames; ++i)
		stream[i] = (int16_t)(i + 1);
	note("render %u", frames);
}
}
