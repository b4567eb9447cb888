/*
 * Each abstract FunctorN fixes a call signature, and its FunctorNMem fulfils it with an object
 * pointer and a method pointer, so that code can store and call a method without knowing its
 * class. The object is not owned and must outlive the functor. Callers test isValid() first, since
 * the call operators do not.
 */
#ifndef COMMON_FUNC_H
#define COMMON_FUNC_H

// Callable objects bound to methods (opcode tables, timer callbacks, console commands),
// and the hash and equality functors of the hash maps.

#include "common/types.h"

namespace Common {

// Carries typedefs only. It has no virtual destructor, so objects are not to be deleted through
// it.
template<class Arg, class Result>
struct UnaryFunction {
	typedef Arg ArgumentType;
	typedef Result ResultType;
};

template<class Arg1, class Arg2, class Result>
struct BinaryFunction {
	typedef Arg1 FirstArgumentType;
	typedef Arg2 SecondArgumentType;
	typedef Result ResultType;
};

// Uses the type's own ==, which for C strings compares addresses and not text.
template<class T>
struct EqualTo : public BinaryFunction<T, T, bool> {
	bool operator()(const T &x, const T &y) const { return x == y; }
};

// Hash of a key type; every key type of a hash map brings its own specialization.
template<typename T>
struct Hash;

// Integers hash to themselves.
#define VANTREL_INTEGER_HASH(T)                                                                                        \
	template<>                                                                                                         \
	struct Hash<T> : public UnaryFunction<T, uint> {                                                                   \
		uint operator()(T val) const { return (uint)val; }                                                             \
	}

// Types are listed one by one because long and long long are distinct even when equally wide.
// Wider values lose their high bits: with a 32-bit uint, 0x100000005 and 5 both hash to 5, and
// equality must tell them apart.
VANTREL_INTEGER_HASH(bool);
VANTREL_INTEGER_HASH(char);
VANTREL_INTEGER_HASH(signed char);
VANTREL_INTEGER_HASH(unsigned char);
VANTREL_INTEGER_HASH(short);
VANTREL_INTEGER_HASH(unsigned short);
VANTREL_INTEGER_HASH(int);
VANTREL_INTEGER_HASH(unsigned int);
VANTREL_INTEGER_HASH(long);
VANTREL_INTEGER_HASH(unsigned long);
VANTREL_INTEGER_HASH(long long);
VANTREL_INTEGER_HASH(unsigned long long);

#undef VANTREL_INTEGER_HASH

// Pointers hash to their address (text keys use the text's own hash instead).
template<typename T>
struct Hash<T *> : public UnaryFunction<T *, uint> {
	uint operator()(T *val) const { return (uint) reinterpret_cast<uintptr_t>(val); }
};

template<class Res>
class Functor0 {
public:
	virtual ~Functor0() {}

	virtual bool isValid() const = 0;
	virtual Res operator()() const = 0;
};

template<class Res, class T>
class Functor0Mem : public Functor0<Res> {
public:
	// A pointer to a const method does not convert to this type, so such a method cannot be bound
	// directly.
	typedef Res (T::*FuncType)();

	Functor0Mem(T *t, const FuncType &func) : _t(t), _func(func) {}

	bool isValid() const override { return _func != nullptr && _t != nullptr; }
	// Const covers the functor, not the object: the bound method may change *_t. A null pointer
	// here is undefined behaviour.
	Res operator()() const override { return (_t->*_func)(); }

private:
	mutable T *_t;
	const FuncType _func;
};

template<class Arg, class Res>
class Functor1 : public UnaryFunction<Arg, Res> {
public:
	virtual ~Functor1() {}

	virtual bool isValid() const = 0;
	virtual Res operator()(Arg) const = 0;
};

template<class Arg, class Res, class T>
class Functor1Mem : public Functor1<Arg, Res> {
public:
	typedef Res (T::*FuncType)(Arg);

	Functor1Mem(T *t, const FuncType &func) : _t(t), _func(func) {}

	bool isValid() const override { return _func != nullptr && _t != nullptr; }
	// Arg decides the passing: a reference reaches the method as it is, while a value is copied
	// again here, so move-only types do not compile.
	Res operator()(Arg v1) const override { return (_t->*_func)(v1); }

private:
	mutable T *_t;
	const FuncType _func;
};

template<class Arg1, class Arg2, class Res>
class Functor2 : public BinaryFunction<Arg1, Arg2, Res> {
public:
	virtual ~Functor2() {}

	virtual bool isValid() const = 0;
	virtual Res operator()(Arg1, Arg2) const = 0;
};

template<class Arg1, class Arg2, class Res, class T>
class Functor2Mem : public Functor2<Arg1, Arg2, Res> {
public:
	typedef Res (T::*FuncType)(Arg1, Arg2);

	Functor2Mem(T *t, const FuncType &func) : _t(t), _func(func) {}

	bool isValid() const override { return _func != nullptr && _t != nullptr; }
	Res operator()(Arg1 v1, Arg2 v2) const override { return (_t->*_func)(v1, v2); }

private:
	mutable T *_t;
	const FuncType _func;
};

} // namespace Common

#endif
