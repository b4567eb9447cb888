// Writes the files of the theme the program registers as its default ("gui_theme"): THEMERC
// and one .stx text holding the built-in theme's render information and layouts, so that the
// zip made of them looks as the built-in theme does.
//   vantrel-theme-writer FOLDER NAME
#include "gui/theme-default-layouts.h"
#include "gui/theme-default.h"
#include "gui/theme-version.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool writeFile(const std::string &path, const std::string &text) {
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out << text;
	out.close();
	if (!out) {
		std::fprintf(stderr, "vantrel-theme-writer: cannot write %s\n", path.c_str());
		return false;
	}
	return true;
}

} // namespace

int main(int argc, char **argv) {
	if (argc != 3) {
		std::fprintf(stderr, "usage: vantrel-theme-writer FOLDER NAME\n");
		return 2;
	}
	const std::string folder = argv[1];
	const std::string header = std::string("[") + GUI::kThemeVersion + ":" + argv[2] + "]\n";
	// The same text the engine parses for the built-in theme.
	const std::string stx =
	    std::string("<?xml version = '1.0'?>") + GUI::defaultThemeText() + GUI::defaultLayoutText() + "\n";
	return writeFile(folder + "/THEMERC", header) && writeFile(folder + "/theme.stx", stx) ? 0 : 1;
}
