#include "gui/main-menu.h"

#include "engines/engine.h"

namespace {

MainMenuDialog::Responder g_menuResponder = nullptr;

} // namespace

int MainMenuDialog::runModal() {
	const int slot = g_menuResponder && _engine ? g_menuResponder(*_engine) : -1;
	if (slot >= 0)
		_engine->setSaveSlotToLoad(slot);
	return 0;
}

MainMenuDialog::Responder MainMenuDialog::setResponder(Responder responder) {
	MainMenuDialog::Responder previous = g_menuResponder;
	g_menuResponder = responder;
	return previous;
}
