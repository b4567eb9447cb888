// The keys of a theme's "layout_info": variables, global widget sizes and dialog layouts.
#include "gui/theme-parser.h"

namespace GUI {

// The layout keys are read by a later stage of the reader; until then a theme that has them is
// refused rather than loaded without its layouts.
bool ThemeParser::layoutKeyPending(ParserNode *node) {
	if (!resolutionAllows(node))
		return getState() != kParseError;
	return parserError("Layout key '" + node->name + "' is not read yet.");
}

bool ThemeParser::handleKey_def(ParserNode *node) {
	return layoutKeyPending(node);
}

bool ThemeParser::handleKey_widget(ParserNode *node) {
	return layoutKeyPending(node);
}

bool ThemeParser::handleKey_dialog(ParserNode *node) {
	return layoutKeyPending(node);
}

bool ThemeParser::handleKey_layout(ParserNode *node) {
	return layoutKeyPending(node);
}

bool ThemeParser::handleKey_import(ParserNode *node) {
	return layoutKeyPending(node);
}

bool ThemeParser::handleKey_space(ParserNode *node) {
	return layoutKeyPending(node);
}

bool ThemeParser::onKeyClosed(ParserNode *node) {
	(void)node;
	return true;
}

} // namespace GUI
