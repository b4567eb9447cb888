#ifndef COMMON_ALGORITHM_H
#define COMMON_ALGORITHM_H

// Element copying, searching and sorting over iterator ranges, for the program's containers.

#include "common/types.h"
#include "common/util.h"

#include <new>
#include <utility>

namespace Common {

template<class In, class Out>
Out copy(In first, In last, Out dst) {
	while (first != last)
		*dst++ = *first++;
	return dst;
}

// Copies from the back so that an overlapping destination past the source stays intact.
template<class In, class Out>
Out copy_backward(In first, In last, Out dst) {
	while (first != last)
		*--dst = *--last;
	return dst;
}

template<class In, class Out>
Out move(In first, In last, Out dst) {
	while (first != last)
		*dst++ = std::move(*first++);
	return dst;
}

template<class In, class Out>
Out move_backward(In first, In last, Out dst) {
	while (first != last)
		*--dst = std::move(*--last);
	return dst;
}

// Construct into raw memory (the containers keep elements in malloc'd storage).
template<class In, class Type>
Type *uninitialized_copy(In first, In last, Type *dst) {
	while (first != last)
		new ((void *)dst++) Type(*first++);
	return dst;
}

template<class In, class Type>
Type *uninitialized_move(In first, In last, Type *dst) {
	while (first != last)
		new ((void *)dst++) Type(std::move(*first++));
	return dst;
}

template<class Type, class Value>
void uninitialized_fill_n(Type *dst, size_t n, const Value &x) {
	while (n--)
		new ((void *)dst++) Type(x);
}

template<class It, class Value>
void fill(It first, It last, const Value &val) {
	for (; first != last; ++first)
		*first = val;
}

template<class It, class Value>
It fill_n(It first, size_t n, const Value &val) {
	for (; n; --n, ++first)
		*first = val;
	return first;
}

template<class It, class Value>
It find(It first, It last, const Value &v) {
	for (; first != last; ++first) {
		if (*first == v)
			break;
	}
	return first;
}

template<class It, class Pred>
It find_if(It first, It last, Pred p) {
	for (; first != last; ++first) {
		if (p(*first))
			break;
	}
	return first;
}

template<class It, class Op>
Op for_each(It first, It last, Op f) {
	for (; first != last; ++first)
		f(*first);
	return f;
}

template<class T>
struct Less {
	bool operator()(const T &a, const T &b) const { return a < b; }
};

template<class T>
struct Greater {
	bool operator()(const T &a, const T &b) const { return a > b; }
};

namespace SortInternal {

enum { kInsertionSortLimit = 16 };

template<class It, class Comp>
void insertionSort(It first, It last, Comp &comp) {
	if (first == last)
		return;
	for (It i = first + 1; i != last; ++i) {
		if (!comp(*i, *(i - 1)))
			continue;
		auto tmp = std::move(*i);
		It j = i;
		do {
			*j = std::move(*(j - 1));
			--j;
		} while (j != first && comp(tmp, *(j - 1)));
		*j = std::move(tmp);
	}
}

template<class It, class Comp>
void siftDown(It first, size_t root, size_t count, Comp &comp) {
	for (;;) {
		size_t child = 2 * root + 1;
		if (child >= count)
			return;
		if (child + 1 < count && comp(*(first + child), *(first + child + 1)))
			++child;
		if (!comp(*(first + root), *(first + child)))
			return;
		SWAP(*(first + root), *(first + child));
		root = child;
	}
}

// Fallback that bounds the work when the partitions keep coming out lopsided.
template<class It, class Comp>
void heapSort(It first, It last, Comp &comp) {
	const size_t count = last - first;
	for (size_t i = count / 2; i-- > 0;)
		siftDown(first, i, count, comp);
	for (size_t end = count; end-- > 1;) {
		SWAP(*first, *(first + end));
		siftDown(first, 0, end, comp);
	}
}

template<class It, class Comp>
void sortRange(It first, It last, Comp &comp, uint depthBudget) {
	while (last - first > kInsertionSortLimit) {
		if (depthBudget == 0) {
			heapSort(first, last, comp);
			return;
		}
		--depthBudget;

		// The middle element as pivot (sorted input splits evenly), improved by the
		// median of three; it is parked at the front during the partition.
		It mid = first + (last - first) / 2;
		It back = last - 1;
		if (comp(*mid, *first))
			SWAP(*mid, *first);
		if (comp(*back, *mid)) {
			SWAP(*back, *mid);
			if (comp(*mid, *first))
				SWAP(*mid, *first);
		}
		SWAP(*first, *mid);

		// Both scans stop on keys equal to the pivot, so a run of equal keys is split in
		// the middle instead of falling wholly to one side.
		It i = first + 1;
		It j = last - 1;
		for (;;) {
			while (i <= j && comp(*i, *first))
				++i;
			while (i <= j && comp(*first, *j))
				--j;
			if (i >= j)
				break;
			SWAP(*i, *j);
			++i;
			--j;
		}
		if (j != first)
			SWAP(*first, *j);

		// Recurse into the smaller side and loop on the larger: the stack stays logarithmic.
		if (j - first < last - (j + 1)) {
			sortRange(first, j, comp, depthBudget);
			first = j + 1;
		} else {
			sortRange(j + 1, last, comp, depthBudget);
			last = j;
		}
	}
	insertionSort(first, last, comp);
}

} // namespace SortInternal

// Unstable in-place sort of a random-access range; comp(a, b) is true when a goes before b.
template<class It, class Comp>
void sort(It first, It last, Comp comp) {
	if (last - first < 2)
		return;
	uint depthBudget = 0;
	for (size_t n = last - first; n > 1; n >>= 1)
		depthBudget += 2;
	SortInternal::sortRange(first, last, comp, depthBudget);
}

template<class It>
void sort(It first, It last) {
	Common::sort(first, last, [](const auto &a, const auto &b) { return a < b; });
}

} // namespace Common

#endif
