#ifndef TEST_SUPPORT_FS_TEST_HELPERS_H
#define TEST_SUPPORT_FS_TEST_HELPERS_H

// Small helpers for tests of the core library on the real file system, beside the
// temporary tree and the POSIX-backed log capture.

#include "backends/fs/temp_tree.h"

#include "common/debug.h"
#include "common/path.h"

#include <filesystem>
#include <string>

namespace TestSupport {

inline Common::Path pathOf(const std::string &path) {
	return Common::Path(path.c_str());
}

// Writes a file of the tree, making the folders above it.
inline void writeTree(const TempTree &tree, const std::string &rel, const std::string &text) {
	std::filesystem::create_directories(std::filesystem::path(tree.path(rel)).parent_path());
	tree.file(rel, text);
}

// The POSIX log capture leaves the debug level alone; this puts it back.
struct DebugLevelGuard {
	int level = g_debugLevel;
	~DebugLevelGuard() { g_debugLevel = level; }
};

} // namespace TestSupport

#endif
