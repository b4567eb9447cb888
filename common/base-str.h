#ifndef COMMON_BASE_STR_H
#define COMMON_BASE_STR_H

// The one string template behind String (char), the unused 16-bit form and U32String
// (char32_t). Short texts live inside the object; long ones live in a heap array shared
// between copies through a reference count until one of them writes (copy on write).
//
// Sizes and positions are unsigned 32-bit; npos is "not found" and, as a length, "to the end".

#include "common/types.h"

#include <cstring>
#include <type_traits>

namespace Common {

class MemoryPool;

// Where the shared reference counts of all strings come from; made by the first share.
extern MemoryPool *g_refCountPool;

template<class T>
class BaseString {
public:
	static const uint32 npos = 0xFFFFFFFF;

	typedef T value_type;
	typedef T *iterator;
	typedef const T *const_iterator;
	typedef uint32 size_type;

protected:
	// Inline capacity in characters, terminator included.
	enum { kInlineCapacity = sizeof(T) == 1 ? 20 : (sizeof(T) == 2 ? 26 : 29) };

	uint32 _size;
	T *_str;
	union {
		T _storage[kInlineCapacity];
		struct {
			int *_refCount;   // null while the heap array has a single owner
			uint32 _capacity; // in characters, terminator included
		} _extern;
	};

	bool isStorageIntern() const { return _str == _storage; }

public:
	BaseString() : _size(0), _str(_storage) { _storage[0] = 0; }
	BaseString(T c);
	BaseString(const T *str) : _size(0), _str(_storage) {
		_storage[0] = 0;
		if (!str)
			return;
		uint32 len = cStrLen(str);
		if (len < (uint32)kInlineCapacity) {
			memcpy(_storage, str, ((size_t)len + 1) * sizeof(T));
			_size = len;
		} else {
			initWithValueTypeStr(str, len);
		}
	}
	BaseString(const T *str, uint32 len);
	BaseString(const T *beginP, const T *endP);
	BaseString(uint32 count, T c);
	// Inline text is copied; a heap array is shared, which costs one count increment.
	BaseString(const BaseString &str) : _size(str._size) {
		if (str.isStorageIntern()) {
			_str = _storage;
			memcpy(_storage, str._storage, sizeof(_storage));
		} else {
			_extern._refCount = str.incRefCount();
			_extern._capacity = str._extern._capacity;
			_str = str._str;
		}
		assert(_str != nullptr);
	}
	BaseString(BaseString &&str);
	~BaseString() { decRefCount(refCountCell()); }

	BaseString &operator=(const BaseString &str);
	BaseString &operator=(BaseString &&str);
	BaseString &operator=(const T *str);
	BaseString &operator=(T c);
	// The shorter of the text's length and maxLen characters.
	BaseString &assign(const T *str, uint32 maxLen);
	BaseString &assign(uint32 count, T c);

	void clear();

	uint32 size() const { return _size; }
	bool empty() const { return _size == 0; }
	const T *c_str() const { return _str; }

	const T *begin() const { return _str; }
	const T *end() const { return _str + _size; }
	T *begin() {
		makeWritable();
		return _str;
	}
	T *end() {
		makeWritable();
		return _str + _size;
	}

	T firstChar() const { return _size > 0 ? _str[0] : 0; }
	T lastChar() const { return _size > 0 ? _str[_size - 1] : 0; }

	T operator[](uint32 idx) const {
		assert(_str);
		assert(idx < _size);
		return _str[idx];
	}
	// Unshares the storage first, like setChar.
	T &operator[](uint32 idx) {
		assert(_str);
		assert(idx < _size);
		makeWritable();
		return _str[idx];
	}
	void setChar(T c, uint32 p);

	// True when ptr lies within the text, its terminator included.
	bool pointsIntoSelf(const T *ptr) const { return _str <= ptr && ptr <= _str + _size; }

	bool equals(const BaseString &x) const;
	bool equals(const T *ptr) const;
	bool operator==(const BaseString &x) const { return equals(x); }
	bool operator==(const T *x) const { return equals(x); }
	bool operator!=(const BaseString &x) const { return !equals(x); }
	bool operator!=(const T *x) const { return !equals(x); }

	// Negative, zero or positive; against a terminated text exactly -1, 0 or 1.
	int compareTo(const BaseString &x) const;
	int compareTo(const T *ptr) const;
	bool operator<(const BaseString &x) const { return compareTo(x) < 0; }
	bool operator<=(const BaseString &x) const { return compareTo(x) <= 0; }
	bool operator>(const BaseString &x) const { return compareTo(x) > 0; }
	bool operator>=(const BaseString &x) const { return compareTo(x) >= 0; }
	bool operator<(const T *x) const { return compareTo(x) < 0; }
	bool operator<=(const T *x) const { return compareTo(x) <= 0; }
	bool operator>(const T *x) const { return compareTo(x) > 0; }
	bool operator>=(const T *x) const { return compareTo(x) >= 0; }

	bool contains(T x) const;
	// An empty argument is not contained.
	bool contains(const BaseString &otherString) const;

	uint32 find(T x, uint32 pos = 0) const;
	uint32 find(const T *s, uint32 pos = 0) const;
	uint32 find(const BaseString &str, uint32 pos = 0) const { return find(str.c_str(), pos); }
	uint32 rfind(const T *s) const;
	uint32 rfind(const BaseString &s) const { return rfind(s.c_str()); }
	uint32 rfind(T c, uint32 pos = npos) const;

	uint32 findFirstOf(T c, uint32 pos = 0) const;
	uint32 findFirstOf(const T *chars, uint32 pos = 0) const;
	uint32 findFirstOf(const BaseString &chars, uint32 pos = 0) const { return findFirstOf(chars.c_str(), pos); }
	uint32 findLastOf(T c, uint32 pos = npos) const;
	uint32 findLastOf(const T *chars, uint32 pos = npos) const;
	uint32 findLastOf(const BaseString &chars, uint32 pos = npos) const { return findLastOf(chars.c_str(), pos); }
	uint32 findFirstNotOf(T c, uint32 pos = 0) const;
	uint32 findFirstNotOf(const T *chars, uint32 pos = 0) const;
	uint32 findFirstNotOf(const BaseString &chars, uint32 pos = 0) const { return findFirstNotOf(chars.c_str(), pos); }
	uint32 findLastNotOf(T c) const;
	uint32 findLastNotOf(const T *chars) const;
	uint32 findLastNotOf(const BaseString &chars) const { return findLastNotOf(chars.c_str()); }

	void append(const T *beginP, const T *endP);
	void append(const T *str) {
		if (!str)
			return;
		uint32 len = cStrLen(str);
		if (!appendInline(str, len))
			append(str, str + len);
	}
	void append(const BaseString &str) { operator+=(str); }
	BaseString &operator+=(const BaseString &str);
	BaseString &operator+=(const T *str) {
		append(str);
		return *this;
	}
	BaseString &operator+=(T c) {
		// A character 0 takes the long way for its warning.
		if (c && isStorageIntern() && _size + 1 < (uint32)kInlineCapacity) {
			_str[_size++] = c;
			_str[_size] = 0;
			return *this;
		}
		appendChars(1, c);
		return *this;
	}
	void appendChars(uint32 count, T c);

	void insertChar(T c, uint32 p);
	void insertString(const T *s, uint32 p);
	void insertString(const BaseString &s, uint32 p);

	void erase(uint32 p, uint32 len = npos);
	// A template so that erase(0) still means a position.
	template<class It, typename std::enable_if<std::is_same<It, iterator>::value, int>::type = 0>
	iterator erase(It it) {
		uint32 p = (uint32)(it - _str);
		deleteChar(p);
		return _str + p;
	}
	void deleteChar(uint32 p);
	void chop(uint32 n = 1);
	void dropLastChar();

	// Replaces count characters at pos (clamped to the end) by the replacement, or by its
	// sub-range of countOri characters from posOri.
	void replace(uint32 pos, uint32 count, const BaseString &str);
	void replace(uint32 pos, uint32 count, const BaseString &str, uint32 posOri, uint32 countOri);
	void replace(uint32 pos, uint32 count, const T *str);
	void replace(uint32 pos, uint32 count, const T *str, uint32 posOri, uint32 countOri);
	void replace(iterator begin, iterator end, const BaseString &str);
	void replace(iterator begin, iterator end, const T *str);
	// Every occurrence of from becomes to; from = 0 does nothing.
	void replace(T from, T to);

	void trim();
	void toLowercase();
	void toUppercase();
	// Breaks lines longer than maxLength at their last white space, or inside a word that
	// has none. A maxLength of 0 means no wrapping.
	void wordWrap(uint32 maxLength);

	uint64 decimalValue() const;
	// Base 16 after "0x", base 8 after a leading "0", else base 10.
	uint64 numericValue() const;

	uint hash() const;

	void makeWritable() { ensureCapacity(_size, true); }

	// For writers that fill in the text in place, such as decoders: room for n more
	// characters after the text, and where they go. endAppend then takes the first count
	// of them (at most n) into the text; nothing else may touch the string in between.
	T *beginAppend(uint32 n) {
		ensureCapacity(checkedSize((uint64)_size + n), true);
		return _str + _size;
	}
	void endAppend(uint32 count) {
		_size += count;
		_str[_size] = 0;
	}

protected:
	// The one place where storage changes: makes room for newSize characters, unsharing a
	// shared array; without keepOld the text is dropped.
	void ensureCapacity(uint32 newSize, bool keepOld) {
		// Unshared storage with room needs nothing: the common case, kept inline.
		if (isStorageIntern() ? newSize < (uint32)kInlineCapacity
		                      : newSize < _extern._capacity &&
		                            (!_extern._refCount || __atomic_load_n(_extern._refCount, __ATOMIC_ACQUIRE) <= 1))
			return;
		reallocStorage(newSize, keepOld);
	}
	void reallocStorage(uint32 newSize, bool keepOld);
	// Appends len characters in place when the text stays inline, the common case of short
	// texts built piece by piece. Inline text never moves, and a source inside it lies
	// wholly before the end, so the copy cannot overlap.
	bool appendInline(const T *s, uint32 len) {
		if (!isStorageIntern() || len >= (uint32)kInlineCapacity - _size)
			return false;
		memcpy(_str + _size, s, (size_t)len * sizeof(T));
		_size += len;
		_str[_size] = 0;
		return true;
	}
	// Counts one more owner and answers the cell that counts it. The counts are atomic and
	// the cell of a const source is published by compare-and-swap: strings travel between
	// the main, audio and timer threads, and several may copy one string at once.
	int *incRefCount() const {
		assert(!isStorageIntern());
		int *cell = __atomic_load_n(&_extern._refCount, __ATOMIC_ACQUIRE);
		if (!cell)
			return makeRefCountCell();
		__atomic_add_fetch(cell, 1, __ATOMIC_RELAXED);
		return cell;
	}
	// Releases the storage _str points at; oldRefCount is its cell as it was when taken.
	void decRefCount(int *oldRefCount) {
		if (isStorageIntern())
			return;
		if (oldRefCount && __atomic_sub_fetch(oldRefCount, 1, __ATOMIC_ACQ_REL) > 0)
			return;
		releaseStorage(oldRefCount);
	}
	// The first share of a heap array: a cell from the pool, counting two owners, unless
	// another thread's first share got there before.
	int *makeRefCountCell() const;
	// Frees the heap array of the last owner and its cell, if any.
	void releaseStorage(int *oldRefCount);
	int *refCountCell() const { return isStorageIntern() ? nullptr : _extern._refCount; }
	// Takes str's inline text by copy or its heap array with the given cell; the caller
	// settles the counts.
	void adoptStorage(const BaseString &str, int *cell);
	void resetToEmpty();
	void initWithValueTypeStr(const T *str, uint32 len);
	void initWithValueTypeChar(T c, uint32 count);
	void assignInternal(const T *str, uint32 len);
	void replaceInternal(uint32 pos, uint32 count, const T *str, uint32 len);
	// size itself, or a fatal error when a string cannot be that long.
	static uint32 checkedSize(uint64 size) {
		if (size >= 0xFFFFFFFF)
			sizeError(size);
		return (uint32)size;
	}
	NORETURN_PRE static void sizeError(uint64 size) NORETURN_POST;
	static uint32 roundedCapacity(uint64 size);

	// Inline, so that the length of a literal is known at compile time.
	static uint32 cStrLen(const T *s) {
		size_t len;
		if (sizeof(T) == 1) {
			len = __builtin_strlen((const char *)s);
		} else {
			const T *p = s;
			while (*p)
				++p;
			len = (size_t)(p - s);
		}
		return checkedSize(len);
	}
	static int cMemCmp(const T *ptr1, const T *ptr2, uint32 count);
	static bool inSet(T c, const T *set);
};

template<class T>
const uint32 BaseString<T>::npos;

extern template class BaseString<char>;
extern template class BaseString<uint16>;
extern template class BaseString<char32_t>;

} // namespace Common

#endif
