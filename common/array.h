/*
 * Keeps its elements in one malloc'd block: the first _size slots hold live objects and the rest,
 * up to _capacity, are raw memory. To grow, a second block is set up by allocCapacity, new
 * elements are built there while the old block is still alive, the old ones are moved across, and
 * freeStorage destroys what is left of them. Single appends go through emplace, and ranges or
 * insertions at an index through insert_aux. Pointers and iterators into the array become invalid
 * whenever the block is replaced.
 */
#ifndef COMMON_ARRAY_H
#define COMMON_ARRAY_H

// Common::Array: a growable array in malloc'd storage with elements constructed in place.

#include "common/algorithm.h"
#include "common/alloc.h"
#include "common/textconsole.h"
#include "common/types.h"

#include <cstdlib>
#include <initializer_list>
#include <new>
#include <utility>

namespace Common {

// Counts are 32-bit, and the block itself stays below 4 GiB. A null _storage goes with a capacity
// of 0, so a default-constructed array owns no memory.
template<class T>
class Array {
public:
	typedef T *iterator;
	typedef const T *const_iterator;
	typedef T value_type;
	typedef uint size_type;

protected:
	size_type _capacity;
	size_type _size;
	T *_storage;

public:
	constexpr Array() : _capacity(0), _size(0), _storage(nullptr) {}

	// count default-constructed elements
	explicit Array(size_type count) : _size(count) {
		allocCapacity(count);
		for (size_type i = 0; i < count; ++i)
			new ((void *)&_storage[i]) T();
	}

	Array(size_type count, const T &value) : _size(count) {
		allocCapacity(count);
		uninitialized_fill_n(_storage, count, value);
	}

	// The copy gets room for the elements only: an array of 3 with capacity 8 is copied into
	// capacity 3.
	Array(const Array &array) : _capacity(0), _size(array._size), _storage(nullptr) {
		if (array._storage) {
			allocCapacity(_size);
			uninitialized_copy(array._storage, array._storage + _size, _storage);
		}
	}

	Array(Array &&old) : _capacity(old._capacity), _size(old._size), _storage(old._storage) {
		old._storage = nullptr;
		old._capacity = 0;
		old._size = 0;
	}

	Array(std::initializer_list<T> list) : _size(checkedCount(list.size())) {
		allocCapacity(_size);
		uninitialized_copy(list.begin(), list.end(), _storage);
	}

	template<class T2>
	Array(const T2 *array, size_type n) : _size(n) {
		allocCapacity(n);
		uninitialized_copy(array, array + n, _storage);
	}

	~Array() {
		freeStorage(_storage, _size);
		_storage = nullptr;
		_capacity = _size = 0;
	}

	void push_back(const T &element) { emplace(end(), element); }
	void push_back(T &&element) { emplace(end(), std::move(element)); }

	// An array can be appended to itself: insert_aux finds the range in its own storage and copies
	// it to a new block before the old one is freed.
	void push_back(const Array &array) {
		if (array._size)
			insert_aux(end(), array.begin(), array.end());
	}

	template<class... Args>
	void emplace_back(Args &&...args) {
		emplace(end(), std::forward<Args>(args)...);
	}

	// Constructs an element before pos and returns its place, possibly in a new block. Only an
	// append with a spare slot is done in place; an insertion further down takes a new block even
	// when there is room, as the arguments may refer to an element that would have to move.
	template<class... Args>
	iterator emplace(const_iterator pos, Args &&...args) {
		assert(pos >= _storage && pos <= _storage + _size);
		// Kept as an index because pos no longer points into the array once the storage is
		// replaced.
		const size_type index = static_cast<size_type>(pos - _storage);

		if (_size != _capacity && index == _size) {
			new ((void *)(_storage + index)) T(std::forward<Args>(args)...);
		} else {
			T *const oldStorage = _storage;
			allocCapacity(roundUpCapacity((uint64)_size + 1));
			// The new element first: its argument may live in the old storage.
			new ((void *)(_storage + index)) T(std::forward<Args>(args)...);
			uninitialized_move(oldStorage, oldStorage + index, _storage);
			uninitialized_move(oldStorage + index, oldStorage + _size, _storage + index + 1);
			freeStorage(oldStorage, _size);
		}
		_size++;
		return _storage + index;
	}

	void pop_back() {
		assert(_size > 0);
		_size--;
		_storage[_size].~T();
	}

	const T *data() const { return _storage; }
	T *data() { return _storage; }

	T &front() {
		assert(_size > 0);
		return _storage[0];
	}
	const T &front() const {
		assert(_size > 0);
		return _storage[0];
	}
	T &back() {
		assert(_size > 0);
		return _storage[_size - 1];
	}
	const T &back() const {
		assert(_size > 0);
		return _storage[_size - 1];
	}

	void insert_at(size_type idx, const T &element) {
		assert(idx <= _size);
		insert_aux(_storage + idx, &element, &element + 1);
	}

	void insert_at(size_type idx, const Array &array) {
		assert(idx <= _size);
		insert_aux(_storage + idx, array.begin(), array.end());
	}

	void insert(iterator pos, const T &element) { insert_aux(pos, &element, &element + 1); }

	// With 5 elements and idx 1, slots 2 to 4 move down to 1 to 3, and slot 4, now a moved-from
	// object, is destroyed.
	T remove_at(size_type idx) {
		assert(idx < _size);
		T tmp = std::move(_storage[idx]);
		Common::move(_storage + idx + 1, _storage + _size, _storage + idx);
		_size--;
		_storage[_size].~T();
		return tmp;
	}

	iterator erase(iterator pos) {
		assert(pos >= _storage && pos < _storage + _size);
		Common::move(pos + 1, _storage + _size, pos);
		_size--;
		_storage[_size].~T();
		return pos;
	}

	iterator erase(iterator first, iterator last) {
		assert(_storage <= first && first <= last && last <= _storage + _size);
		const size_type n = static_cast<size_type>(last - first);
		Common::move(last, _storage + _size, first);
		// The last n slots are left over after the move: erasing 2 of 6 destroys slots 4 and 5.
		for (size_type i = _size - n; i < _size; ++i)
			_storage[i].~T();
		_size -= n;
		return first;
	}

	T &operator[](size_type idx) {
		assert(idx < _size);
		return _storage[idx];
	}

	const T &operator[](size_type idx) const {
		assert(idx < _size);
		return _storage[idx];
	}

	Array &operator=(const Array &array) {
		if (this == &array)
			return *this;
		// Self-assignment has to be ruled out before this, as it would free the elements about to
		// be copied.
		freeStorage(_storage, _size);
		_size = array._size;
		allocCapacity(_size);
		uninitialized_copy(array._storage, array._storage + _size, _storage);
		return *this;
	}

	Array &operator=(Array &&old) {
		if (this == &old)
			return *this;
		freeStorage(_storage, _size);
		_capacity = old._capacity;
		_size = old._size;
		_storage = old._storage;
		old._storage = nullptr;
		old._capacity = 0;
		old._size = 0;
		return *this;
	}

	size_type size() const { return _size; }
	size_type capacity() const { return _capacity; }
	bool empty() const { return _size == 0; }

	// Gives the block back too, so the next append allocates again; resize(0) destroys the
	// elements but keeps the block.
	void clear() {
		freeStorage(_storage, _size);
		_storage = nullptr;
		_size = 0;
		_capacity = 0;
	}

	bool operator==(const Array &other) const {
		if (this == &other)
			return true;
		if (_size != other._size)
			return false;
		for (size_type i = 0; i < _size; ++i) {
			if (!(_storage[i] == other._storage[i]))
				return false;
		}
		return true;
	}

	bool operator!=(const Array &other) const { return !(*this == other); }

	iterator begin() { return _storage; }
	iterator end() { return _storage + _size; }
	const_iterator begin() const { return _storage; }
	const_iterator end() const { return _storage + _size; }

	// Allocates exactly newCapacity when it exceeds the current capacity.
	void reserve(size_type newCapacity) {
		if (newCapacity <= _capacity)
			return;
		T *oldStorage = _storage;
		allocCapacity(newCapacity);
		if (oldStorage) {
			uninitialized_move(oldStorage, oldStorage + _size, _storage);
			freeStorage(oldStorage, _size);
		}
	}

	// Growth past the capacity gives exactly newSize slots, without rounding up. At most one of
	// the loops runs: the first destroys the surplus, the second constructs what is missing.
	void resize(size_type newSize) {
		reserve(newSize);
		for (size_type i = newSize; i < _size; ++i)
			_storage[i].~T();
		for (size_type i = _size; i < newSize; ++i)
			new ((void *)&_storage[i]) T();
		_size = newSize;
	}

	void resize(size_type newSize, const T &value) {
		if (newSize > _capacity && holds(&value)) {
			// value may be one of our own elements, which reserve is about to move.
			const T copy(value);
			resize(newSize, copy);
			return;
		}
		reserve(newSize);
		for (size_type i = newSize; i < _size; ++i)
			_storage[i].~T();
		if (newSize > _size)
			uninitialized_fill_n(_storage + _size, newSize - _size, value);
		_size = newSize;
	}

	// The range may lie in this array: it is copied out before the old elements go.
	void assign(const_iterator first, const_iterator last) {
		Array copy(first, static_cast<size_type>(last - first));
		swap(copy);
	}

	void swap(Array &arr) {
		SWAP(_capacity, arr._capacity);
		SWAP(_size, arr._size);
		SWAP(_storage, arr._storage);
	}

protected:
	static size_type checkedCount(size_t n) {
		if (n > 0xFFFFFFFFu)
			allocationFailure((uint64)n * sizeof(T));
		return static_cast<size_type>(n);
	}

	// Growth under insertion: 8, 16, 32 ... up to the need. Worked in 64 bits so that a
	// need near the 32-bit limit neither wraps nor loops.
	static uint64 roundUpCapacity(uint64 need) {
		// A need of 9 gives 16; a need of 0x80000001 would double to 0x100000000 and is cut to
		// 0xFFFFFFFF.
		uint64 capacity = 8;
		while (capacity < need)
			capacity *= 2;
		if (capacity > 0xFFFFFFFFu && need <= 0xFFFFFFFFu)
			capacity = 0xFFFFFFFFu;
		return capacity;
	}

	NORETURN_PRE static void allocationFailure(uint64 bytes) NORETURN_POST {
		// Sizes are 32-bit: a request beyond that reports the largest count.
		Common::allocationFailure("Common::Array", MIN<uint64>(bytes, 0xFFFFFFFFu));
	}

	// Sets up empty storage of the given capacity; the old storage is the caller's to free.
	void allocCapacity(uint64 capacity) {
		// The capacity is checked on its own because a huge one could wrap the product back into
		// range. The byte count must fit in 32 bits as well, so 8-byte elements stop at
		// 0x1FFFFFFF.
		const uint64 bytes = capacity * sizeof(T);
		if (capacity > 0xFFFFFFFFu || bytes > 0xFFFFFFFFu || bytes / sizeof(T) != capacity)
			allocationFailure(capacity > 0xFFFFFFFFu ? ~(uint64)0 : bytes);
		_capacity = static_cast<size_type>(capacity);
		if (capacity) {
			_storage = static_cast<T *>(malloc(static_cast<size_t>(bytes)));
			if (!_storage)
				allocationFailure(bytes);
		} else {
			_storage = nullptr;
		}
	}

	static void freeStorage(T *storage, const size_type elements) {
		for (size_type i = 0; i < elements; ++i)
			storage[i].~T();
		free(storage);
	}

	// Whether p points into the storage, its end included.
	bool holds(const T *p) const {
		// Compared as integers, since ordering pointers into different objects has no specified
		// result. An object that starts exactly at the end counts too, which costs insert_aux a
		// reallocation and nothing more.
		const uintptr_t addr = reinterpret_cast<uintptr_t>(p);
		return _storage && addr >= reinterpret_cast<uintptr_t>(_storage) &&
		       addr <= reinterpret_cast<uintptr_t>(_storage + _size);
	}

	// Inserts [first, last) before pos. New storage when the result does not fit or the
	// range lies inside this array; otherwise the tail moves up in place.
	iterator insert_aux(iterator pos, const_iterator first, const_iterator last) {
		assert(_storage <= pos && pos <= _storage + _size);
		assert(first <= last);
		const size_type n = static_cast<size_type>(last - first);
		const size_type idx = static_cast<size_type>(pos - _storage);
		if (n == 0)
			return pos;

		if ((uint64)_size + n > _capacity || holds(first)) {
			T *const oldStorage = _storage;
			allocCapacity(roundUpCapacity((uint64)_size + n));
			// Copy the range first: it may lie in the old storage.
			uninitialized_copy(first, last, _storage + idx);
			uninitialized_move(oldStorage, oldStorage + idx, _storage);
			uninitialized_move(oldStorage + idx, oldStorage + _size, _storage + idx + n);
			freeStorage(oldStorage, _size);
		} else if (idx + n <= _size) {
			// The tail is at least n long. With 5 elements, idx 1 and n 2, slots 3 and 4 are moved
			// into raw slots 5 and 6, slots 1 and 2 are assigned over 3 and 4, and the range is
			// assigned to 1 and 2.
			uninitialized_move(_storage + _size - n, _storage + _size, _storage + _size);
			Common::move_backward(pos, _storage + _size - n, _storage + _size);
			Common::copy(first, last, pos);
		} else {
			// The range reaches past the old end. With 5 elements, idx 4 and n 3, slot 4 moves to
			// raw slot 7, one new element is assigned to slot 4 and the other two are constructed
			// in raw slots 5 and 6.
			uninitialized_move(pos, _storage + _size, pos + n);
			Common::copy(first, first + (_size - idx), pos);
			uninitialized_copy(first + (_size - idx), last, _storage + _size);
		}
		_size += n;
		return _storage + idx;
	}
};

} // namespace Common

#endif
