// Drawing steps and their defaults: the "defaults" and "drawstep" keys of a theme's draw data.
#include "gui/theme-engine.h"
#include "gui/theme-parser.h"

namespace GUI {

namespace {

// Ties the word a theme writes in "func" to the renderer method that draws the step.
struct StepFunctionName {
	const char *name;
	Graphics::StepFunction function;
};

// Names are matched exactly, case included. parseDrawStep compares "func" with some of the same
// words to read their extra properties, so a new function that needs properties of its own also
// needs a branch there.
const StepFunctionName kStepFunctions[] = {
    {"circle", &Graphics::VectorRenderer::stepCircle},
    {"square", &Graphics::VectorRenderer::stepSquare},
    {"roundedsq", &Graphics::VectorRenderer::stepRoundedSquare},
    {"bevelsq", &Graphics::VectorRenderer::stepBevelSquare},
    {"line", &Graphics::VectorRenderer::stepLine},
    {"triangle", &Graphics::VectorRenderer::stepTriangle},
    {"fill", &Graphics::VectorRenderer::stepFill},
    {"tab", &Graphics::VectorRenderer::stepTab},
    {"void", &Graphics::VectorRenderer::stepVoid},
    {"bitmap", &Graphics::VectorRenderer::stepBitmap},
    {"cross", &Graphics::VectorRenderer::stepCross},
};

} // namespace

// The caller owns the returned record. The constructor and cleanup() keep it as the global
// defaults.
Graphics::DrawStep *ThemeParser::defaultDrawStep() {
	// The record's own defaults: automatic size, factor 1, radius 255 (automatic), unscaled.
	return new Graphics::DrawStep();
}

Graphics::DrawStep *ThemeParser::newDrawStep() {
	// The global defaults exist from the constructor on, and cleanup() replaces them at once, so
	// this holds whenever keys are being handled.
	assert(_defaultStepGlobal);
	// The innermost defaults win: those of the current drawdata if it has any, else the global
	// ones. The result is a separate copy owned by the caller, so changing a step does not disturb
	// the defaults.
	return new Graphics::DrawStep(_defaultStepLocal ? *_defaultStepLocal : *_defaultStepGlobal);
}

// The parent key decides which record is changed. Under "render_info" the global defaults are
// edited in place, which affects the steps and local defaults created afterwards but not those
// already copied.
bool ThemeParser::handleKey_defaults(ParserNode *node) {
	const ParserNode *parent = getParentNode(node);
	Graphics::DrawStep *target;
	if (parent->name == "render_info") {
		target = _defaultStepGlobal;
	} else if (parent->name == "drawdata") {
		// The local record starts as a copy of the global one, so properties this key leaves out
		// keep their global values. A further defaults key in the same drawdata builds on the same
		// record, and handleKey_drawdata drops it when the next set begins.
		if (!_defaultStepLocal)
			_defaultStepLocal = new Graphics::DrawStep(*_defaultStepGlobal);
		target = _defaultStepLocal;
	} else {
		return parserError("<default> key out of scope. Must be inside <drawdata> or <render_info> keys.");
	}
	// With false, the function's own properties, sizes, positions, padding and clip are not read;
	// only those shared by every kind of step are.
	return parseDrawStep(node, target, false);
}

// Builds the step on a temporary that begins with the inherited defaults, fills it from the node
// and hands it to the engine. Each way out after the allocation deletes the temporary exactly
// once, and a new early return has to do so too.
bool ThemeParser::handleKey_drawstep(ParserNode *node) {
	Graphics::DrawStep *step = newDrawStep();
	const Common::String func = property(node, "func");
	Graphics::StepFunction function = nullptr;
	for (const StepFunctionName &row : kStepFunctions)
		if (func == row.name)
			function = row.function;
	if (!function) {
		delete step;
		return parserError(func + " is not a valid drawing function name");
	}
	step->drawFunction = function;
	if (!parseDrawStep(node, step, true)) {
		delete step;
		return false;
	}
	// The enclosing drawdata's id tells the engine which set receives the step. Nothing is added
	// for a step that failed to parse.
	_theme->addDrawStep(property(getParentNode(node), "id"), *step);
	delete step;
	return true;
}

// Overwrites only what the node mentions and otherwise keeps what the record already holds. An
// error can leave the record partly changed: a drawstep then throws its copy away, while a
// defaults key has been writing to the shared record directly.
bool ThemeParser::parseDrawStep(ParserNode *node, Graphics::DrawStep *step, bool functionSpecific) {
	// The 8-bit members keep the low byte of what is read; scaling works on that byte.
	auto scaled8 = [this](uint8 v) { return (uint8)(scaled(v) & 0xFF); };
	auto readByte = [&](const char *name, uint8 &member) {
		if (const Common::String *text = findProperty(node, name)) {
			int value;
			if (!parseList(*text, 1, &value))
				return parserError(Common::String("Error parsing key value for '") + name + "'.");
			// A value of 300 is stored as 300 & 0xFF = 44. The masking comes before the zero test,
			// so 256 becomes 0 and is not scaled.
			member = (uint8)(value & 0xFF);
		}
		// Inherited values are scaled again: a default scaled once is scaled once more here.
		if (member)
			member = scaled8(member);
		return true;
	};
	if (!readByte("stroke", step->stroke) || !readByte("bevel", step->bevel) || !readByte("shadow", step->shadow))
		return false;

	// Unlike the three members above, the factor is stored without scaling, and an inherited one
	// is left as it is.
	if (const Common::String *text = findProperty(node, "gradient_factor")) {
		int value;
		if (!parseList(*text, 1, &value))
			return parserError("Error parsing key value for 'gradient_factor'.");
		step->factor = (uint8)(value & 0xFF);
	}

	// Pointers to members let one loop read the colors with the same checks, so a new color needs
	// only a row in the table below and its name declared in defineLayout.
	struct ColorProperty {
		const char *name;
		Graphics::DrawStep::Color Graphics::DrawStep::*member;
	};
	static const ColorProperty kColors[] = {
	    {"fg_color", &Graphics::DrawStep::fgColor},
	    {"bg_color", &Graphics::DrawStep::bgColor},
	    {"gradient_start", &Graphics::DrawStep::gradientStart},
	    {"gradient_end", &Graphics::DrawStep::gradientEnd},
	    {"bevel_color", &Graphics::DrawStep::bevelColor},
	};
	for (const ColorProperty &color : kColors) {
		const Common::String *found = findProperty(node, color.name);
		if (!found)
			continue;
		const Common::String &value = *found;
		int r, g, b;
		// One test covers the range of all three. Values from 0 to 255 use only the low eight
		// bits, so their OR stays at or below 255; 256 sets a higher bit, and a negative number
		// becomes a huge unsigned one.
		if (!parseColor(value, r, g, b) || (uint)(r | g | b) > 255)
			return parserError("Error parsing color struct '" + value + "'");
		step->*color.member = Graphics::DrawStep::Color((uint8)r, (uint8)g, (uint8)b, true);
	}

	if (functionSpecific) {
		const Common::String func = property(node, "func");
		if (func == "bitmap") {
			if (!hasProperty(node, "file"))
				return parserError("Need to specify a filename for Bitmap blitting.");
			// The bitmap has to be in the engine already, so the theme must load it before the
			// step that uses it. The null check must also come before alphaType, which reads the
			// surface.
			step->blitSrc = _theme->getBitmap(property(node, "file"));
			if (!step->blitSrc)
				return parserError("The given filename hasn't been loaded into the GUI.");
			step->alphaType = step->blitSrc->rawSurface().detectAlpha();
		} else if (func == "roundedsq" || func == "circle" || func == "tab") {
			if (!hasProperty(node, "radius"))
				return parserError("Missing necessary key 'radius'.");
			const Common::String radius = property(node, "radius");
			// The word stores 0xFF directly, without scaling. A number is cut to its low byte and
			// then scaled, except that 0 stays 0.
			if (radius == "auto") {
				step->radius = 0xFF;
			} else {
				int value;
				if (!parseList(radius, 1, &value))
					return parserError("Error parsing key value for 'radius'.");
				step->radius = (uint8)(value & 0xFF);
				if (step->radius)
					step->radius = scaled8(step->radius);
			}
		} else if (func == "triangle") {
			// Without an orientation the triangle points to the top, whatever value was inherited.
			step->extraData = Graphics::VectorRenderer::kTriangleTop;
			if (hasProperty(node, "orientation")) {
				const Common::String orientation = property(node, "orientation");
				if (orientation == "top")
					step->extraData = Graphics::VectorRenderer::kTriangleTop;
				else if (orientation == "bottom")
					step->extraData = Graphics::VectorRenderer::kTriangleBottom;
				else if (orientation == "left")
					step->extraData = Graphics::VectorRenderer::kTriangleLeft;
				else if (orientation == "right")
					step->extraData = Graphics::VectorRenderer::kTriangleRight;
				else
					return parserError("'" + orientation + "' is not a valid value for triangle orientation.");
			}
		}

		// A missing width and "auto" both leave the inherited width settings alone. Any other
		// width turns automatic sizing off and makes xpos mandatory, because the step then needs a
		// place inside its area.
		if (hasProperty(node, "width") && property(node, "width") != "auto") {
			step->autoWidth = false;
			const Common::String width = property(node, "width");
			int value;
			// A number or variable is tried first, so the word "height" is recognized only after
			// no variable of that name was found. 0xFFFF then marks the width as following the
			// height.
			if (parseList(width, 1, &value))
				step->w = (uint16)scaled(value);
			else if (width == "height")
				step->w = 0xFFFF;
			else
				return parserError("Invalid value for vector width.");

			if (!hasProperty(node, "xpos"))
				return parserError("When width is not set to 'auto', a <xpos> tag must be included.");
			// A word sets only the alignment and a number sets only x; the other member keeps its
			// inherited value.
			const Common::String xpos = property(node, "xpos");
			if (xpos == "center")
				step->xAlign = Graphics::kStepAlignCenter;
			else if (xpos == "left")
				step->xAlign = Graphics::kStepAlignLeft;
			else if (xpos == "right")
				step->xAlign = Graphics::kStepAlignRight;
			else if (parseList(xpos, 1, &value))
				step->x = (int16)scaled(value);
			else
				return parserError("Invalid value for X Position");
		}

		// Same rules as for the width, with 0xFFFF meaning that the height follows the width and
		// ypos becoming mandatory.
		if (hasProperty(node, "height") && property(node, "height") != "auto") {
			step->autoHeight = false;
			const Common::String height = property(node, "height");
			int value;
			if (height == "width")
				step->h = 0xFFFF;
			else if (parseList(height, 1, &value))
				step->h = (uint16)scaled(value);
			else
				return parserError("Invalid value for vector height.");

			if (!hasProperty(node, "ypos"))
				return parserError("When height is not set to 'auto', a <ypos> tag must be included.");
			const Common::String ypos = property(node, "ypos");
			if (ypos == "center")
				step->yAlign = Graphics::kStepAlignCenter;
			else if (ypos == "top")
				step->yAlign = Graphics::kStepAlignTop;
			else if (ypos == "bottom")
				step->yAlign = Graphics::kStepAlignBottom;
			else if (parseList(ypos, 1, &value))
				step->y = (int16)scaled(value);
			else
				return parserError("Invalid value for Y Position");
		}

		// Each side would wait for the other, and neither could be computed. The test stands after
		// both blocks because either value may also come from the inherited record.
		if (step->w == 0xFFFF && step->h == 0xFFFF)
			return parserError("Cross-reference in Vector Size: Height is set to width and width is set to height.");
	}

	// Read for defaults keys as well as for steps, so a whole set can share one fill mode.
	if (const Common::String *found = findProperty(node, "fill")) {
		const Common::String &fill = *found;
		if (fill == "none")
			step->fillMode = Graphics::VectorRenderer::kFillModeNone;
		else if (fill == "foreground")
			step->fillMode = Graphics::VectorRenderer::kFillModeForeground;
		else if (fill == "background")
			step->fillMode = Graphics::VectorRenderer::kFillModeBackground;
		else if (fill == "gradient")
			step->fillMode = Graphics::VectorRenderer::kFillModeGradient;
		else
			return parserError("'" + fill + "' is not a valid fill mode for a shape.");
	}

	if (functionSpecific && hasProperty(node, "padding")) {
		// Written left, top, right, bottom; a list that does not read changes nothing.
		int left, top, right, bottom;
		if (parseList(property(node, "padding"), 4, &left, &top, &right, &bottom)) {
			step->padding.left = (int16)scaled(left);
			step->padding.top = (int16)scaled(top);
			step->padding.right = (int16)scaled(right);
			step->padding.bottom = (int16)scaled(bottom);
		}
	}
	if (functionSpecific && hasProperty(node, "clip")) {
		// Every edge is multiplied, zero and negative ones included.
		int left, top, right, bottom;
		if (parseList(property(node, "clip"), 4, &left, &top, &right, &bottom)) {
			// scaledEdge is used instead of scaled() so that zero and negative edges go through
			// the same multiplication, with the product bounded to int.
			step->clip.left = (int16)scaledEdge(left);
			step->clip.top = (int16)scaledEdge(top);
			step->clip.right = (int16)scaledEdge(right);
			step->clip.bottom = (int16)scaledEdge(bottom);
		}
	}
	return true;
}

} // namespace GUI
