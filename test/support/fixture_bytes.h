#ifndef TEST_SUPPORT_FIXTURE_BYTES_H
#define TEST_SUPPORT_FIXTURE_BYTES_H

// The bytes of a committed fixture file, by its path below test/fixtures/.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace TestSupport {

inline std::string fixturePath(const std::string &relative) {
	return std::string(VANTREL_TEST_DATA_DIR) + "/fixtures/" + relative;
}

// Empty when the file cannot be read.
inline std::string fixtureBytes(const std::string &relative) {
	std::ifstream in(fixturePath(relative), std::ios::binary);
	std::ostringstream out;
	out << in.rdbuf();
	return out.str();
}

// The lines of a text fixture split at blanks.
inline std::vector<std::vector<std::string>> fixtureRows(const std::string &relative) {
	std::vector<std::vector<std::string>> rows;
	std::ifstream in(fixturePath(relative));
	std::string line;
	while (std::getline(in, line)) {
		std::istringstream words(line);
		std::vector<std::string> row;
		std::string w;
		while (words >> w)
			row.push_back(w);
		if (!row.empty())
			rows.push_back(row);
	}
	return rows;
}

} // namespace TestSupport

#endif
