#ifndef TEST_QUARN_SUPPORT_MAC_EXECUTABLE_H
#define TEST_QUARN_SUPPORT_MAC_EXECUTABLE_H

// A Macintosh executable beside a written game, as MacBinary: the Macintosh releases read their
// interface and fonts from its resource fork, and any resource fork will do for a start.

#include "common/formats/macresman.h"
#include "common/memstream.h"

#include <fstream>
#include <sstream>
#include <string>

namespace QuarnTest {

// False when the fork to lend it cannot be read.
inline bool writeMacExecutable(const std::string &dir, const char *name) {
	std::ifstream in(std::string(VANTREL_TEST_DATA_DIR) + "/fixtures/common/formats/macres/test.dfont",
	                 std::ios::binary);
	std::stringstream bytes;
	bytes << in.rdbuf();
	const std::string fork = bytes.str();
	if (fork.empty())
		return false;
	Common::MemoryReadStream data((const byte *)"", 0), rsrc((const byte *)fork.data(), fork.size());
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Common::FinderInfo info;
	Common::MacResManager::writeMacBinary(&out, &data, &rsrc, name, info, nullptr, nullptr);
	std::ofstream(dir + "/" + name, std::ios::binary).write((const char *)out.getData(), (std::streamsize)out.size());
	return true;
}

} // namespace QuarnTest

#endif
