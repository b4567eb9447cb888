#ifndef TEST_QUARN_SUPPORT_PICT_FIXTURE_H
#define TEST_QUARN_SUPPORT_PICT_FIXTURE_H

#include <fstream>
#include <sstream>
#include <string>

namespace QuarnTest {

// A picture file of the image fixtures as a PICT resource holds it: without the file's 512-byte
// header; empty when the file is missing or holds no more than that.
inline std::string pictFixture(const std::string &name) {
	std::ifstream in(std::string(VANTREL_TEST_DATA_DIR) + "/fixtures/image/pict/" + name, std::ios::binary);
	std::stringstream bytes;
	bytes << in.rdbuf();
	return bytes.str().size() > 512 ? bytes.str().substr(512) : std::string();
}

} // namespace QuarnTest

#endif
