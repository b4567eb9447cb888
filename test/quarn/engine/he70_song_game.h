#ifndef TEST_QUARN_ENGINE_HE70_SONG_GAME_H
#define TEST_QUARN_ENGINE_HE70_SONG_GAME_H

// A written HE 70 game ("puttmoon") whose boot script sets cursor 1 of the executable, shows it
// and starts song 10 of the music file on channel 1. It stays out of its room, which has no
// picture.

#include "common/types.h"
#include "support/fixture_bytes.h"

#include <fstream>
#include <string>

namespace QuarnTest {

// quit: the script quits once the song has ended; else it waits for ever.
inline std::string he70SongGame(bool quit) {
	return std::string("game id=puttmoon gid=21 version=6 he=70 platform=windows features=xor pattern=puttmoon "
	                   "method=kGenHEPc\n"
	                   "maxs globalobjects=4 sounds=2\n"
	                   "room 1\n"
	                   "  entry asm{ stopObjectCode }\n"
	                   "  exit asm{ stopObjectCode }\n"
	                   "end\n"
	                   "script 1 asm{\n"
	                   "    pushByte 1\n    cursorCommand sub:153\n"
	                   "    cursorCommand sub:144\n    cursorCommand sub:146\n"
	                   "    pushByte 10\n    soundOps70 sub:232\n"
	                   "    pushByte 1\n    soundOps70 sub:230\n"
	                   "    soundOps70 sub:255\n"
	                   "  again:\n    breakHere\n    pushByte 10\n    isSoundRunning\n    if again\n") +
	       (quit ? "    systemOps sub:244\n" : "  rest:\n    breakHere\n    jump rest\n") +
	       "    stopObjectCode\n"
	       "}\n";
}

// The executable with the cursors, and the music file of one song (10: the samples of
// song.u8 at offset 64, after the song's 40-byte header) beside the game's files.
inline bool writeHE70Extras(const std::string &game) {
	const std::string exe = TestSupport::fixtureBytes("graphics/cursors/cursors.exe");
	const std::string samples = TestSupport::fixtureBytes("quarn/he_sound/song.u8");
	if (exe.empty() || samples.empty())
		return false;
	std::ofstream(game + "/puttmoon.he3", std::ios::binary) << exe;
	std::string music = "SONG" + std::string(12, '\0');
	auto le32 = [&](uint32 v) {
		for (int s = 0; s < 32; s += 8)
			music += (char)(uint8)(v >> s);
	};
	le32(1);
	le32(10);
	le32(64);
	le32((uint32)(40 + samples.size()));
	music += '\0';
	music.resize(64 + 40, '\0');
	music += samples;
	std::ofstream(game + "/puttmoon.he4", std::ios::binary) << music;
	return true;
}

} // namespace QuarnTest

#endif
