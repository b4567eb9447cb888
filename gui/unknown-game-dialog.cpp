/*
 * Builds a report from the detected game and sends it to several places: scrollable labels, the
 * log, the clipboard and a web address. The constructor creates only the buttons that the game and
 * the platform allow, and a null pointer for the copy or report button later leaves its hint out
 * of the text. rebuildText() makes the labels anew at construction and after each layout pass.
 * runModal() logs first, then lets a responder, the lack of a window or the real dialog decide the
 * answer, and handleCommand() serves the buttons.
 */
#include "gui/unknown-game-dialog.h"

#include "common/config-manager.h"
#include "common/system.h"
#include "common/translation.h"
#include "engines/game.h"
#include "gui/gui-manager.h"
#include "gui/widget.h"
#include "gui/widgets/scrollcontainer.h"

namespace GUI {

enum {
	kAddAnyway = fourCC("adda"),
	kClose = fourCC("clse"),
	kCopyToClipboard = fourCC("cpcl"),
	kOpenBugtrackerURL = fourCC("ourl")
};

// The project's web site when "website" is not set.
static const char *const kDefaultWebsite = "https://www.vantrel.org/";

UnknownGameDialog::UnknownGameDialog(const DetectedGame &game)
    : Dialog("UnknownGameDialog"), _game(game), _addButton(nullptr), _copyToClipboardButton(nullptr),
      _openBugTrackerUrlButton(nullptr) {
	if (_game.canBeAdded)
		_addButton = new ButtonWidget(this, "UnknownGameDialog.Add", _("Add anyway"), Common::U32String(), kAddAnyway);
	_closeButton = new ButtonWidget(this, "UnknownGameDialog.Close", _game.canBeAdded ? _("Cancel") : _("Close"),
	                                Common::U32String(), kClose);
	if (g_system->hasFeature(OSystem::kFeatureClipboardSupport))
		_copyToClipboardButton = new ButtonWidget(this, "UnknownGameDialog.Copy", _("Copy to clipboard"),
		                                          Common::U32String(), kCopyToClipboard);
	if (g_system->hasFeature(OSystem::kFeatureOpenUrl))
		_openBugTrackerUrlButton = new ButtonWidget(this, "UnknownGameDialog.Report", _("Report game"),
		                                            Common::U32String(), kOpenBugtrackerURL);
	_textContainer = new ScrollContainerWidget(this, "UnknownGameDialog.TextContainer", Common::String());
	_textContainer->setTarget(this);
	// Comes last because rebuildText() reads _textContainer and the two optional button pointers.
	rebuildText();
}

UnknownGameDialog::~UnknownGameDialog() {
	// The labels belong to the container, which goes with the dialog's widgets.
	_textLines.clear();
}

void UnknownGameDialog::reflowLayout() {
	// The base call goes first: it may change the container's width, to which the text is wrapped.
	Dialog::reflowLayout();
	rebuildText();
}

void UnknownGameDialog::rebuildText() {
	// Each label leaves the container before it is deleted, so the container is not left pointing
	// at a freed widget.
	for (StaticTextWidget *line : _textLines) {
		_textContainer->removeWidget(line);
		delete line;
	}
	_textLines.clear();

	Common::U32String report = generateUnknownGameReport(_game, true, true);
	if (_copyToClipboardButton) {
		report += Common::U32String("\n");
		report += _("Use the button below to copy the required game information into your clipboard.");
	}
	if (_openBugTrackerUrlButton) {
		report += Common::U32String("\n");
		report += _("You can also directly report your game to the Bug Tracker.");
	}

	ThemeEngine *theme = GuiManager::hasInstance() ? g_gui.theme() : nullptr;
	const Graphics::Font *font = theme ? theme->getFont(ThemeEngine::kFontStyleDefault) : nullptr;
	// Labels start at x 10, so 20 less leaves an equal right margin: a container 300 wide gives
	// labels from 10 to 290.
	const int width = _textContainer->_w - 20;
	// The old labels are already gone here, so the container is recalculated without them; a later
	// reflowLayout() can fill it.
	if (!font || width <= 0) {
		_textContainer->recalc();
		return;
	}
	Common::Array<Common::U32String> lines;
	font->wordWrapText(report, width, lines, 0, Graphics::kWrapOnNewlines);

	const int lineHeight = g_gui.getFontHeight() + 2;
	const int shown = MIN((int)lines.size(), (int)kMaxReportLabels);
	// Runs one step past the shown lines for the closing note: 1200 lines give labels 0 to 999 and
	// then "... 200 more lines", while 40 lines end at the break when i is 40.
	for (int i = 0; i <= shown; ++i) {
		Common::U32String text;
		if (i < shown)
			text = lines[i];
		else if ((int)lines.size() > shown)
			text = Common::U32String::format(_("... %d more lines"), (int)lines.size() - shown);
		else
			break;
		_textLines.push_back(new StaticTextWidget(_textContainer, 10, 8 + i * lineHeight, width, lineHeight, text,
		                                          Graphics::kTextAlignLeft, Common::U32String(),
		                                          ThemeEngine::kFontStyleDefault));
	}
	_textContainer->recalc();
}

namespace {
UnknownGameDialog::Responder g_responder = nullptr;
}

UnknownGameDialog::Responder UnknownGameDialog::setResponder(Responder responder) {
	Responder previous = g_responder;
	g_responder = responder;
	return previous;
}

int UnknownGameDialog::runModal() {
	Common::String line = generateUnknownGameReport(_game, true, true).encode();
	line += '\n';
	g_system->logMessage(LogMessageType::kInfo, line.c_str());
	if (g_responder) {
		setResult(g_responder(*this));
		return getResult();
	}
	if (!GuiManager::windowAvailable()) {
		setResult(-1);
		return -1;
	}
	return Dialog::runModal();
}

void UnknownGameDialog::handleMouseWheel(int x, int y, int direction) {
	_textContainer->handleMouseWheel(x, y, direction);
}

Common::String UnknownGameDialog::encodeUrlString(const Common::String &text) {
	return Common::percentEncode(text);
}

Common::String UnknownGameDialog::generateBugtrackerURL() const {
	Common::String site = ConfMan.get(Settings::kWebsite);
	if (site.empty())
		site = kDefaultWebsite;
	if (!site.hasSuffix("/"))
		site += "/";
	const Common::String head = site + "unknowngame?engine=" + encodeUrlString(_game.engineId) + "&description=";
	const Common::String report = generateUnknownGameReport(_game, false, false).encode();

	// Whole lines only, while the address stays within what browsers and servers take.
	Common::String url = head;
	uint start = 0;
	while (start < report.size()) {
		uint end = start;
		while (end < report.size() && report[end] != '\n')
			++end;
		// Takes the newline along, so even an empty line moves start forward; the last line may
		// have none.
		if (end < report.size())
			++end;
		const Common::String line = encodeUrlString(report.substr(start, end - start));
		// Counts encoded bytes: at 8000, a line of 192 still fits and one of 193 ends the report.
		// Stopping instead of skipping keeps the text an unbroken beginning of the report.
		if (url.size() + line.size() > (uint)kMaxReportUrlLength)
			break;
		url += line;
		start = end;
	}
	return url;
}

void UnknownGameDialog::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	switch (cmd) {
		case kClose:
			setResult(-1);
			close();
			break;
		case kAddAnyway:
			// Sets no result, unlike kClose, so the answer is the one the dialog already holds.
			close();
			break;
		case kCopyToClipboard: {
			// Uses the same flags as the web address, not those of the text on screen, so both
			// ways of sending carry the same report.
			const Common::U32String report = generateUnknownGameReport(_game, false, false);
			if (g_system->setTextInClipboard(report))
				g_system->displayMessageOnOSD(
				    _("All necessary information about your game has been copied into the clipboard"));
			else
				g_system->displayMessageOnOSD(_("Copying the game information to the clipboard has failed!"));
			break;
		}
		case kOpenBugtrackerURL:
			g_system->openUrl(generateBugtrackerURL());
			break;
		default:
			Dialog::handleCommand(sender, cmd, data);
			break;
	}
}

} // namespace GUI
