/*
 * Keeps zero-terminated text either inside the object, for sizes below kInlineCapacity, or in a
 * malloc'd array that several strings may own together. A shared array has a counter cell from a
 * pool, made when the first copy is taken; until then a null cell means one owner. Editing code
 * first calls makeWritable or ensureCapacity, so that other owners keep their text, and then
 * brings _size and the terminator up to date. Insertions, appends and replacements copy the new
 * text aside when it lies in the string being edited.
 */
#include "common/base-str.h"

#include "common/chartype.h"
#include "common/memorypool.h"
#include "common/textconsole.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>

namespace Common {

// The largest capacity a string may have; npos stays free to mean "not found".
static const uint64 kMaxCapacity = 0xFFFFFFFF;

// Created by the first allocRefCountCell call; the functions here touch it only while holding
// refCountLock.
MemoryPool *g_refCountPool = nullptr;

// A plain mutex, made once whatever thread asks first: strings are copied during start-up
// and on the audio and timer threads, before and after the system object exists. Never
// destroyed, as strings in static objects may still be released after exit begins.
static std::mutex &refCountLock() {
	static std::mutex *lock = new std::mutex();
	return *lock;
}

static int *allocRefCountCell() {
	std::lock_guard<std::mutex> guard(refCountLock());
	if (!g_refCountPool) {
		g_refCountPool = new MemoryPool(sizeof(int));
		assert(g_refCountPool);
	}
	return (int *)g_refCountPool->allocChunk();
}

static void freeRefCountCell(int *cell) {
	std::lock_guard<std::mutex> guard(refCountLock());
	assert(g_refCountPool);
	g_refCountPool->returnChunk(cell);
}

static inline int atomicLoad(const int *cell) {
	return __atomic_load_n(cell, __ATOMIC_ACQUIRE);
}

template<class T>
static T *allocStorage(uint32 capacity) {
	return (T *)malloc((size_t)capacity * sizeof(T));
}

// ---------------------------------------------------------------------------------------------
// Helpers

template<class T>
void BaseString<T>::sizeError(uint64 size) {
	error("Common::BaseString: failure to allocate %llu bytes", (unsigned long long)((size + 1) * sizeof(T)));
}

// The capacity for size characters and the terminator, rounded up to 32.
template<class T>
uint32 BaseString<T>::roundedCapacity(uint64 size) {
	// 31 characters need 32 slots and get 32; 32 characters need 33 and get 64. Close to the
	// limit, where rounding would pass kMaxCapacity, the exact need is used.
	uint64 need = (uint64)checkedSize(size) + 1;
	uint64 rounded = (need + 31) & ~(uint64)31;
	return (uint32)(rounded > kMaxCapacity ? need : rounded);
}

template<class T>
int BaseString<T>::cMemCmp(const T *ptr1, const T *ptr2, uint32 count) {
	assert(ptr1);
	assert(ptr2);
	// Wider characters are compared one at a time, as memcmp would go by their first byte in
	// memory, which is the low one on a little-endian machine. The cast to U matches memcmp's
	// unsigned order.
	if (sizeof(T) == 1)
		return memcmp(ptr1, ptr2, count);
	typedef typename std::make_unsigned<T>::type U;
	for (uint32 i = 0; i < count; ++i) {
		if (ptr1[i] != ptr2[i])
			return (U)ptr1[i] < (U)ptr2[i] ? -1 : 1;
	}
	return 0;
}

template<class T>
bool BaseString<T>::inSet(T c, const T *set) {
	// The set ends at its zero, so a zero character is never in it: findFirstOf cannot find one
	// and findFirstNotOf stops at one.
	for (; *set; ++set)
		if (*set == c)
			return true;
	return false;
}

// ---------------------------------------------------------------------------------------------
// Construction and storage

template<class T>
void BaseString<T>::initWithValueTypeStr(const T *str, uint32 len) {
	assert(str);
	// Short text relies on _str pointing at _storage already, as the constructors arrange. The
	// test is >= because the terminator needs a slot as well.
	if (len >= kInlineCapacity) {
		uint32 capacity = roundedCapacity(len);
		_str = allocStorage<T>(capacity);
		assert(_str != nullptr);
		_extern._refCount = nullptr;
		_extern._capacity = capacity;
	}
	memmove(_str, str, (size_t)len * sizeof(T));
	_str[len] = 0;
	_size = len;
}

template<class T>
void BaseString<T>::initWithValueTypeChar(T c, uint32 count) {
	if (count >= kInlineCapacity) {
		uint32 capacity = roundedCapacity(count);
		_str = allocStorage<T>(capacity);
		assert(_str != nullptr);
		_extern._refCount = nullptr;
		_extern._capacity = capacity;
	}
	for (uint32 i = 0; i < count; ++i)
		_str[i] = c;
	_str[count] = 0;
	_size = count;
}

template<class T>
BaseString<T>::BaseString(T c) : _size(0), _str(_storage) {
	_storage[0] = c;
	_storage[1] = 0;
	// A zero character gives an empty string here, while operator=(T) stores it and sets the size
	// to 1.
	_size = (c == 0) ? 0 : 1;
}

template<class T>
BaseString<T>::BaseString(const T *str, uint32 len) : _size(0), _str(_storage) {
	_storage[0] = 0;
	initWithValueTypeStr(str, len);
}

template<class T>
BaseString<T>::BaseString(const T *beginP, const T *endP) : _size(0), _str(_storage) {
	_storage[0] = 0;
	assert(endP >= beginP);
	initWithValueTypeStr(beginP, checkedSize((uint64)(endP - beginP)));
}

template<class T>
BaseString<T>::BaseString(uint32 count, T c) : _size(0), _str(_storage) {
	_storage[0] = 0;
	if (count == 0)
		return;
	assert(c);
	initWithValueTypeChar(c, count);
}

// Takes on str's text without releasing what this string held, so an assignment must drop that
// first. Inline text is copied with its terminator; a heap array is only pointed at, and its count
// must already allow for this owner, through incRefCount or through a move that empties str
// afterwards.
template<class T>
void BaseString<T>::adoptStorage(const BaseString &str, int *cell) {
	_size = str._size;
	if (str.isStorageIntern()) {
		_str = _storage;
		memcpy(_storage, str._str, ((size_t)_size + 1) * sizeof(T));
	} else {
		_extern._refCount = cell;
		_extern._capacity = str._extern._capacity;
		_str = str._str;
	}
}

// Forgets the storage without releasing it, which is right only after decRefCount or when another
// string has taken the array over.
template<class T>
void BaseString<T>::resetToEmpty() {
	_size = 0;
	_str = _storage;
	_storage[0] = 0;
}

template<class T>
BaseString<T>::BaseString(BaseString &&str) {
	adoptStorage(str, str.refCountCell());
	str.resetToEmpty();
}

// Starts the sharing of an array that had one owner, with a count of 2 for this string and the
// copy being made. Two threads may copy the same string at once: the compare-exchange lets one
// cell win, and the loser finds the winner's cell in expected and adds its owner there.
template<class T>
int *BaseString<T>::makeRefCountCell() const {
	int *cell = allocRefCountCell();
	*cell = 2;
	int *expected = nullptr;
	int **slot = const_cast<int **>(&_extern._refCount);
	if (__atomic_compare_exchange_n(slot, &expected, cell, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
		return cell;
	// Another copy shared the array first: count this owner in its cell.
	freeRefCountCell(cell);
	__atomic_add_fetch(expected, 1, __ATOMIC_RELAXED);
	return expected;
}

template<class T>
void BaseString<T>::releaseStorage(int *oldRefCount) {
	if (oldRefCount)
		freeRefCountCell(oldRefCount);
	free(_str);
	// _str dangles here: every caller points it anew at once.
}

// Gives this string storage of its own with room for newSize characters and the terminator. An
// unshared array that is large enough stays. A shared one is left to its other owners, and this
// string goes to inline storage, to an array of the same capacity, or to a larger one. With
// keepOld false the text is dropped, but only when the storage is replaced.
template<class T>
void BaseString<T>::reallocStorage(uint32 newSize, bool keepOld) {
	bool isShared;
	uint32 curCapacity;
	int *oldRefCount = refCountCell();

	if (isStorageIntern()) {
		isShared = false;
		curCapacity = kInlineCapacity;
	} else {
		// A cell with a count of 1 remains from owners that have gone; the array can then be
		// written in place.
		isShared = oldRefCount && atomicLoad(oldRefCount) > 1;
		curCapacity = _extern._capacity;
	}

	if (!isShared && newSize < curCapacity)
		return;

	T *newStorage;
	uint32 newCapacity;
	if (isShared && newSize < kInlineCapacity) {
		newStorage = _storage;
		newCapacity = kInlineCapacity;
	} else {
		if (isShared && newSize < curCapacity) {
			newCapacity = curCapacity;
		} else {
			// Doubling keeps repeated appends cheap unless the need is larger: from capacity 64, a
			// size of 70 gives 128 and a size of 200 gives 224.
			uint64 capacity = (uint64)curCapacity * 2;
			uint64 needed = roundedCapacity(newSize);
			if (capacity < needed)
				capacity = needed;
			if (capacity > kMaxCapacity)
				capacity = kMaxCapacity;
			newCapacity = (uint32)capacity;
		}
		newStorage = allocStorage<T>(newCapacity);
		assert(newStorage);
	}

	if (keepOld) {
		assert(_size < newCapacity);
		memcpy(newStorage, _str, ((size_t)_size + 1) * sizeof(T));
	} else {
		_size = 0;
		newStorage[0] = 0;
	}

	// _str still names the old storage here, which is what decRefCount releases.
	decRefCount(oldRefCount);
	_str = newStorage;
	if (!isStorageIntern()) {
		_extern._refCount = nullptr;
		_extern._capacity = newCapacity;
	}
}

// ---------------------------------------------------------------------------------------------
// Assignment

template<class T>
BaseString<T> &BaseString<T>::operator=(const BaseString &str) {
	if (&str == this)
		return *this;
	// Count the new owner first: both may share one array.
	int *cell = str.isStorageIntern() ? nullptr : str.incRefCount();
	decRefCount(refCountCell());
	adoptStorage(str, cell);
	return *this;
}

template<class T>
BaseString<T> &BaseString<T>::operator=(BaseString &&str) {
	if (&str == this)
		return *this;
	decRefCount(refCountCell());
	adoptStorage(str, str.refCountCell());
	str.resetToEmpty();
	return *this;
}

// The text may lie inside this string: unsharing keeps the old array alive in its other
// owner, and an unshared array is not replaced, so a memmove is enough.
template<class T>
void BaseString<T>::assignInternal(const T *str, uint32 len) {
	// Text from inside this string is no longer than _size, so an unshared array already has room
	// for it.
	ensureCapacity(len, false);
	_size = len;
	memmove(_str, str, (size_t)len * sizeof(T));
	_str[len] = 0;
}

template<class T>
BaseString<T> &BaseString<T>::operator=(const T *str) {
	static const T kEmpty[1] = {0};
	if (!str)
		str = kEmpty;
	assignInternal(str, cStrLen(str));
	return *this;
}

template<class T>
BaseString<T> &BaseString<T>::assign(const T *str, uint32 maxLen) {
	// Reads no further than maxLen, so str needs no terminator when it holds that many characters.
	uint32 len = 0;
	while (len < maxLen && str[len])
		++len;
	assignInternal(str, len);
	return *this;
}

static void warnAddingZero() {
	warning("Adding \\0 to String. This is permitted, but can have unwanted consequences. (This warning will be "
	        "removed later.)");
}

template<class T>
BaseString<T> &BaseString<T>::operator=(T c) {
	if (c == 0)
		warnAddingZero();
	ensureCapacity(1, false);
	_size = 1;
	_str[0] = c;
	_str[1] = 0;
	return *this;
}

template<class T>
BaseString<T> &BaseString<T>::assign(uint32 count, T c) {
	if (c == 0)
		warnAddingZero();
	ensureCapacity(count, false);
	for (uint32 i = 0; i < count; ++i)
		_str[i] = c;
	_size = count;
	_str[count] = 0;
	return *this;
}

template<class T>
void BaseString<T>::clear() {
	decRefCount(refCountCell());
	resetToEmpty();
}

// ---------------------------------------------------------------------------------------------
// Access and comparison

template<class T>
void BaseString<T>::setChar(T c, uint32 p) {
	assert(p < _size);
	// Without this the change would show in every string that shares the array.
	makeWritable();
	_str[p] = c;
}

template<class T>
bool BaseString<T>::equals(const BaseString &x) const {
	// Copies that share an array are equal without a look at the text.
	if (this == &x || _str == x._str)
		return true;
	if (x._size != _size)
		return false;
	return cMemCmp(_str, x._str, _size) == 0;
}

template<class T>
bool BaseString<T>::equals(const T *ptr) const {
	if (_str == ptr)
		return true;
	// Stop at the text's terminator even when this string holds zero characters.
	for (uint32 i = 0; i < _size; ++i)
		if (ptr[i] == 0 || ptr[i] != _str[i])
			return false;
	return ptr[_size] == 0;
}

template<class T>
int BaseString<T>::compareTo(const BaseString &x) const {
	// Only the sign of the result counts, as memcmp may return any value. When the common part is
	// equal the shorter string comes first, so "ab" sorts before "abc".
	int n = cMemCmp(_str, x._str, _size < x._size ? _size : x._size);
	if (n != 0)
		return n;
	if (_size == x._size)
		return 0;
	return _size < x._size ? -1 : 1;
}

template<class T>
int BaseString<T>::compareTo(const T *ptr) const {
	uint32 len = cStrLen(ptr);
	int n = cMemCmp(_str, ptr, _size < len ? _size : len);
	if (n != 0)
		return n < 0 ? -1 : 1;
	if (_size == len)
		return 0;
	return _size < len ? -1 : 1;
}

// ---------------------------------------------------------------------------------------------
// Search

template<class T>
bool BaseString<T>::contains(T x) const {
	for (uint32 i = 0; i < _size; ++i)
		if (_str[i] == x)
			return true;
	return false;
}

template<class T>
bool BaseString<T>::contains(const BaseString &otherString) const {
	// Empty text is never contained, although find with empty text returns pos.
	if (otherString.empty())
		return false;
	return find(otherString.c_str()) != npos;
}

template<class T>
uint32 BaseString<T>::find(T x, uint32 pos) const {
	for (uint32 i = pos; i < _size; ++i)
		if (_str[i] == x)
			return i;
	return npos;
}

template<class T>
uint32 BaseString<T>::find(const T *s, uint32 pos) const {
	if (pos >= _size)
		return npos;
	uint32 len = cStrLen(s);
	if (len == 0)
		return pos;
	if (len > _size)
		return npos;
	// The last start where s still fits is _size - len: for "lo" in "hello" that is 3, where it is
	// found.
	for (uint32 i = pos; i <= _size - len; ++i)
		if (cMemCmp(_str + i, s, len) == 0)
			return i;
	return npos;
}

template<class T>
uint32 BaseString<T>::rfind(const T *s) const {
	uint32 len = cStrLen(s);
	if (len == 0)
		return _size;
	if (len > _size)
		return npos;
	// Testing before the decrement visits index 0 and still ends, which i >= 0 would not do for an
	// unsigned i. For "bc" in "abcabc", i starts at 4 and matches at once.
	for (uint32 i = _size - len + 1; i-- > 0;)
		if (cMemCmp(_str + i, s, len) == 0)
			return i;
	return npos;
}

template<class T>
uint32 BaseString<T>::rfind(T c, uint32 pos) const {
	if (_size == 0)
		return npos;
	// The search runs downwards from pos itself, and a pos past the end means the last character.
	if (pos == npos || pos >= _size)
		pos = _size - 1;
	for (uint32 i = pos + 1; i-- > 0;)
		if (_str[i] == c)
			return i;
	return npos;
}

template<class T>
uint32 BaseString<T>::findFirstOf(T c, uint32 pos) const {
	return find(c, pos);
}

template<class T>
uint32 BaseString<T>::findFirstOf(const T *chars, uint32 pos) const {
	for (uint32 i = pos; i < _size; ++i)
		if (inSet(_str[i], chars))
			return i;
	return npos;
}

template<class T>
uint32 BaseString<T>::findLastOf(T c, uint32 pos) const {
	return rfind(c, pos);
}

template<class T>
uint32 BaseString<T>::findLastOf(const T *chars, uint32 pos) const {
	if (_size == 0)
		return npos;
	if (pos >= _size)
		pos = _size - 1;
	for (uint32 i = pos + 1; i-- > 0;)
		if (inSet(_str[i], chars))
			return i;
	return npos;
}

template<class T>
uint32 BaseString<T>::findFirstNotOf(T c, uint32 pos) const {
	for (uint32 i = pos; i < _size; ++i)
		if (_str[i] != c)
			return i;
	return npos;
}

template<class T>
uint32 BaseString<T>::findFirstNotOf(const T *chars, uint32 pos) const {
	for (uint32 i = pos; i < _size; ++i)
		if (!inSet(_str[i], chars))
			return i;
	return npos;
}

template<class T>
uint32 BaseString<T>::findLastNotOf(T c) const {
	for (uint32 i = _size; i-- > 0;)
		if (_str[i] != c)
			return i;
	return npos;
}

template<class T>
uint32 BaseString<T>::findLastNotOf(const T *chars) const {
	for (uint32 i = _size; i-- > 0;)
		if (!inSet(_str[i], chars))
			return i;
	return npos;
}

// ---------------------------------------------------------------------------------------------
// Editing

template<class T>
void BaseString<T>::append(const T *beginP, const T *endP) {
	assert(endP >= beginP);
	uint32 len = checkedSize((uint64)(endP - beginP));
	if (len == 0)
		return;
	if (pointsIntoSelf(beginP)) {
		// Growing may free the array the argument lies in.
		BaseString tmp(beginP, endP);
		append(tmp._str, tmp._str + tmp._size);
		return;
	}
	uint32 newSize = checkedSize((uint64)_size + len);
	ensureCapacity(newSize, true);
	memcpy(_str + _size, beginP, (size_t)len * sizeof(T));
	_size = newSize;
	_str[_size] = 0;
}

template<class T>
BaseString<T> &BaseString<T>::operator+=(const BaseString &str) {
	if (&str == this) {
		BaseString tmp(str);
		append(tmp._str, tmp._str + tmp._size);
	} else {
		// Another string may still share this one's array; append checks for that itself.
		append(str._str, str._str + str._size);
	}
	return *this;
}

template<class T>
void BaseString<T>::appendChars(uint32 count, T c) {
	if (c == 0)
		warnAddingZero();
	if (count == 0)
		return;
	uint32 newSize = checkedSize((uint64)_size + count);
	ensureCapacity(newSize, true);
	for (uint32 i = _size; i < newSize; ++i)
		_str[i] = c;
	_size = newSize;
	_str[_size] = 0;
}

template<class T>
void BaseString<T>::insertChar(T c, uint32 p) {
	assert(p <= _size);
	if (c == 0)
		warning("Inserting \\0 into String. This is permitted, but can have unwanted consequences. (This warning will "
		        "be removed later.)");
	ensureCapacity(checkedSize((uint64)_size + 1), true);
	// The count takes in the terminator, so none has to be written afterwards.
	memmove(_str + p + 1, _str + p, ((size_t)_size - p + 1) * sizeof(T));
	_str[p] = c;
	++_size;
}

template<class T>
void BaseString<T>::insertString(const T *s, uint32 p) {
	if (!s || !*s)
		return;
	if (pointsIntoSelf(s)) {
		BaseString tmp(s);
		insertString(tmp, p);
		return;
	}
	replaceInternal(p, 0, s, cStrLen(s));
}

template<class T>
void BaseString<T>::insertString(const BaseString &s, uint32 p) {
	if (s.empty())
		return;
	if (&s == this || pointsIntoSelf(s._str)) {
		BaseString tmp(s._str, s._size);
		replaceInternal(p, 0, tmp._str, tmp._size);
		return;
	}
	replaceInternal(p, 0, s._str, s._size);
}

// A len of npos or one that reaches past the end cuts the string at p. Erasing everything goes
// through clear and so lets go of the array as well.
template<class T>
void BaseString<T>::erase(uint32 p, uint32 len) {
	if (len == 0)
		return;
	assert(p < _size);
	if (len == npos || (uint64)p + len >= _size) {
		if (p == 0) {
			clear();
			return;
		}
		makeWritable();
		_size = p;
		_str[_size] = 0;
		return;
	}
	makeWritable();
	// Erasing 3 at 2 from "abcdef" moves "f" and its terminator, 2 characters, down to index 2 and
	// leaves "abf".
	memmove(_str + p, _str + p + len, ((size_t)_size - p - len + 1) * sizeof(T));
	_size -= len;
}

template<class T>
void BaseString<T>::deleteChar(uint32 p) {
	assert(p < _size);
	erase(p, 1);
}

template<class T>
void BaseString<T>::chop(uint32 n) {
	if (n == 0)
		return;
	if (n >= _size) {
		clear();
		return;
	}
	// Needed although nothing grows: the terminator is written into the array and would cut into
	// the text of other owners.
	makeWritable();
	_size -= n;
	_str[_size] = 0;
}

template<class T>
void BaseString<T>::dropLastChar() {
	if (_size > 0)
		chop(1);
}

// The replacement must not lie inside this string.
template<class T>
void BaseString<T>::replaceInternal(uint32 pos, uint32 count, const T *str, uint32 len) {
	// Checked first, since _size - pos would wrap for a larger pos. A count beyond the end is cut
	// to the tail.
	assert(pos <= _size);
	if (count > _size - pos)
		count = _size - pos;
	// Replacing 2 characters at 2 in "abcdef" by "XYZ" gives a size of 7: "ef" and its terminator
	// move from 4 to 5, then "XYZ" fills 2 to 4, for "abXYZef".
	uint32 newSize = checkedSize((uint64)_size - count + len);
	if (newSize > _size)
		ensureCapacity(newSize, true);
	else
		makeWritable();
	// Move the tail (and its terminator) to its new place, then fill the gap.
	memmove(_str + pos + len, _str + pos + count, ((size_t)_size - pos - count + 1) * sizeof(T));
	memcpy(_str + pos, str, (size_t)len * sizeof(T));
	_size = newSize;
}

template<class T>
void BaseString<T>::replace(uint32 pos, uint32 count, const BaseString &str) {
	replace(pos, count, str, 0, str._size);
}

template<class T>
void BaseString<T>::replace(uint32 pos, uint32 count, const BaseString &str, uint32 posOri, uint32 countOri) {
	// A posOri beyond the source gives empty text, so the call then only removes count characters.
	if (posOri > str._size)
		posOri = str._size;
	if (countOri > str._size - posOri)
		countOri = str._size - posOri;
	if (&str == this || pointsIntoSelf(str._str)) {
		BaseString tmp(str._str + posOri, countOri);
		replaceInternal(pos, count, tmp._str, tmp._size);
		return;
	}
	replaceInternal(pos, count, str._str + posOri, countOri);
}

template<class T>
void BaseString<T>::replace(uint32 pos, uint32 count, const T *str) {
	replace(pos, count, str, 0, cStrLen(str));
}

template<class T>
void BaseString<T>::replace(uint32 pos, uint32 count, const T *str, uint32 posOri, uint32 countOri) {
	uint32 len = cStrLen(str);
	if (posOri > len)
		posOri = len;
	if (countOri > len - posOri)
		countOri = len - posOri;
	if (pointsIntoSelf(str)) {
		BaseString tmp(str + posOri, countOri);
		replaceInternal(pos, count, tmp._str, tmp._size);
		return;
	}
	replaceInternal(pos, count, str + posOri, countOri);
}

template<class T>
void BaseString<T>::replace(iterator begin, iterator end, const BaseString &str) {
	assert(end >= begin);
	// The iterators become indexes here, since the storage they point into may be replaced further
	// on.
	replace((uint32)(begin - _str), (uint32)(end - begin), str);
}

template<class T>
void BaseString<T>::replace(iterator begin, iterator end, const T *str) {
	assert(end >= begin);
	replace((uint32)(begin - _str), (uint32)(end - begin), str);
}

template<class T>
void BaseString<T>::replace(T from, T to) {
	if (from == 0)
		return;
	// Looking first leaves a string without from shared and uncopied. The index p stays valid when
	// makeWritable changes the array.
	uint32 p = find(from);
	if (p == npos)
		return;
	makeWritable();
	for (uint32 i = p; i < _size; ++i)
		if (_str[i] == from)
			_str[i] = to;
}

template<class T>
void BaseString<T>::trim() {
	if (_size == 0)
		return;
	uint32 first = 0;
	while (first < _size && Common::isSpace((int)_str[first]))
		++first;
	// For "  ab ", first is 2 and last becomes 4. Text of spaces only ends with last equal to
	// first, so the result is empty.
	uint32 last = _size;
	while (last > first && Common::isSpace((int)_str[last - 1]))
		--last;
	if (first == 0 && last == _size)
		return;
	makeWritable();
	memmove(_str, _str + first, ((size_t)last - first) * sizeof(T));
	_size = last - first;
	_str[_size] = 0;
}

// Only the ASCII letters change, whatever the width.
template<class T>
static inline bool caseChangeApplies(T c) {
	// The unsigned cast keeps negative char values away from tolower and toupper, which are not
	// defined for them apart from EOF.
	uint32 v = (uint32)(typename std::make_unsigned<T>::type)c;
	return v >= 1 && v <= 0x7F;
}

// Applies a case mapping to the characters it touches; a string it leaves as it is stays shared.
template<class T>
static void changeCase(BaseString<T> &s, uint32 size, const T *text, int (*mapping)(int)) {
	uint32 i = 0;
	while (i < size && !(caseChangeApplies(text[i]) && mapping((int)text[i]) != (int)text[i]))
		++i;
	if (i == size)
		return;
	T *out = s.begin(); // unshares
	// Only out is used from here on, because text still points at the array the string had before
	// begin. Characters before i need no change.
	for (; i < size; ++i)
		if (caseChangeApplies(out[i]))
			out[i] = (T)mapping((int)out[i]);
}

template<class T>
void BaseString<T>::toLowercase() {
	changeCase(*this, _size, _str, tolower);
}

template<class T>
void BaseString<T>::toUppercase() {
	changeCase(*this, _size, _str, toupper);
}

// Breaks lines longer than maxLength at their last space, or inside the word when there is none.
// With 5, "the cat sat" is split after "the" and "cat", each space turning into the break; with 3,
// "abcdefgh" becomes the lines "abc", "def" and "gh".
template<class T>
void BaseString<T>::wordWrap(uint32 maxLength) {
	if (maxLength == 0 || _size < maxLength)
		return;
	makeWritable();

	uint32 lineLength = 0;
	uint32 lastSpace = npos;
	for (uint32 i = 0; i < _size; ++i) {
		T c = _str[i];
		if (c == '\n') {
			lineLength = 0;
			lastSpace = npos;
			continue;
		}
		++lineLength;
		if (Common::isSpace((int)c))
			lastSpace = i;
		if (lineLength > maxLength) {
			if (lastSpace != npos) {
				_str[lastSpace] = '\n';
				i = lastSpace; // resume just after the break
			} else {
				// _size grows by one, and the loop reads it anew each time round, so the text
				// pushed up is still covered.
				insertChar('\n', i); // this character starts the next line
			}
			lineLength = 0;
			lastSpace = npos;
		}
	}
}

// ---------------------------------------------------------------------------------------------
// Numbers and hash

template<class T>
uint64 BaseString<T>::decimalValue() const {
	// Stops at the first character that is not a digit, so "12ab" gives 12 and "-5" gives 0.
	// Values too large for 64 bits wrap.
	uint64 value = 0;
	for (uint32 i = 0; i < _size && _str[i] >= '0' && _str[i] <= '9'; ++i)
		value = value * 10 + (uint64)(_str[i] - '0');
	return value;
}

template<class T>
uint64 BaseString<T>::numericValue() const {
	uint32 base = 10;
	uint32 i = 0;
	// The prefix picks the base: "0x1F" gives 31 and "017" gives 15. "0x" alone is too short for
	// base 16 and is read as octal, where the x ends the scan with 0.
	if (_size >= 3 && _str[0] == '0' && _str[1] == 'x') {
		base = 16;
		i = 2;
	} else if (_size >= 2 && _str[0] == '0') {
		base = 8;
		i = 1;
	}
	uint64 value = 0;
	for (; i < _size; ++i) {
		T c = _str[i];
		uint32 digit;
		if (c >= '0' && c <= '9')
			digit = (uint32)(c - '0');
		else if (c >= 'a' && c <= 'f')
			digit = (uint32)(c - 'a') + 10;
		else if (c >= 'A' && c <= 'F')
			digit = (uint32)(c - 'A') + 10;
		else
			break;
		// A digit outside the base ends the number: "12a" gives 12 and "089" gives 0.
		if (digit >= base)
			break;
		value = value * base + digit;
	}
	return value;
}

template<class T>
uint BaseString<T>::hash() const {
	typedef typename std::make_unsigned<T>::type U;
	// Worked modulo 2^32 from the characters and the size, so equal strings hash alike wherever
	// their text is stored. The casts to U give a char above 0x7F the same hash whether char is
	// signed or not.
	uint32 h = (uint32)(U)firstChar() * 128;
	for (uint32 i = 0; i < _size; ++i)
		h = (h * 1000003u) ^ (uint32)(U)_str[i];
	return h ^ _size;
}

// The member templates are defined in this source file, so another character type needs its own
// line here to link.
template class BaseString<char>;
template class BaseString<uint16>;
template class BaseString<char32_t>;

} // namespace Common
