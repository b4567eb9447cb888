#ifndef COMMON_STACK_H
#define COMMON_STACK_H

// Common::FixedStack: a bounded stack in inline storage, index 0 at the bottom.

#include "common/types.h"

namespace Common {

template<class T, uint MAX_SIZE = 10>
class FixedStack {
public:
	typedef uint size_type;

	FixedStack() : _size(0) {}

	bool empty() const { return _size <= 0; }

	void clear() { _size = 0; }

	void push(const T &x) {
		assert(_size < MAX_SIZE);
		_stack[_size++] = x;
	}

	const T &top() const {
		assert(_size > 0);
		return _stack[_size - 1];
	}

	T &top() {
		assert(_size > 0);
		return _stack[_size - 1];
	}

	T pop() {
		T tmp = top();
		--_size;
		return tmp;
	}

	size_type size() const { return _size; }

	// Bounded by the capacity, not by the number of elements pushed.
	T &operator[](size_type i) {
		assert(i < MAX_SIZE);
		return _stack[i];
	}

	const T &operator[](size_type i) const {
		assert(i < MAX_SIZE);
		return _stack[i];
	}

protected:
	T _stack[MAX_SIZE];
	size_type _size;
};

} // namespace Common

#endif
