#ifndef ENGINES_QUARN_DIALOGS_OPTIONS_WIDGETS_H
#define ENGINES_QUARN_DIALOGS_OPTIONS_WIDGETS_H

// The adventure engine's tabs in the options dialogs. Until the GUI draws them, each is the
// model of its tab: which tab a target gets, and the checkboxes it holds.

#include "engines/options_widget.h"

namespace Quarn {

// Checkboxes for the target's extra options, with the enhancements control among them.
class QuarnGameOptionsWidget : public GUI::ExtraGuiOptionsWidget {
public:
	QuarnGameOptionsWidget(GUI::GuiObject *boss, const Common::String &name, const Common::String &domain,
	                       const ExtraGuiOptions &options)
	    : GUI::ExtraGuiOptionsWidget(boss, name, domain, options) {}
};

class LoomEgaGameOptionsWidget : public GUI::OptionsContainerWidget {
public:
	LoomEgaGameOptionsWidget(GUI::GuiObject *boss, const Common::String &name, const Common::String &domain)
	    : GUI::OptionsContainerWidget(boss, name, domain) {}
};

class LoomVgaGameOptionsWidget : public GUI::OptionsContainerWidget {
public:
	LoomVgaGameOptionsWidget(GUI::GuiObject *boss, const Common::String &name, const Common::String &domain)
	    : GUI::OptionsContainerWidget(boss, name, domain) {}
};

class MI1CdGameOptionsWidget : public GUI::OptionsContainerWidget {
public:
	MI1CdGameOptionsWidget(GUI::GuiObject *boss, const Common::String &name, const Common::String &domain)
	    : GUI::OptionsContainerWidget(boss, name, domain) {}
};

// The Macintosh releases' tab, which differs by game.
class MacGameOptionsWidget : public GUI::OptionsContainerWidget {
public:
	MacGameOptionsWidget(GUI::GuiObject *boss, const Common::String &name, const Common::String &domain, int gameId)
	    : GUI::OptionsContainerWidget(boss, name, domain), _gameId(gameId) {}
	int gameId() const { return _gameId; }

private:
	int _gameId;
};

} // namespace Quarn

#endif
