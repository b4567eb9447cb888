#ifndef BENCH_SUPPORT_TEMP_FOLDERS_H
#define BENCH_SUPPORT_TEMP_FOLDERS_H

// Folders a benchmark generates its input in, removed when the program ends.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace BenchSupport {

inline void removeAtExit(const std::string &path) {
	static std::vector<std::string> paths;
	paths.push_back(path);
	if (paths.size() == 1)
		atexit([] {
			std::error_code ignored;
			for (const std::string &p : paths)
				std::filesystem::remove_all(p, ignored);
		});
}

} // namespace BenchSupport

#endif
