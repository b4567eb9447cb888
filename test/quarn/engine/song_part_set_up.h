#ifndef TEST_QUARN_ENGINE_SONG_PART_SET_UP_H
#define TEST_QUARN_ENGINE_SONG_PART_SET_UP_H

#include "support/fixture_bytes.h"

#include <cstdint>
#include <string>

namespace QuarnTest {

// The tests' song with the part set-up Monkey Island 2's songs begin with (its parts take their
// channels only so): part 0 on, priority 10, volume 127, bend range 2, program 5.
inline std::string songWithPartSetUp() {
	std::string smf = TestSupport::fixtureBytes("quarn/imuse/song.mid");
	const size_t events = 22, afterTempo = events + 7;
	if (smf.size() < afterTempo || smf.compare(14, 4, "MTrk") != 0)
		return std::string();
	std::string sysex = {0, (char)0xF0, 20, 0x7D, 0, 0};
	for (int b : {1, 10, 127, 0, 0, 0, 2, 5}) {
		sysex += (char)(b >> 4);
		sysex += (char)(b & 15);
	}
	sysex += (char)0xF7;
	smf.insert(afterTempo, sysex);
	const uint32_t length = (uint32_t)(smf.size() - events);
	for (int i = 0; i < 4; ++i)
		smf[18 + i] = (char)(length >> (24 - 8 * i));
	return smf;
}

} // namespace QuarnTest

#endif
