#ifndef TEST_GUI_SUPPORT_LAYOUT_NOTATION_H
#define TEST_GUI_SUPPORT_LAYOUT_NOTATION_H

// A reader of the layout notation files under devtools/theme/ written apart from the tool that
// turns them into the built-in texts, so that the tests can hold the parsed trees against the
// files: each dialog line becomes the line dumpDialogLayout writes of the tree it describes.

#include "gui/theme-eval.h"

#include <map>
#include <string>
#include <vector>

namespace TestSupport {

struct NotationDialog {
	std::string name;
	std::string line; // the whole line as written
	std::string overlays;
	int inset = 0, width = -1, height = -1;
	std::string shading;
	std::string tree; // empty: no layout
};

struct NotationFile {
	std::vector<std::vector<std::string>> globals; // "def" and "widget" lines, split at blanks
	std::vector<NotationDialog> dialogs;
};

// Empty dialogs and a message in error when the file cannot be read.
NotationFile readNotationFile(const std::string &path, std::string &error);

// The dialog as dumpDialogLayout writes its tree: types and variables resolved through the
// evaluator's globals, imports through the other dialogs of the file. Empty, with a message
// in error, when the line cannot be read.
std::string resolveNotation(const NotationDialog &dialog, const NotationFile &file, GUI::ThemeEval &eval,
                            std::string &error);

} // namespace TestSupport

#endif
