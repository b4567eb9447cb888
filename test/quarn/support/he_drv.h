#ifndef TEST_QUARN_SUPPORT_HE_DRV_H
#define TEST_QUARN_SUPPORT_HE_DRV_H

// The "drv" container of the DOS HE games and a Miles timbre bank to put in it: entries of
// "FILE", a big-endian size from the entry's first byte, a 13-byte name, the data and 10
// bytes more.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace QuarnTest {

// A bank of one instrument (patch 0, bank 0) in the Miles layout.
inline std::vector<uint8_t> milesBank() {
	std::vector<uint8_t> b = {0, 0, 8, 0, 0, 0, 0xFF, 0xFF};
	const uint8_t instrument[14] = {14, 0, 0, 0x21, 0x10, 0xF2, 0x54, 0, 0x06, 0x21, 0x00, 0xF2, 0x54, 0};
	b.insert(b.end(), instrument, instrument + 14);
	return b;
}

inline std::vector<uint8_t> drvEntry(const std::string &name, const std::vector<uint8_t> &data) {
	const uint32_t size = (uint32_t)(31 + data.size());
	std::vector<uint8_t> b = {
	    'F', 'I', 'L', 'E', (uint8_t)(size >> 24), (uint8_t)(size >> 16), (uint8_t)(size >> 8), (uint8_t)size};
	std::vector<uint8_t> field(13, 0);
	for (size_t i = 0; i < name.size() && i < 13; ++i)
		field[i] = (uint8_t)name[i];
	b.insert(b.end(), field.begin(), field.end());
	b.insert(b.end(), data.begin(), data.end());
	b.insert(b.end(), 10, 0);
	return b;
}

inline std::vector<uint8_t> drvContainer(const std::vector<std::pair<std::string, std::vector<uint8_t>>> &entries) {
	std::vector<uint8_t> b;
	for (const auto &e : entries) {
		const std::vector<uint8_t> one = drvEntry(e.first, e.second);
		b.insert(b.end(), one.begin(), one.end());
	}
	return b;
}

} // namespace QuarnTest

#endif
