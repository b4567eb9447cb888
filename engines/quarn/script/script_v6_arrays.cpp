// The stack machine's arrays: String resources of three host-order words (row length, element
// type, rows) and the cells row after row, reached through the variable that holds their
// number. Every access is checked against the header and against the bytes the resource holds.

#include "common/debug.h"
#include "common/endian.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v6.h"
#include "engines/quarn/resource/resource.h"

#include <climits>
#include <cstring>

namespace Quarn {

namespace {

enum { kHeaderSize = 6, kPickListCapacity = 100, kRowListCapacity = 128 };

// The widest range of a row: its columns are counted in 16 bits.
const int64 kMaxShuffleRange = 0xFFFF;

// The header words sit in the host's order; read and written bytewise, since nothing promises
// their alignment.
uint16 headerWord(const byte *h, int word) {
	uint16 v;
	memcpy(&v, h + 2 * word, 2);
	return v;
}

void setHeaderWord(byte *h, int word, uint16 v) {
	memcpy(h + 2 * word, &v, 2);
}

enum { kDim1 = 0, kType = 1, kDim2 = 2 };

int elementSize(int type) {
	return type == QuarnEngine_v6::kIntArray ? 2 : 1;
}

// A type code of one byte whose cells the resource holds.
bool plausibleHeader(uint16 dim1, uint16 type, uint16 dim2, uint32 held) {
	return type <= 0x00FF && (int64)elementSize(type) * dim1 * dim2 <= (int64)held;
}

int arrayTypeOfSubop(int subop) {
	switch (subop) {
		case 199:
			return QuarnEngine_v6::kIntArray;
		case 200:
			return QuarnEngine_v6::kBitArray;
		case 201:
			return QuarnEngine_v6::kNibbleArray;
		case 202:
			return QuarnEngine_v6::kByteArray;
		case 203:
			return QuarnEngine_v6::kStringArray;
		default:
			return 0;
	}
}

} // namespace

byte *QuarnEngine_v6::defineArray(int array, int type, int dim2, int dim1) {
	if (type < 0 || type > 5)
		error("Assertion failed: 0 <= type && type <= 5 (type %d)", type);
	if (_game.heversion >= 61) {
		if (type == kBitArray || type == kNibbleArray)
			type = kByteArray;
	} else if (type != kStringArray) {
		type = kIntArray;
	}

	// The header holds each dimension plus one in 16 bits; the bytes must fit a resource's size.
	// Both are refused before anything is freed, so a refused definition changes nothing.
	for (int dim : {dim1, dim2})
		if (dim < -1 || dim > 65534)
			error("defineArray: dimension %d is out of range (-1 to 65534)", dim);
	const int64 bytes = (int64)elementSize(type) * (dim2 + 1) * (dim1 + 1);
	if (bytes > INT32_MAX - kHeaderSize - 1)
		error("defineArray: an array of %d by %d elements of type %d is too large", dim2 + 1, dim1 + 1, type);

	freeArray(array);
	const int id = findFreeArraySlot();
	if (array & 0x8000)
		error("Can't define bit variable as array pointer");
	writeVar((uint)array, id);
	byte *h = _res->createResource(rtString, (ResId)id, (uint32)bytes + kHeaderSize + 1);
	if (!h)
		error("defineArray: array %d cannot be made", id);
	setHeaderWord(h, kDim1, (uint16)(dim1 + 1));
	setHeaderWord(h, kType, (uint16)type);
	setHeaderWord(h, kDim2, (uint16)(dim2 + 1));
	return h + kHeaderSize;
}

void QuarnEngine_v6::freeArray(int array) {
	const int id = readVar((uint)array);
	if (id > 0 && id < _numArray)
		_res->nukeResource(rtString, (ResId)id);
	else if (id != 0)
		warning("freeArray: variable %d holds %d, no array number", array, id);
	if (_game.heversion >= 60 && _arraySlot && id >= 0 && id < _numArray)
		_arraySlot[id] = 0;
	writeVar((uint)array, 0);
}

int QuarnEngine_v6::findFreeArraySlot() {
	const ResourceManager::TypeTable &table = _res->_types[rtString];
	for (int id = 1; id < _numArray && id < (int)table.size(); ++id)
		if (!table[id]._address)
			return id;
	error("Out of array pointers, %d max", _numArray);
}

byte *QuarnEngine_v6::lookUpArray(int array) {
	const int id = readVar((uint)array);
	// A number that is no resource number gives no array, rather than another one's.
	if (id <= 0 || id > 0xFFFF)
		return nullptr;
	byte *h = getResourceAddress(rtString, id);
	if (!h || _game.heversion != 0)
		return h;
	if (getResourceSize(rtString, id) < kHeaderSize)
		return nullptr;
	const uint16 dim1 = headerWord(h, kDim1), type = headerWord(h, kType), dim2 = headerWord(h, kDim2);
	// A header stored in the other byte order shows as implausibly large words. An array of
	// 4,096 cells or more has such words too, and so has its swapped header: the swap is made
	// only when it gives a header that fits the resource where the stored one does not, so it
	// is made once and never undone by the next look-up.
	if ((dim1 | dim2) > 0x0FFF || type > 0x00FF) {
		const uint32 held = getResourceSize(rtString, id) - kHeaderSize;
		const uint16 swapped[3] = {SWAP_BYTES_16(dim1), SWAP_BYTES_16(type), SWAP_BYTES_16(dim2)};
		if (!plausibleHeader(dim1, type, dim2, held) &&
		    plausibleHeader(swapped[kDim1], swapped[kType], swapped[kDim2], held))
			for (int word : {kDim1, kType, kDim2})
				setHeaderWord(h, word, swapped[word]);
	}
	return h;
}

int64 QuarnEngine_v6::arrayCellOffset(const byte *h, int array, int index, int base) {
	const int id = readVar((uint)array);
	const int dim1 = headerWord(h, kDim1), dim2 = headerWord(h, kDim2);
	// 64 bits: a far row must not wrap into a near cell.
	const int64 offset = (int64)base + (int64)index * dim1;
	const int64 held = ((int64)getResourceSize(rtString, id) - kHeaderSize) / elementSize(headerWord(h, kType));
	return offset < 0 || offset >= (int64)dim1 * dim2 || offset >= held ? -1 : offset;
}

byte *QuarnEngine_v6::arrayCell(int array, int index, int base, const char *who, int &type) {
	byte *h = lookUpArray(array);
	if (!h)
		return nullptr;
	type = headerWord(h, kType);
	const int64 offset = arrayCellOffset(h, array, index, base);
	if (offset < 0)
		error("%s: array %d out of bounds: [%d,%d] exceeds [%d,%d]", who, array, base, index, headerWord(h, kDim1),
		      headerWord(h, kDim2));
	return h + kHeaderSize + offset * elementSize(type);
}

int QuarnEngine_v6::readArray(int array, int index, int base) {
	int type = 0;
	const byte *cell = arrayCell(array, index, base, "readArray", type);
	if (!cell)
		error("readArray: invalid array %d (%d)", array, readVar((uint)array));
	if (type == kIntArray) {
		int16 v;
		memcpy(&v, cell, 2);
		return v;
	}
	return *cell;
}

int QuarnEngine_v6::readArrayOr(int array, int index, int base, int fallback) {
	const byte *h = lookUpArray(array);
	if (!h || arrayCellOffset(h, array, index, base) < 0)
		return fallback;
	return readArray(array, index, base);
}

void QuarnEngine_v6::writeArray(int array, int index, int base, int value) {
	int type = 0;
	byte *cell = arrayCell(array, index, base, "writeArray", type);
	if (!cell)
		return;
	if (type == kIntArray) {
		const uint16 v = (uint16)value;
		memcpy(cell, &v, 2);
	} else {
		*cell = (byte)value;
	}
}

void QuarnEngine_v6::readArrayFromIndexFile(Common::SeekableReadStream &in) {
	for (;;) {
		if (in.size() - in.pos() < 2) {
			warning("The index's array block ends without its end mark");
			return;
		}
		const int var = in.readUint16LE();
		if (var == 0)
			return;
		if (in.size() - in.pos() < 6) {
			warning("The index's array record of variable %d is cut short", var);
			return;
		}
		const int first = in.readUint16LE();
		const int second = in.readUint16LE();
		const int kind = in.readUint16LE();
		debug(2, "readArrayFromIndexFile: variable %d, %d by %d, type %d", var, first, second, kind);
		defineArray(var, kind == 1 ? kBitArray : kIntArray, first, second);
	}
}

void QuarnEngine_v6::shuffleArrayRange(int array, int first, int last) {
	const int64 range = (int64)last - first;
	// A reversed range has nothing to shuffle.
	if (range <= 0)
		return;
	// Both ends inside the array bound every draw.
	readArray(array, 0, first);
	readArray(array, 0, last);
	int type = 0;
	byte *cells = arrayCell(array, 0, first, "shuffleArrayRange", type);
	if (!cells)
		return;
	// The swaps work on the cells themselves: a row of 65,535 columns takes 131,070 of them, too
	// many to look the array up again for each. Nothing in the loop can move the array.
	const int size = elementSize(type);
	// The scripts shuffle within a row, where twice its widest range is enough rounds; a range
	// across a whole large array would hold the game inside one instruction for minutes.
	const int64 rounds = MIN<int64>(2 * range, 2 * kMaxShuffleRange);
	for (int64 round = 0; round < rounds; ++round) {
		byte *a = cells + (int64)_rnd.getRandomNumber((uint)range) * size;
		byte *b = cells + (int64)_rnd.getRandomNumber((uint)range) * size;
		for (int k = 0; k < size; ++k)
			SWAP(a[k], b[k]);
	}
}

void QuarnEngine_v6::o6_dimArray() {
	const int subop = fetchScriptByte();
	const int array = fetchScriptWord();
	if (subop == 204) {
		freeArray(array);
		return;
	}
	const int type = arrayTypeOfSubop(subop);
	if (!type)
		error("o6_dimArray: default case %d", subop);
	defineArray(array, type, 0, pop());
}

void QuarnEngine_v6::o6_dim2dimArray() {
	const int subop = fetchScriptByte();
	const int array = fetchScriptWord();
	const int type = arrayTypeOfSubop(subop);
	if (!type)
		error("o6_dim2dimArray: default case %d", subop);
	const int second = pop();
	const int first = pop();
	defineArray(array, type, first, second);
}

void QuarnEngine_v6::o6_arrayOps() {
	const int subop = fetchScriptByte();
	const int array = fetchScriptWord();
	switch (subop) {
		case 205: {
			const int start = pop();
			// The array is sized for the string alone: a string placed further in would run past it.
			if (start != 0)
				error("o6_arrayOps: a string is assigned from column 0, not %d (array %d)", start, array);
			const int length = resourceStringLength(nullptr);
			byte *cells = defineArray(array, kStringArray, 0, length + 1);
			const int id = readVar((uint)array);
			// Kept in place while the code is found again.
			_res->lock(rtString, (ResId)id);
			copyScriptString(cells, length + 2);
			_res->unlock(rtString, (ResId)id);
			break;
		}
		case 208: {
			const int start = pop();
			const int count = pop();
			if (readVar((uint)array) == 0)
				defineArray(array, kIntArray, 0, wrapAdd(start, count));
			for (int i = count - 1; i >= 0; --i)
				writeArray(array, 0, wrapAdd(start, i), pop());
			break;
		}
		case 212: {
			const int start = pop();
			int32 list[kRowListCapacity];
			const int count = popArgumentList(list, kRowListCapacity);
			if (readVar((uint)array) == 0)
				error("Must DIM a two dimensional array before assigning");
			const int row = pop();
			for (int k = count - 1; k >= 0; --k)
				writeArray(array, row, wrapAdd(start, k), list[k]);
			break;
		}
		default:
			error("o6_arrayOps: default case %d (array %d)", subop, array);
	}
}

void QuarnEngine_v6::o6_shuffle() {
	const int array = fetchScriptWord();
	const int last = pop();
	const int first = pop();
	shuffleArrayRange(array, first, last);
}

void QuarnEngine_v6::o6_pickVarRandom() {
	int32 list[kPickListCapacity];
	const int count = popArgumentList(list, kPickListCapacity);
	const int array = fetchScriptWord();

	if (readVar((uint)array) == 0) {
		defineArray(array, kIntArray, 0, count);
		for (int k = 0; k < count; ++k)
			writeArray(array, 0, k + 1, list[k]);
		shuffleArrayRange(array, 1, count);
		writeArray(array, 0, 0, 2);
		push(readArray(array, 0, 1));
		return;
	}

	// Column 0 is the column of the next value to deal; the list given is ignored.
	int next = readArray(array, 0, 0);
	const byte *h = lookUpArray(array);
	const int dealt = headerWord(h, kDim1) - 1;
	if (next > dealt) {
		const int last = readArray(array, 0, wrapSub(next, 1));
		shuffleArrayRange(array, 1, dealt);
		// The value dealt last does not come again at once.
		next = (int16)readArray(array, 0, 1) == (int16)last ? 2 : 1;
	}
	writeArray(array, 0, 0, wrapAdd(next, 1));
	push(readArray(array, 0, next));
}

void QuarnEngine_v6::o6_findAllObjects() {
	const int room = pop();
	if (room != _currentRoom)
		error("o6_findAllObjects: current room is not %d", room);
	// Cleared first: the array it held stays allocated, as the scripts expect.
	writeVar(0, 0);
	const int n = _numLocalObjects;
	defineArray(0, kIntArray, 0, n + 1);
	writeArray(0, 0, 0, n);
	// Column i lists slot i of the room's list, which is _roomObjects[i - 1].
	for (int i = 1; i < n; ++i)
		writeArray(0, 0, i, i <= (int)_roomObjects.size() ? _roomObjects[i - 1].number : 0);
	push(readVar(0));
}

} // namespace Quarn
