/*
 * Finds, inserts and erases key and value pairs in a slot array, where each slot is null, an
 * erased marker or a pointer to a node. Searches that must not insert go through lookup, which
 * yields the slot of the key or the null slot that ends its probe. Calls that may insert go
 * through lookupAndCreateIfMissing, which can also grow the array. Erasing leaves a marker behind,
 * and _size and _deleted together decide when to grow.
 */
#ifndef COMMON_HASHMAP_H
#define COMMON_HASHMAP_H

// Common::HashMap: open addressing with perturbed probing over a power-of-two slot array.
// Nodes live in a pool and never move; growth only rewrites the slot pointers. The slot
// order, and so the iteration order, follows from the exact probing and growth rules,
// which files written in iteration order depend on.

#include "common/func.h"
#include "common/memorypool.h"
#include "common/textconsole.h"
#include "common/types.h"

#include <cstdlib>
#include <type_traits>
#include <utility>

namespace Common {

// A missing key read through getVal or the read-only index: fatal, with the key.
NORETURN_PRE void unknownKeyError(const char *key) NORETURN_POST;
NORETURN_PRE void unknownKeyError(signed char key) NORETURN_POST;
NORETURN_PRE void unknownKeyError(unsigned char key) NORETURN_POST;
NORETURN_PRE void unknownKeyError(short key) NORETURN_POST;
NORETURN_PRE void unknownKeyError(unsigned short key) NORETURN_POST;
NORETURN_PRE void unknownKeyError(int key) NORETURN_POST;
NORETURN_PRE void unknownKeyError(unsigned int key) NORETURN_POST;
NORETURN_PRE void unknownKeyError(long key) NORETURN_POST;
NORETURN_PRE void unknownKeyError(unsigned long key) NORETURN_POST;
NORETURN_PRE void unknownKeyError(long long key) NORETURN_POST;
NORETURN_PRE void unknownKeyError(unsigned long long key) NORETURN_POST;
NORETURN_PRE void unknownKeyError(const void *key) NORETURN_POST;

// Enumerations report their numeric value; other key types without an overload of their
// own report no value.
NORETURN_PRE void unknownKeyErrorNoValue() NORETURN_POST;

template<class T>
inline typename std::enable_if<std::is_enum<T>::value>::type unknownKeyError(T key) {
	// The cast selects the long long overload; passing the enumeration itself would match this
	// template again and recurse without end.
	unknownKeyError((long long)key);
}

namespace HashMapInternal {
// Picks the overload for the key when there is one, the value-less report otherwise.
template<class Key>
auto reportUnknownKey(const Key &key, int) -> decltype(unknownKeyError(key)) {
	unknownKeyError(key);
}
// Taken only when no overload accepts the key, as the decltype above then drops that version. The
// caller passes 0, an int, which matches the version above exactly and needs a conversion here, so
// the two never tie. An overload for a class key may be declared later than this, since
// argument-dependent lookup finds it when the template is used.
template<class Key>
NORETURN_PRE void reportUnknownKey(const Key &, long) NORETURN_POST;
template<class Key>
void reportUnknownKey(const Key &, long) {
	unknownKeyErrorNoValue();
}
} // namespace HashMapInternal

// The slot marker of an erased node: probing continues past it.
#define HASHMAP_DUMMY_NODE ((Node *)1)

template<class Key, class Val, class HashFunc = Hash<Key>, class EqualFunc = EqualTo<Key>>
class HashMap {
public:
	typedef uint size_type;

protected:
	typedef HashMap<Key, Val, HashFunc, EqualFunc> HM_t;

	// Keys whose hash and compare cost more than a word's (texts, paths) keep their hash in
	// the node: probing then compares keys only where the hashes agree, and growing hashes
	// no key again. Integer and pointer keys are their own hash.
	static const bool kStoreHash =
	    !std::is_integral<Key>::value && !std::is_enum<Key>::value && !std::is_pointer<Key>::value;

	// The value is value-initialised, so a new number starts at 0. The key is const because
	// changing it in place would leave the node in a slot that its hash no longer leads to.
	struct PlainNode {
		Val _value;
		const Key _key;
		// The hash is accepted and dropped so that allocNode can build either node type with the
		// same call.
		template<class K>
		PlainNode(K &&key, size_type) : _value(), _key(std::forward<K>(key)) {}
		PlainNode() = delete;
		// A placeholder: nodeHasKey and nodeHash test kStoreHash before relying on it, and assign
		// hands it to a constructor that ignores it.
		size_type storedHash() const { return 0; }
	};

	struct HashedNode {
		Val _value;
		const Key _key;
		const size_type _keyHash;
		template<class K>
		HashedNode(K &&key, size_type hash) : _value(), _key(std::forward<K>(key)), _keyHash(hash) {}
		HashedNode() = delete;
		size_type storedHash() const { return _keyHash; }
	};

	typedef typename std::conditional<kStoreHash, HashedNode, PlainNode>::type Node;

	enum {
		HASHMAP_PERTURB_SHIFT = 5,
		HASHMAP_MIN_CAPACITY = 16,
		// Grow when 3 * (live + erased) > 2 * capacity.
		HASHMAP_LOADFACTOR_NUMERATOR = 2,
		HASHMAP_LOADFACTOR_DENOMINATOR = 3,
		// 16 * 2 / 3 gives 10 in integer arithmetic, which is also the most used slots a map of
		// minimum capacity holds: an eleventh makes 33 > 32 and the map grows.
		HASHMAP_MEMORYPOOL_SIZE = HASHMAP_MIN_CAPACITY * HASHMAP_LOADFACTOR_NUMERATOR / HASHMAP_LOADFACTOR_DENOMINATOR
	};

	static_assert(alignof(Node) <= 8, "pool chunks are 8-byte aligned");

	FixedSizeMemoryPool<sizeof(Node), HASHMAP_MEMORYPOOL_SIZE> _nodePool;

	// Returned by getValOrDefault for a missing key.
	Val _defaultVal;

	Node **_storage;
	size_type _mask; // capacity - 1
	size_type _size;
	// _size + _deleted is the number of slots that are not null. Markers count towards the load
	// because probes have to walk over them just as over nodes.
	size_type _deleted;

	HashFunc _hash;
	EqualFunc _equal;

	template<class K>
	Node *allocNode(K &&key, size_type hash) {
		return new (_nodePool) Node(std::forward<K>(key), hash);
	}

	// With stored hashes, a differing hash rules the node out without comparing keys. This relies
	// on equal keys having equal hashes, so a custom EqualFunc needs a HashFunc that agrees with
	// it, as IgnoreCase_EqualTo and IgnoreCase_Hash do.
	bool nodeHasKey(const Node *node, size_type hash, const Key &key) const {
		return (!kStoreHash || node->storedHash() == hash) && _equal(node->_key, key);
	}
	size_type nodeHash(const Node *node) const { return kStoreHash ? node->storedHash() : _hash(node->_key); }

	// Nodes are built by placement new in pool memory, so the destructor has to be called by hand
	// before the chunk goes back.
	void freeNode(Node *node) {
		node->~Node();
		_nodePool.returnChunk(node);
	}

	// Null and the erased marker are the two lowest pointer values.
	static bool isRealNode(const Node *node) { return reinterpret_cast<uintptr_t>(node) > 1; }

	static Node **allocSlots(size_type capacity) {
		// calloc returns zeroed memory, so each slot of a new array starts out null, the state
		// that ends a probe.
		Node **storage = static_cast<Node **>(calloc(capacity, sizeof(Node *)));
		return storage;
	}

	void assign(const HM_t &map);
	size_type lookup(const Key &key) const;
	// A key passed as an rvalue is moved into the node, and only when one is made.
	template<class K>
	size_type lookupAndCreateIfMissing(K &&key);
	void expandStorage(size_type newCapacity);

	template<class T>
	friend class IteratorImpl;

	// A position is a slot index, not a node address. Growth gives nodes new slots, so an iterator
	// must not be kept across an insertion, while a reference to a value may be, as its node stays
	// in place.
	template<class NodeType>
	class IteratorImpl {
		friend class HashMap;
		template<class T>
		friend class IteratorImpl;

	protected:
		// A const map serves both iterator kinds: its constness covers the slot array pointer but
		// not the nodes behind it, so iterator can still hand out a writable node.
		typedef const HashMap hashmap_t;

		size_type _idx;
		hashmap_t *_hashmap;

		IteratorImpl(size_type idx, hashmap_t *hashmap) : _idx(idx), _hashmap(hashmap) {}

		NodeType *deref() const {
			assert(_hashmap != nullptr);
			assert(_idx <= _hashmap->_mask);
			Node *node = _hashmap->_storage[_idx];
			assert(node != nullptr);
			assert(node != HASHMAP_DUMMY_NODE);
			return node;
		}

	public:
		IteratorImpl() : _idx(0), _hashmap(nullptr) {}
		template<class T>
		IteratorImpl(const IteratorImpl<T> &c) : _idx(c._idx), _hashmap(c._hashmap) {}

		NodeType &operator*() const { return *deref(); }
		NodeType *operator->() const { return deref(); }

		bool operator==(const IteratorImpl &iter) const { return _idx == iter._idx && _hashmap == iter._hashmap; }
		bool operator!=(const IteratorImpl &iter) const { return !(*this == iter); }

		IteratorImpl &operator++() {
			assert(_hashmap);
			do {
				_idx++;
			} while (_idx <= _hashmap->_mask && !isRealNode(_hashmap->_storage[_idx]));
			// Past the last slot the index becomes -1, the one end() uses, so comparing with end()
			// works at any capacity. The loop above tests the bound before it reads the slot.
			if (_idx > _hashmap->_mask)
				_idx = (size_type)-1;
			return *this;
		}

		IteratorImpl operator++(int) {
			IteratorImpl old = *this;
			operator++();
			return old;
		}
	};

public:
	typedef IteratorImpl<Node> iterator;
	typedef IteratorImpl<const Node> const_iterator;

	HashMap();
	HashMap(const HM_t &map);
	~HashMap();

	HM_t &operator=(const HM_t &map) {
		if (this == &map)
			return *this;
		// assign overwrites _storage without freeing it, so the old nodes and array have to go
		// first. That is also why self-assignment returns early: it would destroy the source
		// before copying it.
		clearNodes();
		free(_storage);
		assign(map);
		return *this;
	}

	bool contains(const Key &key) const;

	Val &operator[](const Key &key);
	// The key is moved into the map when it is inserted, and left alone when it is there.
	Val &operator[](Key &&key);
	// On a const map a missing key is fatal, whereas the two overloads above insert a
	// value-initialised entry for it.
	const Val &operator[](const Key &key) const;

	Val &getOrCreateVal(const Key &key);
	Val &getOrCreateVal(Key &&key);
	Val &getVal(const Key &key);
	const Val &getVal(const Key &key) const;
	const Val &getValOrDefault(const Key &key) const;
	// Returns a copy, since defaultVal may be a temporary that a returned reference would outlive.
	Val getValOrDefault(const Key &key, const Val &defaultVal) const;
	bool tryGetVal(const Key &key, Val &out) const;
	void setVal(const Key &key, const Val &val);

	void clear(bool shrinkArray = false);

	void erase(iterator entry);
	void erase(const Key &key);

	size_type size() const { return _size; }
	bool empty() const { return _size == 0; }

	iterator begin() {
		for (size_type ctr = 0; ctr <= _mask; ++ctr) {
			if (isRealNode(_storage[ctr]))
				return iterator(ctr, this);
		}
		return end();
	}
	iterator end() { return iterator((size_type)-1, this); }

	const_iterator begin() const {
		for (size_type ctr = 0; ctr <= _mask; ++ctr) {
			if (isRealNode(_storage[ctr]))
				return const_iterator(ctr, this);
		}
		return end();
	}
	const_iterator end() const { return const_iterator((size_type)-1, this); }

	iterator find(const Key &key) {
		const size_type ctr = lookup(key);
		if (_storage[ctr])
			return iterator(ctr, this);
		return end();
	}

	const_iterator find(const Key &key) const {
		const size_type ctr = lookup(key);
		if (_storage[ctr])
			return const_iterator(ctr, this);
		return end();
	}

private:
	// Clears nodes and erased markers but not the counters: clear and assign reset those
	// afterwards, and the destructor has no more use for them.
	void clearNodes() {
		for (size_type ctr = 0; ctr <= _mask; ++ctr) {
			if (isRealNode(_storage[ctr]))
				freeNode(_storage[ctr]);
			_storage[ctr] = nullptr;
		}
	}
};

template<class Key, class Val, class HashFunc, class EqualFunc>
HashMap<Key, Val, HashFunc, EqualFunc>::HashMap() : _defaultVal() {
	_mask = HASHMAP_MIN_CAPACITY - 1;
	_storage = allocSlots(HASHMAP_MIN_CAPACITY);
	assert(_storage != nullptr);
	_size = 0;
	_deleted = 0;
}

template<class Key, class Val, class HashFunc, class EqualFunc>
HashMap<Key, Val, HashFunc, EqualFunc>::HashMap(const HM_t &map) : _defaultVal() {
	assign(map);
}

template<class Key, class Val, class HashFunc, class EqualFunc>
HashMap<Key, Val, HashFunc, EqualFunc>::~HashMap() {
	clearNodes();
	free(_storage);
}

// A copy keeps the source's layout slot for slot, erased markers included, so it iterates
// in the same order.
template<class Key, class Val, class HashFunc, class EqualFunc>
void HashMap<Key, Val, HashFunc, EqualFunc>::assign(const HM_t &map) {
	_mask = map._mask;
	_storage = allocSlots(_mask + 1);
	assert(_storage != nullptr);

	_size = 0;
	_deleted = 0;
	for (size_type ctr = 0; ctr <= _mask; ++ctr) {
		// The marker must be copied too: a null here would end probes early and hide nodes that
		// were placed further along the same sequence.
		if (map._storage[ctr] == HASHMAP_DUMMY_NODE) {
			_storage[ctr] = HASHMAP_DUMMY_NODE;
			_deleted++;
		} else if (map._storage[ctr] != nullptr) {
			// Passing on the stored hash spares hashing the key again, and no probing is needed
			// because the equal mask makes the same slot right.
			_storage[ctr] = allocNode(map._storage[ctr]->_key, map._storage[ctr]->storedHash());
			_storage[ctr]->_value = map._storage[ctr]->_value;
			_size++;
		} else {
			_storage[ctr] = nullptr;
		}
	}
	assert(_size == map._size);
	assert(_deleted == map._deleted);
	_defaultVal = map._defaultVal;
}

// Keeps the capacity unless shrinkArray is set. As slots depend on the capacity, the same keys put
// back into a cleared large map may iterate in a different order than in a new one.
template<class Key, class Val, class HashFunc, class EqualFunc>
void HashMap<Key, Val, HashFunc, EqualFunc>::clear(bool shrinkArray) {
	clearNodes();
	_nodePool.freeEmptyPages();

	if (shrinkArray && _mask >= HASHMAP_MIN_CAPACITY) {
		free(_storage);
		_mask = HASHMAP_MIN_CAPACITY - 1;
		_storage = allocSlots(HASHMAP_MIN_CAPACITY);
		assert(_storage != nullptr);
	}

	_size = 0;
	_deleted = 0;
}

template<class Key, class Val, class HashFunc, class EqualFunc>
void HashMap<Key, Val, HashFunc, EqualFunc>::expandStorage(size_type newCapacity) {
	// The new capacity must also be a power of two, because _mask is used as a bit mask;
	// multiplying the old one by 2 or 4 keeps it so.
	assert(newCapacity > _mask + 1);

	const size_type old_size = _size;
	const size_type old_mask = _mask;
	Node **old_storage = _storage;

	_size = 0;
	_deleted = 0;
	_mask = newCapacity - 1;
	_storage = allocSlots(newCapacity);
	assert(_storage != nullptr);

	// Re-insert in old slot order, each node into the first empty slot of its probe
	// sequence; erased markers are dropped.
	for (size_type ctr = 0; ctr <= old_mask; ++ctr) {
		if (!isRealNode(old_storage[ctr]))
			continue;

		const size_type hash = nodeHash(old_storage[ctr]);
		size_type idx = hash & _mask;
		// No keys are compared here, as the old array held each key once. The steps must be the
		// same as in lookup, or moved nodes would not be found again.
		for (size_type perturb = hash; _storage[idx] != nullptr; perturb >>= HASHMAP_PERTURB_SHIFT)
			idx = (5 * idx + perturb + 1) & _mask;

		_storage[idx] = old_storage[ctr];
		_size++;
	}

	assert(_size == old_size);
	free(old_storage);
}

// Returns the slot of the key, or the null slot that ends its probe, but never an erased slot, so
// callers need only a null test. With capacity 16 and hash 20 the probe visits slots 4, 9, 14 and
// 7: 20 & 15 = 4, then (5 * 4 + 20 + 1) & 15 = 9, and from there perturb is 0.
template<class Key, class Val, class HashFunc, class EqualFunc>
typename HashMap<Key, Val, HashFunc, EqualFunc>::size_type
HashMap<Key, Val, HashFunc, EqualFunc>::lookup(const Key &key) const {
	const size_type hash = _hash(key);
	size_type ctr = hash & _mask;
	// The shifts mix in the higher hash bits until perturb is 0. From then on, 5 * ctr + 1 modulo
	// a power of two passes through all slots, so the loop ends as long as one slot is null, which
	// the growth rule guarantees.
	for (size_type perturb = hash;; perturb >>= HASHMAP_PERTURB_SHIFT) {
		if (_storage[ctr] == nullptr)
			break;
		if (isRealNode(_storage[ctr]) && nodeHasKey(_storage[ctr], hash, key))
			break;
		ctr = (5 * ctr + perturb + 1) & _mask;
	}
	return ctr;
}

template<class Key, class Val, class HashFunc, class EqualFunc>
template<class K>
typename HashMap<Key, Val, HashFunc, EqualFunc>::size_type
HashMap<Key, Val, HashFunc, EqualFunc>::lookupAndCreateIfMissing(K &&key) {
	const size_type hash = _hash(key);
	size_type ctr = hash & _mask;
	const size_type NONE_FOUND = _mask + 1;
	// The first erased slot is only remembered, because the key may still sit further along;
	// filling the slot at once could store the key twice.
	size_type firstFree = NONE_FOUND;
	bool found = false;
	for (size_type perturb = hash;; perturb >>= HASHMAP_PERTURB_SHIFT) {
		if (_storage[ctr] == nullptr)
			break;
		if (_storage[ctr] == HASHMAP_DUMMY_NODE) {
			if (firstFree == NONE_FOUND)
				firstFree = ctr;
		} else if (nodeHasKey(_storage[ctr], hash, key)) {
			found = true;
			break;
		}
		ctr = (5 * ctr + perturb + 1) & _mask;
	}

	if (!found) {
		if (firstFree != NONE_FOUND) {
			// The marker turns into a node, so _deleted falls as _size rises. Their sum stays the
			// same, and reusing a slot therefore never causes growth.
			ctr = firstFree;
			_deleted--;
		}

		Node *node = allocNode(std::forward<K>(key), hash);
		_storage[ctr] = node;
		assert(_storage[ctr] != nullptr);
		_size++;

		size_type capacity = _mask + 1;
		// The products are taken in 64 bits so that large counts cannot wrap around.
		if ((uint64)(_size + _deleted) * HASHMAP_LOADFACTOR_DENOMINATOR >
		    (uint64)capacity * HASHMAP_LOADFACTOR_NUMERATOR) {
			// From 16 slots the map grows to 64 at the 11th used slot, to 256 at the 43rd and to
			// 1024 at the 171st, and from there it doubles. Changing these steps changes the
			// iteration order.
			capacity = capacity < 500 ? (capacity * 4) : (capacity * 2);
			expandStorage(capacity);
			// The node's own key: the argument may have moved into it.
			ctr = lookup(node->_key);
			assert(_storage[ctr] != nullptr);
		}
	}

	return ctr;
}

template<class Key, class Val, class HashFunc, class EqualFunc>
bool HashMap<Key, Val, HashFunc, EqualFunc>::contains(const Key &key) const {
	return _storage[lookup(key)] != nullptr;
}

template<class Key, class Val, class HashFunc, class EqualFunc>
Val &HashMap<Key, Val, HashFunc, EqualFunc>::operator[](const Key &key) {
	return getOrCreateVal(key);
}

template<class Key, class Val, class HashFunc, class EqualFunc>
Val &HashMap<Key, Val, HashFunc, EqualFunc>::operator[](Key &&key) {
	return getOrCreateVal(std::move(key));
}

template<class Key, class Val, class HashFunc, class EqualFunc>
const Val &HashMap<Key, Val, HashFunc, EqualFunc>::operator[](const Key &key) const {
	return getVal(key);
}

template<class Key, class Val, class HashFunc, class EqualFunc>
Val &HashMap<Key, Val, HashFunc, EqualFunc>::getOrCreateVal(const Key &key) {
	const size_type ctr = lookupAndCreateIfMissing(key);
	assert(_storage[ctr] != nullptr);
	return _storage[ctr]->_value;
}

template<class Key, class Val, class HashFunc, class EqualFunc>
Val &HashMap<Key, Val, HashFunc, EqualFunc>::getOrCreateVal(Key &&key) {
	const size_type ctr = lookupAndCreateIfMissing(std::move(key));
	assert(_storage[ctr] != nullptr);
	return _storage[ctr]->_value;
}

template<class Key, class Val, class HashFunc, class EqualFunc>
Val &HashMap<Key, Val, HashFunc, EqualFunc>::getVal(const Key &key) {
	return const_cast<Val &>(static_cast<const HM_t *>(this)->getVal(key));
}

template<class Key, class Val, class HashFunc, class EqualFunc>
const Val &HashMap<Key, Val, HashFunc, EqualFunc>::getVal(const Key &key) const {
	const size_type ctr = lookup(key);
	// The report does not return, so the line after it only ever sees a real node.
	if (_storage[ctr] == nullptr)
		HashMapInternal::reportUnknownKey(key, 0);
	return _storage[ctr]->_value;
}

template<class Key, class Val, class HashFunc, class EqualFunc>
const Val &HashMap<Key, Val, HashFunc, EqualFunc>::getValOrDefault(const Key &key) const {
	const size_type ctr = lookup(key);
	if (_storage[ctr] != nullptr)
		return _storage[ctr]->_value;
	return _defaultVal;
}

template<class Key, class Val, class HashFunc, class EqualFunc>
Val HashMap<Key, Val, HashFunc, EqualFunc>::getValOrDefault(const Key &key, const Val &defaultVal) const {
	const size_type ctr = lookup(key);
	if (_storage[ctr] != nullptr)
		return _storage[ctr]->_value;
	return defaultVal;
}

// Leaves out untouched when the key is missing.
template<class Key, class Val, class HashFunc, class EqualFunc>
bool HashMap<Key, Val, HashFunc, EqualFunc>::tryGetVal(const Key &key, Val &out) const {
	const size_type ctr = lookup(key);
	if (_storage[ctr] == nullptr)
		return false;
	out = _storage[ctr]->_value;
	return true;
}

// A new entry is value-initialised first and then assigned, so Val needs both a default
// constructor and copy assignment.
template<class Key, class Val, class HashFunc, class EqualFunc>
void HashMap<Key, Val, HashFunc, EqualFunc>::setVal(const Key &key, const Val &val) {
	const size_type ctr = lookupAndCreateIfMissing(key);
	assert(_storage[ctr] != nullptr);
	_storage[ctr]->_value = val;
}

// The slot gets a marker rather than null so that nodes further along the probe stay reachable. No
// other node moves, and ++ reads only later slots, so a loop may erase the current entry and then
// step on.
template<class Key, class Val, class HashFunc, class EqualFunc>
void HashMap<Key, Val, HashFunc, EqualFunc>::erase(iterator entry) {
	assert(entry._hashmap == this);
	const size_type ctr = entry._idx;
	assert(ctr <= _mask);
	Node *const node = _storage[ctr];
	assert(node != nullptr);
	assert(node != HASHMAP_DUMMY_NODE);

	freeNode(node);
	_storage[ctr] = HASHMAP_DUMMY_NODE;
	_size--;
	_deleted++;
}

// A missing key is ignored. The key is not read after the node is freed, so it may be a reference
// to the erased node's own key.
template<class Key, class Val, class HashFunc, class EqualFunc>
void HashMap<Key, Val, HashFunc, EqualFunc>::erase(const Key &key) {
	const size_type ctr = lookup(key);
	if (_storage[ctr] == nullptr)
		return;

	freeNode(_storage[ctr]);
	_storage[ctr] = HASHMAP_DUMMY_NODE;
	_size--;
	_deleted++;
}

#undef HASHMAP_DUMMY_NODE

} // namespace Common

// Text keys work with nothing more included.
#include "common/hash-str.h"

#endif
