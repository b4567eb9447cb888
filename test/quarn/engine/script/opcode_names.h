#ifndef TEST_QUARN_ENGINE_OPCODE_NAMES_H
#define TEST_QUARN_ENGINE_OPCODE_NAMES_H

// The opcode-table sweep: a transcription of the names by byte ("0xNN name" a line, bytes not
// listed empty) against an engine's table.

#include "engines/quarn/quarn.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace QuarnTest {

inline void expectTableMatches(const Quarn::QuarnEngine &vm, const char *transcription, size_t names) {
	std::ifstream in(transcription);
	ASSERT_TRUE(in.good()) << transcription;
	std::map<int, std::string> byByte;
	std::string line;
	while (std::getline(in, line)) {
		if (line.empty() || line[0] == '#')
			continue;
		std::istringstream s(line);
		std::string byteText, name;
		s >> byteText >> name;
		byByte[std::stoi(byteText, nullptr, 16)] = name;
	}
	EXPECT_EQ(byByte.size(), names);
	for (int b = 0; b < 256; ++b) {
		auto it = byByte.find(b);
		EXPECT_EQ(vm.getOpcodeName(b), it == byByte.end() ? std::string() : it->second) << "byte " << b;
		EXPECT_EQ(vm._opcodes[b].proc != nullptr, it != byByte.end()) << "byte " << b;
	}
}

} // namespace QuarnTest

#endif
