#ifndef TEST_SUPPORT_OUTSIDE_TOOL_H
#define TEST_SUPPORT_OUTSIDE_TOOL_H

// Runs the outside tools that tests compare with (xmllint, python3, cuebreakpoints, cmark,
// crudini). Off CI a test skips itself when its tool is missing; under CI (CI=true, where
// tools/deps-test.txt installs every tool) the missing tool fails the test, so that a
// held-out check never becomes a skip that counts as a pass:
//   if (!TestSupport::requireTool("xmllint")) GTEST_SKIP() << "xmllint not installed";

#include <string>
#include <vector>

namespace TestSupport {

bool toolAvailable(const char *name);

// True when the tests run under CI (the environment has CI=true).
bool underCI();

// Answers available; under CI a false also fails the calling test, naming what is missing.
bool checkAvailable(bool available, const std::string &what);

// toolAvailable, through checkAvailable.
bool requireTool(const char *name);

// Runs the shell command, collects its standard output; answers its exit status (-1 when
// it could not be started).
int runTool(const std::string &command, std::string *output = nullptr);

// The python 3 that can import the module: the first on the path, else Debian's; empty when
// neither can.
std::string pythonWithModule(const char *module);

// A fresh file under the temporary folder holding the bytes; removed with the object.
class TempFile {
public:
	explicit TempFile(const std::string &contents, const char *suffix = "");
	~TempFile();
	TempFile(const TempFile &) = delete;
	TempFile &operator=(const TempFile &) = delete;

	const std::string &path() const { return _path; }
	std::string read() const;

private:
	std::string _path;
};

// The lines of a tool's output, without their line feeds.
std::vector<std::string> splitLines(const std::string &text);

// The text quoted for a POSIX shell.
std::string shellQuote(const std::string &text);

} // namespace TestSupport

#endif
