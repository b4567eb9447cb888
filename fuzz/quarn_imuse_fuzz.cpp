// Plays any bytes as a music sound through the sequencer, between script commands and driver
// ticks that the rest of the input chooses; then reads them as RO data. The first byte picks the
// game rules, the device and the handler; the next two the sound's length. A fatal error of the
// sequencer's own is an answer, not a fault: it jumps back here.
#include "common/textconsole.h"
#include "engines/quarn/imuse/imuse_internal.h"
#include "engines/quarn/imuse/midiparser_ro.h"
#include "fuzz/support/fuzz_script.h"
#include "fuzz/support/fuzz_system.h"
#include "fuzz/support/touching_midi_sink.h"
#include "test/support/audio/channel_pool_driver.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

jmp_buf *s_fatal = nullptr;

bool onFatal(const char *) {
	if (s_fatal)
		longjmp(*s_fatal, 1);
	return false;
}

// Reads every value it is given, so that the sanitizers see what was sent.
class FuzzChannel : public MidiChannel {
public:
	FuzzChannel(MidiDriver *drv, byte n, uint32 *sum) : _drv(drv), _n(n), _sum(sum) {}
	MidiDriver *device() override { return _drv; }
	byte getNumber() override { return _n; }
	void release() override { used = false; }
	void send(uint32 b) override { *_sum += b; }
	void noteOff(byte note) override { *_sum += note; }
	void noteOn(byte note, byte velocity) override { *_sum += note + velocity; }
	void programChange(byte program) override { *_sum += program; }
	void pitchBend(int16 bend) override { *_sum += bend; }
	void controlChange(byte control, byte value) override { *_sum += control + value; }
	void pitchBendFactor(byte value) override { *_sum += value; }
	void sysEx_customInstrument(uint32 type, const byte *instr, uint32 size) override {
		*_sum += type;
		for (uint32 i = 0; i < size; ++i)
			*_sum += instr[i];
	}
	bool used = false;

private:
	MidiDriver *_drv;
	byte _n;
	uint32 *_sum;
};

typedef TestSupport::ChannelPoolDriver<FuzzChannel, uint32> FuzzDriver;

const int kGames[4] = {0, 12, 14, 15};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	FuzzSystem::install();
	Common::installErrorHandler(onFatal);
	if (size < 3)
		return 0;
	FuzzSupport::Script script = {input, size};
	const byte flags = script.next();
	const uint32 wanted = script.next16();
	const uint32 length = wanted < script.size ? wanted : (uint32)script.size;
	// Exactly the sound's size: a read past it is an overflow.
	std::vector<byte> sound(script.data, script.data + length);
	script.data += length;
	script.size -= length;

	FuzzDriver *drv = new FuzzDriver(flags & 4 ? 1 : 4);
	Quarn::IMuseInternal *se =
	    new Quarn::IMuseInternal(nullptr, flags & 8 ? Quarn::kIMuseTypeAdLib : 1024, flags & 16, kGames[flags & 3]);
	se->_soundLookup = [&sound](int s, uint32 &n) -> const byte * {
		if (s != 1 && s != 2)
			return nullptr;
		n = (uint32)sound.size();
		return sound.empty() ? nullptr : sound.data();
	};

	jmp_buf here;
	s_fatal = &here;
	if (setjmp(here) == 0) {
		if (flags & 8)
			se->initialize(nullptr, drv);
		else
			se->initialize(drv, nullptr);
		se->setMusicVolume(200);
		se->setSysexHandler(0x7D, (flags & 3) == 2 ? Quarn::sysexHandlerSamnmax : Quarn::sysexHandlerGeneric);
		se->startSound(1);
		while (script.size) {
			const byte op = script.next();
			if (op < 0x80) {
				for (int i = 0; i <= (op & 31); ++i)
					drv->tick();
				continue;
			}
			int args[16] = {};
			const int n = 1 + (op & 7);
			for (int i = 0; i < n; ++i)
				args[i] = (int8)script.next();
			// A command word names its class in the second byte.
			args[0] = (args[0] & 0x1F) | (op & 8 ? 0x100 : 0);
			if (args[0] == 0x100 || args[0] == 0x101)
				args[1] = 1;
			se->doCommand(n, args);
		}
	}
	s_fatal = nullptr;
	// After a fatal error the lock is still held once by this thread; it lets the
	// destructor in again.
	delete se;

	if (sound.size() >= 2 && sound[0] == 'R' && sound[1] == 'O') {
		FuzzSupport::TouchingMidiSink sink;
		Quarn::MidiParser_RO parser;
		parser.setMidiDriver(&sink);
		parser.setTimerRate(100000);
		parser.loadMusic(sound.data(), (uint32)sound.size());
		for (int i = 0; i < 2000 && parser.isPlaying(); ++i)
			parser.onTimer();
		parser.unloadMusic();
	}
	return 0;
}
