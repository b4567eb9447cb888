// The finders of the tagged blocks inside a resource. Every walk stays inside the smaller of
// the parent block and the buffer that holds it, which the caller gives (the engine's own
// finders ask its resource manager): a child's header must fit, and a child that runs past
// its parent is not handed out.
#include "common/debug.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"

namespace Quarn {

namespace {

const uint32 kDebugResource = 5;

struct SmallTag {
	uint32 tag;
	uint16 small;
};

constexpr uint16 smallTag(char a, char b) {
	return (uint16)((byte)a | ((byte)b << 8)); // as a little-endian word of the file
}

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

NORETURN_PRE void illegalBlock(uint32 tag, int32 size) NORETURN_POST;
void illegalBlock(uint32 tag, int32 size) {
	char buf[5];
	error("(%s) Not found in %d... illegal block len %d", tagToString(tag, buf), 0, (int)size);
}

int32 bigSize(const byte *block) {
	return (int32)READ_BE_UINT32(block + 4);
}

int32 smallSize(const byte *block) {
	return (int32)READ_LE_UINT32(block);
}

// The bytes a walk of the block at searchin may cover: its declared size, cut to the bytes of
// its buffer (held, from searchin on); nothing when the buffer does not hold its header.
uint32 walkSize(const byte *searchin, bool smallHeader, uint32 held) {
	if (held < (smallHeader ? 6u : 8u))
		return 0;
	const int32 declared = smallHeader ? smallSize(searchin) : bigSize(searchin);
	return declared < 0 ? 0 : MIN((uint32)declared, held);
}

// The finders' walk from ptr at pos: the first child whose tag matches, else null. A child of
// size 0 or less that does not match is the finders' fatal error; a child that runs past the
// walk ends it with nothing found, so that no caller reads past the parent.
template<class Matches, class SizeOf>
const byte *findChild(uint32 tag, const byte *ptr, uint32 pos, uint32 size, uint32 header, Matches matches,
                      SizeOf sizeOf) {
	while (pos + header <= size) {
		const int32 blockSize = sizeOf(ptr);
		const bool fits = blockSize >= 0 && (uint32)blockSize <= size - pos;
		if (matches(ptr))
			return fits ? ptr : nullptr;
		if (blockSize <= 0)
			illegalBlock(tag, blockSize);
		if (!fits)
			return nullptr;
		pos += (uint32)blockSize;
		ptr += blockSize;
	}
	return nullptr;
}

} // namespace

uint32 QuarnEngine::bytesHeldFrom(const byte *p) const {
	uint32 held;
	return _res->bytesHeldFrom(p, held) ? held : 0xFFFFFFFFu;
}

const byte *QuarnEngine::findResource(uint32 tag, const byte *searchin) {
	Common::StackLock lock(_resourceAccessMutex);
	char buf[5];
	debugChannel(kDebugResource, "findResource(%s, %p)", tagToString(tag, buf), (const void *)searchin);
	uint32 size, pos;
	const byte *ptr;
	if (searchin) {
		const uint32 held = bytesHeldFrom(searchin);
		size = walkSize(searchin, false, held);
		_findResumeSize = size;
		ptr = searchin + 8;
		pos = 8;
	} else {
		if (_game.heversion < 70)
			error("findResource: a search without a starting block in a game below HE 70");
		ptr = _findResumePtr;
		if (!ptr)
			return nullptr;
		size = MIN(_findResumeSize, bytesHeldFrom(ptr));
		pos = 0;
	}
	const byte *found = findChild(
	    tag, ptr, pos, size, 8, [tag](const byte *b) { return READ_BE_UINT32(b) == tag; }, bigSize);
	if (found)
		_findResumePtr = found;
	return found;
}

const byte *findResourceSmall(uint32 tag, const byte *searchin, uint32 held) {
	uint16 small;
	if (!smallFormOf(tag, small))
		return nullptr;
	if (!searchin)
		error("findResourceSmall: no block to search in");
	const uint32 size = walkSize(searchin, true, held);
	return findChild(
	    tag, searchin + 6, 6, size, 6, [small](const byte *b) { return READ_LE_UINT16(b + 4) == small; }, smallSize);
}

const byte *QuarnEngine::findResourceData(uint32 tag, const byte *searchin) {
	if (_game.features & GF_OLD_BUNDLE)
		error("findResourceData must not be used in GF_OLD_BUNDLE games");
	const byte *ptr = (_game.features & GF_SMALL_HEADER) ? findResourceSmall(tag, searchin, bytesHeldFrom(searchin))
	                                                     : findResource(tag, searchin);
	return ptr ? ptr + _resourceHeaderSize : nullptr;
}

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

ResourceIterator::ResourceIterator(const byte *searchin, uint32 held, bool smallHeader) : _smallHeader(smallHeader) {
	if (!searchin)
		error("ResourceIterator: no block to search in");
	const uint32 header = smallHeader ? 6 : 8;
	_ptr = searchin + header;
	_pos = header;
	_size = walkSize(searchin, smallHeader, held);
}

const byte *ResourceIterator::findNext(uint32 tag) {
	const uint32 header = _smallHeader ? 6 : 8;
	uint16 small = 0;
	if (_smallHeader && !smallFormOf(tag, small))
		return nullptr;
	while (_pos + header <= _size) {
		const byte *block = _ptr;
		const int32 blockSize = _smallHeader ? smallSize(block) : bigSize(block);
		if (blockSize <= 0 || (uint32)blockSize > _size - _pos) {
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
