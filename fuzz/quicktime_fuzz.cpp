// Parses the input as a QuickTime movie with a small derived parser that reads sound
// descriptions as a decoder would, then walks every table it produced: sample tables, edit
// lists (before and after merging), the descriptions' extra data, the panorama information
// and each panorama sample's node header, hot spots, links and navigation entries with the
// strings they name. Seeds from make_panorama_seeds.py reach the virtual-reality atoms.
#include "common/formats/quicktime.h"
#include "common/memstream.h"
#include "common/stream.h"

#include "fuzz/support/fuzz_script.h"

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
		return (format & 0x100) ? nullptr : new SampleDesc(track, format);
	}

	// A name or comment offset resolves to a string held by the table, or to nothing.
	static uint64 name(const PanoTrackSample &s, uint32 offset) {
		const Common::String text = s.stringAt(offset);
		FUZZ_CHECK(text.size() <= 255 && text.size() <= s.strTable.size());
		if (offset < 8)
			FUZZ_CHECK(text.empty());
		return text.size();
	}

	uint64 walk() const {
		uint64 sum = _nav.columns + _nav.rows + (uint64)_qtvrType;
		if (_qtvrType == kQtvrPanorama)
			FUZZ_CHECK(_panoTrack && _panoTrack->codecType == kTrackPanorama);
		for (const Track *t : _tracks) {
			FUZZ_CHECK(t->codecType != kTrackOther && t->timeScale != 0 && !t->editList.empty());
			for (uint32 o : t->chunkOffsets)
				sum += o;
			for (const TimeToSampleEntry &e : t->timeToSample)
				sum += (uint32)e.count;
			for (const SampleToChunkEntry &e : t->sampleToChunk)
				sum += e.first + e.count;
			for (uint32 s : t->sampleSizes)
				sum += s;
			for (uint32 k : t->keyframes)
				sum += k;
			for (const EditListEntry &e : t->editList)
				sum += e.trackDuration + e.timeOffset;
			for (const SampleDesc *d : t->sampleDescs) {
				if (d && d->_extraData) {
					byte b[16];
					d->_extraData->seek(0);
					sum += d->_extraData->read(b, sizeof(b)) + d->_objectTypeMP4;
				}
			}
			sum += t->panoInfo.name.size() + t->panoInfo.nodes.size() + t->volume.size() + t->path.size();
			for (const PanoTrackSample &s : t->panoSamples) {
				sum += name(s, s.hdr.nameStrOffset) + name(s, s.hdr.commentStrOffset);
				for (const PanoHotSpot &h : s.hotSpots)
					sum += h.id + h.rect.width() + name(s, h.nameStrOffset) + name(s, h.commentStrOffset);
				for (const PanoLink &l : s.links)
					sum += l.toNodeID + name(s, l.nameStrOffset) + name(s, l.commentStrOffset);
				for (const PanoNavigation &n : s.navs)
					sum += n.id + n.zoomRect.height() + name(s, n.nameStrOffset) + name(s, n.commentStrOffset);
				debugPrintStringTable(9, 0, "  ", s.strTable);
			}
		}
		return sum;
	}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	FuzzParser p;
	if (p.parseStream(new Common::MemoryReadStream(data, (uint32)size))) {
		volatile uint64 sink = p.walk();
		p.mergeEditLists();
		sink = p.walk();
		(void)sink;
	}
	return 0;
}
