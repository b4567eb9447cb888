// Parses the input as a QuickTime movie with a small derived parser that reads sound
// descriptions as a decoder would, then walks every table it produced.
#include "common/formats/quicktime.h"
#include "common/memstream.h"
#include "common/stream.h"

namespace {

class FuzzParser : public Common::QuickTimeParser {
public:
	SampleDesc *readSampleDesc(Track *track, uint32 format, uint32 descSize) override {
		if (track->codecType == kTrackAudio && descSize >= 20) {
			uint16 version = _fd->readUint16BE();
			_fd->skip(18);
			if (version == 1)
				_fd->skip(16);
		}
		return (format & 1) ? nullptr : new SampleDesc(track, format);
	}

	uint64 walk() const {
		uint64 sum = 0;
		for (const Track *t : _tracks) {
			for (uint32 o : t->chunkOffsets)
				sum += o;
			for (const TimeToSampleEntry &e : t->timeToSample)
				sum += (uint32)e.count;
			for (uint32 s : t->sampleSizes)
				sum += s;
			for (const EditListEntry &e : t->editList)
				sum += e.trackDuration;
			for (const PanoTrackSample &s : t->panoSamples)
				sum += s.stringAt(s.hdr.nameStrOffset).size() + s.hotSpots.size();
		}
		return sum;
	}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	FuzzParser p;
	if (p.parseStream(new Common::MemoryReadStream(data, (uint32)size))) {
		p.mergeEditLists();
		volatile uint64 sink = p.walk();
		(void)sink;
	}
	return 0;
}
