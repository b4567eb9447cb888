#ifndef TEST_SUPPORT_AUDIO_SMF_BYTES_H
#define TEST_SUPPORT_AUDIO_SMF_BYTES_H

// Standard MIDI Files written by hand for tests: a header and track chunks around event bytes.
//   std::string file = TestSupport::smfFile(0, 96, {TestSupport::bytes({0x00, 0x90, 0x3C, 0x40})});

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace TestSupport {

inline std::string bytes(std::initializer_list<int> values) {
	std::string s;
	for (int v : values)
		s += (char)(uint8_t)v;
	return s;
}

inline std::string be32(uint32_t v) {
	return bytes({(int)(v >> 24) & 0xFF, (int)(v >> 16) & 0xFF, (int)(v >> 8) & 0xFF, (int)v & 0xFF});
}

inline std::string mtrk(const std::string &events) {
	return "MTrk" + be32((uint32_t)events.size()) + events;
}

// The header announces chunks tracks (default: as many as given).
inline std::string smfFile(int format, int division, const std::vector<std::string> &tracks, int chunks = -1) {
	if (chunks < 0)
		chunks = (int)tracks.size();
	std::string s = "MThd" + be32(6) +
	                bytes({(format >> 8) & 0xFF, format & 0xFF, (chunks >> 8) & 0xFF, chunks & 0xFF,
	                       (division >> 8) & 0xFF, division & 0xFF});
	for (const std::string &t : tracks)
		s += mtrk(t);
	return s;
}

// The end-of-track event after a delta of 0.
inline std::string endOfTrack() {
	return bytes({0x00, 0xFF, 0x2F, 0x00});
}

} // namespace TestSupport

#endif
