#ifndef ENGINES_OPTIONS_WIDGET_H
#define ENGINES_OPTIONS_WIDGET_H

// An engine's tab in the options dialogs. Until the GUI draws widgets, a tab is the model
// behind it: it loads its settings from the target and saves them back.

#include "common/array.h"
#include "common/str.h"
#include "engines/metaengine.h"

namespace GUI {

class GuiObject {
public:
	virtual ~GuiObject() {}
};

class OptionsContainerWidget : public GuiObject {
public:
	OptionsContainerWidget(GuiObject *boss, const Common::String &name, const Common::String &domain)
	    : _boss(boss), _name(name), _domain(domain) {}

	virtual void load() {}
	// False when nothing was written.
	virtual bool save() { return false; }

	GuiObject *boss() const { return _boss; }
	const Common::String &layoutName() const { return _name; }
	const Common::String &domain() const { return _domain; }

protected:
	GuiObject *_boss;
	Common::String _name;
	Common::String _domain;
};

// One checkbox per extra option, each a boolean setting of the target.
class ExtraGuiOptionsWidget : public OptionsContainerWidget {
public:
	ExtraGuiOptionsWidget(GuiObject *boss, const Common::String &name, const Common::String &domain,
	                      const ExtraGuiOptions &options);

	void load() override;
	bool save() override;

	const ExtraGuiOptions &options() const { return _options; }
	bool checked(uint i) const { return _checked[i]; }
	void setChecked(uint i, bool state) { _checked[i] = state; }

private:
	ExtraGuiOptions _options;
	Common::Array<bool> _checked;
};

} // namespace GUI

#endif
