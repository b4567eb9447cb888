#ifndef ENGINES_OPTIONS_WIDGET_H
#define ENGINES_OPTIONS_WIDGET_H

// An engine's tab in the options dialogs: it loads its settings from the target and saves
// them back. Until the options dialogs host it, it draws nothing of its own.

#include "common/array.h"
#include "common/str.h"
#include "engines/metaengine.h"
#include "gui/widget.h"

namespace GUI {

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
