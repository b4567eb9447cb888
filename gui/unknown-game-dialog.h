#ifndef GUI_UNKNOWN_GAME_DIALOG_H
#define GUI_UNKNOWN_GAME_DIALOG_H

// The report of game files that match a known game only partly: the folder, the engine and
// game ids that matched and the files' checksums, with the request to send them in. The user
// may copy the report, open the project's web form with it, add the game anyway when that is
// allowed, or close.

#include "common/array.h"
#include "gui/dialog.h"

struct DetectedGame;

namespace GUI {

class ButtonWidget;
class ScrollContainerWidget;
class StaticTextWidget;

enum {
	kMaxReportLabels = 1000,   // lines shown; Copy and Report still carry all
	kMaxReportUrlLength = 8192 // bytes of the encoded address at most
};

class UnknownGameDialog : public Dialog {
public:
	// The caller keeps the game alive while the dialog runs.
	explicit UnknownGameDialog(const DetectedGame &game);
	~UnknownGameDialog() override;

	// 0 after "Add anyway", -1 after the close button or Escape. The report reaches the log
	// too; a run without a window shows nothing more and answers -1.
	int runModal() override;
	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	void reflowLayout() override;
	void handleMouseWheel(int x, int y, int direction) override;

	// The web form's address with the untranslated report, cut at a line end to the limit.
	Common::String generateBugtrackerURL() const;
	static Common::String encodeUrlString(const Common::String &text);

	const DetectedGame &game() const { return _game; }
	const Common::Array<StaticTextWidget *> &textLines() const { return _textLines; }

	// Answers runModal in the dialog's place (after the report is logged), as a user would;
	// null shows the dialog again. Returns the previous responder.
	typedef int (*Responder)(const UnknownGameDialog &dialog);
	static Responder setResponder(Responder responder);
	ScrollContainerWidget *textContainer() const { return _textContainer; }

private:
	void rebuildText();

	const DetectedGame &_game;
	ScrollContainerWidget *_textContainer;
	Common::Array<StaticTextWidget *> _textLines;
	ButtonWidget *_addButton;
	ButtonWidget *_closeButton;
	ButtonWidget *_copyToClipboardButton;
	ButtonWidget *_openBugTrackerUrlButton;
};

} // namespace GUI

#endif
