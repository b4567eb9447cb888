#ifndef GUI_THEME_PARSER_H
#define GUI_THEME_PARSER_H

// The reader of the theme format: an XML dialect with the top-level keys "render_info" (the
// palette, fonts, text colours, bitmaps, cursor, draw data and their drawing steps) and
// "layout_info" (variables and dialog layouts). It checks every key against the format's
// table and hands what it reads to the theme engine and its layout evaluator. The first
// fault ends the parse with an error naming the file and line; the engine then refuses the
// theme. Sizes read are scaled by the GUI scale factor (positive values only, truncated).

#include "common/formats/xmlparser.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/str.h"
#include "graphics/font.h"
#include "graphics/vector_renderer/vector_renderer.h"

#include <cstdarg>

namespace GUI {

class ThemeEngine;

class ThemeParser : public Common::XMLParser {
public:
	explicit ThemeParser(ThemeEngine *parent);
	~ThemeParser() override;

	struct PaletteColor {
		uint8 r, g, b;
	};

	// Whether a key's "resolution" condition holds for the base size; the empty one does.
	bool resolutionCheck(const Common::String &resolution);

	// count comma-separated integers (or names of theme variables) into the int pointers.
	bool parseList(const Common::String &text, int count, ...);
	bool parseList(const char *text, int count, ...);

	static Graphics::TextAlign parseTextHAlign(const Common::String &val);
	static bool parseBoolean(const Common::String &val);

	// A step with the default values; the caller owns it.
	static Graphics::DrawStep *defaultDrawStep();
	// A copy of the defaults in force; the caller owns it.
	Graphics::DrawStep *newDrawStep();
	bool parseDrawStep(ParserNode *node, Graphics::DrawStep *step, bool functionSpecific);

protected:
	void defineLayout() override;
	bool onKeyRead(ParserNode *node) override { return runLayoutCallback(node); }
	bool onKeyClosed(ParserNode *node) override;
	void cleanup() override;

	bool handleKey_render_info(ParserNode *node);
	bool handleKey_palette(ParserNode *node) {
		(void)node;
		return true;
	}
	bool handleKey_color(ParserNode *node);
	bool handleKey_fonts(ParserNode *node) {
		(void)node;
		return true;
	}
	bool handleKey_font(ParserNode *node);
	bool handleKey_language(ParserNode *node);
	bool handleKey_text_color(ParserNode *node);
	bool handleKey_bitmaps(ParserNode *node) {
		(void)node;
		return true;
	}
	bool handleKey_bitmap(ParserNode *node);
	bool handleKey_cursor(ParserNode *node);
	bool handleKey_defaults(ParserNode *node);
	bool handleKey_drawdata(ParserNode *node);
	bool handleKey_drawstep(ParserNode *node);
	bool handleKey_text(ParserNode *node);

	bool handleKey_layout_info(ParserNode *node);
	bool handleKey_globals(ParserNode *node) {
		(void)node;
		return true;
	}
	bool handleKey_def(ParserNode *node);
	bool handleKey_widget(ParserNode *node);
	bool handleKey_dialog(ParserNode *node);
	bool handleKey_layout(ParserNode *node);
	bool handleKey_import(ParserNode *node);
	bool handleKey_space(ParserNode *node);

private:
	friend class ThemeEngine;

	typedef Common::HashMap<Common::String, PaletteColor, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo>
	    PaletteMap;

	bool vparseList(const char *text, int count, int **list);
	bool vparseList(const char *text, int count, va_list args);
	// The resolution condition of a key: false when the key is to be skipped (then its
	// ignore flag is set) or the condition could not be read (then the parse has failed).
	bool resolutionAllows(ParserNode *node);
	// A palette name, or three integers.
	bool parseColor(const Common::String &value, int &r, int &g, int &b);
	// Positive sizes multiplied by the scale factor, truncated toward zero.
	int scaled(int v) const { return v > 0 ? scaledEdge(v) : v; }
	// Any value multiplied by the scale factor, truncated, held within int.
	int scaledEdge(int v) const;
	// Size, position, padding and text alignment of a global widget, stored under prefix.
	bool parseCommonLayoutProps(ParserNode *node, const Common::String &prefix);
	// Reports the evaluator's refusal of the last building step, if any.
	bool layoutStepOk();

	static bool hasProperty(const ParserNode *node, const char *name);
	static Common::String property(const ParserNode *node, const char *name);
	// The property's value, or null when the node has none: one lookup for both questions.
	static const Common::String *findProperty(const ParserNode *node, const char *name);

	ThemeEngine *_theme;
	Graphics::DrawStep *_defaultStepGlobal;
	Graphics::DrawStep *_defaultStepLocal;
	int16 _baseWidth, _baseHeight;
	float _scaleFactor;
	PaletteMap _palette;
};

} // namespace GUI

#endif
