/*
 * Runs outside programs through the shell and gives tests temporary files to exchange with them.
 * requireTool probes with toolAvailable, which goes through runTool, and checkAvailable turns a
 * missing tool into a test failure under CI. Elsewhere the caller just gets false and decides what
 * to do.
 */
#include "support/outside_tool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

bool toolAvailable(const char *name) {
	return runTool(std::string("command -v ") + shellQuote(name) + " >/dev/null 2>&1") == 0;
}

bool underCI() {
	const char *ci = getenv("CI");
	return ci && strcmp(ci, "true") == 0;
}

bool checkAvailable(bool available, const std::string &what) {
	// ADD_FAILURE does not leave the test, so the caller must still stop when this returns false.
	if (!available && underCI())
		ADD_FAILURE() << what
		              << " is missing: CI installs every outside tool the tests compare with "
		                 "(tools/deps-test.txt), so its check must run";
	return available;
}

bool requireTool(const char *name) {
	return checkAvailable(toolAvailable(name), name);
}

// Appends standard output to *output without clearing it. Returns the exit code, or -1 when the
// pipe cannot be opened or the command did not exit normally, as after a signal.
int runTool(const std::string &command, std::string *output) {
	FILE *pipe = popen(command.c_str(), "r");
	if (!pipe)
		return -1;
	char buffer[4096];
	size_t got;
	// Reads to the end even without an output string, so the command cannot block on a full pipe.
	while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		if (output)
			output->append(buffer, got);
	const int status = pclose(pipe);
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string pythonWithModule(const char *module) {
	for (const char *python : {"python3", "/usr/bin/python3"}) {
		// The module name goes into the quoted script unescaped, so it must be a plain module
		// name.
		if (runTool(std::string(python) + " -c 'import " + module + "' 2>/dev/null") == 0)
			return python;
	}
	return "";
}

TempFile::TempFile(const std::string &contents, const char *suffix) {
	const char *dir = getenv("TMPDIR");
	std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/vantrel-test-XXXXXX" + suffix;
	std::string buffer = pattern;
	// mkstemps rewrites the X's in place and needs the suffix length to find them: 4 for ".png".
	const int fd = mkstemps(&buffer[0], (int)std::string(suffix).size());
	if (fd >= 0) {
		size_t done = 0;
		while (done < contents.size()) {
			// write may take fewer bytes than asked, so the loop continues from where it stopped.
			const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
			if (n <= 0)
				break;
			done += (size_t)n;
		}
		::close(fd);
		_path = buffer;
	}
}

TempFile::~TempFile() {
	if (!_path.empty())
		unlink(_path.c_str());
}

std::string TempFile::read() const {
	std::ifstream in(_path, std::ios::binary);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}

// Empty lines are kept, but a final newline adds none: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> splitLines(const std::string &text) {
	std::vector<std::string> out;
	size_t start = 0;
	for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
		out.push_back(text.substr(start, nl - start));
	if (start < text.size())
		out.push_back(text.substr(start));
	return out;
}

// A single quote cannot appear inside single quotes, so it closes them, adds an escaped quote and
// reopens: it's becomes 'it'\''s'.
std::string shellQuote(const std::string &text) {
	std::string out = "'";
	for (char c : text) {
		if (c == '\'')
			out += "'\\''";
		else
			out += c;
	}
	return out + "'";
}

} // namespace TestSupport
