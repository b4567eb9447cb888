// The finders of the tagged blocks inside a resource. Every walk stays inside the smaller of
// the parent block and the buffer that holds it: a child's header must fit, and a child is at
// least a header long and ends inside its parent.
#include "common/debug.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource.h"

namespace Quarn {

namespace {

// Walks the chain of child blocks inside a resource to find the one with a given tag. The tagged
// form has an 8-byte header, tag then big-endian size; the small form has 6 bytes, little-endian
// size then two letters. findResource leaves its place in _findResumePtr and _findResumeSize for a
// later search without a starting block, while ResourceIterator keeps its place in itself, so
// several such walks can run side by side. Results point into the searched buffer and last only as
// long as it does.
const uint32 kDebugResource = 5;

struct SmallTag {
	uint32 tag;
	uint16 small;
};

constexpr uint16 smallTag(char a, char b) {
	return (uint16)((byte)a | ((byte)b << 8)); // as a little-endian word of the file
}

// IM00 and SMAP share the letters BM, so in the small form the parent searched decides which one
// is found. A tag missing from this table has no small form, and searching for it gives null.
const SmallTag kSmallTags[] = {
    {makeTag('L', 'S', 'C', 'R'), smallTag('L', 'S')}, {makeTag('E', 'N', 'C', 'D'), smallTag('E', 'N')},
    {makeTag('E', 'X', 'C', 'D'), smallTag('E', 'X')}, {makeTag('I', 'M', '0', '0'), smallTag('B', 'M')},
    {makeTag('E', 'P', 'A', 'L'), smallTag('S', 'P')}, {makeTag('C', 'L', 'U', 'T'), smallTag('P', 'A')},
    {makeTag('C', 'Y', 'C', 'L'), smallTag('C', 'C')}, {makeTag('B', 'O', 'X', 'D'), smallTag('B', 'X')},
    {makeTag('S', 'C', 'A', 'L'), smallTag('S', 'A')}, {makeTag('T', 'I', 'L', 'E'), smallTag('T', 'L')},
    {makeTag('Z', 'P', '0', '0'), smallTag('Z', 'P')}, {makeTag('S', 'M', 'A', 'P'), smallTag('B', 'M')},
    {makeTag('O', 'B', 'I', 'M'), smallTag('O', 'I')}, {makeTag('R', 'M', 'H', 'D'), smallTag('H', 'D')},
    {makeTag('O', 'B', 'C', 'D'), smallTag('O', 'C')}};

bool smallFormOf(uint32 tag, uint16 &small) {
	for (const SmallTag &t : kSmallTags) {
		if (t.tag == tag) {
			small = t.small;
			return true;
		}
	}
	return false;
}

// The size a walk inside the block at searchin may cover: its own size, cut to the bytes its
// buffer holds.
uint32 walkLimit(const byte *searchin, uint32 declared) {
	uint32 held;
	// A block declaring 500 bytes with 300 left in its buffer is walked for 300. If bytesHeldFrom
	// has no answer, the declared size stands.
	if (g_quarn && g_quarn->_res && g_quarn->_res->bytesHeldFrom(searchin, held) && held < declared)
		return held;
	return declared;
}

NORETURN_PRE void illegalBlock(uint32 tag, int32 size) NORETURN_POST;
void illegalBlock(uint32 tag, int32 size) {
	char buf[5];
	error("(%s) Not found in %d... illegal block len %d", tagToString(tag, buf), 0, (int)size);
}

// Whether a walk can start inside searchin: the buffer must hold its header.
bool headerHeld(const byte *searchin, uint32 header) {
	uint32 held;
	return !(g_quarn && g_quarn->_res && g_quarn->_res->bytesHeldFrom(searchin, held) && held < header);
}

} // namespace

const byte *QuarnEngine::findResource(uint32 tag, const byte *searchin) {
	// The lock covers the resume fields, which this walk reads and writes.
	Common::StackLock lock(_resourceAccessMutex);
	char buf[5];
	debugChannel(kDebugResource, "findResource(%s, %p)", tagToString(tag, buf), (const void *)searchin);
	uint32 size, pos;
	const byte *ptr;
	if (searchin) {
		if (!headerHeld(searchin, 8))
			return nullptr;
		const int32 declared = (int32)READ_BE_UINT32(searchin + 4);
		// A size with its top bit set counts as 0, so the loop below does not run.
		size = declared < 0 ? 0 : walkLimit(searchin, (uint32)declared);
		_findResumeSize = size;
		ptr = searchin + 8;
		pos = 8;
	} else {
		if (_game.heversion < 70)
			error("findResource: a search without a starting block in a game below HE 70");
		// Resumes at the block found last, that block included, so asking for the same tag gives
		// the same block again.
		ptr = _findResumePtr;
		if (!ptr)
			return nullptr;
		size = walkLimit(ptr, _findResumeSize);
		pos = 0;
	}
	// pos counts from the parent's start, header included. A parent of 28 bytes with children of 8
	// and 12 gives pos 8, 16 and 28, where the walk ends.
	while (pos + 8 <= size) {
		if (READ_BE_UINT32(ptr) == tag) {
			const int32 blockSize = (int32)READ_BE_UINT32(ptr + 4);
			if (blockSize < 8 || (uint32)blockSize > size - pos)
				illegalBlock(tag, blockSize);
			_findResumePtr = ptr;
			return ptr;
		}
		const int32 blockSize = (int32)READ_BE_UINT32(ptr + 4);
		// Without the lower bound a size of 0 would hold the loop at the same block forever.
		if (blockSize < 8 || (uint32)blockSize > size - pos)
			illegalBlock(tag, blockSize);
		pos += (uint32)blockSize;
		ptr += blockSize;
	}
	return nullptr;
}

const byte *findResourceSmall(uint32 tag, const byte *searchin) {
	uint16 small;
	if (!smallFormOf(tag, small))
		return nullptr;
	if (!searchin)
		error("findResourceSmall: no block to search in");
	if (!headerHeld(searchin, 6))
		return nullptr;
	const int32 declared = (int32)READ_LE_UINT32(searchin);
	const uint32 size = declared < 0 ? 0 : walkLimit(searchin, (uint32)declared);
	uint32 pos = 6;
	const byte *ptr = searchin + 6;
	while (pos + 6 <= size) {
		const int32 blockSize = (int32)READ_LE_UINT32(ptr);
		if (blockSize < 6 || (uint32)blockSize > size - pos)
			illegalBlock(tag, blockSize);
		if (READ_LE_UINT16(ptr + 4) == small)
			return ptr;
		pos += (uint32)blockSize;
		ptr += blockSize;
	}
	return nullptr;
}

const byte *QuarnEngine::findResourceData(uint32 tag, const byte *searchin) {
	if (_game.features & GF_OLD_BUNDLE)
		error("findResourceData must not be used in GF_OLD_BUNDLE games");
	const byte *ptr =
	    (_game.features & GF_SMALL_HEADER) ? findResourceSmall(tag, searchin) : findResource(tag, searchin);
	// Relies on _resourceHeaderSize being 6 for small headers and 8 for tagged ones, the sizes the
	// finders walk with.
	return ptr ? ptr + _resourceHeaderSize : nullptr;
}

// ptr is a different place in each form: the first two read the size at ptr itself, the block's
// start, while the tagged form reads it 4 bytes before ptr, which must be the payload.
int QuarnEngine::getResourceDataSize(const byte *ptr) const {
	if (!ptr)
		return 0;
	int32 size;
	if (_game.features & GF_OLD_BUNDLE)
		size = (int32)READ_LE_UINT16(ptr) - _resourceHeaderSize;
	else if (_game.features & GF_SMALL_HEADER)
		size = (int32)READ_LE_UINT32(ptr) - _resourceHeaderSize;
	else
		size = (int32)READ_BE_UINT32(ptr - 4) - _resourceHeaderSize;
	return size < 0 ? 0 : size;
}

ResourceIterator::ResourceIterator(const byte *searchin, bool smallHeader) : _smallHeader(smallHeader) {
	if (!searchin)
		error("ResourceIterator: no block to search in");
	const uint32 header = smallHeader ? 6 : 8;
	_ptr = searchin + header;
	_pos = header;
	_size = 0;
	// _size is still 0 here, so findNext gives null at once.
	if (!headerHeld(searchin, header))
		return;
	const int32 declared = smallHeader ? (int32)READ_LE_UINT32(searchin) : (int32)READ_BE_UINT32(searchin + 4);
	_size = declared < 0 ? 0 : walkLimit(searchin, (uint32)declared);
}

// The position moves past a block before its tag is tested, so the next call goes on after the one
// returned. Unlike findResource, a bad size ends the walk and not the program.
const byte *ResourceIterator::findNext(uint32 tag) {
	const uint32 header = _smallHeader ? 6 : 8;
	uint16 small = 0;
	if (_smallHeader && !smallFormOf(tag, small))
		return nullptr;
	while (_pos + header <= _size) {
		const byte *block = _ptr;
		const int32 blockSize = _smallHeader ? (int32)READ_LE_UINT32(block) : (int32)READ_BE_UINT32(block + 4);
		if (blockSize < (int32)header || (uint32)blockSize > _size - _pos) {
			_pos = _size; // a broken chain ends the walk for good
			return nullptr;
		}
		_pos += (uint32)blockSize;
		_ptr += blockSize;
		if (_smallHeader ? READ_LE_UINT16(block + 4) == small : READ_BE_UINT32(block) == tag)
			return block;
	}
	return nullptr;
}

} // namespace Quarn
