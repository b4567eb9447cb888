// An hour of dense music on 16 channels as a Standard MIDI File: loaded and played by our
// parser through its timer calls (10 ms each) into a sink that only counts, against libsmf
// loading the same file and walking its events with their times in seconds.
#include "audio/midiparser.h"
#include "common/system.h"
#include "support/test_system.h"

#include <benchmark/benchmark.h>

#ifdef HAVE_PEER_SMF
#include <smf.h>
#endif

#include <string>
#include <vector>

namespace {

const int kDivision = 480;
const int kQuarters = 7200; // an hour at 500000 us a quarter on average
const int kChannels = 16;

void appendQuantity(std::string &out, uint32 value) {
	char groups[5];
	int n = 0;
	do {
		groups[n++] = (char)(value & 0x7F);
		value >>= 7;
	} while (value);
	while (n--)
		out += (char)(groups[n] | (n ? 0x80 : 0));
}

void appendChunk(std::string &file, const std::string &events) {
	const uint32 n = (uint32)events.size();
	file += "MTrk";
	file += (char)(n >> 24);
	file += (char)(n >> 16);
	file += (char)(n >> 8);
	file += (char)n;
	file += events;
}

// Format 1: a tempo map (every 16 bars a little faster or slower) and one track a channel, each
// playing eighth notes with a controller change between them, in running status where it can.
std::string hourLongFile() {
	std::string file("MThd\0\0\0\x06\0\x01", 10);
	file += (char)0;
	file += (char)(kChannels + 1);
	file += (char)(kDivision >> 8);
	file += (char)(kDivision & 0xFF);

	std::string tempo;
	for (int section = 0; section < kQuarters / 64; ++section) {
		const uint32 t = section % 2 ? 520000 : 480000;
		appendQuantity(tempo, section ? 64 * kDivision : 0);
		tempo += "\xFF\x51\x03";
		tempo += (char)(t >> 16);
		tempo += (char)(t >> 8);
		tempo += (char)t;
	}
	tempo += std::string("\0\xFF\x2F\0", 4);
	appendChunk(file, tempo);

	for (int c = 0; c < kChannels; ++c) {
		std::string track;
		for (int eighth = 0; eighth < 2 * kQuarters; ++eighth) {
			const int note = 36 + (c * 5 + eighth * 7) % 60;
			appendQuantity(track, eighth ? kDivision / 4 : (uint32)c);
			track += (char)(0x90 | c);
			track += (char)note;
			track += (char)(64 + eighth % 63);
			appendQuantity(track, kDivision / 8);
			track += (char)(0xB0 | c);
			track += (char)7;
			track += (char)(eighth % 128);
			appendQuantity(track, kDivision / 8);
			track += (char)(0x90 | c); // a note-on of velocity 0 ends it
			track += (char)note;
			track += (char)0;
		}
		track += std::string("\0\xFF\x2F\0", 4);
		appendChunk(file, track);
	}
	return file;
}

const std::string &theFile() {
	static const std::string file = hourLongFile();
	return file;
}

// The drivers read their settings and the parser's warnings need a system.
void installSystem() {
	static TestSupport::TestSystem system;
	if (!g_system)
		g_system = &system;
}

class CountingSink : public MidiDriver_BASE {
public:
	using MidiDriver_BASE::send;
	void send(uint32) override { ++messages; }
	uint32 messages = 0;
};

// The channel messages of the whole file, played to its end.
uint32 playOurs(const std::string &file, CountingSink &sink) {
	MidiParser *parser = MidiParser::createParser_SMF();
	parser->setMidiDriver(&sink);
	parser->setTimerRate(10000);
	parser->loadMusic((const byte *)file.data(), (uint32)file.size());
	while (parser->isPlaying())
		parser->onTimer();
	delete parser;
	return sink.messages;
}

void BM_Ours(benchmark::State &state) {
	installSystem();
	const std::string &file = theFile();
	uint32 messages = 0;
	for (auto _ : state) {
		CountingSink sink;
		messages = playOurs(file, sink);
		benchmark::DoNotOptimize(messages);
	}
	state.SetItemsProcessed(state.iterations() * messages);
	state.counters["events"] = messages;
}
BENCHMARK(BM_Ours)->Name("smf_hour_16_channels/ours")->Unit(benchmark::kMillisecond);

#ifdef HAVE_PEER_SMF
void BM_Peer(benchmark::State &state) {
	installSystem();
	const std::string &file = theFile();
	uint32 messages = 0;
	double lastSeconds = 0;
	for (auto _ : state) {
		smf_t *smf = smf_load_from_memory(file.data(), (int)file.size());
		if (!smf) {
			state.SkipWithError("libsmf refused the file");
			return;
		}
		messages = 0;
		while (smf_event_t *event = smf_get_next_event(smf)) {
			lastSeconds = event->time_seconds;
			if (!smf_event_is_metadata(event))
				++messages;
		}
		smf_delete(smf);
		benchmark::DoNotOptimize(lastSeconds);
	}
	// The same music: as many channel messages over the same hour.
	CountingSink sink;
	if (playOurs(file, sink) != messages)
		state.SkipWithError("the parsers saw different numbers of messages");
	state.SetItemsProcessed(state.iterations() * messages);
	state.counters["events"] = messages;
	state.counters["seconds"] = lastSeconds;
}
BENCHMARK(BM_Peer)->Name("smf_hour_16_channels/peer")->Unit(benchmark::kMillisecond);
#endif

} // namespace
