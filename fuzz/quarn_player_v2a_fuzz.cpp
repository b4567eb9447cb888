// Plays the input as sound 1 through the Amiga version-2 player for 2 seconds of output: byte 0
// picks a recognition key, whose checksum is forged into bytes 8 to 13 of the resource (the
// rest of the input), so that every kind reads what the fuzzer gives it. Any read outside the
// data, or a hang, is a fault.
#include "amiga_crc_forge.h"
#include "engines/quarn/players/player_mod.h"
#include "engines/quarn/players/player_v2a.h"
#include "fuzz/support/quarn_player_input.h"

#include <memory>
#include <vector>

namespace {

// One key of each kind, and of music both looped and not.
const uint32 kKeys[] = {0x754D75EF, 0x8FAB08C4, 0x2D70BBE9, 0x4DB1D0B2, 0xE1B13982, 0xB1AB065C, 0x42F9469F,
                        0x5A16C037, 0x15606D06, 0x753EAFE3, 0x639D72C2, 0x28895106, 0xB641ACF6, 0xFA4C1B1C,
                        0x19D50D67, 0xE1A91583, 0x3E6FBE15, 0xE8826D92, 0x92680D9F, 0x642723AA, 0xB0F77006,
                        0xAE68ED91, 0xA4F40F97, 0x348F85CE, 0xC43B0245, 0x788CC749, 0xC8EEBD34, 0xABFFDB02,
                        0x41045447, 0x2E2AB1FA, 0xCAB35257, 0x84A0BA90, 0x5AE9D6A7, 0x0BF59774};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 1)
		return 0;
	std::vector<uint8_t> sound(input + 1, input + size);
	if (sound.size() < 14)
		sound.resize(14);
	sound[8] = 0;
	sound[9] = 4;
	QuarnTest::forgeCrc(kKeys[input[0] % (sizeof(kKeys) / sizeof(kKeys[0]))], &sound[10]);
	FuzzSupport::PlayerInput run;
	Quarn::QuarnEngine &vm = run.game(2, Quarn::GID_MANIAC, Quarn::GF_OLD_BUNDLE, sound.data(), sound.size());
	std::unique_ptr<Quarn::Player_V2A> player(new Quarn::Player_V2A(&vm, run.mixer()));
	player->startSound(1);
	std::vector<int16> buffer(2 * 4410);
	for (int i = 0; i < 20; ++i)
		player->mod()->readBuffer(buffer.data(), (int)buffer.size());
	player->stopAllSounds();
	return 0;
}
