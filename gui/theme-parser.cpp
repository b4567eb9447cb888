/*
 * Declares which keys and properties a theme may contain and turns each key into calls on the
 * theme engine and its evaluator. defineLayout binds the keys to handlers; a handler checks the
 * key's resolution condition where it has one, converts the property texts with the value readers
 * and passes the results on. Palette colors and default drawing steps are kept in the parser
 * between keys, and variables live in the evaluator, so a theme must define them before they are
 * used. cleanup() drops the palette and the defaults so that one theme does not leak into the
 * next.
 */
#include "gui/theme-parser.h"

#include "common/chartype.h"
#include "common/text-util.h"
#include "common/textconsole.h"
#include "common/tokenizer.h"
#include "gui/theme-engine.h"
#include "gui/theme-eval.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace GUI {

namespace {

// What vparseList answers for a name that is no variable; a variable of this value reads as
// unknown too.
const int kUnknownVariable = -13375;

} // namespace

// The global default step exists from here on, as newDrawStep requires. The base size is 0 by 0 at
// first, so until it is set, percentages come out as 0 and a condition such as "x>300" does not
// hold.
ThemeParser::ThemeParser(ThemeEngine *parent)
    : _theme(parent), _defaultStepGlobal(defaultDrawStep()), _defaultStepLocal(nullptr), _baseWidth(0), _baseHeight(0),
      _scaleFactor(1.0f) {}

// The local defaults are null unless a drawdata had a defaults key, and deleting null does
// nothing.
ThemeParser::~ThemeParser() {
	delete _defaultStepGlobal;
	delete _defaultStepLocal;
	_palette.clear();
}

// True also for a property written with an empty value, which property() cannot tell from a
// missing one.
bool ThemeParser::hasProperty(const ParserNode *node, const char *name) {
	return node->values.contains(name);
}

Common::String ThemeParser::property(const ParserNode *node, const char *name) {
	// A missing property reads as the empty string, so callers that must know the difference use
	// hasProperty or findProperty.
	return node->values.getValOrDefault(name, Common::String());
}

// Looks up once and returns null when the property is missing. The pointer leads into the node's
// own map, so it must not be kept beyond the node or across a change to its values.
const Common::String *ThemeParser::findProperty(const ParserNode *node, const char *name) {
	const Common::StringMap::const_iterator found = node->values.find(name);
	return found == node->values.end() ? nullptr : &found->_value;
}

// declareKey opens a key and endKey closes it, so the calls nest just as the keys do in a theme. A
// property belongs to the key opened last, which means it must be declared before any child key is
// opened. Handlers read properties declared with true without testing for them, so turning one
// into false calls for a check in its handler.
void ThemeParser::defineLayout() {
	// The properties of both "defaults" keys; "drawstep" takes them and more.
	static const char *const kStepCommon[] = {
	    "stroke",         "shadow",       "bevel",       "factor",          "fg_color", "bg_color",
	    "gradient_start", "gradient_end", "bevel_color", "gradient_factor", "fill"};
	static const char *const kStepOwn[] = {"stroke",         "shadow",       "bevel",
	                                       "factor",         "fg_color",     "bg_color",
	                                       "gradient_start", "gradient_end", "gradient_factor",
	                                       "bevel_color",    "fill",         "radius",
	                                       "width",          "height",       "xpos",
	                                       "ypos",           "padding",      "orientation",
	                                       "file",           "autoscale",    "clip"};

	beginLayout();
	declareKey("render_info", &ThemeParser::handleKey_render_info);
	declareProperty("resolution", false);

	declareKey("palette", &ThemeParser::handleKey_palette);
	declareKey("color", &ThemeParser::handleKey_color);
	declareProperty("name", true);
	declareProperty("rgb", true);
	endKey();
	endKey();

	declareKey("fonts", &ThemeParser::handleKey_fonts);
	declareKey("font", &ThemeParser::handleKey_font);
	declareProperty("id", true);
	// Optional here and in "language" alike, because either key may supply it. handleKey_language
	// reports an error when neither does.
	declareProperty("file", false);
	declareProperty("resolution", false);
	declareProperty("scalable_file", false);
	declareProperty("point_size", false);
	declareKey("language", &ThemeParser::handleKey_language);
	declareProperty("id", true);
	declareProperty("file", false);
	declareProperty("scalable_file", false);
	declareProperty("point_size", false);
	endKey();
	endKey();
	declareKey("text_color", &ThemeParser::handleKey_text_color);
	declareProperty("id", true);
	declareProperty("color", true);
	endKey();
	endKey();

	declareKey("bitmaps", &ThemeParser::handleKey_bitmaps);
	declareKey("bitmap", &ThemeParser::handleKey_bitmap);
	declareProperty("filename", true);
	declareProperty("resolution", false);
	declareProperty("scalable_file", false);
	declareProperty("width", false);
	declareProperty("height", false);
	endKey();
	endKey();

	declareKey("cursor", &ThemeParser::handleKey_cursor);
	declareProperty("file", true);
	declareProperty("hotspot", true);
	declareProperty("resolution", false);
	declareProperty("type", false);
	endKey();

	declareKey("defaults", &ThemeParser::handleKey_defaults);
	for (const char *name : kStepCommon)
		declareProperty(name, false);
	endKey();

	declareKey("drawdata", &ThemeParser::handleKey_drawdata);
	declareProperty("id", true);
	declareProperty("cache", false);
	declareProperty("resolution", false);
	// Declared a second time, now inside "drawdata". Both places share one handler, which looks at
	// the parent's name to choose between global and local defaults.
	declareKey("defaults", &ThemeParser::handleKey_defaults);
	for (const char *name : kStepCommon)
		declareProperty(name, false);
	endKey();
	declareKey("drawstep", &ThemeParser::handleKey_drawstep);
	declareProperty("func", true);
	for (const char *name : kStepOwn)
		declareProperty(name, false);
	endKey();
	declareKey("text", &ThemeParser::handleKey_text);
	declareProperty("font", true);
	declareProperty("text_color", true);
	declareProperty("vertical_align", true);
	declareProperty("horizontal_align", true);
	endKey();
	endKey();
	endKey(); // render_info

	declareKey("layout_info", &ThemeParser::handleKey_layout_info);
	declareProperty("resolution", false);
	declareKey("globals", &ThemeParser::handleKey_globals);
	declareProperty("resolution", false);
	declareKey("def", &ThemeParser::handleKey_def);
	declareProperty("var", true);
	declareProperty("value", true);
	declareProperty("resolution", false);
	declareProperty("scalable", false);
	endKey();
	// This widget describes sizes for general use with size and pos. The one inside "layout" below
	// has the same name and handler but takes width, height and type instead.
	declareKey("widget", &ThemeParser::handleKey_widget);
	declareProperty("name", true);
	declareProperty("size", false);
	declareProperty("pos", false);
	declareProperty("padding", false);
	declareProperty("resolution", false);
	declareProperty("textalign", false);
	declareProperty("rtl", false);
	endKey();
	endKey(); // globals

	declareKey("dialog", &ThemeParser::handleKey_dialog);
	declareProperty("name", true);
	declareProperty("overlays", true);
	declareProperty("size", false);
	declareProperty("shading", false);
	declareProperty("resolution", false);
	declareProperty("inset", false);
	declareKey("layout", &ThemeParser::handleKey_layout);
	declareProperty("type", true);
	declareProperty("align", false);
	declareProperty("padding", false);
	declareProperty("spacing", false);
	declareProperty("resolution", false);
	// Takes no resolution condition, and its handler accordingly checks none. To import for some
	// resolutions only, the condition goes on the surrounding layout.
	declareKey("import", &ThemeParser::handleKey_import);
	declareProperty("layout", true);
	endKey();
	declareKey("widget", &ThemeParser::handleKey_widget);
	declareProperty("name", true);
	declareProperty("width", false);
	declareProperty("height", false);
	declareProperty("type", false);
	declareProperty("textalign", false);
	declareProperty("rtl", false);
	declareProperty("resolution", false);
	endKey();
	declareKey("space", &ThemeParser::handleKey_space);
	declareProperty("size", false);
	declareProperty("resolution", false);
	endKey();
	// Stands between the declaration of "layout" and its endKey, so a layout can hold further
	// layouts without each level being spelled out.
	declareRecursiveKey("layout");
	endKey(); // layout
	endKey(); // dialog
	endKey(); // layout_info
	endLayout();
}

// Multiplies by the scale factor and drops the fraction toward zero: with a factor of 1.5, -3
// becomes -4.5 and then -4. Products outside int are held at its limits.
int ThemeParser::scaledEdge(int v) const {
	// A theme's value times a large factor must not leave int on the way (an undefined cast).
	const double product = (double)((float)v * _scaleFactor);
	// Only a NaN differs from itself. It would pass both range tests below and reach the cast, so
	// it is caught first.
	if (!(product == product))
		return 0;
	if (product >= 2147483647.0)
		return 2147483647;
	// The lowest int is written as a subtraction because 2147483648 by itself does not fit in an
	// int literal.
	if (product <= -2147483648.0)
		return (-2147483647 - 1);
	return (int)product;
}

// Brings the palette and defaults back to their state after construction; the base size and scale
// factor are kept. Without the cleared palette, a second theme that reuses a color name would be
// refused by handleKey_color as a duplicate.
void ThemeParser::cleanup() {
	delete _defaultStepGlobal;
	delete _defaultStepLocal;
	_defaultStepGlobal = defaultDrawStep();
	_defaultStepLocal = nullptr;
	_palette.clear();
}

// --- values ---

bool ThemeParser::resolutionCheck(const Common::String &resolution) {
	// No condition means every resolution. Otherwise the text is a list of comparisons that must
	// all hold, apart from the equal match described below. With a base of 800 by 400, "x>=640,
	// y<480" tests 800 > 640 and then 400 < 480, and the answer is true.
	if (resolution.empty())
		return true;
	Common::StringTokenizer tokenizer(resolution, ", ");
	while (!tokenizer.empty()) {
		const Common::String token = tokenizer.nextToken();
		// The shortest usable token has three characters: axis, operator and operand, as in "x<W".
		// This test also guarantees that the reads of token[1] and token[2] below stay inside the
		// text.
		if (token.size() <= 2) {
			warning("Invalid theme 'resolution' token '%s'", resolution.c_str());
			return false;
		}
		// A comparison with '=' but nothing to compare with.
		if (token.size() == 3 && token[2] == '=')
			return parserError("Invalid theme 'resolution' token '" + resolution + "'");

		int axis;
		if (token[0] == 'x')
			axis = _baseWidth;
		else if (token[0] == 'y')
			axis = _baseHeight;
		else {
			warning("Error parsing theme 'resolution' token '%s'", resolution.c_str());
			return false;
		}
		const char op = token[1];
		if (op != '<' && op != '>') {
			warning("Error parsing theme 'resolution' token '%s'", resolution.c_str());
			return false;
		}
		const bool orEqual = token[2] == '=';
		// Skips the axis and the operator, and the '=' if there is one: "x<640" is read from index
		// 2, "x<=640" from index 3.
		const char *operand = token.c_str() + (orEqual ? 3 : 2);
		int value;
		// The operand may be one of two fixed sizes, the base width or height, or a number. "y<x"
		// therefore asks for a landscape shape: at 800 by 600 it compares 600 < 800. Text without
		// digits reads as 0 through strtol.
		switch (operand[0]) {
			case 'W':
				value = 320;
				break;
			case 'H':
				value = 400;
				break;
			case 'x':
				value = _baseWidth;
				break;
			case 'y':
				value = _baseHeight;
				break;
			default:
				value = (int)strtol(operand, nullptr, 10);
				break;
		}
		// An equal match settles the whole condition.
		if (orEqual && axis == value)
			return true;
		// Equality was dealt with above, so both operators are strict here. The first comparison
		// that fails ends the check, and later tokens are not looked at.
		if (op == '<' ? !(axis < value) : !(axis > value))
			return false;
	}
	return true;
}

// Returns true for a key without a condition. On false the node is marked to be ignored, both when
// the condition does not hold and when it could not be read; callers ask getState() which of the
// two it was.
bool ThemeParser::resolutionAllows(ParserNode *node) {
	const Common::String resolution = property(node, "resolution");
	if (resolution.empty() || resolutionCheck(resolution))
		return true;
	node->ignore = true;
	return false;
}

bool ThemeParser::vparseList(const char *text, int count, int **list) {
	// A list of no values matches only empty text.
	if (count == 0)
		return *text == 0;
	const char *p = text;
	for (int i = 0; i < count; ++i) {
		// The cast to byte keeps characters above 127 from reaching the classification as negative
		// numbers where char is signed.
		while (Common::isSpace((byte)*p))
			++p;
		// A letter starts a variable name, which runs on through letters, digits and dots. In
		// "Globals.Line.Height, 12" the name ends at the comma, its value fills the first slot and
		// 12 the second.
		if (Common::isAlpha((byte)*p)) {
			const char *start = p;
			while (Common::isAlnum((byte)*p) || *p == '.')
				++p;
			const Common::String name(start, p - start);
			// The evaluator returns the given default for a name it does not know, so one lookup
			// both tests for the variable and reads it.
			const int value = _theme->getEvaluator()->getVar(name, kUnknownVariable);
			if (value == kUnknownVariable) {
				warning("ThemeParser::vparseList(): Unknown variable %s", name.c_str());
				return false;
			}
			*list[i] = value;
		} else {
			char *end = nullptr;
			*list[i] = (int)strtol(p, &end, 10);
			// strtol leaves end at the start when there are no digits, so such an item reads as 0
			// and the position does not move. Empty text read for one value gives 0, while "%"
			// fails the end test below.
			p = end;
		}
		while (Common::isSpace((byte)*p))
			++p;
		// After the last value only the end of the text is allowed, so "1, 2, 3" read for two
		// values fails at the second comma. The first values have been written by then: after a
		// failure, callers must not rely on their outputs.
		if (i + 1 == count)
			return *p == 0;
		if (*p != ',')
			return false;
		++p;
	}
	return true;
}

// Collects the caller's pointers into an array so that the reader above can index them. The
// arguments must be exactly count pointers to int; the compiler cannot check this, and a mismatch
// is undefined behavior.
bool ThemeParser::vparseList(const char *text, int count, va_list args) {
	// Every caller reads at most four values.
	int *list[4];
	if (count < 0 || count > 4)
		return false;
	for (int i = 0; i < count; ++i)
		list[i] = va_arg(args, int *);
	return vparseList(text, count, list);
}

// Entry point for C strings. The result is held in a variable because va_end has to run before the
// function returns.
bool ThemeParser::parseList(const char *text, int count, ...) {
	va_list args;
	va_start(args, count);
	const bool result = vparseList(text, count, args);
	va_end(args);
	return result;
}

bool ThemeParser::parseList(const Common::String &text, int count, ...) {
	va_list args;
	// va_start needs the last named parameter, and that may not be a reference. This is why count
	// stands between the text and the values.
	va_start(args, count);
	const bool result = vparseList(text.c_str(), count, args);
	va_end(args);
	return result;
}

// Words are compared with their case. kTextAlignInvalid is the answer for anything unknown, and
// the caller has to test for it and report the error.
Graphics::TextAlign ThemeParser::parseTextHAlign(const Common::String &val) {
	if (val == "start")
		return Graphics::kTextAlignStart;
	if (val == "end")
		return Graphics::kTextAlignEnd;
	if (val == "left")
		return Graphics::kTextAlignLeft;
	if (val == "right")
		return Graphics::kTextAlignRight;
	if (val == "center")
		return Graphics::kTextAlignCenter;
	return Graphics::kTextAlignInvalid;
}

// Cannot fail: an unknown word is logged and counts as false. A property whose default is true,
// such as a widget's rtl, is thus switched off by a misspelled value.
bool ThemeParser::parseBoolean(const Common::String &val) {
	if (val == "true" || val == "yes")
		return true;
	if (val != "false" && val != "no")
		warning("Incorrect boolean value %s", val.c_str());
	return false;
}

bool ThemeParser::parseColor(const Common::String &value, int &r, int &g, int &b) {
	// A palette name wins over a written triple. The range of a triple is not checked here:
	// parseDrawStep tests it itself, and handleKey_text_color passes the numbers to the engine.
	PaletteMap::const_iterator known = _palette.find(value);
	if (known != _palette.end()) {
		r = known->_value.r;
		g = known->_value.g;
		b = known->_value.b;
		return true;
	}
	return parseList(value, 3, &r, &g, &b);
}

// --- render information ---

bool ThemeParser::handleKey_render_info(ParserNode *node) {
	// The answer is not needed, since this key has no work of its own. The call matters for its
	// side effects: marking the node as ignored or raising the parser error.
	resolutionAllows(node);
	return getState() != kParseError;
}

bool ThemeParser::handleKey_layout_info(ParserNode *node) {
	resolutionAllows(node);
	return getState() != kParseError;
}

bool ThemeParser::handleKey_color(ParserNode *node) {
	const Common::String name = property(node, "name");
	// A color cannot be redefined within one theme; the names are forgotten again in cleanup().
	if (_palette.contains(name))
		return parserError("Color '" + name + "' has already been defined.");
	int r, g, b;
	// The range is tested before the casts to uint8 below, which would otherwise turn 256 into 0.
	if (!parseList(property(node, "rgb"), 3, &r, &g, &b) || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
		return parserError("Error parsing RGB values for palette color '" + name + "'");
	PaletteColor color = {(uint8)r, (uint8)g, (uint8)b};
	_palette[name] = color;
	return true;
}

bool ThemeParser::handleKey_text_color(ParserNode *node) {
	// kTextColorMAX stands for a name that matches no text color.
	const TextColor id = textColorIdByName(property(node, "id"));
	if (id == kTextColorMAX)
		return parserError("Error text color is not defined.");
	int r, g, b;
	if (!parseColor(property(node, "color"), r, g, b))
		return parserError("Error parsing color value for text color definition.");
	if (!_theme->addTextColor(id, r, g, b))
		return parserError("Error while adding text color information.");
	return true;
}

// Only checks the condition. The loading happens in the nested "language" keys, which read this
// key's properties through their parent.
bool ThemeParser::handleKey_font(ParserNode *node) {
	resolutionAllows(node);
	return getState() != kParseError;
}

bool ThemeParser::handleKey_language(ParserNode *node) {
	if (!resolutionAllows(node))
		return getState() != kParseError;
	const ParserNode *font = getParentNode(node);
	// The font's id selects the text style, while the id of the "language" key itself names the
	// language.
	const TextData textId = textDataIdByName(property(font, "id"));

	// Each of these from this key, else from the font key.
	auto inherited = [&](const char *name) {
		// The test is for presence, not content, so an empty property on the language key hides
		// the font's value instead of falling back to it.
		return hasProperty(node, name) ? property(node, name) : property(font, name);
	};
	const Common::String sizeText = inherited("point_size");
	const Common::String file = inherited("file");
	const Common::String scalableFile = inherited("scalable_file");
	const Common::String language = property(node, "id");

	// 12 applies when neither key gives a size. sscanf reads the leading integer, so "14pt" counts
	// as 14, and a size below 1 is an error.
	int pointSize = 12;
	if (!sizeText.empty()) {
		if (sscanf(sizeText.c_str(), "%d", &pointSize) != 1 || pointSize < 1)
			return parserError(Common::String::format("Font \"%s\" has invalid point size \"%s\"", language.c_str(),
			                                          sizeText.c_str()));
	}
	// Scaling follows the check, so the limit of 1 applies to the size as written in the theme.
	pointSize = scaled(pointSize);
	if (file.empty())
		return parserError("Missing required property 'file' in either <font> or <language>");

	// A font whose id matches no text style is not stored as a language font, but loadFont is
	// still called for it.
	if (textId != kTextDataNone)
		_theme->storeLangExtraFont(textId, language, file, scalableFile, pointSize);
	if (!_theme->loadFont(textId, language, file, scalableFile, pointSize))
		return parserError("Error loading localized Font in theme engine.");
	return true;
}

bool ThemeParser::handleKey_bitmap(ParserNode *node) {
	if (!resolutionAllows(node))
		return getState() != kParseError;
	const Common::String filename = property(node, "filename");
	const Common::String scalableFile = property(node, "scalable_file");
	// 0 is what addBitmap receives for a side the theme does not give. Written sizes are passed on
	// unscaled.
	int width = 0, height = 0;
	if (hasProperty(node, "width") && !parseList(property(node, "width"), 1, &width))
		return parserError("Error parsing width value");
	if (hasProperty(node, "height") && !parseList(property(node, "height"), 1, &height))
		return parserError("Error parsing width height");
	if (!_theme->addBitmap(filename, scalableFile, width, height))
		return parserError("Error loading Bitmap file '" + filename + "'");
	return true;
}

bool ThemeParser::handleKey_cursor(ParserNode *node) {
	if (!resolutionAllows(node))
		return getState() != kParseError;
	int x, y;
	// The hot spot is written as x, y, and both numbers are needed. They are handed to the engine
	// without scaling.
	if (!parseList(property(node, "hotspot"), 2, &x, &y))
		return parserError("Error parsing cursor Hot Spot coordinates.");
	int type = 0;
	if (hasProperty(node, "type")) {
		Common::String value = property(node, "type");
		// Lowercasing makes "Index" and "NORMAL" acceptable, unlike most words in a theme, which
		// must match exactly.
		value.toLowercase();
		if (value == "index")
			type = 1;
		else if (value != "normal")
			return parserError(Common::String::format("Invalid cursor type '%s'", value.c_str()));
	}
	if (!_theme->createCursor(property(node, "file"), x, y, type))
		return parserError("Error creating Bitmap Cursor.");
	return true;
}

bool ThemeParser::handleKey_drawdata(ParserNode *node) {
	if (!resolutionAllows(node))
		return getState() != kParseError;
	bool cached = false;
	// An unreadable value is an error here, whereas parseBoolean would log it and go on with
	// false. Without the property the set is not cached.
	if (hasProperty(node, "cache") && !Common::parseBool(property(node, "cache"), cached))
		return parserError("'Parsed' value must be either true or false.");
	if (!_theme->addDrawData(property(node, "id"), cached))
		return parserError("Error adding Draw Data set: Invalid DrawData name.");
	// Defaults from the previous drawdata end here, so steps of this set start from the global
	// ones until it brings a defaults key of its own. They are dropped only after the engine has
	// accepted the set.
	delete _defaultStepLocal;
	_defaultStepLocal = nullptr;
	return true;
}

bool ThemeParser::handleKey_text(ParserNode *node) {
	const Graphics::TextAlign alignH = parseTextHAlign(property(node, "horizontal_align"));
	// The horizontal alignment accepts the five words of parseTextHAlign; the vertical one knows
	// only the three compared below.
	if (alignH == Graphics::kTextAlignInvalid)
		return parserError("Invalid value for text alignment.");
	const Common::String vertical = property(node, "vertical_align");
	Graphics::TextAlignVertical alignV;
	if (vertical == "top")
		alignV = Graphics::kTextAlignVTop;
	else if (vertical == "center")
		alignV = Graphics::kTextAlignVCenter;
	else if (vertical == "bottom")
		alignV = Graphics::kTextAlignVBottom;
	else
		return parserError("Invalid value for text alignment.");

	// The text belongs to the enclosing drawdata, found by its id just as for a drawstep. The font
	// and color ids are not checked here; a refusal by addTextData is reported as a parser error.
	const Common::String drawData = property(getParentNode(node), "id");
	const TextData textId = textDataIdByName(property(node, "font"));
	const TextColor colorId = textColorIdByName(property(node, "text_color"));
	if (!_theme->addTextData(drawData, textId, colorId, alignH, alignV))
		return parserError("Error adding Text Data for '" + drawData + "'.");
	return true;
}

} // namespace GUI
