/*
 * Ties the lifetime of heap objects to the pointers that hold them. SharedPtr and WeakPtr each
 * carry an object address and the address of a common tracker, which counts both kinds and knows
 * how to destroy the object. The last strong pointer destroys the object, while the tracker itself
 * lives on until the last weak pointer has gone too. ScopedPtr and DisposablePtr need no tracker:
 * the first always owns its object, the second carries a flag that says whether it does.
 */
#ifndef COMMON_PTR_H
#define COMMON_PTR_H

// Reference-counted and scoped owning pointers.

#include "common/noncopyable.h"
#include "common/types.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <type_traits>
#include <utility>

namespace Common {

// The counts shared by the strong and weak pointers of one object. The weak count is the
// number of weak pointers plus one for the whole group of strong ones. Both are atomic so
// that pointers to one object may be dropped on different threads.
class BasePtrTrackerInternal {
public:
	typedef int32 RefValue;

	// Both counts start at 1 because the SharedPtr that creates the tracker is already counted; it
	// does not call incStrong.
	BasePtrTrackerInternal() : _weakRefCount(1), _strongRefCount(1) {}
	virtual ~BasePtrTrackerInternal() {}

	// Relaxed order is enough for adding, as the caller already holds a reference that keeps the
	// tracker alive.
	void incWeak() { _weakRefCount.fetch_add(1, std::memory_order_relaxed); }

	// fetch_sub returns the value before the subtraction, so 1 means this was the last reference.
	// The acquire-release order makes what other threads did before dropping theirs visible ahead
	// of the delete.
	void decWeak() {
		if (_weakRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
			delete this;
	}

	void incStrong() { _strongRefCount.fetch_add(1, std::memory_order_relaxed); }

	void decStrong() {
		if (_strongRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
			// The object goes first, while the strong group still holds its one weak count. With
			// one strong and one weak pointer the counts are 1 and 2; dropping the strong one
			// destroys the object and leaves 0 and 1, so the tracker stays for the weak pointer. A
			// weak pointer inside the object itself may likewise be dropped during its destructor.
			destructObject();
			decWeak();
		}
	}

	// A weak pointer may become strong only while the object is alive.
	bool tryIncStrong() {
		RefValue count = _strongRefCount.load(std::memory_order_relaxed);
		while (count > 0) {
			// On failure compare_exchange_weak reloads count, so the loop tests the fresh value
			// and gives up once it is 0. A plain incStrong could raise the count of an object that
			// is already being destroyed.
			if (_strongRefCount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel))
				return true;
		}
		return false;
	}

	bool isAliveStrong() const { return _strongRefCount.load(std::memory_order_acquire) > 0; }
	RefValue getStrongCount() const { return _strongRefCount.load(std::memory_order_acquire); }
	// Includes the one count of the strong group while that group exists.
	RefValue getWeakCount() const { return _weakRefCount.load(std::memory_order_acquire); }

protected:
	virtual void destructObject() = 0;

private:
	std::atomic<RefValue> _weakRefCount;
	std::atomic<RefValue> _strongRefCount;
};

// Remembers the type the pointer had on creation. A SharedPtr to a base class made from a derived
// pointer thus deletes the object as the derived class.
template<class T>
class BasePtrTrackerImpl : public BasePtrTrackerInternal {
public:
	BasePtrTrackerImpl(T *ptr) : _ptr(ptr) {}

protected:
	void destructObject() override {
		// Deleting through a merely declared class would skip its destructor; this turns that into
		// a compile error.
		static_assert(sizeof(T) > 0, "deleting an incomplete type");
		delete _ptr;
	}

	T *_ptr;
};

template<class T, class DL>
class BasePtrTrackerDeletionImpl : public BasePtrTrackerInternal {
public:
	BasePtrTrackerDeletionImpl(T *ptr, DL d) : _ptr(ptr), _deleter(d) {}

private:
	// Never runs with null, since SharedPtr makes no tracker for a null pointer.
	void destructObject() override { _deleter(_ptr); }

	T *_ptr;
	DL _deleter;
};

template<class T>
struct DefaultDeleter {
	void operator()(T *object) {
		static_assert(sizeof(T) > 0, "deleting an incomplete type");
		delete object;
	}
};

// For arrays from new[], which plain delete must not release.
template<class T>
struct ArrayDeleter {
	void operator()(T *object) { delete[] object; }
};

// For blocks from malloc.
template<class T>
struct FreeDeleter {
	void operator()(T *object) { free(object); }
};

template<class T>
class WeakPtr;

// The object address and the tracker are either both null or both set; each constructor and reset
// keeps it so.
template<class T>
class SharedPtr {
	template<class T2>
	friend class WeakPtr;
	template<class T2>
	friend class SharedPtr;

public:
	typedef T ValueType;
	typedef T *PointerType;
	typedef T &ReferenceType;
	typedef BasePtrTrackerInternal::RefValue RefValue;

	SharedPtr() : _pointer(nullptr), _tracker(nullptr) {}
	SharedPtr(std::nullptr_t) : _pointer(nullptr), _tracker(nullptr) {}

	// Starts a new group with its own counts. A raw pointer may be handed over only once: a second
	// SharedPtr made from it would delete the object again. Copy an existing SharedPtr instead.
	template<class T2>
	explicit SharedPtr(T2 *p) : _pointer(p), _tracker(p ? new BasePtrTrackerImpl<T2>(p) : nullptr) {}

	template<class T2, class DL>
	SharedPtr(T2 *p, DL d) : _pointer(p), _tracker(p ? new BasePtrTrackerDeletionImpl<T2, DL>(p, d) : nullptr) {}

	SharedPtr(const SharedPtr &r) : _pointer(r._pointer), _tracker(r._tracker) {
		if (_tracker)
			_tracker->incStrong();
	}

	template<class T2>
	SharedPtr(const SharedPtr<T2> &r) : _pointer(r._pointer), _tracker(r._tracker) {
		if (_tracker)
			_tracker->incStrong();
	}

	// Takes over the source's reference, so the counts do not change; the emptied source has
	// nothing to drop.
	SharedPtr(SharedPtr &&r) : _pointer(r._pointer), _tracker(r._tracker) {
		r._pointer = nullptr;
		r._tracker = nullptr;
	}

	// Stays empty when the object is already gone, so the result has to be tested before use.
	template<class T2>
	explicit SharedPtr(const WeakPtr<T2> &r) : _pointer(nullptr), _tracker(nullptr) {
		if (r._tracker && r._tracker->tryIncStrong()) {
			_pointer = r._pointer;
			_tracker = r._tracker;
		}
	}

	~SharedPtr() {
		if (_tracker)
			_tracker->decStrong();
	}

	SharedPtr &operator=(const SharedPtr &r) {
		reset(r);
		return *this;
	}

	template<class T2>
	SharedPtr &operator=(const SharedPtr<T2> &r) {
		reset(r);
		return *this;
	}

	SharedPtr &operator=(SharedPtr &&r) {
		// Moving a pointer onto itself would otherwise clear it and drop its reference.
		if (this != &r) {
			BasePtrTrackerInternal *old = _tracker;
			_pointer = r._pointer;
			_tracker = r._tracker;
			r._pointer = nullptr;
			r._tracker = nullptr;
			// Dropped last, because the old object's destructor may run here and reach this
			// pointer again; by then it holds its new value.
			if (old)
				old->decStrong();
		}
		return *this;
	}

	T &operator*() const {
		assert(_pointer);
		return *_pointer;
	}
	T *operator->() const {
		assert(_pointer);
		return _pointer;
	}

	T *get() const { return _pointer; }

	// Orders by group, not by object address, so pointers made by the casts below rank as
	// equivalent to their source.
	template<class T2>
	bool owner_before(const SharedPtr<T2> &other) const {
		return _tracker < other._tracker;
	}

	explicit operator bool() const { return _pointer != nullptr; }

	// Weak pointers are not counted, and an empty pointer is not unique.
	bool unique() const { return refCount() == 1; }

	void reset() {
		BasePtrTrackerInternal *old = _tracker;
		_pointer = nullptr;
		_tracker = nullptr;
		if (old)
			old->decStrong();
	}

	template<class T2>
	void reset(const SharedPtr<T2> &r) {
		// Take the new reference before dropping the old: r may be kept alive only by us.
		BasePtrTrackerInternal *old = _tracker;
		if (r._tracker)
			r._tracker->incStrong();
		// Both fields of r are read before the old reference goes, since r may be a member of the
		// object destroyed by that step, such as the next link of a list node. Assigning a pointer
		// to itself takes the count from 1 to 2 and back to 1.
		_pointer = r._pointer;
		_tracker = r._tracker;
		if (old)
			old->decStrong();
	}

	// Begins a new group, so ptr must not be an object that some SharedPtr already owns.
	template<class T2>
	void reset(T2 *ptr) {
		SharedPtr<T> fresh(ptr);
		*this = std::move(fresh);
	}

	// The number of strong pointers, 0 for an empty pointer.
	RefValue refCount() const { return _tracker ? _tracker->getStrongCount() : 0; }

	template<class T2>
	bool operator==(const SharedPtr<T2> &r) const {
		return _pointer == r.get();
	}
	template<class T2>
	bool operator!=(const SharedPtr<T2> &r) const {
		return _pointer != r.get();
	}
	bool operator==(std::nullptr_t) const { return _pointer == nullptr; }
	bool operator!=(std::nullptr_t) const { return _pointer != nullptr; }

	// The casts share the tracker, so a count of 1 becomes 2 and the object is still destroyed as
	// the type it was created with.
	template<class T2>
	SharedPtr<T2> staticCast() const {
		return SharedPtr<T2>(static_cast<T2 *>(_pointer), _tracker);
	}

	// A failed cast gives an empty pointer and leaves the count alone.
	template<class T2>
	SharedPtr<T2> dynamicCast() const {
		return SharedPtr<T2>(dynamic_cast<T2 *>(_pointer), _tracker);
	}

	template<class T2>
	SharedPtr<T2> reinterpretCast() const {
		return SharedPtr<T2>(reinterpret_cast<T2 *>(_pointer), _tracker);
	}

private:
	// An aliasing pointer into an existing group (for the casts).
	SharedPtr(T *pointer, BasePtrTrackerInternal *tracker) : _pointer(pointer), _tracker(pointer ? tracker : nullptr) {
		if (_tracker)
			_tracker->incStrong();
	}

	T *_pointer;
	BasePtrTrackerInternal *_tracker;
};

// Keeps the tracker but not the object alive. The stored address may outlive the object, so it is
// reached only through lock().
template<class T>
class WeakPtr {
	template<class T2>
	friend class WeakPtr;
	template<class T2>
	friend class SharedPtr;

public:
	WeakPtr() : _pointer(nullptr), _tracker(nullptr) {}
	WeakPtr(std::nullptr_t) : _pointer(nullptr), _tracker(nullptr) {}

	WeakPtr(const WeakPtr<T> &r) : _pointer(r._pointer), _tracker(r._tracker) {
		if (_tracker)
			_tracker->incWeak();
	}

	WeakPtr(WeakPtr<T> &&r) : _pointer(r._pointer), _tracker(r._tracker) {
		r._pointer = nullptr;
		r._tracker = nullptr;
	}

	template<class T2>
	WeakPtr(const WeakPtr<T2> &r) : _pointer(r._pointer), _tracker(r._tracker) {
		if (_tracker)
			_tracker->incWeak();
	}

	template<class T2>
	WeakPtr(const SharedPtr<T2> &r) : _pointer(r._pointer), _tracker(r._tracker) {
		if (_tracker)
			_tracker->incWeak();
	}

	~WeakPtr() {
		if (_tracker)
			_tracker->decWeak();
	}

	WeakPtr<T> &operator=(const WeakPtr<T> &r) {
		reset(r);
		return *this;
	}

	template<class T2>
	WeakPtr<T> &operator=(const WeakPtr<T2> &r) {
		reset(r);
		return *this;
	}

	template<class T2>
	WeakPtr<T> &operator=(const SharedPtr<T2> &r) {
		reset(r);
		return *this;
	}

	// A strong pointer to the object, empty once it is gone.
	SharedPtr<T> lock() const { return SharedPtr<T>(*this); }

	// Another thread may drop the last strong pointer right after a false answer; to use the
	// object, call lock() and test its result.
	bool expired() const { return _tracker == nullptr || !_tracker->isAliveStrong(); }

	void reset() {
		BasePtrTrackerInternal *old = _tracker;
		_pointer = nullptr;
		_tracker = nullptr;
		if (old)
			old->decWeak();
	}

	template<class T2>
	void reset(const WeakPtr<T2> &r) {
		refer(r._pointer, r._tracker);
	}

	template<class T2>
	void reset(const SharedPtr<T2> &r) {
		refer(r._pointer, r._tracker);
	}

	template<class T2>
	bool owner_before(const WeakPtr<T2> &other) const {
		return _tracker < other._tracker;
	}

private:
	// Take the new reference before dropping the old: both may be the same group.
	void refer(T *pointer, BasePtrTrackerInternal *tracker) {
		BasePtrTrackerInternal *old = _tracker;
		if (tracker)
			tracker->incWeak();
		_pointer = pointer;
		_tracker = tracker;
		if (old)
			old->decWeak();
	}

	T *_pointer;
	BasePtrTrackerInternal *_tracker;
};

// Sole owner of an object, deleted with the pointer.
template<typename T, class DL = DefaultDeleter<T>>
class ScopedPtr : NonCopyable {
public:
	typedef T ValueType;
	typedef T *PointerType;

	explicit ScopedPtr(PointerType o = nullptr) : _pointer(o) {}
	ScopedPtr(std::nullptr_t) : _pointer(nullptr) {}

	ScopedPtr(ScopedPtr &&o) : _pointer(o._pointer) { o._pointer = nullptr; }

	ScopedPtr &operator=(ScopedPtr &&o) {
		if (this != &o)
			reset(o.release());
		return *this;
	}

	// The deleter is called for a null pointer as well, so a custom one must accept null.
	~ScopedPtr() { DL()(_pointer); }

	T &operator*() const {
		assert(_pointer);
		return *_pointer;
	}
	PointerType operator->() const {
		assert(_pointer);
		return _pointer;
	}

	explicit operator bool() const { return _pointer != nullptr; }

	void reset(PointerType o = nullptr) {
		PointerType old = _pointer;
		_pointer = o;
		// Resetting to the pointer already held must not delete it, as it stays in use.
		if (old != o)
			DL()(old);
	}

	PointerType get() const { return _pointer; }

	// Gives the object up without deleting it.
	PointerType release() {
		// From here on the caller has to delete the object.
		PointerType r = _pointer;
		_pointer = nullptr;
		return r;
	}

private:
	PointerType _pointer;
};

// A pointer that deletes its object only when told it owns it.
template<typename T, class DL = DefaultDeleter<T>>
class DisposablePtr : NonCopyable {
public:
	typedef T ValueType;
	typedef T *PointerType;

	explicit DisposablePtr(PointerType o, DisposeAfterUse::Flag dispose) : _pointer(o), _dispose(dispose) {}

	// The source ends up null and not owning, so only one of the two deletes the object.
	DisposablePtr(DisposablePtr &&o) : _pointer(o._pointer), _dispose(o._dispose) {
		o._pointer = nullptr;
		o._dispose = DisposeAfterUse::NO;
	}

	~DisposablePtr() {
		if (_dispose)
			DL()(_pointer);
	}

	T &operator*() const {
		assert(_pointer);
		return *_pointer;
	}
	PointerType operator->() const {
		assert(_pointer);
		return _pointer;
	}

	explicit operator bool() const { return _pointer != nullptr; }

	void reset(PointerType o, DisposeAfterUse::Flag dispose) {
		// With the same pointer only the flag changes: reset(get(), DisposeAfterUse::NO) keeps the
		// object and gives up ownership.
		if (_dispose && o != _pointer)
			DL()(_pointer);
		_pointer = o;
		_dispose = dispose;
	}

	void reset() { reset(nullptr, DisposeAfterUse::NO); }

	// Stops owning the object: someone else deletes it now.
	void disownPtr() { _dispose = DisposeAfterUse::NO; }

	PointerType get() const { return _pointer; }
	DisposeAfterUse::Flag getDispose() const { return _dispose; }

private:
	PointerType _pointer;
	DisposeAfterUse::Flag _dispose;
};

} // namespace Common

#endif
