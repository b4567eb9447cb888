// The engine's main menu and its keyboard help dialog, paged with Previous and Next.

#include "common/translation.h"
#include "engines/quarn/dialogs/dialogs.h"
#include "engines/quarn/quarn.h"
#include "gui/gui-manager.h"
#include "gui/theme-eval.h"
#include "gui/widget.h"

namespace Quarn {

namespace {
const uint32 kHelpCmd = GUI::fourCC("HELP");
const uint32 kNextCmd = GUI::fourCC("NEXT");
const uint32 kPrevCmd = GUI::fourCC("PREV");
const uint32 kCloseCmd = GUI::fourCC("clos");
} // namespace

QuarnMenuDialog::QuarnMenuDialog(QuarnEngine *vm) : MainMenuDialog(vm), _engineHelpDialog(new HelpDialog(vm->_game)) {
	_helpButton->setVisible(true);
	_helpButton->setEnabled(true);
}

QuarnMenuDialog::~QuarnMenuDialog() {
	delete _engineHelpDialog;
}

void QuarnMenuDialog::handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) {
	if (cmd == kHelpCmd)
		_engineHelpDialog->runModal();
	else
		MainMenuDialog::handleCommand(sender, cmd, data);
}

HelpDialog::HelpDialog(const GameSettings &game)
    : QuarnDialog("QuarnHelp"), _game(game), _page(1), _numPages(getNumHelpPages(game.id)), _numLines(kHelpLines) {
	_title = new GUI::StaticTextWidget(this, "QuarnHelp.Title", Common::U32String());
	_prevButton = new GUI::ButtonWidget(this, "QuarnHelp.Prev", _("~P~revious"), Common::U32String(), kPrevCmd);
	_nextButton = new GUI::ButtonWidget(this, "QuarnHelp.Next", _("~N~ext"), Common::U32String(), kNextCmd);
	new GUI::ButtonWidget(this, "QuarnHelp.Close", _("~C~lose"), Common::U32String(), kCloseCmd);
	_prevButton->setEnabled(false);
	// A game of one page has nowhere to go.
	if (_numPages <= 1)
		_nextButton->setEnabled(false);

	GUI::ContainerWidget *area = new GUI::ContainerWidget(this, "QuarnHelp.HelpText");
	area->setBackgroundType(GUI::ThemeEngine::kWidgetBackgroundNo);
	for (int i = 0; i < kHelpLines; ++i) {
		_key[i] = new GUI::StaticTextWidget(this, 0, 0, 10, 10, Common::U32String(), Graphics::kTextAlignRight);
		_dsc[i] = new GUI::StaticTextWidget(this, 0, 0, 10, 10, Common::U32String(), Graphics::kTextAlignLeft);
	}
	_backgroundType = GUI::ThemeEngine::kDialogBackgroundDefault;
}

void HelpDialog::reflowLayout() {
	GUI::Dialog::reflowLayout();
	const int lineHeight = g_gui.getFontHeight();
	int16 x = 0, y = 0, w = 0, h = 0;
	GUI::ThemeEval *eval = g_gui.xmlEval();
	// Without a font or a place for the text no line is shown.
	if (lineHeight <= 0 || !eval || !eval->getWidgetData("QuarnHelp.HelpText", x, y, w, h))
		_numLines = 0;
	else
		_numLines = MIN(h / lineHeight, (int)kHelpLines);

	const int keyW = w / 5;
	const int dscW = w * 80 / 100;
	const int shift = _w / 2 - w / 2;
	const int keyX = x + shift;
	const int dscX = x + shift + w / 5 + 32;
	for (int i = 0; i < _numLines; ++i) {
		_key[i]->resize(keyX, y + i * lineHeight, keyW, lineHeight, false);
		_dsc[i]->resize(dscX, y + i * lineHeight, dscW, lineHeight, false);
	}
	displayKeyBindings();
}

void HelpDialog::displayKeyBindings() {
	Common::U32String title;
	Common::U32String keys[kHelpLines], descriptions[kHelpLines];
	getHelpPage(_game.id, _game.version, _game.platform, _page, title, keys, descriptions);
	_title->setLabel(title);
	for (int i = 0; i < _numLines; ++i) {
		_key[i]->setLabel(keys[i]);
		_dsc[i]->setLabel(descriptions[i]);
	}
}

void HelpDialog::handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) {
	if (cmd == kNextCmd) {
		++_page;
		if (_page >= _numPages)
			_nextButton->setEnabled(false);
		if (_page > 1)
			_prevButton->setEnabled(true);
	} else if (cmd == kPrevCmd) {
		--_page;
		if (_page <= _numPages)
			_nextButton->setEnabled(true);
		if (_page <= 1)
			_prevButton->setEnabled(false);
	} else {
		GUI::Dialog::handleCommand(sender, cmd, data);
		return;
	}
	displayKeyBindings();
	g_gui.scheduleTopDialogRedraw();
}

} // namespace Quarn
