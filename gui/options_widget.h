#ifndef GUI_OPTIONS_WIDGET_H
#define GUI_OPTIONS_WIDGET_H

// The engine options tab of engines without a tab of their own: one check box per extra
// option, each a boolean setting of the target. An option may lead a group: its box enables
// or disables the boxes of that group, and a disabled box saves false.

#include "common/array.h"
#include "common/str.h"
#include "engines/metaengine.h"
#include "gui/widget.h"

namespace GUI {

class ThemeEval;

constexpr uint32 kGroupLeaderChangedCmd = fourCC("CGLC");

class ExtraGuiOptionsWidget : public OptionsContainerWidget {
public:
	ExtraGuiOptionsWidget(GuiObject *boss, const Common::String &name, const Common::String &domain,
	                      const ExtraGuiOptions &options);

	void load() override;
	bool save() override;
	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	void defineLayout(ThemeEval &eval, const Common::String &layoutName,
	                  const Common::String &overlayedLayout) const override;

	const ExtraGuiOptions &options() const { return _options; }
	CheckboxWidget *checkbox(uint i) const { return i < _checkboxes.size() ? _checkboxes[i] : nullptr; }
	bool checked(uint i) const { return i < _checkboxes.size() && _checkboxes[i]->getState(); }
	void setChecked(uint i, bool state) {
		if (i < _checkboxes.size())
			_checkboxes[i]->setState(state);
	}

private:
	ExtraGuiOptions _options;
	Common::Array<CheckboxWidget *> _checkboxes;
};

} // namespace GUI

#endif
