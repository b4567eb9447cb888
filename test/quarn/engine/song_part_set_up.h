#ifndef TEST_QUARN_ENGINE_SONG_PART_SET_UP_H
#define TEST_QUARN_ENGINE_SONG_PART_SET_UP_H

#include "game_folder.h"
#include "support/fixture_bytes.h"

#include <cstdint>
#include <string>

namespace QuarnTest {

// A song of the tests (of one track whose tempo comes first) with the part set-up Monkey Island
// 2's songs begin with (its parts take their channels only so): part 0 on, priority 10, volume
// 127, bend range 2, program 5.
inline std::string songWithPartSetUp(std::string smf = TestSupport::fixtureBytes("quarn/imuse/song.mid")) {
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

// The song game as Monkey Island 2 for the Amiga; empty when the song game's header changed.
inline std::string amigaSongGameDescription() {
	std::string description = songGameDescription(songWithPartSetUp());
	const std::string pc = "game id=monkey gid=11 version=5 platform=pc";
	const size_t at = description.find(pc);
	if (at == std::string::npos)
		return std::string();
	description.replace(at, pc.size(), "game id=monkey2 gid=12 version=5 platform=amiga");
	const size_t pattern = description.find("pattern=monkey.%03d");
	if (pattern != std::string::npos)
		description.replace(pattern, 19, "pattern=monkey2.%03d");
	return description;
}

} // namespace QuarnTest

#endif
