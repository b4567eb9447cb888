/*
 * Reads dialog layouts written in a compact text notation and turns each into one line of
 * canonical text, with sizes scaled, theme variables filled in and imports expanded.
 * readNotationFile() cuts the file into global definitions and dialogs but keeps each layout tree
 * as raw text. resolveNotation() hands that tree to a Resolver, which descends through nested
 * layouts and takes the scale and variables from the ThemeEval. Both report failure through the
 * error string, which callers have to check.
 */
#include "gui/support/layout_notation.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace TestSupport {

namespace {

// Splits at ", " outside brackets.
std::vector<std::string> splitTop(const std::string &text) {
	std::vector<std::string> parts;
	// Commas within brackets belong to a nested layout or its attributes: "a, V(b, c)" gives "a"
	// and "V(b, c)".
	int depth = 0;
	size_t start = 0;
	for (size_t i = 0; i < text.size(); ++i) {
		const char c = text[i];
		if (c == '(' || c == '[')
			++depth;
		else if (c == ')' || c == ']')
			--depth;
		else if (depth == 0 && text.compare(i, 2, ", ") == 0) {
			parts.push_back(text.substr(start, i - start));
			start = i + 2;
			++i;
		}
	}
	// The tail is added even when empty, so empty text gives one empty part.
	parts.push_back(text.substr(start));
	return parts;
}

// Two separators in a row give an empty word between them, while empty text gives no words.
std::vector<std::string> words(const std::string &text, char sep = ' ') {
	std::vector<std::string> out;
	std::stringstream in(text);
	std::string w;
	while (std::getline(in, w, sep))
		out.push_back(w);
	return out;
}

bool isNumber(const std::string &s) {
	return std::regex_match(s, std::regex("-?[0-9]+"));
}

// A failed step records its message and carries on with a placeholder value, so the output means
// nothing unless error is empty. The file and the ThemeEval are held by reference and must outlive
// the resolver.
class Resolver {
public:
	Resolver(const NotationFile &file, GUI::ThemeEval &eval) : _file(file), _eval(eval) {}

	std::string error;

	// A size value: "_" is -1, a number is scaled, a name is a theme variable.
	int size(const std::string &text) {
		if (text == "_")
			return -1;
		if (isNumber(text)) {
			const int v = std::stoi(text);
			// The product is cut to a whole number: 15 at scale 1.5 gives 22. Zero and negative
			// numbers pass unscaled.
			return v > 0 ? (int)((float)v * _eval.getScaleFactor()) : v;
		}
		std::string name = text == "LH"   ? "Line.Height"
		                   : text == "BH" ? "Button.Height"
		                   : text == "BW" ? "Button.Width"
		                                  : text;
		// Theme variables are used as the ThemeEval gives them, without scaling them again here.
		return var("Globals." + name, -9999);
	}

	int var(const std::string &name, int fallback) {
		// The value -9999 marks a missing variable. Passing it as the fallback makes the variable
		// required; another fallback makes it optional.
		const int v = _eval.getVar(name.c_str(), fallback);
		if (v == -9999)
			fail("no variable " + name);
		return v;
	}

	void fail(const std::string &message) {
		if (error.empty())
			error = message;
	}

	// The children of a stacked layout, resolved, joined by ", "; imports spread into them.
	std::string children(const std::string &kind, const std::string &inner) {
		std::string out;
		for (const std::string &child : splitTop(inner)) {
			std::string text;
			if (child.rfind("import Dialog.", 0) == 0)
				text = importInto(kind, child.substr(14));
			else
				text = node(child);
			// An imported dialog without a layout gives empty text, which would otherwise leave a
			// stray separator.
			if (text.empty())
				continue;
			out += (out.empty() ? "" : ", ") + text;
		}
		return out;
	}

	// Looks through the whole file, so a dialog may import one defined further down. When the
	// kinds match, the imported layout's own spacing, padding and alignment are dropped and the
	// importing layout's apply.
	std::string importInto(const std::string &kind, const std::string &name) {
		for (const NotationDialog &d : _file.dialogs) {
			if (d.name != name)
				continue;
			if (d.tree.empty())
				return "";
			std::smatch m;
			if (!std::regex_match(d.tree, m, kLayout)) {
				fail("bad import source " + name);
				return "";
			}
			// A top layout of the same kind gives its children, another kind comes whole without padding.
			if (m[1] == kind)
				return children(kind, m[3]);
			return layout(m[1], m[2], m[3], true);
		}
		fail("import of an unknown dialog " + name);
		return "";
	}

	std::string layout(const std::string &kind, const std::string &attrs, const std::string &inner, bool noPadding) {
		// Looked up even if an "sp" attribute replaces it, so a theme without this variable is an
		// error for every layout.
		int spacing = var("Globals.Layout.Spacing", -9999);
		std::string pad = "0,0,0,0", align = "start";
		if (!attrs.empty()) {
			// The brackets are cut off first. At scale 2, "[sp 4; center]" splits into "sp 4" and
			// " center" and comes out as "[sp 8; pad 0,0,0,0; center]"; the output order is fixed,
			// however the attributes were written.
			for (const std::string &a : words(attrs.substr(1, attrs.size() - 2), ';')) {
				const std::string attr = a[0] == ' ' ? a.substr(1) : a;
				if (attr.rfind("sp ", 0) == 0)
					spacing = size(attr.substr(3));
				else if (attr.rfind("pad ", 0) == 0) {
					std::string scaledPad;
					for (const std::string &v : words(attr.substr(4), ','))
						scaledPad += (scaledPad.empty() ? "" : ",") + std::to_string(size(v));
					pad = scaledPad;
				} else if (attr == "center" || attr == "end" || attr == "stretch")
					align = attr;
				else
					fail("bad layout attribute " + attr);
			}
		}
		// Applied after the attributes, so it also overrides an explicit "pad".
		if (noPadding)
			pad = "0,0,0,0";
		return kind + "[sp " + std::to_string(spacing) + "; pad " + pad + "; " + align + "](" + children(kind, inner) +
		       ")";
	}

	// Tries a layout, then a space, and takes what remains as a widget: its name with an optional
	// ":type", then size, alignment and rtl words in any order. At scale 2, "space 5" gives "S
	// 10", and "List center" gives "W List -1x-1 center rtl=yes".
	std::string node(const std::string &text) {
		std::smatch m;
		if (std::regex_match(text, m, kLayout))
			return layout(m[1], m[2], m[3], false);
		if (text == "space")
			return "S -1";
		if (text.rfind("space ", 0) == 0)
			return "S " + std::to_string(size(text.substr(6)));
		const std::vector<std::string> parts = words(text);
		std::string name = parts[0], type;
		const size_t colon = name.find(':');
		if (colon != std::string::npos) {
			type = name.substr(colon + 1);
			name = name.substr(0, colon);
		}
		int w = -1, h = -1;
		std::string align = "start", rtl = "yes";
		for (size_t i = 1; i < parts.size(); ++i) {
			const std::string &p = parts[i];
			// The separator takes two bytes, hence the step of 2 to the height. A plain letter x
			// is not recognised and ends as a bad widget word.
			const size_t times = p.find("\xc3\x97");
			if (times != std::string::npos) {
				w = size(p.substr(0, times));
				h = size(p.substr(times + 2));
			} else if (p == "start" || p == "center" || p == "end" || p == "left" || p == "right")
				align = p;
			else if (p == "rtl=no" || p == "rtl=yes")
				rtl = p.substr(4);
			else
				fail("bad widget word " + p + " in " + text);
		}
		if (!type.empty()) {
			// What the theme defines for the type wins over what the widget line says; -1 means
			// the theme has no value and the written one stays.
			const int typeW = var("Globals." + type + ".Width", -1), typeH = var("Globals." + type + ".Height", -1);
			static const char *const kAligns[] = {"invalid", "start", "left", "center", "end", "right"};
			// Indexes the table above, so 3 gives "center". Zero, the fallback, and values outside
			// 1 to 5 keep the written alignment.
			const int typeAlign = var("Globals." + type + ".Align", 0);
			w = typeW != -1 ? typeW : w;
			h = typeH != -1 ? typeH : h;
			if (typeAlign > 0 && typeAlign < 6)
				align = kAligns[typeAlign];
		}
		const std::string geometry = name + " " + std::to_string(w) + "x" + std::to_string(h) + " " + align;
		if (type == "TabWidget")
			return "T " + geometry;
		if (type == "ScrollContainerWidget")
			return "C " + geometry;
		return "W " + geometry + " rtl=" + rtl;
	}

private:
	// Groups: the kind, the optional attributes with their brackets, and everything up to the last
	// closing parenthesis, so nested layouts stay whole in the third.
	const std::regex kLayout{"([VH])(\\[[^\\]]*\\])?\\((.*)\\)"};
	const NotationFile &_file;
	GUI::ThemeEval &_eval;
};

} // namespace

// Sets error only on failure, so the caller passes it in empty. A bad line discards the dialogs
// read before it.
NotationFile readNotationFile(const std::string &path, std::string &error) {
	NotationFile file;
	std::ifstream in(path);
	if (!in) {
		error = "cannot read " + path;
		return file;
	}
	// Groups: name, overlaid area, head items with their leading ", ", and layout. Head items
	// cannot contain a full stop, since the first one ends the head.
	static const std::regex kDialog("(\\w+): overlays \"([^\"]*)\"((?:, [^.]*)?)\\. (.*)");
	std::string line;
	while (std::getline(in, line)) {
		if (line.empty() || line[0] == '#')
			continue;
		if (line.rfind("def ", 0) == 0 || line.rfind("widget ", 0) == 0) {
			// Kept as words and not applied here; the resolver takes its variables from the
			// ThemeEval alone.
			file.globals.push_back(words(line));
			continue;
		}
		std::smatch m;
		if (!std::regex_match(line, m, kDialog)) {
			error = "bad line: " + line;
			return NotationFile();
		}
		NotationDialog d;
		d.name = m[1];
		d.line = line;
		d.overlays = m[2];
		// Cuts the leading ", ". Without head items the single empty part passes through the loop
		// unnoticed.
		for (const std::string &item : splitTop(m[3].str().empty() ? "" : m[3].str().substr(2))) {
			if (item.rfind("inset ", 0) == 0)
				d.inset = std::stoi(item.substr(6));
			else if (item.rfind("size ", 0) == 0) {
				const size_t times = item.find("\xc3\x97");
				d.width = std::stoi(item.substr(5, times - 5));
				d.height = std::stoi(item.substr(times + 2));
			} else if (item.rfind("shading ", 0) == 0)
				d.shading = item.substr(8);
			else if (!item.empty()) {
				error = "bad head item " + item;
				return NotationFile();
			}
		}
		if (m[4] != "no layout")
			d.tree = m[4];
		file.dialogs.push_back(d);
	}
	return file;
}

std::string resolveNotation(const NotationDialog &dialog, const NotationFile &file, GUI::ThemeEval &eval,
                            std::string &error) {
	Resolver resolver(file, eval);
	// Same rule as Resolver::size(). The inset is printed unscaled: at scale 2, inset 8 with size
	// 100 by 50 gives "inset 8 size 200x100".
	auto scale = [&](int v) { return v > 0 ? (int)((float)v * eval.getScaleFactor()) : v; };
	std::string out = "dialog " + dialog.overlays + " inset " + std::to_string(dialog.inset) + " size " +
	                  std::to_string(scale(dialog.width)) + "x" + std::to_string(scale(dialog.height)) + " |";
	if (!dialog.tree.empty())
		out += " " + resolver.node(dialog.tree);
	error = resolver.error;
	return error.empty() ? out : "";
}

} // namespace TestSupport
