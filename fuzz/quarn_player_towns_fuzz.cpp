// Feeds the FM-Towns players their sound resources and music commands: byte 0 picks the player
// and game (0 version-1 on a version-3 game, 1 version-1 on a version-5 one, 2 version-2),
// the next two the length of sound 1 (little-endian) that follows, the rest is sound 2, then
// seven commands of 5 words each, 16-bit little-endian, read from the end of the input. Each
// start, command, save, load (of the input's own bytes) and restore runs on the chip with some output mixed between.
// Any read outside a resource, or a hang, is a fault.
#include "common/memstream.h"
#include "common/serializer.h"
#include "engines/quarn/players/player_towns.h"
#include "fuzz/support/quarn_player_input.h"

#include <memory>
#include <vector>

namespace {

int word(const uint8_t *input, size_t size, size_t at) {
	return at + 1 < size ? (int16)(input[at] | input[at + 1] << 8) : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 3)
		return 0;
	const int kind = input[0] % 3;
	size_t firstLen = input[1] | input[2] << 8;
	if (firstLen > size - 3)
		firstLen = size - 3;
	const uint8_t *first = input + 3, *second = first + firstLen;
	const size_t secondLen = size - 3 - firstLen;
	FuzzSupport::PlayerInput run;
	Quarn::QuarnEngine &vm =
	    run.game(kind == 0 ? 3 : 5, kind == 0 ? Quarn::GID_LOOM : Quarn::GID_MONKEY, 0, nullptr, 0);
	vm._res->allocResTypeData(Quarn::rtSound, Quarn::makeTag('S', 'O', 'U', 'N'), 4, Quarn::kResModeDynamic);
	if (firstLen)
		memcpy(vm._res->createResource(Quarn::rtSound, 1, (uint32)firstLen), first, firstLen);
	if (secondLen)
		memcpy(vm._res->createResource(Quarn::rtSound, 2, (uint32)secondLen), second, secondLen);

	std::unique_ptr<Quarn::Player_Towns> player;
	if (kind == 2)
		player.reset(new Quarn::Player_Towns_v2(&vm, run.mixer(), nullptr, false));
	else
		player.reset(new Quarn::Player_Towns_v1(&vm, run.mixer()));
	if (!player->init())
		return 0;
	vm._musicEngine = vm._townsPlayer = player.get();
	// A little output between the steps: the chip's rendering of more is the same work again.
	std::vector<byte> out(4 * 32);
	Audio::MixerImpl *mixer = static_cast<Audio::MixerImpl *>(run.mixer());
	player->startSound(1);
	player->startSound(2);
	mixer->mixCallback(out.data(), (uint)out.size());
	for (int c = 0; c < 7; ++c) {
		int args[16] = {};
		const size_t at = size - 10 * (size_t)(c + 1);
		for (int i = 0; i < 5 && size >= 10 * (size_t)(c + 1); ++i)
			args[i] = word(input, size, at + 2 * (size_t)i) & 0x3FF;
		if (args[1] & 0x3FC)
			args[1] &= 3; // the sounds there are
		player->doCommand(5, args);
		mixer->mixCallback(out.data(), (uint)out.size());
	}
	Common::MemoryWriteStreamDynamic saved(DisposeAfterUse::YES);
	Common::Serializer save(nullptr, &saved);
	save.setVersion(124);
	player->saveLoadWithSerializer(save);
	player->stopAllSounds();
	// The input itself as the saved state: slots of any sound, chunk and priority.
	Common::MemoryReadStream in(input, (uint32)size);
	Common::Serializer load(&in, nullptr);
	load.setVersion(124);
	player->saveLoadWithSerializer(load);
	player->restoreAfterLoad();
	mixer->mixCallback(out.data(), (uint)out.size());
	vm._musicEngine = nullptr;
	vm._townsPlayer = nullptr;
	return 0;
}
