/*
 * Writes pictures of the GUI's dialogs as BMP files, for each window size in a table and each
 * known language. dumpAllDialogs saves the language and window size, runs the loops and puts both
 * back; dumpDialogsForLanguage builds the dialogs one after another and shares one surface between
 * them. Each picture opens a dialog, redraws the GUI, grabs the overlay and closes the dialog
 * again, without a modal loop. Failures do not stop the run: they are added up and returned.
 */
#include "gui/dump-all-dialogs.h"

#include "common/config-manager.h"
#include "common/file.h"
#include "common/fs.h"
#include "common/language.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "graphics/surface.h"
#include "gui/about.h"
#include "gui/browser.h"
#include "gui/chooser.h"
#include "gui/gui-manager.h"
#include "gui/launcher.h"
#include "gui/massadd.h"
#include "gui/message.h"
#include "gui/options-global.h"
#include "gui/themebrowser.h"
#include "gui/widgets/tab.h"
#include "image/bmp.h"

#include <memory>

namespace GUI {

namespace {

const char *const kSnapshotsFolder = "snapshots";

Dialog *makeGlobalOptions(LauncherDialog *launcher) {
	return new GlobalOptionsDialog(launcher);
}

// A null factory leaves the options dialog out of the dump. Whatever the factory returns is owned
// and deleted by dumpDialogsForLanguage.
GlobalOptionsFactory g_globalOptionsFactory = &makeGlobalOptions;

struct WindowSize {
	int width, height;
};
// The entry with width 0 ends the table.
const WindowSize kWindowSizes[] = {{320, 200}, {320, 240}, {640, 400}, {640, 480}, {800, 600}, {0, 0}};

// A size never stored reads 0; one that does not parse reads 0 with the manager's warning.
int windowSetting(const Common::ConfigKey &key) {
	const char *domain = Common::ConfigManager::kApplicationDomain;
	return ConfMan.hasKey(key, domain) ? ConfMan.getInt(key, domain) : 0;
}

// The settings are stored even for a size of 0, but the screen changes only for a real one. If no
// size was saved before the dump, zeros are written back and the screen stays at the last size of
// the table, 800x600.
void setWindowSize(int width, int height) {
	ConfMan.setInt(Settings::kLastWindowWidth, width, Common::ConfigManager::kApplicationDomain);
	ConfMan.setInt(Settings::kLastWindowHeight, height, Common::ConfigManager::kApplicationDomain);
	// A size never stored is no screen to go back to.
	if (width <= 0 || height <= 0)
		return;
	g_system->beginGFXTransaction();
	g_system->initSize(width, height);
	g_system->endGFXTransaction();
	// The GUI lays itself out for the new overlay before the next picture.
	if (GuiManager::hasInstance())
		g_gui.checkScreenChange();
}

} // namespace

// Returns the factory it replaces, so that a caller can put it back later.
GlobalOptionsFactory setGlobalOptionsFactory(GlobalOptionsFactory factory) {
	GlobalOptionsFactory previous = g_globalOptionsFactory;
	g_globalOptionsFactory = factory;
	return previous;
}

bool writeSnapshot(const Graphics::Surface &surface, const Common::String &filename) {
	Common::DumpFile out;
	const Common::Path path = Common::Path(kSnapshotsFolder).join(filename);
	if (!out.open(path))
		return false;
	// Buffered data may fail only when it is flushed, so the picture counts as written only after
	// the flush and the error check.
	const bool written = Image::writeBMP(out, surface) && out.flush() && !out.err();
	out.close();
	if (written)
		warning("Dumped %s", filename.c_str());
	return written;
}

// Answers 0 or 1 rather than a bool so that callers can add up the failures. The surface is
// overwritten by each picture and must be created by the caller.
int snapshotDialog(Dialog *dialog, const Common::String &filename, Graphics::Surface &surface) {
	dialog->open();
	dialog->reflowLayout();
	g_gui.redrawFull();
	g_system->grabOverlay(surface);
	const bool written = writeSnapshot(surface, filename);
	dialog->close();
	return written ? 0 : 1;
}

// Takes one picture for each tab, numbered from 1: the first tab on a 640x400 overlay in language
// "de" goes to "GlobalOptionDialog-1-640x400-de.bmp". A dialog without a tab widget yields no
// picture and no failure.
int snapshotDialogTabs(Dialog *dialog, const Common::String &lang, const Common::String &baseName,
                       Graphics::Surface &surface) {
	int failed = 0;
	dialog->open();
	TabWidget *tabs = static_cast<TabWidget *>(Widget::findWidgetInChainByType(dialog->getFirstWidget(), kTabWidget));
	for (int t = 0; tabs && t < tabs->getTabCount(); ++t) {
		tabs->setActiveTab(t);
		failed += snapshotDialog(dialog,
		                         Common::String::format("%s-%d-%dx%d-%s.bmp", baseName.c_str(), t + 1,
		                                                g_system->getOverlayWidth(), g_system->getOverlayHeight(),
		                                                lang.c_str()),
		                         surface);
	}
	dialog->close();
	return failed;
}

int dumpDialogsForLanguage(const Common::String &message, const Common::String &lang) {
	// Set before any dialog is built, since their texts are translated as they are constructed.
	TransMan.setLanguage(lang);
	// The overlay's size, not the one asked for, sizes the surface and names the files, as in
	// "messageDialog-640x400-de.bmp".
	const int16 w = g_system->getOverlayWidth(), h = g_system->getOverlayHeight();
	Graphics::Surface surface;
	surface.create(w, h, g_system->getOverlayFormat());
	const Common::String suffix = Common::String::format("-%dx%d-%s.bmp", w, h, lang.c_str());

	int failed = 0;
	{
		// Each dialog lives in its own block, so it is destroyed before the next one is built.
		MessageDialog dialog{Common::U32String(message)};
		failed += snapshotDialog(&dialog, "messageDialog" + suffix, surface);
	}
	{
		AboutDialog dialog(false);
		failed += snapshotDialog(&dialog, "aboutDialog" + suffix, surface);
	}
	{
		ThemeBrowser dialog;
		failed += snapshotDialog(&dialog, "themeBrowser-" + suffix, surface);
	}
	{
		BrowserDialog dialog(_("Select directory with game data"), true);
		failed += snapshotDialog(&dialog, "browserDialog-" + suffix, surface);
	}
	{
		ChooserDialog dialog(_("Pick the game:"), "Browser");
		failed += snapshotDialog(&dialog, "chooserDialog-" + suffix, surface);
	}
	{
		MassAddDialog dialog(Common::FSNode("."));
		failed += snapshotDialog(&dialog, "massAddDialog-" + suffix, surface);
	}
	if (g_globalOptionsFactory) {
		// Only the options are photographed, not the launcher under them.
		LauncherSimple launcher("Launcher");
		// Declared after the launcher it was given, so it is destroyed first and its launcher
		// outlives it.
		std::unique_ptr<Dialog> options(g_globalOptionsFactory(&launcher));
		if (options)
			failed += snapshotDialogTabs(options.get(), lang, "GlobalOptionDialog", surface);
	}
	surface.free();
	return failed;
}

int dumpAllDialogs(const Common::String &message) {
	const char *app = Common::ConfigManager::kApplicationDomain;
	const Common::String lang = TransMan.currentLanguageCode();
	const int savedWidth = windowSetting(Settings::kLastWindowWidth);
	const int savedHeight = windowSetting(Settings::kLastWindowHeight);
	const Common::List<Common::String> languages = Common::getLanguageList();

	ConfMan.setBool(Settings::kDumperForceResize, true, app);
	Common::FSNode folder(kSnapshotsFolder);
	// Without the folder the run still goes on, and each picture that cannot be opened is counted
	// as failed.
	if (!folder.isDirectory() && !folder.createDirectory())
		warning("Could not create the folder '%s'", kSnapshotsFolder);

	int failed = 0;
	// No modal loop runs here, so the theme is enabled by hand around all the pictures.
	if (g_gui.theme())
		g_gui.theme()->enable();
	// Six single dialogs and one picture for each options tab are made per size and language: with
	// 2 languages and 4 tabs, 5 x 2 x (6 + 4) = 100 files.
	for (const WindowSize *size = kWindowSizes; size->width; ++size) {
		setWindowSize(size->width, size->height);
		for (const Common::String &code : languages)
			failed += dumpDialogsForLanguage(message, code);
	}
	if (g_gui.theme())
		g_gui.theme()->disable();

	TransMan.setLanguage(lang);
	setWindowSize(savedWidth, savedHeight);
	ConfMan.removeKey(Settings::kDumperForceResize, app);
	// Comes after the restored values and the removed key, so that the stored settings hold
	// neither the last test size nor the forced resize.
	ConfMan.flushToDisk();
	if (failed)
		warning("%d dialog pictures could not be written", failed);
	warning("ALL DIALOGS DUMPED");
	return failed;
}

} // namespace GUI
