// One list of the system libraries' leaks serves every sanitizer run: the tests, the fuzz
// targets and the program itself carry the same file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

extern "C" const char *__lsan_default_suppressions();

namespace {

std::string readAll(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}

TEST(LeakSuppressions, TheTestsAndTheProgramCarryTheOneFile) {
	const std::string list = readAll(VANTREL_SOURCE_DIR "/tools/lsan-suppressions.txt");
	ASSERT_NE(list.find("leak:libdbus-1.so\n"), std::string::npos);
	EXPECT_EQ(list, __lsan_default_suppressions());
#ifdef VANTREL_PROGRAM
	EXPECT_NE(readAll(VANTREL_PROGRAM).find(list), std::string::npos) << "the program's own list";
#endif
}

} // namespace
