#ifndef TEST_SUPPORT_BYTE_BUILDER_H
#define TEST_SUPPORT_BYTE_BUILDER_H

// Little-endian byte images for tests that build file formats by hand: values are
// written at any offset, and the image grows with zeros to hold them.

#include <cstdint>
#include <string>

namespace TestSupport {

class ByteBuilder {
public:
	ByteBuilder &u8(size_t at, uint32_t v) { return raw(at, std::string(1, (char)v)); }
	ByteBuilder &u16(size_t at, uint32_t v) {
		char b[2] = {(char)v, (char)(v >> 8)};
		return raw(at, std::string(b, 2));
	}
	ByteBuilder &u32(size_t at, uint32_t v) {
		char b[4] = {(char)v, (char)(v >> 8), (char)(v >> 16), (char)(v >> 24)};
		return raw(at, std::string(b, 4));
	}
	ByteBuilder &u64(size_t at, uint64_t v) { return u32(at, (uint32_t)v).u32(at + 4, (uint32_t)(v >> 32)); }
	ByteBuilder &raw(size_t at, const std::string &s) {
		if (_b.size() < at + s.size())
			_b.resize(at + s.size(), '\0');
		_b.replace(at, s.size(), s);
		return *this;
	}
	// Appends at the end; returns the offset written at.
	size_t append(const std::string &s) {
		size_t at = _b.size();
		raw(at, s);
		return at;
	}
	ByteBuilder &resize(size_t n) {
		_b.resize(n, '\0');
		return *this;
	}
	size_t size() const { return _b.size(); }
	const std::string &str() const { return _b; }

private:
	std::string _b;
};

} // namespace TestSupport

#endif
