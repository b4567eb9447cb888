#ifndef TEST_QUARN_ENGINE_STATE_RECORD_H
#define TEST_QUARN_ENGINE_STATE_RECORD_H

// What the tests of the saved state share: a visitor over a record's fields with the values
// their encodings hold, a writer of old records that knows nothing of the engine, and the
// save and load of one record through the engine's serializer.

#include "common/memstream.h"
#include "engines/quarn/saveload/serializer.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace QuarnTest {

const int64 kU8 = 255, kU16 = 65535, kI16Lo = -32768, kI16Hi = 32767, kI32Lo = -2000000000, kI32Hi = 2000000000,
            kU32 = 0xFFFFFFFFLL;

// Called with each field's name, its value and the range its encoding holds.
typedef std::function<void(const std::string &, int64 &, int64, int64)> FieldVisitor;
typedef std::vector<std::pair<std::string, int64>> FieldValues;

template<typename T>
void visit(const FieldVisitor &f, const std::string &name, T &field, int64 lo, int64 hi) {
	int64 v = (int64)field;
	f(name, v, lo, hi);
	field = (T)v;
}

template<typename T>
void visitArray(const FieldVisitor &f, const std::string &name, T *a, int n, int64 lo, int64 hi) {
	for (int i = 0; i < n; ++i)
		visit(f, name + "[" + std::to_string(i) + "]", a[i], lo, hi);
}

// Gives every field a value of its range, neighbours different.
inline void fillFields(const std::function<void(const FieldVisitor &)> &each) {
	uint64 n = 0;
	each([&](const std::string &, int64 &v, int64 lo, int64 hi) {
		v = lo + (int64)((n++ * 2654435761ULL + 977) % (uint64)(hi - lo + 1));
	});
}

inline FieldValues collectFields(const std::function<void(const FieldVisitor &)> &each) {
	FieldValues out;
	each([&](const std::string &name, int64 &v, int64, int64) { out.emplace_back(name, v); });
	return out;
}

// Little-endian values that go out only when the format version lies in their range.
class OldRecordWriter {
public:
	explicit OldRecordWriter(uint32 version) : _v(version) {}
	void u8(int64 x, uint32 lo = 8, uint32 hi = ~0u) {
		if (_v >= lo && _v <= hi)
			_out += (char)x;
	}
	void u16(int64 x, uint32 lo = 8, uint32 hi = ~0u) {
		u8(x & 0xFF, lo, hi);
		u8((x >> 8) & 0xFF, lo, hi);
	}
	void u32(int64 x, uint32 lo = 8, uint32 hi = ~0u) {
		u16(x & 0xFFFF, lo, hi);
		u16((x >> 16) & 0xFFFF, lo, hi);
	}
	void raw(const std::string &bytes, uint32 lo = 8, uint32 hi = ~0u) {
		if (_v >= lo && _v <= hi)
			_out += bytes;
	}
	void zeros(size_t n, uint32 lo = 8, uint32 hi = ~0u) { raw(std::string(n, '\0'), lo, hi); }
	const std::string &bytes() const { return _out; }

private:
	uint32 _v;
	std::string _out;
};

// A record written at the current format.
inline std::string saveRecord(const std::function<void(Common::Serializer &)> &sync) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Quarn::Serializer s(nullptr, &out);
	s.setVersion(124);
	sync(s);
	return std::string((const char *)out.getData(), out.size());
}

// True when the record was read to its last byte and no further.
inline bool loadRecord(const std::string &bytes, uint32 version,
                       const std::function<void(Common::Serializer &)> &sync) {
	Common::MemoryReadStream in((const byte *)bytes.data(), (uint32)bytes.size());
	Quarn::Serializer s(&in, nullptr);
	s.setVersion(version);
	sync(s);
	return !s.err() && in.pos() == in.size();
}

} // namespace QuarnTest

#endif
