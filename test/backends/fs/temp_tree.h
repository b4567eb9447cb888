/*
 * Builds fixtures on the real disk under one fresh root, so a test can use short relative names
 * while the code under test gets absolute paths. Helpers that fail to create something record a
 * non-fatal gtest failure, and the test goes on. Warnings logged through g_system during a capture
 * come back stripped to their bare text, ready to compare.
 */
#ifndef TEST_BACKENDS_FS_TEMP_TREE_H
#define TEST_BACKENDS_FS_TEMP_TREE_H

// A temporary folder that goes away with the test, and a system object whose file-system
// factory is the POSIX one, installed as g_system for the scope.

#include "backends/fs/posix/posix-fs-factory.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

class PosixFsSystem : public TestSystem {
public:
	PosixFsSystem() { _fsFactory = new POSIXFilesystemFactory(); }
};

class TempTree {
public:
	TempTree() {
		// mkdtemp() writes the chosen name over the X's, so this must be a writable array, not a
		// pointer to a literal.
		char tmpl[] = "/tmp/vantrel-fs-XXXXXX";
		const char *dir = mkdtemp(tmpl);
		EXPECT_NE(dir, nullptr);
		// With an empty root, path("a") would become "/a" in the system's own root folder.
		_root = dir ? dir : "/nonexistent";
	}
	~TempTree() {
		// Permissions come back first, as rm cannot empty a folder that a test made read-only. The
		// semicolon lets only rm's status count.
		std::string cmd = "chmod -R u+rwx '" + _root + "' 2>/dev/null; rm -rf '" + _root + "'";
		if (system(cmd.c_str()) != 0)
			ADD_FAILURE() << "cannot remove " << _root;
	}
	// A copy would delete the same folder a second time, or while the other object still used it.
	TempTree(const TempTree &) = delete;
	TempTree &operator=(const TempTree &) = delete;

	const std::string &root() const { return _root; }
	std::string path(const std::string &rel) const { return _root + "/" + rel; }

	void dir(const std::string &rel) const { EXPECT_EQ(mkdir(path(rel).c_str(), 0755), 0) << rel; }
	void file(const std::string &rel, const std::string &contents = "x") const {
		std::ofstream out(path(rel), std::ios::binary);
		out << contents;
		EXPECT_TRUE(out.good()) << rel;
	}
	// The target is stored as given and need not exist, which allows dangling and circular links.
	void link(const std::string &target, const std::string &rel) const {
		EXPECT_EQ(symlink(target.c_str(), path(rel).c_str()), 0) << rel;
	}
	// A missing file reads as "", just like an empty one; exists() tells them apart.
	std::string read(const std::string &rel) const {
		std::ifstream in(path(rel), std::ios::binary);
		return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	}
	bool exists(const std::string &rel) const { return access(path(rel).c_str(), F_OK) == 0; }

private:
	std::string _root;
};

// Installs a PosixFsSystem as g_system and captures its log, like LogCapture.
class FsLogCapture {
public:
	FsLogCapture() : _previous(g_system) { g_system = &_system; }
	// Captures must end in the reverse order of their creation, or g_system is left pointing at
	// one that is gone.
	~FsLogCapture() { g_system = _previous; }
	FsLogCapture(const FsLogCapture &) = delete;
	FsLogCapture &operator=(const FsLogCapture &) = delete;

	std::vector<std::string> warnings() const {
		std::vector<std::string> out;
		for (const LogLine &line : _system.logLines()) {
			if (line.type != LogMessageType::kWarning)
				continue;
			// "WARNING: disk full!\n" becomes "disk full": 9 characters go from the front and 2
			// from the end. Text without either part is kept as it is.
			std::string text = line.text;
			if (text.compare(0, 9, "WARNING: ") == 0)
				text.erase(0, 9);
			if (text.size() >= 2 && text.compare(text.size() - 2, 2, "!\n") == 0)
				text.erase(text.size() - 2);
			out.push_back(text);
		}
		return out;
	}
	std::vector<std::string> debugLines() const {
		std::vector<std::string> out;
		for (const LogLine &line : _system.logLines())
			if (line.type == LogMessageType::kDebug)
				out.push_back(line.text);
		return out;
	}
	void clear() { _system.clearLog(); }

private:
	PosixFsSystem _system;
	OSystem *_previous;
};

} // namespace TestSupport

#endif
