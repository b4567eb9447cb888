// An hour of dense music on 16 channels as a Standard MIDI File: loaded and played by our
// parser through its timer calls (10 ms each) into a sink that only counts, against libsmf
// loading the same file and walking its events with their times in seconds.
#include "audio/midiparser.h"
#include "common/system.h"
#include "support/hour_smf.h"
#include "support/smf_peer.h"
#include "support/test_system.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const std::string &theFile() {
	static const std::string file = BenchSupport::hourLongFile();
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
		const int64_t walked = BenchSupport::walkWithLibsmf(file, lastSeconds);
		if (walked < 0) {
			state.SkipWithError("libsmf refused the file");
			return;
		}
		messages = (uint32)walked;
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
