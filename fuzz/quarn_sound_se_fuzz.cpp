// Reads any bytes as one of the remastered editions' banks or index files: the first byte
// picks the game and the file, the rest is the file. Every entry indexed lies inside the
// file, and each one's stream plays to its end without reading past its window.
#include "audio/audiostream.h"
#include "audio/decoders/mp3.h"
#include "common/memstream.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/sound/sound_se.h"
#include "fuzz/support/fuzz_script.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const struct {
	byte game;
	const char *file;
	int kind; // whose entries are played; -1 none
} kTargets[] = {
    {Quarn::GID_MONKEY, "SFXOriginal.xwb", Quarn::kSoundSETypeSFX},
    {Quarn::GID_MONKEY2, "Speech.xwb", Quarn::kSoundSETypeSpeech},
    {Quarn::GID_MONKEY2, "patch.xwb", Quarn::kSoundSETypePatch},
    {Quarn::GID_MONKEY2, "speechcues.xsb", -1},
    {Quarn::GID_MONKEY, "speech.info", -1},
    {Quarn::GID_TENTACLE, "iMUSEClient_SFX.fsb", Quarn::kSoundSETypeSFX},
    {Quarn::GID_TENTACLE, "audiomapping.info", -1},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 1)
		return 0;
	Audio::setDefaultMP3Decoder("generic");
	const auto &target = kTargets[input[0] % (sizeof(kTargets) / sizeof(kTargets[0]))];
	const std::vector<byte> file(input + 1, input + size);
	Quarn::SoundSE se(target.game, nullptr, [&](const Common::String &name) -> Common::SeekableReadStream * {
		if (name != target.file)
			return nullptr;
		byte *copy = (byte *)malloc(file.size() + 1);
		if (!file.empty())
			memcpy(copy, file.data(), file.size());
		return new Common::MemoryReadStream(copy, (uint32)file.size(), DisposeAfterUse::YES);
	});
	if (target.kind < 0) {
		se.getSpeechIndexForMessage("Look behind you", 1, 1, 0);
		return 0;
	}
	const Common::Array<Quarn::AudioEntry> &entries = se.getAudioEntries(target.kind);
	std::vector<int16> buf(4096);
	for (uint i = 0; i < entries.size() && i < 64; ++i) {
		FUZZ_CHECK(entries[i].offset >= 0 && entries[i].offset + entries[i].length <= (int64)file.size());
		std::unique_ptr<Audio::SeekableAudioStream> s(se.getAudioStream((int)i, target.kind));
		if (!s)
			continue;
		// No decoder gives more than a few thousand samples a byte.
		const size_t limit = (entries[i].length + 64) * 4096;
		size_t got = 0;
		for (int n; (n = s->readBuffer(buf.data(), (int)buf.size())) > 0;) {
			FUZZ_CHECK(n <= (int)buf.size());
			got += (size_t)n;
			FUZZ_CHECK(got <= limit);
		}
	}
	return 0;
}
