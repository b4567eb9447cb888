#ifndef COMMON_NONCOPYABLE_H
#define COMMON_NONCOPYABLE_H

namespace Common {

// Base of classes that own something a copy would share by accident (managers, pools).
class NonCopyable {
protected:
	constexpr NonCopyable() {}
	~NonCopyable() = default;

public:
	NonCopyable(const NonCopyable &) = delete;
	NonCopyable &operator=(const NonCopyable &) = delete;
};

} // namespace Common

#endif
