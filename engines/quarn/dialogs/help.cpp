// The engine's main menu and its keyboard help dialog, paged with Previous and Next.

#include "common/translation.h"
#include "engines/quarn/dialogs/dialogs.h"
#include "engines/quarn/quarn.h"
#include "gui/gui-manager.h"
#include "gui/theme-eval.h"
#include "gui/widget.h"
#include "gui/widgets/scrollbar.h"

namespace Quarn {

namespace {
const uint32 kHelpCmd = GUI::fourCC("HELP");
const uint32 kNextCmd = GUI::fourCC("NEXT");
const uint32 kPrevCmd = GUI::fourCC("PREV");
const uint32 kCloseCmd = GUI::fourCC("clos");
} // namespace

QuarnMenuDialog::QuarnMenuDialog(QuarnEngine *vm)
    : MainMenuDialog(vm), _engineHelpDialog(new HelpDialog(vm->_game, quitKeys(*vm))) {
	_helpButton->setVisible(true);
	_helpButton->setEnabled(true);
}

QuarnMenuDialog::~QuarnMenuDialog() {
	delete _engineHelpDialog;
}

void QuarnMenuDialog::handleKeyDown(Common::KeyState state) {
	if (!quitOnQuitKey(static_cast<QuarnEngine *>(_engine), state))
		MainMenuDialog::handleKeyDown(state);
}

void QuarnMenuDialog::handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) {
	if (cmd == kHelpCmd) {
		_engineHelpDialog->setQuitKeys(quitKeys(*static_cast<QuarnEngine *>(_engine)));
		_engineHelpDialog->runModal();
	} else {
		MainMenuDialog::handleCommand(sender, cmd, data);
	}
}

HelpDialog::HelpDialog(const GameSettings &game, QuitKeys quit)
    : QuarnDialog("QuarnHelp"), _game(game), _quit(quit), _page(1), _numPages(getNumHelpPages(game.id)),
      _numLines(kHelpLines), _mostLines(0), _firstLine(0) {
	for (int page = 1; page <= _numPages; ++page) {
		Common::U32String title, keys[kHelpLines], descriptions[kHelpLines];
		getHelpPage(_game.id, _game.version, _game.platform, _quit, page, title, keys, descriptions);
		for (int i = _mostLines; i < kHelpLines; ++i)
			if (!keys[i].empty() || !descriptions[i].empty())
				_mostLines = i + 1;
	}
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
	_scrollBar = new GUI::ScrollBarWidget(this, 0, 0, 10, 10);
	_scrollBar->setTarget(this);
	_scrollBar->setVisible(false);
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

	// A box too low for the fullest page scrolls its lines: none of a page is left unseen.
	const bool scrolls = _numLines > 0 && _numLines < _mostLines;
	const int barW = scrolls ? MAX(1, (int)(eval ? eval->getVar("Globals.Scrollbar.Width", 9) : 9)) : 0;
	// The widest key and description of the game's pages.
	int widestKey = 0, widestDsc = 0;
	for (int page = 1; page <= _numPages; ++page) {
		Common::U32String title, keys[kHelpLines], descriptions[kHelpLines];
		getHelpPage(_game.id, _game.version, _game.platform, _quit, page, title, keys, descriptions);
		for (int i = 0; i < kHelpLines; ++i) {
			widestKey = MAX(widestKey, g_gui.getStringWidth(keys[i]));
			widestDsc = MAX(widestDsc, g_gui.getStringWidth(descriptions[i]));
		}
	}
	const int shift = _w / 2 - w / 2;
	const int keyX = x + shift;
	const int end = x + shift + w - barW;
	// A key wider than the fifth of the box widens its column, and a description that would
	// run past the box moves closer to its key: every text is seen whole where it fits at all.
	const int keyW = MAX(w / 5, MIN(widestKey, w / 2));
	int dscX = x + shift + keyW + 32;
	if (dscX + widestDsc > end)
		dscX = MAX(keyX + keyW + 8, end - widestDsc);
	_rows = Rows{keyX, keyW, dscX, MIN(w * 80 / 100, end - dscX), end, y, lineHeight};
	for (int i = 0; i < kHelpLines; ++i) {
		// A line the box has no room for is not drawn where the layout left it.
		_key[i]->setVisible(i < _numLines);
		_dsc[i]->setVisible(i < _numLines);
		if (i < _numLines)
			_key[i]->resize(keyX, y + i * lineHeight, keyW, lineHeight, false);
	}
	_scrollBar->setVisible(scrolls);
	if (scrolls)
		_scrollBar->resize(x + shift + w - barW, y, barW, _numLines * lineHeight, false);
	displayKeyBindings();
}

void HelpDialog::displayKeyBindings() {
	Common::U32String title;
	Common::U32String keys[kHelpLines], descriptions[kHelpLines];
	getHelpPage(_game.id, _game.version, _game.platform, _quit, _page, title, keys, descriptions);
	_title->setLabel(title);
	int pageLines = 0;
	for (int i = 0; i < kHelpLines; ++i)
		if (!keys[i].empty() || !descriptions[i].empty())
			pageLines = i + 1;
	_firstLine = CLIP(_firstLine, 0, MAX(0, pageLines - _numLines));
	for (int i = 0; i < _numLines; ++i) {
		const int line = _firstLine + i;
		const Common::U32String key = line < kHelpLines ? keys[line] : Common::U32String();
		const Common::U32String dsc = line < kHelpLines ? descriptions[line] : Common::U32String();
		_key[i]->setLabel(key);
		_dsc[i]->setLabel(dsc);
		// A note without a key that is too long for its column takes the whole row.
		const int top = _rows.top + i * _rows.height;
		if (key.empty() && g_gui.getStringWidth(dsc) > _rows.dscW)
			_dsc[i]->resize(_rows.keyX, top, _rows.end - _rows.keyX, _rows.height, false);
		else
			_dsc[i]->resize(_rows.dscX, top, _rows.dscW, _rows.height, false);
	}
	_scrollBar->_numEntries = pageLines;
	_scrollBar->_entriesPerPage = MAX(1, _numLines);
	_scrollBar->_currentPos = _firstLine;
	_scrollBar->recalc();
}

void HelpDialog::handleMouseWheel(int x, int y, int direction) {
	if (_scrollBar->isVisible())
		_scrollBar->handleMouseWheel(x, y, direction);
	else
		GUI::Dialog::handleMouseWheel(x, y, direction);
}

void HelpDialog::handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) {
	if (cmd == GUI::kSetPositionCmd) {
		if (_firstLine != (int)data) {
			_firstLine = (int)data;
			displayKeyBindings();
			g_gui.scheduleTopDialogRedraw();
		}
		return;
	}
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
	_firstLine = 0;
	displayKeyBindings();
	g_gui.scheduleTopDialogRedraw();
}

} // namespace Quarn
