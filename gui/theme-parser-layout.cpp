// The keys of a theme's "layout_info": variables, global widget sizes and dialog layouts.
#include "gui/theme-engine.h"
#include "gui/theme-eval.h"
#include "gui/theme-parser.h"

#include "common/tokenizer.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace GUI {

namespace {

// A decimal integer followed by nothing or by exactly the suffix; sets hadSuffix.
bool readNumberToken(const Common::String &token, char suffix, int &value, bool &hadSuffix) {
	// The parts work together to accept a whole token or nothing: value is written only after the
	// digits, the optional suffix and the end of the text have all been checked, so a refused
	// token leaves the caller's value alone. hadSuffix may already have been set by then.
	const char *text = token.c_str();
	char *end = nullptr;
	// strtol sets errno only on overflow and never clears it, so a stale ERANGE from earlier code
	// would refuse a good number without this reset.
	errno = 0;
	const long v = strtol(text, &end, 10);
	// end == text means no digits were found. ERANGE covers numbers too large for long, and the
	// INT_MIN and INT_MAX tests matter where long is wider than int.
	if (end == text || errno == ERANGE || v < INT_MIN || v > INT_MAX)
		return false;
	hadSuffix = false;
	// With suffix '%', "50%" gives 50 and sets hadSuffix, while "50%%" or "50px" still has text
	// left and fails the end test below. A suffix of 0 means none is accepted, and testing it
	// keeps end from stepping past the terminator.
	if (*end == suffix && suffix != 0) {
		hadSuffix = true;
		++end;
	}
	if (*end != 0)
		return false;
	value = (int)v;
	return true;
}

// The value split at ' ' and ',' into exactly two tokens.
bool twoTokens(const Common::String &value, Common::String &first, Common::String &second) {
	// "50%, 20" yields "50%" and "20". A lone "50%" fails because the second token is empty, and a
	// third token fails the last test.
	Common::StringTokenizer tokenizer(value, " ,");
	first = tokenizer.nextToken();
	second = tokenizer.nextToken();
	return !first.empty() && !second.empty() && tokenizer.nextToken().empty();
}

} // namespace

// The evaluator's add calls in this file are made without looking at a result. A refusal is
// collected here as text instead and turned into a parser error, so a handler that adds something
// should end with this check.
bool ThemeParser::layoutStepOk() {
	const Common::String refused = _theme->getEvaluator()->takeError();
	return refused.empty() || parserError(refused);
}

bool ThemeParser::handleKey_def(ParserNode *node) {
	// A false answer has two meanings: the condition does not hold, and the key is skipped without
	// error, or the condition could not be read and the parser is already in its error state. The
	// state test tells them apart, and the other handlers with a resolution property do the same.
	if (!resolutionAllows(node))
		return getState() != kParseError;
	ThemeEval *eval = _theme->getEvaluator();
	const Common::String name = "Globals." + property(node, "var");
	const Common::String valueText = property(node, "value");
	int value;
	// The whole text is tried as a variable name first, so one definition can copy another that
	// was set earlier. Anything else must read as a single integer.
	if (eval->hasVar(valueText))
		value = eval->getVar(valueText);
	else if (!parseList(valueText, 1, &value))
		return parserError("Invalid definition for '" + name + "'.");
	// Scaling is opt-in here and applies to a copied variable as well as to a written number.
	// Without the property the value is stored as it stands.
	if (hasProperty(node, "scalable") && parseBoolean(property(node, "scalable")))
		value = scaled(value);
	eval->setVar(name, value);
	return true;
}

// Serves two different keys. Under "globals" a widget only sets evaluator variables; inside a
// dialog's layout it adds an item to the layout that is currently open.
bool ThemeParser::handleKey_widget(ParserNode *node) {
	if (!resolutionAllows(node))
		return getState() != kParseError;
	const ParserNode *parent = getParentNode(node);
	if (parent && parent->name == "globals") {
		// The trailing dot matters, since the helper appends its own names: a widget called Button
		// ends up as "Globals.Button.Width", "Globals.Button.Padding.Left" and so on.
		const Common::String prefix = "Globals." + property(node, "name") + ".";
		if (!parseCommonLayoutProps(node, prefix))
			return parserError("Error parsing Layout properties of '" + prefix + "'.");
		return true;
	}

	ThemeEval *eval = _theme->getEvaluator();
	const Common::String name = property(node, "name");
	// Only a "globals" key written in another case leaves a widget outside any dialog.
	if (!eval->hasOpenLayout())
		return parserError("Widget '" + name + "' stands outside any dialog.");
	// A theme variable's value as it stands, or one integer, scaled.
	auto readSize = [&](const char *key, int &out) {
		// A missing property counts as success and leaves the caller's value untouched, which is
		// how -1 survives to addWidget when the theme gives no size.
		const Common::String *text = findProperty(node, key);
		if (!text)
			return true;
		if (eval->hasVar(*text)) {
			out = eval->getVar(*text);
			return true;
		}
		if (!parseList(*text, 1, &out))
			return false;
		out = scaled(out);
		return true;
	};
	int width = -1, height = -1;
	if (!readSize("width", width))
		return parserError("Corrupted width value in key for " + name);
	if (!readSize("height", height))
		return parserError("Corrupted height value in key for " + name);

	Graphics::TextAlign align = Graphics::kTextAlignStart;
	if (const Common::String *text = findProperty(node, "textalign")) {
		align = parseTextHAlign(*text);
		if (align == Graphics::kTextAlignInvalid)
			return parserError("Invalid value for text alignment.");
	}
	// Without the property the flag is true. When it is present, parseBoolean decides, and a word
	// it does not know counts as false.
	const Common::String *rtl = findProperty(node, "rtl");
	const bool useRTL = rtl ? parseBoolean(*rtl) : true;
	eval->addWidget(name, property(node, "type"), width, height, align, useRTL);
	return layoutStepOk();
}

// Each property is optional, and an absent one sets no variable. Properties are stored as they are
// read, so a failure in a later one leaves the earlier variables set. Size has to be handled
// before pos, because "center" reads back the Width and Height stored here.
bool ThemeParser::parseCommonLayoutProps(ParserNode *node, const Common::String &prefix) {
	ThemeEval *eval = _theme->getEvaluator();

	if (const Common::String *size = findProperty(node, "size")) {
		int w, h;
		if (parseIntegerList(*size, 2, &w, &h)) {
			w = scaled(w);
			h = scaled(h);
		} else {
			// Reached when the text is not two plain integers. Each token is then judged by itself
			// as a variable, a percentage or a number, so the kinds can be mixed, as in "50% 20".
			Common::String tokens[2];
			if (!twoTokens(*size, tokens[0], tokens[1]))
				return false;
			int *out[2] = {&w, &h};
			// Percentages are taken of the base size and not scaled: with a base width of 640,
			// "50%" gives 640 * 50 / 100 = 320. The product is formed in long long so that a large
			// percentage cannot overflow int before the division.
			const int base[2] = {_baseWidth, _baseHeight};
			for (int i = 0; i < 2; ++i) {
				if (eval->hasVar(tokens[i])) {
					*out[i] = eval->getVar(tokens[i]);
					continue;
				}
				int v;
				bool percent;
				if (!readNumberToken(tokens[i], '%', v, percent))
					return false;
				*out[i] = percent ? (int)((long long)v * base[i] / 100) : scaled(v);
			}
		}
		eval->setVar(prefix + "Width", w);
		eval->setVar(prefix + "Height", h);
	}

	if (const Common::String *pos = findProperty(node, "pos")) {
		int x, y;
		if (parseList(*pos, 2, &x, &y)) {
			x = scaled(x);
			y = scaled(y);
		} else {
			// Values such as "center, 20" or "10r, 5" end up here: "center" is normally no
			// variable, and the letter after 10 is neither a comma nor the end of the text, so
			// parseList refuses them.
			Common::String tokens[2];
			if (!twoTokens(*pos, tokens[0], tokens[1]))
				return false;
			int *out[2] = {&x, &y};
			const int base[2] = {_baseWidth, _baseHeight};
			const char *sizeVar[2] = {"Width", "Height"};
			const char suffix[2] = {'r', 'b'};
			for (int i = 0; i < 2; ++i) {
				if (tokens[i] == "center") {
					// Centering needs the widget's own size, either from the size property above
					// or set earlier under the same prefix. With a base width of 640 and a Width
					// of 200 the result is 320 - 100 = 220.
					if (!eval->hasVar(prefix + sizeVar[i]))
						return false;
					*out[i] = base[i] / 2 - eval->getVar(prefix + sizeVar[i]) / 2;
					continue;
				}
				if (eval->hasVar(tokens[i])) {
					*out[i] = eval->getVar(tokens[i]);
					continue;
				}
				int v;
				bool fromFarEdge;
				// The suffix depends on the axis: 'r' counts from the right edge for x, 'b' from
				// the bottom edge for y. "10b" as the first token is refused. For "10r" the scaled
				// distance is subtracted from the base width.
				if (!readNumberToken(tokens[i], suffix[i], v, fromFarEdge))
					return false;
				*out[i] = fromFarEdge ? base[i] - scaled(v) : scaled(v);
			}
		}
		eval->setVar(prefix + "X", x);
		eval->setVar(prefix + "Y", y);
	}

	if (const Common::String *padding = findProperty(node, "padding")) {
		// The order here is left, right, top, bottom, unlike the padding of a drawstep, which is
		// written left, top, right, bottom.
		int left, right, top, bottom;
		if (!parseList(*padding, 4, &left, &right, &top, &bottom))
			return false;
		eval->setVar(prefix + "Padding.Left", scaled(left));
		eval->setVar(prefix + "Padding.Right", scaled(right));
		eval->setVar(prefix + "Padding.Top", scaled(top));
		eval->setVar(prefix + "Padding.Bottom", scaled(bottom));
	}

	if (const Common::String *text = findProperty(node, "textalign")) {
		const Graphics::TextAlign align = parseTextHAlign(*text);
		if (align == Graphics::kTextAlignInvalid) {
			parserError("Invalid value for text alignment.");
			return false;
		}
		eval->setVar(prefix + "Align", align);
	}
	return true;
}

// Opens a dialog in the evaluator, and the layouts and widgets of the nested keys then go into it.
// It stays open until onKeyClosed sees the end of the "dialog" key.
bool ThemeParser::handleKey_dialog(ParserNode *node) {
	if (!resolutionAllows(node))
		return getState() != kParseError;
	const Common::String name = property(node, "name");
	const Common::String overlays = property(node, "overlays");
	int inset = 0;
	if (const Common::String *text = findProperty(node, "inset")) {
		if (!parseList(*text, 1, &inset))
			return false;
	}
	// Both stay -1 when the theme gives no explicit size, and that pair is what addDialog then
	// receives.
	int width = -1, height = -1;
	if (const Common::String *size = findProperty(node, "size")) {
		if (overlays != "screen_center")
			return parserError("Dialogs can only have an explicit size if they overlay 'screen_center'.");
		if (!parseList(*size, 2, &width, &height))
			return false;
		width = scaled(width);
		height = scaled(height);
	}
	ThemeEval *eval = _theme->getEvaluator();
	eval->addDialog(name, overlays, (int16)width, (int16)height, inset);
	if (const Common::String *shading = findProperty(node, "shading")) {
		int value;
		if (*shading == "dim")
			value = ThemeEngine::kShadingDim;
		else if (*shading == "luminance")
			value = ThemeEngine::kShadingLuminance;
		else
			return parserError("Invalid value for Dialog background shading.");
		// The variable is set only when the theme names a shading, so a reader has to allow for
		// its absence.
		eval->setVar("Dialog." + name + ".Shading", value);
	}
	return layoutStepOk();
}

bool ThemeParser::handleKey_layout(ParserNode *node) {
	if (!resolutionAllows(node))
		return getState() != kParseError;
	// A spacing of -1 reaches addLayout when the property is absent; a written value is scaled
	// first.
	int spacing = -1;
	if (const Common::String *text = findProperty(node, "spacing")) {
		if (!parseList(*text, 1, &spacing))
			return false;
		spacing = scaled(spacing);
	}
	ThemeLayout::ItemAlign align = ThemeLayout::kItemAlignStart;
	if (const Common::String *text = findProperty(node, "align")) {
		if (*text == "start")
			align = ThemeLayout::kItemAlignStart;
		else if (*text == "center")
			align = ThemeLayout::kItemAlignCenter;
		else if (*text == "end")
			align = ThemeLayout::kItemAlignEnd;
		else if (*text == "stretch")
			align = ThemeLayout::kItemAlignStretch;
		else
			return parserError("'" + *text + "' is not a valid item alignment for a layout.");
	}
	const Common::String type = property(node, "type");
	ThemeLayout::LayoutType layoutType;
	if (type == "vertical")
		layoutType = ThemeLayout::kLayoutVertical;
	else if (type == "horizontal")
		layoutType = ThemeLayout::kLayoutHorizontal;
	else
		return parserError("Invalid layout type. Only 'horizontal' and 'vertical' layouts allowed.");

	ThemeEval *eval = _theme->getEvaluator();
	eval->addLayout(layoutType, spacing, align);
	if (!layoutStepOk())
		return false;
	// addPadding takes no layout name, so it is called only after addLayout has been accepted. The
	// four values go on as read, without scaling.
	if (const Common::String *text = findProperty(node, "padding")) {
		int left, right, top, bottom;
		if (!parseList(*text, 4, &left, &right, &top, &bottom))
			return false;
		eval->addPadding((int16)left, (int16)right, (int16)top, (int16)bottom);
	}
	return true;
}

bool ThemeParser::handleKey_space(ParserNode *node) {
	if (!resolutionAllows(node))
		return getState() != kParseError;
	ThemeEval *eval = _theme->getEvaluator();
	// Like a widget's size, a variable is used as it stands and a number is scaled. Without the
	// property, -1 is passed on.
	int size = -1;
	if (const Common::String *text = findProperty(node, "size")) {
		if (eval->hasVar(*text))
			size = eval->getVar(*text);
		else if (parseList(*text, 1, &size))
			size = scaled(size);
		else
			return parserError("Invalid value for Spacing size.");
	}
	eval->addSpace(size);
	return layoutStepOk();
}

bool ThemeParser::handleKey_import(ParserNode *node) {
	ThemeEval *eval = _theme->getEvaluator();
	const Common::String layout = property(node, "layout");
	// The imported dialog must already be known to the evaluator when this key is reached, so the
	// order of dialogs in a theme matters.
	if (!eval->hasDialog(layout))
		return parserError("Imported layout was not found: " + layout);
	eval->addImportedLayout(layout);
	return layoutStepOk();
}

// Counterpart of handleKey_layout and handleKey_dialog, which open what is closed here. Keys with
// other names need no work at their end.
bool ThemeParser::onKeyClosed(ParserNode *node) {
	// Only the exact names close: a "LAYOUT" key opens a layout its closing tag leaves open,
	// and the dialog's close then takes it down with the rest.
	if (node->name == "layout")
		_theme->getEvaluator()->closeLayout();
	else if (node->name == "dialog")
		_theme->getEvaluator()->closeDialog();
	return true;
}

} // namespace GUI
