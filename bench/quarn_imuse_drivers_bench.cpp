// The music sequencer through two of its output drivers. The hour of dense 16-channel music of
// the sequencer's benchmark through the General MIDI driver in its newer form (the driver keeps
// the voices) into a device that only counts, against libsmf walking the same file. And 60 s of a
// six-channel song through the FM-Towns driver and the chip it programs, against libgme's YM2612
// rendering a VGM of the same notes with the registers the driver writes.
#include "audio/mididrv.h"
#include "common/system.h"
#include "engines/quarn/imuse/drivers/fmtowns.h"
#include "engines/quarn/imuse/drivers/midi.h"
#include "engines/quarn/imuse/imuse.h"
#include "engines/quarn/imuse/imuse_internal.h"
#include "support/audio/chip_system.h"
#include "support/audio/recording_midi_device.h"
#include "support/audio/vgm_writer.h"
#include "support/gme_peer.h"
#include "support/hour_smf.h"
#include "support/smf_peer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string tagged(const char *tag, const std::string &data) {
	const uint32 n = (uint32)data.size();
	return std::string(tag, 4) + (char)(n >> 24) + (char)(n >> 16) + (char)(n >> 8) + (char)n + data;
}

// Counts what the music device is sent.
class CountingSink : public MidiDriver_BASE {
public:
	using MidiDriver_BASE::send;
	void send(uint32) override { ++messages; }
	uint16 sysExNoDelay(const byte *, uint16) override {
		++messages;
		return 0;
	}
	uint64 messages = 0;
};

// The hour with a program change opening each channel's track: without an instrument a part's
// notes are dropped before they reach the driver.
const std::string &hourFile() {
	static const std::string file = [] {
		const std::string in = BenchSupport::hourLongFile();
		std::string out = in.substr(0, 14);
		int chunk = 0;
		for (size_t at = 14; at + 8 <= in.size(); ++chunk) {
			const uint32 n = (uint32)(byte)in[at + 4] << 24 | (uint32)(byte)in[at + 5] << 16 |
			                 (uint32)(byte)in[at + 6] << 8 | (byte)in[at + 7];
			std::string events = in.substr(at + 8, n);
			if (chunk > 0)
				events = std::string{0, (char)(0xC0 | (chunk - 1)), (char)(chunk - 1)} + events;
			BenchSupport::appendChunk(out, events);
			at += 8 + n;
		}
		return out;
	}();
	return file;
}

const std::string &hourSound() {
	static const std::string sound = tagged("MIDI", hourFile());
	return sound;
}

void BM_GMidiNewSystem_Ours(benchmark::State &state) {
	TestSupport::ChipSystem system;
	hourSound();
	uint64 messages = 0, ticks = 0;
	for (auto _ : state) {
		TestSupport::RecordingMidiDevices devices;
		CountingSink counter;
		devices.sink = &counter;
		Quarn::IMuseInternal se(nullptr, 1024, false, 0);
		se._soundLookup = [](int, uint32 &size) -> const byte * {
			size = (uint32)hourSound().size();
			return (const byte *)hourSound().data();
		};
		se.initialize(new Quarn::IMuseDriver_GMidi(MidiDriver::getDeviceHandle("recgm"), false, true), nullptr);
		se.setMusicVolume(255);
		if (!devices.current) {
			state.SkipWithError("no counting device");
			return;
		}
		se.startSound(1);
		for (ticks = 0; se.getSoundStatus(1); ++ticks)
			devices.current->tick();
		messages = counter.messages;
	}
	// The device's timer runs every 4 ms.
	state.counters["seconds"] = (double)ticks * 0.004;
	state.SetItemsProcessed((int64_t)(state.iterations() * messages));
	state.counters["device_messages"] = (double)messages;
}
BENCHMARK(BM_GMidiNewSystem_Ours)->Name("imuse_gm_new_system_hour/ours")->Unit(benchmark::kMillisecond);

#ifdef HAVE_PEER_SMF
void BM_GMidiNewSystem_Peer(benchmark::State &state) {
	TestSupport::ChipSystem system;
	const std::string &file = hourFile();
	int64_t messages = 0;
	double lastSeconds = 0;
	for (auto _ : state) {
		messages = BenchSupport::walkWithLibsmf(file, lastSeconds);
		if (messages < 0) {
			state.SkipWithError("libsmf refused the file");
			return;
		}
		benchmark::DoNotOptimize(lastSeconds);
	}
	state.SetItemsProcessed(state.iterations() * messages);
	state.counters["events"] = (double)messages;
}
BENCHMARK(BM_GMidiNewSystem_Peer)->Name("imuse_gm_new_system_hour/peer")->Unit(benchmark::kMillisecond);
#endif

const int kRate = 44100;
const int kSeconds = 60;
const int kEighths = kSeconds * 4; // at 120 quarters a minute

int songNote(int channel, int eighth) {
	return 48 + (channel * 5 + eighth * 7) % 36;
}

// A clean tone: both operators at multiple 1, full level, sustaining, at once, both heard.
const byte kInstrument[30] = {0x21, 0x3F, 0x00, 0xF0, 0x00, 0x21, 0x3F, 0x00, 0xF0, 0x00, 0x01};

// Six channels, each set up and given the instrument, then eighth notes for a minute.
const std::string &townsSong() {
	static const std::string sound = [] {
		std::string track = std::string("\0\xFF\x51\x03\x07\xA1\x20", 7);
		for (int c = 0; c < 6; ++c) {
			std::string setUp = {0x7D, 0, (char)c};
			for (int b : {1, 10, 127, 0, 0, 0, 2, 0})
				setUp += {(char)(b >> 4), (char)(b & 15)};
			std::string instrument = {0x7D, 16, (char)c, 0};
			for (byte b : kInstrument)
				instrument += {(char)(b >> 4), (char)(b & 15)};
			for (const std::string &m : {setUp, instrument}) {
				track += {0, (char)0xF0};
				BenchSupport::appendQuantity(track, (uint32)m.size() + 1);
				track += m + (char)0xF7;
			}
		}
		for (int n = 0; n < kEighths; ++n) {
			for (int c = 0; c < 6; ++c)
				track += {0, (char)(0x90 | c), (char)songNote(c, n), 100};
			for (int c = 0; c < 6; ++c) {
				BenchSupport::appendQuantity(track, c ? 0 : 240);
				track += {(char)(0x80 | c), (char)songNote(c, n), 0};
			}
		}
		track += std::string("\0\xFF\x2F\0", 4);
		std::string file("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14);
		BenchSupport::appendChunk(file, track);
		return tagged("ADL ", file);
	}();
	return sound;
}

void BM_TownsSong_Ours(benchmark::State &state) {
	TestSupport::ChipSystem system(kRate, true);
	townsSong();
	std::vector<int16> last;
	for (auto _ : state) {
		Quarn::IMuseInternal se(nullptr, 128, false, 0);
		se._soundLookup = [](int, uint32 &size) -> const byte * {
			size = (uint32)townsSong().size();
			return (const byte *)townsSong().data();
		};
		se.initialize(nullptr, new Quarn::IMuseDriver_FMTowns(&system.mixer()));
		se.setSysexHandler(0x7D, Quarn::sysexHandlerGeneric);
		se.setMusicVolume(255);
		se.startSound(1);
		for (int s = 0; s < kSeconds; ++s)
			last = system.mix(kRate);
		if (se.getSoundStatus(1) == 0)
			state.SkipWithError("the song ended early");
	}
	int loudest = 0;
	for (int16 v : last)
		loudest = std::max(loudest, std::abs((int)v));
	state.counters["last_second_peak"] = loudest;
	state.counters["x_realtime"] = benchmark::Counter(kSeconds * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TownsSong_Ours)->Name("imuse_towns_song_60s/ours")->Unit(benchmark::kMillisecond);

#ifdef HAVE_PEER_LIBGME
// The driver's writes for the instrument and the notes: each operator's multiple, level 15,
// rates 31, sustaining, release 15; algorithm 7; both outputs; the driver's F-numbers and key on.
std::string townsVgm() {
	TestSupport::VgmWriter v;
	static const int kGroup[6] = {0x01, 0x0F, 0x1F, 0x1F, 0x00, 0x0F};
	for (int ch = 0; ch < 6; ++ch) {
		const int part = ch / 3, i = ch % 3;
		for (int r = 0; r < 24; ++r)
			v.write(part, 0x30 + 4 * r + i, kGroup[r / 4]);
		v.write(part, 0xB0 + i, 0x07);
		v.write(part, 0xB4 + i, 0xC0);
	}
	static const int kFnum[12] = {726, 769, 815, 864, 915, 969, 1027, 1088, 1153, 1222, 1294, 1371};
	static const int kKey[6] = {0, 1, 2, 4, 5, 6};
	for (int n = 0; n < kEighths; ++n) {
		for (int ch = 0; ch < 6; ++ch) {
			const int i = songNote(ch, n) - 13;
			const int word = (i / 12) << 11 | kFnum[i % 12];
			v.write(0, 0x28, kKey[ch]);
			v.write(ch / 3, 0xA4 + ch % 3, word >> 8);
			v.write(ch / 3, 0xA0 + ch % 3, word & 0xFF);
			v.write(0, 0x28, 0x30 | kKey[ch]);
		}
		v.wait(kRate / 4);
	}
	return v.file(7670454);
}

void BM_TownsSong_Peer(benchmark::State &state) {
	const std::string file = townsVgm();
	BenchSupport::renderWithLibgme(state, file.data(), (long)file.size(), kRate, kSeconds);
}
BENCHMARK(BM_TownsSong_Peer)->Name("imuse_towns_song_60s/peer")->Unit(benchmark::kMillisecond);
#endif

} // namespace
