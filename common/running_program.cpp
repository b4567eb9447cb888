#include "common/running_program.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace Common {

bool runsFromFolder(const char *folder) {
	char exe[PATH_MAX];
	const ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
	char *tree = realpath(folder, nullptr);
	bool inside = false;
	if (length > 0 && tree) {
		exe[length] = '\0';
		const size_t treeLength = strlen(tree);
		inside = !strncmp(exe, tree, treeLength) && exe[treeLength] == '/';
	}
	free(tree);
	return inside;
}

} // namespace Common
