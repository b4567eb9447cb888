/*
 * Supplies the linked nodes and the two-way iterators that the list is walked with. Links live in
 * NodeBase and the value in Node, so links can be followed without touching a value, and a cast to
 * Node is needed only to reach one. Iterators hold a bare node pointer and own nothing.
 */
#ifndef COMMON_LIST_INTERN_H
#define COMMON_LIST_INTERN_H

// Nodes and iterators of Common::List.

#include "common/types.h"

#include <type_traits>
#include <utility>

namespace Common {

template<typename T>
class List;

namespace ListInternal {

// With no value member it can serve as sentinel even when T has no default constructor. The
// destructor is not virtual, so a node must be deleted as Node<T>.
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

// One iterator for both constnesses; a const iterator can be made from a mutable one.
template<typename T, typename NodeBaseType, typename NodeType, typename ValueType>
struct BasicIterator {
	typedef BasicIterator Self;
	typedef NodeType *NodePtr;
	typedef ValueType &ValueRef;
	typedef ValueType *ValuePtr;

	NodeBaseType *_node;

	BasicIterator() : _node(nullptr) {}
	explicit BasicIterator(NodeBaseType *node) : _node(node) {}

	// Enabled only when the node pointers convert, which rejects const to mutable.
	template<typename OtherBase, typename OtherNode, typename OtherValue,
	         typename = typename std::enable_if<std::is_convertible<OtherBase *, NodeBaseType *>::value>::type>
	BasicIterator(const BasicIterator<T, OtherBase, OtherNode, OtherValue> &x) : _node(x._node) {}

	// A null iterator stays null. As the list is a ring, stepping on from end() arrives at the
	// first element again.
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
	// Must not be end(): that node is the sentinel and has no _data.
	ValueRef operator*() const {
		assert(_node);
		return static_cast<NodePtr>(_node)->_data;
	}
	ValuePtr operator->() const { return &(operator*()); }
};

template<typename T, typename B1, typename N1, typename V1, typename B2, typename N2, typename V2>
bool operator==(const BasicIterator<T, B1, N1, V1> &a, const BasicIterator<T, B2, N2, V2> &b) {
	return a._node == b._node;
}

template<typename T, typename B1, typename N1, typename V1, typename B2, typename N2, typename V2>
bool operator!=(const BasicIterator<T, B1, N1, V1> &a, const BasicIterator<T, B2, N2, V2> &b) {
	return a._node != b._node;
}

template<typename T>
using Iterator = BasicIterator<T, NodeBase, Node<T>, T>;

template<typename T>
using ConstIterator = BasicIterator<T, const NodeBase, const Node<T>, const T>;

} // namespace ListInternal

} // namespace Common

#endif
