/*
 * Locates files relative to the running executable, whose path is read from the /proc/self/exe
 * link. When that path cannot be read, the folder test answers false and the search returns its
 * built fallback.
 */
#include "common/running_program.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace Common {

namespace {

// The running program's own file, or an empty string.
std::string programFile() {
	char exe[PATH_MAX];
	const ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
	if (length <= 0)
		return std::string();
	// readlink() writes no terminating null, so the length must bound the string.
	return std::string(exe, (size_t)length);
}

} // namespace

bool runsFromFolder(const char *folder) {
	const std::string exe = programFile();
	char *tree = realpath(folder, nullptr);
	bool inside = false;
	if (!exe.empty() && tree) {
		const size_t treeLength = strlen(tree);
		// The slash test keeps /a/build2/app from counting as inside /a/build.
		inside = !exe.compare(0, treeLength, tree) && exe.size() > treeLength && exe[treeLength] == '/';
	}
	free(tree);
	return inside;
}

std::string besideInstalledProgram(const char *relative, const char *built) {
	const std::string exe = programFile();
	const size_t file = exe.rfind('/');
	if (file != std::string::npos && file > 0) {
		const size_t folder = exe.rfind('/', file - 1);
		if (folder != std::string::npos) {
			// For /opt/x/bin/app this gives /opt/x/ followed by relative.
			const std::string candidate = exe.substr(0, folder + 1) + relative;
			struct stat st;
			if (stat(candidate.c_str(), &st) == 0)
				return candidate;
		}
	}
	return built;
}

} // namespace Common
