#ifndef COMMON_LIST_INTERN_H
#define COMMON_LIST_INTERN_H

// Nodes and iterators of Common::List.

#include "common/types.h"

#include <utility>

namespace Common {

template<typename T>
class List;

namespace ListInternal {

struct NodeBase {
	NodeBase *_prev = nullptr;
	NodeBase *_next = nullptr;
};

template<typename T>
struct Node : public NodeBase {
	T _data;

	Node(const T &x) : _data(x) {}
	Node(T &&x) : _data(std::move(x)) {}
};

template<typename T>
struct ConstIterator;

template<typename T>
struct Iterator {
	typedef Iterator<T> Self;
	typedef Node<T> *NodePtr;
	typedef T &ValueRef;
	typedef T *ValuePtr;
	typedef T ValueType;

	NodeBase *_node;

	Iterator() : _node(nullptr) {}
	explicit Iterator(NodeBase *node) : _node(node) {}

	Self &operator++() {
		if (_node)
			_node = _node->_next;
		return *this;
	}
	Self operator++(int) {
		Self tmp(_node);
		++(*this);
		return tmp;
	}
	Self &operator--() {
		if (_node)
			_node = _node->_prev;
		return *this;
	}
	Self operator--(int) {
		Self tmp(_node);
		--(*this);
		return tmp;
	}
	ValueRef operator*() const {
		assert(_node);
		return static_cast<NodePtr>(_node)->_data;
	}
	ValuePtr operator->() const { return &(operator*()); }

	bool operator==(const Self &x) const { return _node == x._node; }
	bool operator!=(const Self &x) const { return _node != x._node; }
};

template<typename T>
struct ConstIterator {
	typedef ConstIterator<T> Self;
	typedef const Node<T> *NodePtr;
	typedef const T &ValueRef;
	typedef const T *ValuePtr;

	const NodeBase *_node;

	ConstIterator() : _node(nullptr) {}
	explicit ConstIterator(const NodeBase *node) : _node(node) {}
	ConstIterator(const Iterator<T> &x) : _node(x._node) {}

	Self &operator++() {
		if (_node)
			_node = _node->_next;
		return *this;
	}
	Self operator++(int) {
		Self tmp(_node);
		++(*this);
		return tmp;
	}
	Self &operator--() {
		if (_node)
			_node = _node->_prev;
		return *this;
	}
	Self operator--(int) {
		Self tmp(_node);
		--(*this);
		return tmp;
	}
	ValueRef operator*() const {
		assert(_node);
		return static_cast<NodePtr>(_node)->_data;
	}
	ValuePtr operator->() const { return &(operator*()); }

	bool operator==(const Self &x) const { return _node == x._node; }
	bool operator!=(const Self &x) const { return _node != x._node; }
};

template<typename T>
bool operator==(const Iterator<T> &a, const ConstIterator<T> &b) {
	return a._node == b._node;
}

template<typename T>
bool operator!=(const Iterator<T> &a, const ConstIterator<T> &b) {
	return a._node != b._node;
}

} // namespace ListInternal

} // namespace Common

#endif
