// The help and version texts: the help against its golden file, the generated language and
// platform lines against their wrapping rule, the version lines against their forms.
#include "base/commandLine.h"
#include "common/language.h"
#include "common/platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace {

std::vector<std::string> linesOf(const std::string &text) {
	std::vector<std::string> lines;
	std::stringstream in(text);
	std::string line;
	while (std::getline(in, line))
		lines.push_back(line);
	return lines;
}

TEST(Help, TextEqualsTheGoldenFile) {
	std::ifstream in(VANTREL_TEST_DATA_DIR "/fixtures/base/help.txt");
	ASSERT_TRUE(in.good());
	std::stringstream golden;
	golden << in.rdbuf();
	EXPECT_EQ(std::string(Base::helpText().c_str()), golden.str());
}

TEST(Help, OptionLinesKeepTheDescriptionColumn) {
	for (const std::string &line : linesOf(Base::helpText().c_str())) {
		if (line.compare(0, 2, "  ") != 0)
			continue;
		EXPECT_LE(line.size(), 79u) << line;
		// Either a continuation (27 blanks) or a form padded to the 28th character.
		const size_t text = line.find_first_not_of(' ', 2);
		const size_t gap = line.find("  ", text);
		if (text >= 27)
			EXPECT_EQ(text, 27u) << line;
		else if (gap != std::string::npos && gap < 27)
			EXPECT_NE(line[27], ' ') << line;
	}
}

// The generated lines hold every code once, in order, each line within the rule.
void expectCodeLines(const std::string &head, const Common::List<Common::String> &codes) {
	const std::vector<std::string> lines = linesOf(Base::helpText().c_str());
	size_t first = 0;
	while (first < lines.size() && lines[first].compare(0, head.size(), head) != 0)
		++first;
	ASSERT_LT(first, lines.size()) << head;
	std::string joined = lines[first].substr(head.size());
	size_t last = first;
	while (joined.back() != ')') {
		EXPECT_EQ(joined.back(), ',');
		ASSERT_LT(++last, lines.size());
		EXPECT_EQ(lines[last].compare(0, 27, std::string(27, ' ')), 0);
		joined += " " + lines[last].substr(27);
	}
	std::string expected;
	for (Common::List<Common::String>::const_iterator it = codes.begin(); it != codes.end(); ++it)
		expected += (expected.empty() ? "" : ", ") + std::string(it->c_str());
	EXPECT_EQ(joined, expected + ")");
	for (size_t i = first; i < last; ++i) {
		// Full: the next line's first code would not have fitted after ", ".
		const std::string next = lines[i + 1].substr(27, lines[i + 1].find(',', 27) - 27);
		EXPECT_GT(lines[i].size() - 1 + 2 + next.size(), 78u) << lines[i];
		EXPECT_LE(lines[i].size(), 79u);
	}
}

TEST(Help, LanguageAndPlatformLinesWrapAt78Columns) {
	expectCodeLines("  -q, --language=LANG      Select language (", Common::getLanguageList());
	expectCodeLines("  --platform=WORD          Specify platform of game (allowed values: ", Common::getPlatformList());
}

TEST(Version, ThreeLinesOfTheirForms) {
	const std::vector<std::string> lines = linesOf(Base::versionText().c_str());
	ASSERT_EQ(lines.size(), 3u);
	EXPECT_TRUE(
	    std::regex_match(lines[0], std::regex("Vantrel 2026\\.4\\.0(-[0-9]+-g[0-9a-f]+(-dirty)?)? "
	                                          "\\([A-Z][a-z]{2} [ 123][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\\)")))
	    << lines[0];
	SDL_version v;
	SDL_GetVersion(&v);
	EXPECT_EQ(lines[1], "Using SDL backend with SDL " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
	                        std::to_string(v.patch));
	EXPECT_EQ(lines[2], "Features compiled in: RGB SDL2 OpenGL (with shaders) ");
}

} // namespace
