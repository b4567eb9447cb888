// The instruments of the Macintosh iMUSE sound systems: the 'snd ' resources of "iMUSE Setups",
// the samples of the "Instruments" file and the application's 'INST' note ranges over them.
// Every count, offset and length is checked against the bytes read.

#include "common/endian.h"
#include "common/formats/macresman.h"
#include "common/textconsole.h"
#include "engines/quarn/imuse/drivers/macintosh.h"
#include "engines/quarn/players/mac_sound.h"
#include "engines/quarn/resource/file.h"
#include "engines/quarn/resource/resource.h"

#include <cstring>

namespace Quarn {
namespace IMSMacintosh {

namespace {

const uint32 kTypeSnd = makeTag('s', 'n', 'd', ' ');
const uint32 kTypeInst = makeTag('I', 'N', 'S', 'T');

} // namespace

// On true the fork stays open in rm for the caller to read.
bool IMSMacSoundSystem::setupResourceFork(Common::MacResManager &rm, const char *const *fileNames, int numFileNames) {
	if (MacSound::openResourceFork(rm, fileNames, numFileNames))
		return true;
	warning("%s(): Resource fork not found", "setupResourceFork");
	return false;
}

// Keeps the samples that could be parsed and fails only if none is left. When the fork cannot be
// opened, the samples loaded before remain.
bool DJMSoundSystem::loadInstruments(const char *const *fileNames, int numFileNames) {
	Common::MacResManager rm;
	if (!setupResourceFork(rm, fileNames, numFileNames))
		return false;
	_smplResources.clear();
	for (uint16 id : rm.listResourceIds(kTypeSnd)) {
		std::unique_ptr<Common::SeekableReadStream> in(rm.getResource(kTypeSnd, id));
		if (!in || in->size() < 2)
			continue;
		const uint16 format = in->readUint16BE();
		if (format != 1 && format != 2)
			continue;
		// The format word is only peeked at; the parser needs the resource from its start.
		in->seek(0);
		auto res = std::make_shared<MacSndResource>(id, *in, rm.getResName(kTypeSnd, id));
		if (res->data())
			_smplResources.push_back(res);
	}
	return !_smplResources.empty();
}

// Each table entry has eight bytes, with the sample's id at 2 and its offset from the block's
// start at 4. A bad entry is skipped and the others still load.
bool NewMacSoundSystem::addSamples(const byte *block, uint32 size, uint32 count) {
	_smplResources.clear();
	// The product is taken in 64 bits, as a huge count would wrap in 32 and pass the test. A count
	// of 100 in 400 bytes is cut to 50.
	if ((uint64)count * 8 > size) {
		warning("%s(): The sample table of %u entries does not fit in %u bytes", "loadInstruments", count, size);
		count = size / 8;
	}
	for (uint32 i = 0; i < count; ++i) {
		const byte *e = block + 8 * i;
		const uint16 id = READ_BE_UINT16(e + 2);
		const uint32 start = READ_BE_UINT32(e + 4);
		// A sample ends where the next entry's begins, and e + 12 is that entry's offset. The last
		// one runs to the block's end, so offsets must not decrease.
		const uint32 end = i + 1 < count ? READ_BE_UINT32(e + 12) : size;
		if (start < count * 8 || start > end || end > size) {
			warning("%s(): Sample %d lies outside its file (offset %u, end %u, size %u)", "loadInstruments", id, start,
			        end, size);
			continue;
		}
		auto res = std::make_shared<MacSndResource>(id, block + start, end - start);
		if (res->data())
			_smplResources.push_back(res);
	}
	return !_smplResources.empty();
}

// Builds the map from note to sample. The samples must be loaded first, because ids are resolved
// here. Bytes 0 and 1 name the default sample, byte 13 counts the ranges, and these follow from 14
// in eight bytes each: first note, last note, sample id.
bool NewMacSoundSystem::addInstrument(uint16 id, const byte *data, uint32 size) {
	if (size < 14) {
		warning("%s(): Instrument resource %d is too short (%u bytes)", "loadInstruments", id, size);
		return false;
	}
	// The count is a signed byte: negative means none, and more than 7 is cut to 7.
	int ranges = CLIP<int>((int8)data[13], 0, 7);
	// Two bytes beyond the ranges are required too: 40 bytes hold (40 - 16) / 8 = 3 ranges.
	const int fit = size >= 16 ? (int)((size - 16) / 8) : 0;
	if (ranges > fit) {
		warning("%s(): Instrument resource %d holds %d of its %d note ranges", "loadInstruments", id, fit, ranges);
		ranges = fit;
	}
	auto inst = std::make_shared<Instrument>();
	inst->id = id;
	// 0xFF marks a note without a sample. It lies past the sample list, which holds 8 at most, so
	// the lookup yields null.
	memset(inst->noteRange, 0xFF, sizeof(inst->noteRange));
	inst->_smplResources.push_back(getSndResource(READ_BE_UINT16(data)));
	if (inst->_smplResources[0])
		memset(inst->noteRange, 0, sizeof(inst->noteRange));
	for (int k = 0; k < ranges; ++k) {
		const byte *r = data + 14 + 8 * k;
		std::shared_ptr<MacSndResource> smp = getSndResource(READ_BE_UINT16(r + 2));
		// A missing sample is pushed as well, to keep range k at list index k + 1.
		inst->_smplResources.push_back(smp);
		if (!smp)
			continue;
		if (r[0] >= 128 || r[1] >= 128) {
			warning("%s(): Instrument resource %d: note range %d (%d - %d) skipped", "loadInstruments", id, k, r[0],
			        r[1]);
			continue;
		}
		// Later ranges win where they overlap: with 36 to 59 and then 50 to 70, note 55 plays the
		// second. A range whose first note is above its last maps nothing.
		for (int n = r[0]; n <= r[1]; ++n)
			inst->noteRange[n] = (uint8)(k + 1);
	}
	_instruments.push_back(inst);
	return true;
}

// The first name is the sample file, the remaining ones are tried for the application's resource
// fork. Samples are read before instruments, which refer to them.
bool NewMacSoundSystem::loadInstruments(const char *const *fileNames, int numFileNames) {
	if (!fileNames || numFileNames < 1 || !fileNames[0])
		return false;
	QuarnFile file(_platform);
	bool opened;
	if (_containerFile.empty())
		opened = file.open(Common::Path(fileNames[0]));
	else
		opened = file.open(_containerFile) && file.openSubFile(Common::Path(fileNames[0]));
	if (!opened) {
		warning("%s(): Could not open '%s'", "loadInstruments", fileNames[0]);
		return false;
	}
	const int64 fileSize = file.size();
	if (fileSize < 8) {
		warning("%s(): '%s' is too short", "loadInstruments", fileNames[0]);
		return false;
	}
	// The file starts with two big-endian words, the number of samples and the size of the block
	// after them. Offsets inside the block do not count these eight bytes.
	const uint32 count = file.readUint32BE();
	const uint32 blockSize = file.readUint32BE();
	if ((int64)blockSize > fileSize - 8) {
		warning("%s(): '%s' holds %d bytes of its %u", "loadInstruments", fileNames[0], (int)(fileSize - 8), blockSize);
		return false;
	}
	std::vector<byte> block(blockSize);
	if (blockSize && file.read(block.data(), blockSize) != blockSize)
		return false;
	file.close();
	if (!addSamples(block.data(), blockSize, count))
		return false;

	Common::MacResManager rm;
	if (!setupResourceFork(rm, fileNames + 1, numFileNames - 1))
		return false;
	_instruments.clear();
	for (uint16 id : rm.listResourceIds(kTypeInst)) {
		std::unique_ptr<Common::SeekableReadStream> in(rm.getResource(kTypeInst, id));
		if (!in) {
			warning("%s(): Failed to load instrument resource (type 'INST', id '%d')", "loadInstruments", id);
			// One unreadable instrument does not stop the rest; loading fails only when none
			// remains.
			continue;
		}
		std::vector<byte> bytes((size_t)MAX<int64>(in->size(), 0));
		if (!bytes.empty() && in->read(bytes.data(), (uint32)bytes.size()) != bytes.size())
			continue;
		addInstrument(id, bytes.data(), (uint32)bytes.size());
	}
	return !_instruments.empty();
}

// Null means a note above 127, an unknown instrument or a note that no sample covers, and
// setInstrument then fails.
std::shared_ptr<MacSndResource> NewMacSoundSystem::getNoteRangeSndResource(uint16 instrumentId, uint8 note) const {
	if (note >= 128)
		return nullptr;
	for (const auto &inst : _instruments) {
		if (inst->id != instrumentId)
			continue;
		const uint8 idx = inst->noteRange[note];
		return idx < inst->_smplResources.size() ? inst->_smplResources[idx] : nullptr;
	}
	return nullptr;
}

} // namespace IMSMacintosh
} // namespace Quarn
