/*
 * Turns a sequence of add and close calls into layout trees, one for each dialog, and later
 * answers geometry questions from them. _curLayout is the stack of open layouts: addDialog and
 * addLayout push, the close calls pop, and the other steps work on the innermost entry. The stack
 * only borrows its nodes; _layouts owns the trees and _refused owns nodes that found no place,
 * until reset deletes both. Queries split a name into dialog and widget, find the tree and pass
 * the question on, so reflowDialogLayout has to run before the positions mean anything.
 */
#include "gui/theme-eval.h"

#include "common/textconsole.h"
#include "common/tokenizer.h"

#include <cassert>

namespace GUI {

ThemeEval::ThemeEval() : _scaleFactor(1.0f) {
	buildBuiltinVars();
}

ThemeEval::~ThemeEval() {
	reset();
}

void ThemeEval::buildBuiltinVars() {
	_builtin["kThumbnailWidth"] = 160;
	_builtin["kThumbnailHeight"] = 100;
	_builtin["kThumbnailHeight2"] = 120;
}

int ThemeEval::getVar(const Common::String &name) {
	// The theme's own table is searched first, so a theme can override a built-in such as
	// kThumbnailWidth.
	VariablesMap::const_iterator it = _vars.find(name);
	if (it != _vars.end())
		return it->_value;
	it = _builtin.find(name);
	if (it != _builtin.end())
		return it->_value;
	error("CRITICAL: Missing variable: '%s'", name.c_str());
}

int ThemeEval::getVar(const Common::String &name, int defaultValue) {
	VariablesMap::const_iterator it = _vars.find(name);
	if (it != _vars.end())
		return it->_value;
	it = _builtin.find(name);
	if (it != _builtin.end())
		return it->_value;
	return defaultValue;
}

void ThemeEval::refuse(const Common::String &message) {
	// The first message stays until takeError clears it, so a later refusal cannot hide it.
	if (_error.empty())
		_error = message;
}

Common::String ThemeEval::takeError() {
	Common::String error = _error;
	_error.clear();
	return error;
}

void ThemeEval::attach(ThemeLayout *node) {
	assert(!_curLayout.empty());
	ThemeLayout *parent = _curLayout.back();
	if (parent->addChild(node))
		return;
	// A refused layout is still in use: addLayout pushes it on _curLayout and further nodes may
	// hang under it. It sits in no parent's child list, so reset deletes it from here exactly
	// once.
	_refused.push_back(node);
	refuse(Common::String::format("Dialog '%s' can hold only one layout", parent->getName()));
}

ThemeEval &ThemeEval::addDialog(const Common::String &name, const Common::String &overlays, int16 width, int16 height,
                                int inset) {
	ThemeLayoutMain *layout = new ThemeLayoutMain(name, overlays, width, height, inset);
	const Common::String key = "Dialog." + name;
	// For a dialog defined twice the later tree counts; the earlier one is deleted here, as the
	// map is its owner.
	LayoutsMap::iterator old = _layouts.find(key);
	if (old != _layouts.end())
		delete old->_value;
	_layouts[key] = layout;
	_curLayout.push_back(layout);
	return *this;
}

ThemeEval &ThemeEval::addLayout(ThemeLayout::LayoutType type, int spacing, ThemeLayout::ItemAlign itemAlign) {
	assert(!_curLayout.empty());
	if (spacing == -1) {
		// Asked before reading, since the one-argument getVar ends the program on a missing name;
		// here the gap becomes a refusal and a spacing of 0.
		if (hasVar("Globals.Layout.Spacing")) {
			spacing = getVar("Globals.Layout.Spacing");
		} else {
			refuse("Missing variable: 'Globals.Layout.Spacing'");
			spacing = 0;
		}
	}
	ThemeLayoutStacked *layout = new ThemeLayoutStacked(_curLayout.back(), type, spacing, itemAlign);
	layout->setPadding((int16)getVar("Globals.Padding.Left", 0), (int16)getVar("Globals.Padding.Right", 0),
	                   (int16)getVar("Globals.Padding.Top", 0), (int16)getVar("Globals.Padding.Bottom", 0));
	attach(layout);
	_curLayout.push_back(layout);
	return *this;
}

ThemeEval &ThemeEval::addWidget(const Common::String &name, const Common::String &type, int w, int h,
                                Graphics::TextAlign align, bool useRTL) {
	assert(!_curLayout.empty());
	int typeW = -1, typeH = -1, typeAlign = 0;
	if (!type.empty()) {
		typeW = getVar("Globals." + type + ".Width", -1);
		typeH = getVar("Globals." + type + ".Height", -1);
		typeAlign = getVar("Globals." + type + ".Align", 0);
	}
	// A size set for the type wins over the caller's: with Globals.Button.Width at 80, a w of 100
	// is ignored. If both are -1 the size stays automatic and is settled in the reflow.
	const int16 width = (int16)(typeW != -1 ? typeW : w);
	const int16 height = (int16)(typeH != -1 ? typeH : h);
	const Graphics::TextAlign alignment = typeAlign != 0 ? (Graphics::TextAlign)typeAlign : align;

	ThemeLayout *parent = _curLayout.back();
	ThemeLayout *widget;
	// The two special kinds do not get the caller's useRTL; their constructors read it from the
	// parent.
	if (type == "TabWidget")
		widget =
		    new ThemeLayoutTabWidget(parent, name, width, height, alignment, getVar("Globals.TabWidget.Tab.Height", 0));
	else if (type == "ScrollContainerWidget")
		widget = new ThemeLayoutScrollContainerWidget(parent, name, width, height, alignment,
		                                              getVar("Globals.Scrollbar.Width", 0));
	else
		widget = new ThemeLayoutWidget(parent, name, width, height, alignment, useRTL);
	attach(widget);
	return *this;
}

ThemeEval &ThemeEval::addSpace(int size) {
	assert(!_curLayout.empty());
	attach(new ThemeLayoutSpacing(_curLayout.back(), size));
	return *this;
}

ThemeEval &ThemeEval::addPadding(int16 left, int16 right, int16 top, int16 bottom) {
	assert(!_curLayout.empty());
	// The only value scaled here: callers hand sizes, spacings and variables already scaled.
	auto scale = [this](int16 v) { return v > 0 ? (int16)(int)((float)v * _scaleFactor) : v; };
	// Fractions are cut off: 5 at a scale of 1.5 becomes 7.
	_curLayout.back()->setPadding(scale(left), scale(right), scale(top), scale(bottom));
	return *this;
}

ThemeEval &ThemeEval::addImportedLayout(const Common::String &name) {
	assert(!_curLayout.empty());
	LayoutsMap::const_iterator it = _layouts.find(name);
	// An unknown name leaves the tree as it was and records no refusal.
	if (it == _layouts.end())
		return *this;
	if (!_curLayout.back()->importLayout(it->_value))
		refuse(Common::String::format("Dialog '%s' can hold only one layout", _curLayout.back()->getName()));
	return *this;
}

ThemeEval &ThemeEval::closeLayout() {
	// Pops whatever is innermost, the main layout included, so one call too many ends the dialog.
	if (!_curLayout.empty())
		_curLayout.pop_back();
	return *this;
}

ThemeEval &ThemeEval::closeDialog() {
	// Layouts a theme left open end with their dialog, so the next dialog starts clean.
	while (!_curLayout.empty()) {
		const bool isMain = _curLayout.back()->getLayoutType() == ThemeLayout::kLayoutMain;
		_curLayout.pop_back();
		if (isMain)
			break;
	}
	return *this;
}

void ThemeEval::splitName(const Common::String &name, Common::String &dialog, Common::String &widget) {
	Common::StringTokenizer tokenizer(name, ".");
	// For "Dialog.Launcher.GameList" the first token is only the prefix, so the next two are
	// taken; for "Launcher" the widget part comes out empty, which the tree reads as the dialog
	// itself.
	dialog = tokenizer.nextToken();
	if (name.hasPrefix("Dialog."))
		dialog = tokenizer.nextToken();
	widget = tokenizer.nextToken();
}

bool ThemeEval::hasDialog(const Common::String &name) const {
	Common::String dialog, widget;
	splitName(name, dialog, widget);
	return _layouts.contains("Dialog." + dialog);
}

ThemeLayout *ThemeEval::getDialogLayout(const Common::String &name) {
	LayoutsMap::const_iterator it = _layouts.find("Dialog." + name);
	return it == _layouts.end() ? nullptr : it->_value;
}

void ThemeEval::reflowDialogLayout(const Common::String &name, Widget *widgetChain) {
	// The name is looked up whole, without splitName, so it must come without "Dialog.".
	ThemeLayout *layout = getDialogLayout(name);
	if (!layout) {
		warning("No layout found for dialog '%s'", name.c_str());
		return;
	}
	layout->reflowLayout(widgetChain);
}

bool ThemeEval::getWidgetData(const Common::String &widget, int16 &x, int16 &y, int16 &w, int16 &h) {
	bool useRTL;
	return getWidgetData(widget, x, y, w, h, useRTL);
}

bool ThemeEval::getWidgetData(const Common::String &name, int16 &x, int16 &y, int16 &w, int16 &h, bool &useRTL) {
	Common::String dialog, widget;
	splitName(name, dialog, widget);
	ThemeLayout *layout = getDialogLayout(dialog);
	return layout ? layout->getWidgetData(widget, x, y, w, h, useRTL) : false;
}

Graphics::TextAlign ThemeEval::getWidgetTextHAlign(const Common::String &name) {
	Common::String dialog, widget;
	splitName(name, dialog, widget);
	ThemeLayout *layout = getDialogLayout(dialog);
	return layout ? layout->getWidgetTextHAlign(widget) : Graphics::kTextAlignInvalid;
}

void ThemeEval::reset() {
	_vars.clear();
	_curLayout.clear();
	// Deleting a main layout takes its whole tree along.
	for (LayoutsMap::iterator it = _layouts.begin(); it != _layouts.end(); ++it)
		delete it->_value;
	_layouts.clear();
	for (uint i = 0; i < _refused.size(); ++i)
		delete _refused[i];
	_refused.clear();
	_error.clear();
}

void ThemeEval::copyFrom(const ThemeEval &other) {
	// The stack of open layouts is not carried over, so other must have closed its dialogs.
	assert(other._curLayout.empty());
	reset();
	_vars = other._vars;
	_scaleFactor = other._scaleFactor;
	_error = other._error;
	// Trees are cloned, not shared, because both evaluators delete their own. Refused nodes stay
	// behind; only the message comes along.
	for (LayoutsMap::const_iterator it = other._layouts.begin(); it != other._layouts.end(); ++it)
		_layouts[it->_key] = it->_value->cloneTree();
}

} // namespace GUI
