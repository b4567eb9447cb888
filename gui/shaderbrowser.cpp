/*
 * Lets the user choose a shader preset from the shader packs or from the file system. Opening the
 * dialog loads the packs and fills the list with their presets, and the search field narrows that
 * list. The path label holds the choice: a selected row or a picked file is written into it, and
 * getPath reads it back after the run. Choosing sets the result to 1 before closing, so a caller
 * can tell a choice from a cancel.
 */
#include "gui/shaderbrowser.h"

#include "common/algorithm.h"
#include "common/config-keys.h"
#include "common/formats/pack-set.h"
#include "common/translation.h"
#include "gui/browser.h"
#include "gui/chooser.h"
#include "gui/gui-manager.h"
#include "gui/theme-eval.h"
#include "gui/widget.h"
#include "gui/widgets/edittext.h"
#include "gui/widgets/list.h"

#include <string.h>

namespace GUI {

static const char *const kPresetPattern = "*.glslp";

// Leaves chosen untouched and returns false when the browser ends without a choice, so the dialog
// behind it can simply stay open.
static bool browseForFile(Common::Path &chosen) {
	BrowserDialog browser(_("Select shader"), false);
	if (browser.runModal() <= 0)
		return false;
	chosen = browser.chosenNode().getPath();
	return true;
}

static ShaderBrowserDialog::FilePicker g_filePicker = browseForFile;

// Null brings the file browser back, so g_filePicker can be called without a test. The previous
// picker is returned for the caller to restore.
ShaderBrowserDialog::FilePicker ShaderBrowserDialog::setFilePicker(FilePicker picker) {
	FilePicker previous = g_filePicker;
	g_filePicker = picker ? picker : browseForFile;
	return previous;
}

// The three theme-dependent widgets start as null because reflowLayout, called at the end, decides
// by these pointers what to create and what to remove.
ShaderBrowserDialog::ShaderBrowserDialog(const Common::Path &currentPath)
    : Dialog("ShaderBrowser"), _searchPicture(nullptr), _searchLabel(nullptr), _searchClearButton(nullptr) {
	setBackground(ThemeEngine::kDialogBackgroundPlain);
	new StaticTextWidget(this, "ShaderBrowser.Headline",
	                     _("Choose shader from the list below (or pick a file instead)"));
	_fileNameWidget = new PathWidget(this, "ShaderBrowser.Filename", currentPath, Common::U32String());
	// The search picture or label and the clear button come with the theme, in reflowLayout.
	_searchWidget = new EditTextWidget(this, "ShaderBrowser.Search", Common::U32String(_search), Common::U32String(),
	                                   kShaderSearchCmd, kShaderSearchCmd);
	new ButtonWidget(this, "ShaderBrowser.BrowseFile", _("Pick file instead..."), _("Pick shader from file system"),
	                 kShaderPickFileCmd);
	_listWidget = new ListWidget(this, "ShaderBrowser.List");
	_listWidget->setNumberingMode(-1);
	_listWidget->setEditable(false);
	new ButtonWidget(this, "ShaderBrowser.Cancel", _("Cancel"), Common::U32String(), kCloseCmd);
	new ButtonWidget(this, "ShaderBrowser.Choose", _("Choose"), Common::U32String(), kChooseCmd);
	reflowLayout();
}

ShaderBrowserDialog::~ShaderBrowserDialog() {
	_shaderPacks.clear();
	// Widgets a reflow replaced go with the dialog even when no frame of its loop came.
	if (GuiManager::hasInstance())
		g_gui.emptyTrash(this);
}

// Swaps between the search picture and the search label as the theme's variable asks; one of the
// two exists afterwards. A replaced widget is first taken out of the dialog and then given to the
// GUI's trash with this dialog as its owner, and its pointer is cleared so that the next reflow
// can create it again. Without a theme evaluator the label is used.
void ShaderBrowserDialog::reflowLayout() {
	ThemeEval *eval = g_gui.xmlEval();
	const bool showPicture = eval && eval->getVar("Globals.ShowSearchPic") == 1;
	if (showPicture) {
		if (!_searchPicture) {
			_searchPicture = new GraphicsWidget(this, "ShaderBrowser.SearchPic", _("Search in game list"));
			_searchPicture->setGfxFromTheme("search.bmp");
		}
		if (_searchLabel) {
			removeWidget(_searchLabel);
			g_gui.addToTrash(_searchLabel, this);
			_searchLabel = nullptr;
		}
	} else {
		if (!_searchLabel)
			_searchLabel = new StaticTextWidget(this, "ShaderBrowser.SearchDesc", _("Search:"));
		if (_searchPicture) {
			removeWidget(_searchPicture);
			g_gui.addToTrash(_searchPicture, this);
			_searchPicture = nullptr;
		}
	}
	// Its look depends on the theme: made anew.
	if (_searchClearButton) {
		removeWidget(_searchClearButton);
		g_gui.addToTrash(_searchClearButton, this);
	}
	_searchClearButton = addClearButton(this, "ShaderBrowser.SearchClearButton", kShaderSearchClearCmd);
	Dialog::reflowLayout();
}

void ShaderBrowserDialog::open() {
	Dialog::open();
	// Reopening lists the packs once, not once more.
	_shaderPacks.clear();
	Common::generateZipSet(_shaderPacks, "shaders.dat", "shaders*.dat", Settings::kIconspath);
	updateListing();
}

// Byte-wise on the names the members report.
static bool memberNameLess(const Common::ArchiveMemberPtr &a, const Common::ArchiveMemberPtr &b) {
	return strcmp(a->getName().c_str(), b->getName().c_str()) < 0;
}

void ShaderBrowserDialog::updateListing() {
	Common::ArchiveMemberList all;
	_shaderPacks.listMembers(all);
	Common::Array<Common::ArchiveMemberPtr> presets;
	// The pattern is matched against the whole path inside the archive and without regard to case,
	// so presets in subdirectories are listed too. The sorting goes by the member's name, while
	// the row shows the path.
	for (const Common::ArchiveMemberPtr &m : all)
		if (m->getPathInArchive().toString('/').matchString(kPresetPattern, true))
			presets.push_back(m);
	Common::sort(presets.begin(), presets.end(), memberNameLess);
	Common::U32StringArray rows;
	for (const Common::ArchiveMemberPtr &m : presets)
		rows.push_back(ListWidget::escapeString(m->getPathInArchive().toString('/').decode()));
	_listWidget->setList(rows);
	_listWidget->scrollTo(0);
	g_gui.scheduleTopDialogRedraw();
}

Common::Path ShaderBrowserDialog::getPath() const {
	return _fileNameWidget->getLabel();
}

void ShaderBrowserDialog::finish() {
	Common::Path path = _fileNameWidget->getLabel();
	// A name without the preset extension gets it added: "crt/soft" becomes "crt/soft.glslp",
	// while "crt/soft.GLSLP" stays as it is because case is ignored. The label is updated before
	// closing since getPath reads from there.
	if (!path.baseName().matchString(kPresetPattern, true))
		path = path.append(".glslp");
	_fileNameWidget->setLabel(path);
	setResult(1);
	close();
}

void ShaderBrowserDialog::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	switch (cmd) {
		case kListCmdSelectionChanged: {
			const int selected = _listWidget->getSelected();
			// With no row selected the path chosen so far stays in the label.
			if (selected < 0 || selected >= (int)_listWidget->getList().size())
				break;
			_fileNameWidget->setLabel(Common::Path::fromString(_listWidget->getList()[selected].encode()));
			_fileNameWidget->markAsDirty();
			break;
		}
		case kChooseCmd:
			// An empty path leaves the dialog open.
			if (!_fileNameWidget->getLabel().empty())
				finish();
			break;
		case kListCmdActivated:
		case kListCmdDoubleClicked:
			finish();
			break;
		case kShaderPickFileCmd: {
			Common::Path chosen;
			// A picked file is taken exactly as the picker gave it and ends the dialog at once,
			// without the extension handling of finish().
			if (g_filePicker(chosen)) {
				_fileNameWidget->setLabel(chosen);
				setResult(1);
				close();
			}
			break;
		}
		case kShaderSearchCmd:
			_listWidget->setFilter(_searchWidget->getEditString());
			break;
		case kShaderSearchClearCmd:
			// Field and filter are emptied together so that the list cannot stay narrowed by a
			// text no longer shown.
			_searchWidget->setEditString(Common::U32String());
			_listWidget->setFilter(Common::U32String());
			break;
		default:
			Dialog::handleCommand(sender, cmd, data);
	}
}

} // namespace GUI
