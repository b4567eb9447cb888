/*
 * Shows a target's extra engine options as check boxes and carries their states to and from the
 * configuration. _options and _checkboxes run in parallel: the constructor makes box i from option
 * i, and load, save and the command handler pair them by index. Between load and save, a leader's
 * command enables or disables the boxes of its group.
 */
#include "gui/options_widget.h"

#include "common/config-manager.h"
#include "common/translation.h"
#include "gui/theme-eval.h"

namespace GUI {

ExtraGuiOptionsWidget::ExtraGuiOptionsWidget(GuiObject *boss, const Common::String &name, const Common::String &domain,
                                             const ExtraGuiOptions &options)
    : OptionsContainerWidget(boss, name, "ExtraGuiOptionsDialog", domain), _options(options) {
	for (uint i = 0; i < _options.size(); ++i) {
		const ExtraGuiOption &o = _options[i];
		// Names count from 1, so option 0 gets customOption1Checkbox. defineLayout builds the same
		// names, so the two formats must change together.
		const Common::String id = Common::String::format("ExtraGuiOptionsDialog.customOption%uCheckbox", i + 1);
		_checkboxes.push_back(new CheckboxWidget(this, id, _(o.label ? o.label : ""), _(o.tooltip ? o.tooltip : ""),
		                                         o.groupLeaderId ? kGroupLeaderChangedCmd : 0));
	}
}

void ExtraGuiOptionsWidget::defineLayout(ThemeEval &eval, const Common::String &layoutName,
                                         const Common::String &overlayedLayout) const {
	eval.addDialog(layoutName, overlayedLayout, -1, -1, 0);
	eval.addLayout(ThemeLayout::kLayoutVertical).addPadding(0, 0, 0, 0);
	for (uint i = 0; i < _options.size(); ++i)
		eval.addWidget(Common::String::format("customOption%uCheckbox", i + 1), "Checkbox");
	eval.closeLayout().closeDialog();
}

void ExtraGuiOptionsWidget::load() {
	// Setting a state sends the box's command, so a leader at once sets its group.
	for (uint i = 0; i < _options.size() && i < _checkboxes.size(); ++i) {
		const ExtraGuiOption &o = _options[i];
		// What the game will read: the target's value, else the application's, else the default.
		const Common::String &app = Common::ConfigManager::kApplicationDomain;
		// With a default of true, no value in the target and false in the application domain, the
		// box loads as false.
		bool state = o.defaultState;
		if (ConfMan.hasKey(o.configKey, _domain))
			state = ConfMan.getBool(o.configKey, _domain);
		else if (ConfMan.hasKey(o.configKey, app))
			state = ConfMan.getBool(o.configKey, app);
		_checkboxes[i]->setState(state);
	}
}

bool ExtraGuiOptionsWidget::save() {
	for (uint i = 0; i < _options.size() && i < _checkboxes.size(); ++i) {
		// A ticked box that its leader disabled is stored as false, so the tick is gone at the
		// next load.
		CheckboxWidget *box = _checkboxes[i];
		ConfMan.setBool(_options[i].configKey, box->isEnabled() && box->getState(), _domain);
	}
	return true;
}

void ExtraGuiOptionsWidget::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	if (cmd != kGroupLeaderChangedCmd) {
		OptionsContainerWidget::handleCommand(sender, cmd, data);
		return;
	}
	for (uint i = 0; i < _options.size() && i < _checkboxes.size(); ++i) {
		if (_checkboxes[i] != sender)
			continue;
		const byte leader = _options[i].groupLeaderId;
		// Id 0 leads no group; without this test it would match the options whose groupId is 0.
		if (!leader)
			return;
		for (uint j = 0; j < _options.size() && j < _checkboxes.size(); ++j)
			if (_options[j].groupId == leader)
				_checkboxes[j]->setEnabled(data != 0);
		return;
	}
}

} // namespace GUI
