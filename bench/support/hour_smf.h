#ifndef BENCH_SUPPORT_HOUR_SMF_H
#define BENCH_SUPPORT_HOUR_SMF_H

// An hour of dense music on 16 channels as a format-1 Standard MIDI File, for the benchmarks of
// the MIDI parser and of the music sequencer that plays through it.

#include <cstdint>
#include <string>

namespace BenchSupport {

const int kDivision = 480;
const int kQuarters = 7200; // an hour at 500000 us a quarter on average
const int kChannels = 16;

inline void appendQuantity(std::string &out, uint32_t value) {
	char groups[5];
	int n = 0;
	do {
		groups[n++] = (char)(value & 0x7F);
		value >>= 7;
	} while (value);
	while (n--)
		out += (char)(groups[n] | (n ? 0x80 : 0));
}

inline void appendChunk(std::string &file, const std::string &events) {
	const uint32_t n = (uint32_t)events.size();
	file += "MTrk";
	file += (char)(n >> 24);
	file += (char)(n >> 16);
	file += (char)(n >> 8);
	file += (char)n;
	file += events;
}

// Format 1: a tempo map (every 16 bars a little faster or slower) and one track a channel, each
// playing eighth notes with a controller change between them, in running status where it can.
inline std::string hourLongFile() {
	std::string file("MThd\0\0\0\x06\0\x01", 10);
	file += (char)0;
	file += (char)(kChannels + 1);
	file += (char)(kDivision >> 8);
	file += (char)(kDivision & 0xFF);

	std::string tempo;
	for (int section = 0; section < kQuarters / 64; ++section) {
		const uint32_t t = section % 2 ? 520000 : 480000;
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
			appendQuantity(track, eighth ? kDivision / 4 : (uint32_t)c);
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

} // namespace BenchSupport

#endif
