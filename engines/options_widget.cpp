/*
 * Keeps one checkbox state per option, at the same index: the defaults at first, then what load
 * reads from the target's settings, until save writes them back.
 */
#include "engines/options_widget.h"

#include "common/config-manager.h"

namespace GUI {

ExtraGuiOptionsWidget::ExtraGuiOptionsWidget(GuiObject *boss, const Common::String &name, const Common::String &domain,
                                             const ExtraGuiOptions &options)
    : OptionsContainerWidget(boss, name, domain), _options(options) {
	_checked.resize(_options.size());
	for (uint i = 0; i < _options.size(); ++i)
		_checked[i] = _options[i].defaultState;
}

void ExtraGuiOptionsWidget::load() {
	for (uint i = 0; i < _options.size(); ++i) {
		// A key missing from the domain resets the box to its default, discarding an unsaved
		// change.
		if (ConfMan.hasKey(_options[i].configKey, _domain))
			_checked[i] = ConfMan.getBool(_options[i].configKey, _domain);
		else
			_checked[i] = _options[i].defaultState;
	}
}

bool ExtraGuiOptionsWidget::save() {
	// Defaults are written too, so later loads find every key.
	for (uint i = 0; i < _options.size(); ++i)
		ConfMan.setBool(_options[i].configKey, _checked[i], _domain);
	// True even when no state changed.
	return !_options.empty();
}

} // namespace GUI
