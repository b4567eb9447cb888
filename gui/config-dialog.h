#ifndef GUI_CONFIG_DIALOG_H
#define GUI_CONFIG_DIALOG_H

// The options of a running game, opened from the global main menu: the engine's own options
// (when it can change them while running), volume and subtitles, the game's key maps, the
// platform's options, and the game's achievements and statistics. Everything is written to
// the game's domain on OK.

#include "gui/options.h"

namespace GUI {

class OptionsContainerWidget;

class ConfigDialog : public OptionsDialog {
public:
	ConfigDialog();

	void build() override;
	void apply() override;

	OptionsContainerWidget *engineOptions() const { return _engineOptions; }

private:
	OptionsContainerWidget *_engineOptions;
};

} // namespace GUI

#endif
