// Looks any message up in any "speech.info": the first two bytes give the message's length,
// the next ones its room, actor, part and script position, then come the message and the file.
#include "common/memstream.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/sound/sound_se.h"
#include "fuzz/support/fuzz_script.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	FuzzSupport::Script script = {input, size < 8 ? size : 8};
	const uint32 messageSize = script.next16();
	const uint16 room = (uint16)script.next(), actor = (uint16)script.next(), part = (uint16)(script.next() % 4);
	const uint16 offset = (uint16)script.next16();
	if (size < 8)
		return 0;
	const size_t rest = size - 8;
	const size_t m = messageSize < rest ? messageSize : rest;
	const std::string message((const char *)input + 8, m);
	const std::vector<byte> info(input + 8 + m, input + size);
	Quarn::SoundSE se(Quarn::GID_MONKEY, nullptr, [&](const Common::String &name) -> Common::SeekableReadStream * {
		if (name != "speech.info")
			return nullptr;
		byte *copy = (byte *)malloc(info.size() + 1);
		if (!info.empty())
			memcpy(copy, info.data(), info.size());
		return new Common::MemoryReadStream(copy, (uint32)info.size(), DisposeAfterUse::YES);
	});
	const Common::String text = Quarn::SoundSE::normalizeMessage(message.c_str());
	FUZZ_CHECK(text.size() <= Quarn::SoundSE::kMaxMessageBytes);
	const int found = se.findSpeechEntryMI(text, room, actor, 0, offset, part);
	FUZZ_CHECK(found >= -1 && found < (int)se.speechIndex().size());
	// The speech bank is missing, so no line has a sample.
	FUZZ_CHECK(se.getSpeechIndexForMessage(message.c_str(), room, actor, part) == -1);
	return 0;
}
