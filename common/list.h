/*
 * Keeps a sequence of elements, each in its own heap node, so inserting or erasing one leaves
 * iterators to the others valid. Insertions end in link() and single removals in the protected
 * erase(), which rewire the neighbours. clear() instead frees the nodes without relinking them and
 * then resets the ring.
 */
#ifndef COMMON_LIST_H
#define COMMON_LIST_H

// Common::List: a circular doubly linked list through a sentinel held in the list object.

#include "common/list_intern.h"
#include "common/types.h"

#include <initializer_list>
#include <new>
#include <utility>

namespace Common {

template<typename t_T>
class List {
protected:
	typedef ListInternal::NodeBase NodeBase;
	typedef ListInternal::Node<t_T> Node;

	// Its address is stored in the first and last nodes, and in itself when the list is empty, so
	// a list cannot be relocated by copying its bytes.
	NodeBase _anchor;

public:
	typedef ListInternal::Iterator<t_T> iterator;
	typedef ListInternal::ConstIterator<t_T> const_iterator;
	typedef t_T value_type;
	typedef uint size_type;

	List() {
		_anchor._prev = &_anchor;
		_anchor._next = &_anchor;
	}

	List(const List<t_T> &list) {
		_anchor._prev = &_anchor;
		_anchor._next = &_anchor;
		// The list is still empty, so begin() is the sentinel and each element lands at the back,
		// in source order.
		insert(begin(), list.begin(), list.end());
	}

	List(std::initializer_list<t_T> list) {
		_anchor._prev = &_anchor;
		_anchor._next = &_anchor;
		for (const t_T &element : list)
			push_back(element);
	}

	~List() { clear(); }

	void insert(iterator pos, const t_T &element) { insert(pos._node, element); }
	void insert(iterator pos, t_T &&element) { insert(pos._node, std::move(element)); }

	template<typename iterator2>
	void insert(iterator pos, iterator2 first, iterator2 last) {
		// pos stays put while elements go in before it: inserting a, b before X gives a, b, X.
		for (; first != last; ++first)
			insert(pos, *first);
	}

	iterator erase(iterator pos) {
		assert(pos != end());
		// The node is already deleted here; its successor comes from the returned copy.
		return iterator(erase(pos._node)._next);
	}

	// Returns the element before the erased one, for loops running backwards; erasing the first
	// element gives end().
	iterator reverse_erase(iterator pos) {
		assert(pos != end());
		return iterator(erase(pos._node)._prev);
	}

	iterator erase(iterator first, iterator last) {
		NodeBase *f = first._node;
		NodeBase *l = last._node;
		// last must be reachable from first going forward; equal iterators erase nothing.
		while (f != l)
			f = erase(f)._next;
		return last;
	}

	// Removes every element equal to val.
	void remove(const t_T &val) {
		NodeBase *i = _anchor._next;
		while (i != &_anchor) {
			if (val == static_cast<Node *>(i)->_data)
				i = erase(i)._next;
			else
				i = i->_next;
		}
	}

	void push_front(const t_T &element) { insert(_anchor._next, element); }
	void push_front(t_T &&element) { insert(_anchor._next, std::move(element)); }
	void push_back(const t_T &element) { insert(&_anchor, element); }
	void push_back(t_T &&element) { insert(&_anchor, std::move(element)); }

	void pop_front() {
		assert(!empty());
		erase(_anchor._next);
	}

	void pop_back() {
		assert(!empty());
		erase(_anchor._prev);
	}

	// front() and back() need a non-empty list: the sentinel is a bare NodeBase with no _data.
	t_T &front() { return static_cast<Node *>(_anchor._next)->_data; }
	const t_T &front() const { return static_cast<Node *>(_anchor._next)->_data; }
	t_T &back() { return static_cast<Node *>(_anchor._prev)->_data; }
	const t_T &back() const { return static_cast<Node *>(_anchor._prev)->_data; }

	List<t_T> &operator=(const List<t_T> &list) {
		if (this != &list) {
			iterator i;
			const const_iterator e = list.end();
			const_iterator i2;

			// Reuse the existing nodes, then trim or extend.
			for (i = begin(), i2 = list.begin(); (i != end()) && (i2 != e); ++i, ++i2)
				static_cast<Node *>(i._node)->_data = static_cast<const Node *>(i2._node)->_data;

			// Assigning five elements to a list of three overwrites three and inserts two; the
			// reverse overwrites three and erases two.
			if (i == end())
				insert(i, i2, e);
			else
				erase(i, end());
		}
		return *this;
	}

	// Walks the whole list, so empty() is the cheaper test for no elements.
	size_type size() const {
		size_type n = 0;
		for (const NodeBase *cur = _anchor._next; cur != &_anchor; cur = cur->_next)
			++n;
		return n;
	}

	void clear() {
		NodeBase *pos = _anchor._next;
		while (pos != &_anchor) {
			Node *node = static_cast<Node *>(pos);
			// Step on before the delete, which destroys the link.
			pos = pos->_next;
			delete node;
		}
		_anchor._prev = &_anchor;
		_anchor._next = &_anchor;
	}

	bool empty() const { return (&_anchor == _anchor._next); }

	iterator begin() { return iterator(_anchor._next); }
	iterator reverse_begin() { return iterator(_anchor._prev); }
	iterator end() { return iterator(&_anchor); }
	const_iterator begin() const { return const_iterator(_anchor._next); }
	const_iterator reverse_begin() const { return const_iterator(_anchor._prev); }
	const_iterator end() const { return const_iterator(&_anchor); }

protected:
	// Unlinks and deletes the node; the returned copy keeps its old links.
	NodeBase erase(NodeBase *pos) {
		NodeBase n = *pos;
		Node *node = static_cast<Node *>(pos);
		n._prev->_next = n._next;
		n._next->_prev = n._prev;
		delete node;
		return n;
	}

	void insert(NodeBase *pos, const t_T &element) { link(pos, new (std::nothrow) Node(element)); }

	void insert(NodeBase *pos, t_T &&element) { link(pos, new (std::nothrow) Node(std::move(element))); }

	// Links newNode in before pos.
	static void link(NodeBase *pos, NodeBase *newNode) {
		assert(newNode);
		// The new node's links are set first, as its neighbours are then reached through them. In
		// an empty list both neighbours are the sentinel.
		newNode->_next = pos;
		newNode->_prev = pos->_prev;
		newNode->_prev->_next = newNode;
		newNode->_next->_prev = newNode;
	}
};

} // namespace Common

#endif
