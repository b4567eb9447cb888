#ifndef ENGINES_QUARN_DIALOGS_DIALOGS_H
#define ENGINES_QUARN_DIALOGS_DIALOGS_H

// The engine's own small dialogs on the GUI overlay, outside the games' own menus: one-line
// message boxes (pause, yes/no, text mode, IQ points), the transient value bar, the FM-Towns
// Loom proficiency choice and the engine's form of the main menu with its key help.
// Without a window they are not shown: each answers at once as if left alone.

#include "common/language.h"
#include "common/str.h"
#include "common/types.h"
#include "common/ustr.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/input/quit_keys.h"
#include "gui/debugger.h"
#include "gui/dialog.h"
#include "gui/main-menu.h"

namespace GUI {
class ButtonWidget;
class StaticTextWidget;
class ContainerWidget;
class ScrollBarWidget;
} // namespace GUI

namespace Quarn {

class QuarnEngine;
struct ResString;

// The engine's quit key asks to quit as the window's close does, which ends every dialog; true
// when it was that key.
bool quitOnQuitKey(const QuarnEngine *vm, const Common::KeyState &state);

// The engine's dialogs draw on the theme's special background.
class QuarnDialog : public GUI::Dialog {
public:
	QuarnDialog(int x, int y, int w, int h);
	explicit QuarnDialog(const Common::String &layoutName);
};

class HelpDialog;

// The main menu over a running game, with the engine's key help behind "Game Help".
class QuarnMenuDialog : public MainMenuDialog {
public:
	explicit QuarnMenuDialog(QuarnEngine *vm);
	~QuarnMenuDialog() override;
	void handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) override;
	void handleKeyDown(Common::KeyState state) override;
	HelpDialog *helpDialog() const { return _engineHelpDialog; }

private:
	HelpDialog *_engineHelpDialog;
};

// A one-line message box; a click closes it with 0, a key with the key's character.
class InfoDialog : public QuarnDialog {
public:
	InfoDialog(QuarnEngine *vm, const Common::U32String &message);
	// The message is the games' menu string of that number (0: none).
	InfoDialog(QuarnEngine *vm, int stringNumber);
	void setInfoText(const Common::U32String &message);
	const Common::U32String &message() const { return _message; }
	GUI::StaticTextWidget *textWidget() const { return _text; }
	int fontStyle() const { return _fontStyle; }

	int runModal() override;
	void reflowLayout() override;
	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void handleKeyDown(Common::KeyState state) override;

	// The built-in text of string index + 1 for the game's version and the language.
	const ResString &getStaticResString(Common::Language language, int index);
	// The menu string in the game's bytes, its own where it has one unless forceBuiltIn; empty
	// for string 0.
	Common::String getPlainEngineString(int stringNo, bool forceBuiltIn = false);
	// The finished text of a message dialog.
	Common::U32String lookUpGuiMessage(int stringNo);

protected:
	// Without a window: what the dialog answers when nobody touches it.
	virtual int answerUnseen() { return 0; }

	QuarnEngine *_vm;
	Common::U32String _message;
	GUI::StaticTextWidget *_text;
	int _fontStyle;
};

// Only the space bar closes it; Escape too, through the default keys.
class PauseDialog : public InfoDialog {
public:
	explicit PauseDialog(QuarnEngine *vm, int stringNumber = 4) : InfoDialog(vm, stringNumber) {}
	void handleKeyDown(Common::KeyState state) override;
};

// A yes or no question: 1 yes, 0 no (a click says no), -1 Escape.
class ConfirmDialog : public InfoDialog {
public:
	// A message that ends in a letter after its ")" names its yes key, which is not shown.
	ConfirmDialog(QuarnEngine *vm, int stringNumber);
	void handleKeyDown(Common::KeyState state) override;
	char confirmKey() const { return _confirmKey; }
	char rejectKey() const { return _rejectKey; }

private:
	char _confirmKey = 'y';
	char _rejectKey = 'n';
};

// The text mode switch: 0 speech only, 1 speech and subtitles, 2 subtitles only. Opening it
// already moves to the next mode; Ctrl+T moves on, and it closes 1500 ms after the last move.
class SubtitleSettingsDialog : public InfoDialog {
public:
	SubtitleSettingsDialog(QuarnEngine *vm, int mode);
	int mode() const { return _mode; }
	void open() override;
	void handleTickle() override;
	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void handleKeyDown(Common::KeyState state) override;

protected:
	int answerUnseen() override;

private:
	void cycleValue();

	int _mode;
	uint32 _closeTime;
};

// The IQ points of Indiana Jones and the Last Crusade; 'i' closes it.
class Indy3IQPointsDialog : public InfoDialog {
public:
	Indy3IQPointsDialog(QuarnEngine *vm, const char *text);
	void handleKeyDown(Common::KeyState state) override;
};

// A value and its bar while its two keys change it; it closes 1500 ms after the last step or
// at any other key, and the value is the result.
class ValueDisplayDialog : public GUI::Dialog {
public:
	// A value outside the range is brought into it.
	ValueDisplayDialog(const Common::U32String &caption, int minValue, int maxValue, int value, uint16 raiseKey,
	                   uint16 lowerKey);
	// One step for the raise or the lower key; false for any other key.
	bool handleKey(uint16 ascii);
	int getValue() const { return _value; }
	const Common::U32String &caption() const { return _caption; }
	int barWidth() const { return _barWidth; }
	// The filled part of the bar, in pixels.
	int filledWidth() const;

	int runModal() override;
	void reflowLayout() override;
	void open() override;
	void drawDialog(GUI::DrawLayer layer, bool resetClip = true) override;
	void handleTickle() override;
	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void handleKeyDown(Common::KeyState state) override;

private:
	Common::U32String _caption;
	int _min, _max;
	uint16 _raiseKey, _lowerKey;
	int _barWidth;
	int _value;
	uint32 _closeTime;
};

// The proficiency level of the FM-Towns Loom: 0 practice, 1 standard, 2 expert, -1 none.
class LoomTownsDifficultyDialog : public GUI::Dialog {
public:
	LoomTownsDifficultyDialog();
	int getSelectedDifficulty() const { return _difficulty; }
	int runModal() override;
	void handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) override;

private:
	int _difficulty;
};

// The engine's keyboard help: a title and up to 15 lines of key and description a page.
class HelpDialog : public QuarnDialog {
public:
	enum { kHelpLines = 15 };

	HelpDialog(const GameSettings &game, QuitKeys quit);
	// The quit keys can change with the interface setting while the menu lives.
	void setQuitKeys(QuitKeys quit) { _quit = quit; }
	void handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) override;
	void reflowLayout() override;
	void handleMouseWheel(int x, int y, int direction) override;

	int page() const { return _page; }
	int numPages() const { return _numPages; }
	int numLines() const { return _numLines; }
	// The most lines any page of the game fills.
	int mostLines() const { return _mostLines; }
	// The page line shown first, and the bar that moves it when the box is too low for a page.
	int firstLine() const { return _firstLine; }
	GUI::ScrollBarWidget *scrollBar() const { return _scrollBar; }
	GUI::ButtonWidget *prevButton() const { return _prevButton; }
	GUI::ButtonWidget *nextButton() const { return _nextButton; }
	GUI::StaticTextWidget *title() const { return _title; }
	GUI::StaticTextWidget *keyWidget(int i) const { return _key[i]; }
	GUI::StaticTextWidget *descriptionWidget(int i) const { return _dsc[i]; }

private:
	void displayKeyBindings();

	GameSettings _game;
	QuitKeys _quit;
	int _page;
	int _numPages;
	int _numLines;
	int _mostLines;
	int _firstLine;
	// Where the lines go: the key and description columns, the row's end, the first row's top
	// and the line height.
	struct Rows {
		int keyX, keyW, dscX, dscW, end, top, height;
	} _rows = {0, 0, 0, 0, 0, 0, 0};
	GUI::ScrollBarWidget *_scrollBar;
	GUI::ButtonWidget *_prevButton;
	GUI::ButtonWidget *_nextButton;
	GUI::StaticTextWidget *_title;
	GUI::StaticTextWidget *_key[kHelpLines];
	GUI::StaticTextWidget *_dsc[kHelpLines];
};

// The key help texts: a game's page count and one page's title and 15 lines (empty past the
// page's own); the quit line names the keys that quit it.
int getNumHelpPages(byte gameId);
void getHelpPage(byte gameId, byte version, Common::Platform platform, QuitKeys quit, int page,
                 Common::U32String &title, Common::U32String *keys, Common::U32String *descriptions);

} // namespace Quarn

#endif
