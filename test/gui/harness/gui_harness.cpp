// A test-only program: the real SDL backend and the GUI library, one dialog in the window.
//   gui-harness --dialog=message   a box with "OK" and "Cancel"; prints "result N"; after a
//                                  screen change its new layout and "reflowed"
//   gui-harness --dialog=gallery   buttons, a check box and a slider; prints each command
//   gui-harness --dialog=sheet --dump=FILE   every widget state over the whole overlay; writes
//                                  the overlay as drawn to FILE (PPM) before "ready"
//   gui-harness --dialog=launcher --dump=FILE   the launcher as the built-in layouts place it;
//                                  after a screen change its new layout and "reflowed"
//   gui-harness --dialog=options --dump=FILE    the global options over that launcher
//   gui-harness --dialog=fields    a pop-up of five entries and a text field; prints each
//                                  command, and "text T" when Return confirms the field
//   gui-harness --dialog=saveload --folder=DIR [--grid] [--size=WxH]   the load chooser over
//                                  the saves in DIR of the target "target" (slots 1 and 2,
//                                  written first by the framework's writer when DIR has none);
//                                  prints "lines N", "picture W H" for each thumbnail shown,
//                                  "page P/N", "result N" and which saves are left
//   gui-harness --dialog=optionsbase [--config=FILE] [--shader=PATH]   the shared options tabs
//                                  over the application domain, on the volume tab; prints the
//                                  music slider's rectangle and, once closed, "music_volume V"
//                                  and "shader S"; with --shader the path is chosen as the
//                                  shader browser would choose it
//   gui-harness --dialog=keymaps [--config=FILE]   the same on the keymap tab; prints every
//                                  row's mapping button, "bound TEXT" once the first row's
//                                  binding changed, and once closed the live binding of the
//                                  main-menu action and "answered main menu" when pressed
// Before it waits for input it prints "ready", the overlay's size and every button's and
// slider's overlay rectangle, so that a test can aim its clicks. With --dump=PATH it first
// writes the overlay as drawn (a binary PPM), for a test to hold the window's picture against.
#include "backends/keymapper/keymapper.h"
#include "backends/platform/sdl/posix/posix.h"
#include "base/commandLine.h"
#include "common/config-manager.h"
#include "common/events.h"
#include "common/fs.h"
#include "common/savefile.h"
#include "graphics/cursorman.h"
#include "gui/browser.h"
#include "gui/chooser.h"
#include "gui/dialog.h"
#include "gui/gui-manager.h"
#include "gui/message.h"
#include "gui/remap-widget.h"
#include "gui/saveload-dialog.h"
#include "gui/widget.h"
#include "gui/widgets/edittext.h"
#include "gui/widgets/list.h"
#include "gui/widgets/popup.h"
#include "gui/widgets/tab.h"
#include "test/engines/test_meta_engine.h"
#include "test/gui/sheet/layout_dialogs.h"
#include "test/gui/sheet/options_test_dialog.h"
#include "test/gui/sheet/widget_sheet.h"

#include "graphics/surface.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char *g_dumpPath = nullptr;

bool dumpOverlay(const char *path) {
	Graphics::Surface s;
	s.create(g_system->getOverlayWidth(), g_system->getOverlayHeight(), g_system->getOverlayFormat());
	g_system->grabOverlay(s);
	FILE *f = fopen(path, "wb");
	if (!f) {
		fprintf(stderr, "cannot write '%s'\n", path);
		s.free();
		return false;
	}
	fprintf(f, "P6\n%d %d\n255\n", s.w, s.h);
	for (int y = 0; y < s.h; ++y)
		for (int x = 0; x < s.w; ++x) {
			const byte *p = static_cast<const byte *>(s.getBasePtr(x, y));
			const uint32 c = s.format.bytesPerPixel == 2 ? *reinterpret_cast<const uint16 *>(p)
			                                             : *reinterpret_cast<const uint32 *>(p);
			uint8 rgb[3];
			s.format.colorToRGB(c, rgb[0], rgb[1], rgb[2]);
			fwrite(rgb, 1, 3, f);
		}
	s.free();
	return fclose(f) == 0;
}

void printRect(const char *what, int index, const GUI::Widget *w) {
	printf("%s %d %d %d %d %d\n", what, index, w->getAbsX(), w->getAbsY(), w->getWidth(), w->getHeight());
}

// The dialog's own widgets' rectangles and the GUI font's height.
void printWidgets(GUI::Dialog &dialog) {
	printf("font %d\n", g_gui.getFontHeight());
	int buttons = 0;
	for (GUI::Widget *w = dialog.getFirstWidget(); w; w = w->_next) {
		if (w->getType() == GUI::kButtonWidget)
			printRect("button", buttons++, w);
		else if (w->getType() == GUI::kSliderWidget)
			printRect("slider", 0, w);
		else if (w->getType() == GUI::kCheckboxWidget)
			printRect("checkbox", 0, w);
		else if (w->getType() == GUI::kPopUpWidget)
			printRect("popup", 0, w);
		else if (w->getType() == GUI::kEditTextWidget)
			printRect("edit", 0, w);
		else if (w->getType() == GUI::kListWidget)
			printRect("list", 0, w);
	}
}

// Prints the layout (after dumping the overlay when asked), then the word.
void announce(GUI::Dialog &dialog, const char *word) {
	if (g_dumpPath)
		dumpOverlay(g_dumpPath);
	printf("overlay %d %d\n", g_system->getOverlayWidth(), g_system->getOverlayHeight());
	printWidgets(dialog);
	printf("%s\n", word);
	fflush(stdout);
}

// Announces itself once it is laid out and on screen, and again in the frame after a screen
// change laid it out anew (the redraw comes after the reflow).
class AnnouncedMessage : public GUI::MessageDialog {
public:
	AnnouncedMessage()
	    : GUI::MessageDialog(Common::U32String("Is this the harness?"), Common::U32String("OK"),
	                         Common::U32String("Cancel")) {}
	void handleTickle() override {
		if (!_announced || _reflowed) {
			announce(*this, _announced ? "reflowed" : "ready");
			_announced = true;
			_reflowed = false;
		}
		GUI::MessageDialog::handleTickle();
	}
	void reflowLayout() override {
		GUI::MessageDialog::reflowLayout();
		_reflowed = _announced;
	}

private:
	bool _announced = false, _reflowed = false;
};

class Gallery : public GUI::Dialog {
public:
	Gallery() : GUI::Dialog(40, 40, 400, 300) {
		new GUI::ButtonWidget(this, 20, 20, 100, 24, Common::U32String("First"), Common::U32String(),
		                      GUI::fourCC("BTN1"));
		new GUI::ButtonWidget(this, 140, 20, 100, 24, Common::U32String("Second"),
		                      Common::U32String("The second button"), GUI::fourCC("BTN2"));
		new GUI::CheckboxWidget(this, 20, 70, 200, 20, Common::U32String("Check me"), Common::U32String(),
		                        GUI::fourCC("CHEK"));
		GUI::SliderWidget *s = new GUI::SliderWidget(this, 20, 120, 201, 20, Common::U32String(), GUI::fourCC("SLID"));
		s->setMinValue(0);
		s->setMaxValue(100);
		new GUI::ButtonWidget(this, 280, 250, 100, 24, Common::U32String("Close"), Common::U32String(), GUI::kCloseCmd);
	}
	void handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) override {
		printf("command %c%c%c%c %u\n", (char)(cmd >> 24), (char)(cmd >> 16), (char)(cmd >> 8), (char)cmd, data);
		fflush(stdout);
		GUI::Dialog::handleCommand(sender, cmd, data);
	}
	void handleTickle() override {
		if (!_announced) {
			_announced = true;
			announce(*this, "ready");
		}
		GUI::Dialog::handleTickle();
	}

private:
	bool _announced = false;
};

// A choice field and a text field, as the options dialogs use them.
class Fields : public GUI::Dialog {
public:
	Fields() : GUI::Dialog(40, 40, 400, 300) {
		GUI::PopUpWidget *choice =
		    new GUI::PopUpWidget(this, 20, 20, 200, 20, Common::U32String(), GUI::fourCC("CHOS"));
		for (uint32 i = 1; i <= 5; ++i)
			choice->appendEntry(Common::String::format("Entry %u", i), i);
		choice->setSelected(0);
		_field = new GUI::EditTextWidget(this, 20, 80, 300, 20, Common::U32String("x"), Common::U32String(), 0,
		                                 GUI::fourCC("DONE"));
	}
	void handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) override {
		printf("command %c%c%c%c %u\n", (char)(cmd >> 24), (char)(cmd >> 16), (char)(cmd >> 8), (char)cmd, data);
		if (cmd == GUI::fourCC("DONE"))
			printf("text %s\n", _field->getEditString().encode().c_str());
		fflush(stdout);
		GUI::Dialog::handleCommand(sender, cmd, data);
	}
	void handleTickle() override {
		if (!_announced) {
			_announced = true;
			printf("line %d\n", g_gui.getFontHeight() + 2);
			announce(*this, "ready");
		}
		GUI::Dialog::handleTickle();
	}

private:
	GUI::EditTextWidget *_field;
	bool _announced = false;
};

// A chooser of 200 rows that reports how far its list scrolled and where the selected row
// stands on screen.
class AnnouncedChooser : public GUI::ChooserDialog {
public:
	AnnouncedChooser() : GUI::ChooserDialog(Common::U32String("Pick a row")) {
		Common::U32StringArray rows;
		for (int i = 0; i < 200; ++i)
			rows.push_back(Common::U32String(Common::String::format("Row %03d", i)));
		setList(rows);
	}
	void handleTickle() override {
		GUI::ChooserDialog::handleTickle();
		if (!_announced) {
			_announced = true;
			printf("line %d\n", list()->getRowHeight());
			announce(*this, "ready");
		}
		const int scroll = (int)list()->getScrollPos();
		if (scroll != _scroll) {
			_scroll = scroll;
			printf("scroll %d\n", scroll);
			fflush(stdout);
		}
	}
	void handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) override {
		if (cmd == GUI::kListCmdSelectionChanged) {
			const GUI::ListWidget *l = list();
			int y = 0;
			while (y < l->getHeight() && l->findItem(0, y) != (int)data)
				++y;
			printf("selected %d %d\n", (int)data, l->getAbsY() + y + l->getRowHeight() / 2);
			fflush(stdout);
		}
		GUI::ChooserDialog::handleCommand(sender, cmd, data);
	}

private:
	bool _announced = false;
	int _scroll = 0;
};

// A file browser that reports, each time it lists a folder, the folder, then every row on
// screen (its index, the y of its middle and its text), then "listed"; and "help" and "help
// closed" around the help its Help button runs.
class AnnouncedBrowser : public GUI::BrowserDialog {
public:
	AnnouncedBrowser() : GUI::BrowserDialog(Common::U32String("Pick a file"), false) {}
	void handleTickle() override {
		GUI::BrowserDialog::handleTickle();
		if (!_announced) {
			_announced = true;
			if (GUI::Widget *up = findWidget("Browser.Up"))
				printRect("up", 0, up);
			if (GUI::Widget *help = findWidget("Browser.Help"))
				printRect("help", 0, help);
			announce(*this, "ready");
		}
		const Common::String folder = currentNode().getPath().toString('/');
		if (folder == _listed)
			return;
		_listed = folder;
		printf("folder %s\n", folder.c_str());
		const GUI::ListWidget *l = list();
		int shown = -1;
		for (int y = 0; y < l->getHeight(); ++y) {
			const int row = l->findItem(0, y);
			if (row < 0 || row == shown || row >= (int)l->getList().size())
				continue;
			shown = row;
			printf("row %d %d %s\n", row, l->getAbsY() + y + l->getRowHeight() / 2,
			       GUI::ListWidget::stripGUIformatting(l->getList()[row]).encode().c_str());
		}
		printf("listed\n");
		fflush(stdout);
	}
	void handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) override {
		const bool help = cmd == GUI::kBrowserHelpCmd;
		if (help) {
			printf("help\n");
			fflush(stdout);
		}
		GUI::BrowserDialog::handleCommand(sender, cmd, data);
		if (help) {
			printf("help closed\n");
			fflush(stdout);
		}
	}

private:
	bool _announced = false;
	Common::String _listed;
};

// The whole sheet as one widget, drawn in both layers by the dialog.
class SheetWidget : public GUI::Widget {
public:
	SheetWidget(GUI::GuiObject *boss, int w, int h) : GUI::Widget(boss, 0, 0, w, h) {}

protected:
	void drawWidget() override { TestSupport::drawWidgetSheet(*g_gui.theme(), Common::Rect(_x, _y, _x + _w, _y + _h)); }
};

// Once the first frame went to the window (the second tickle comes after it): the overlay to
// the dump, then what the test needs to know of it, then "ready".
void announceDrawn(int &tickles, const char *dump, GUI::Dialog &dialog) {
	// The pointer would be drawn into the window's picture.
	if (tickles == 0)
		CursorMan.showMouse(false);
	if (++tickles != 2)
		return;
	if (dump && !dumpOverlay(dump))
		printf("cannot write %s\n", dump);
	const Graphics::PixelFormat f = g_system->getOverlayFormat();
	printf("overlay %d %d\nbits %d %d %d\nbytes %d\nrenderer %s\n", g_system->getOverlayWidth(),
	       g_system->getOverlayHeight(), 8 - f.rLoss, 8 - f.gLoss, 8 - f.bLoss, f.bytesPerPixel,
	       g_gui.theme()->getGraphicsMode() == GUI::ThemeEngine::kGfxAntialias ? "antialias" : "normal");
	printWidgets(dialog);
	printf("ready\n");
	fflush(stdout);
}

// The sheet over the whole overlay.
class Sheet : public GUI::Dialog {
public:
	Sheet() : GUI::Dialog(0, 0, g_system->getOverlayWidth(), g_system->getOverlayHeight()) {
		new SheetWidget(this, _w, _h);
	}
};

// A dialog that announces itself once drawn, and again ("reflowed", the overlay dumped anew)
// in the frame after a screen change laid it out anew.
template<class D>
class Shown : public D {
public:
	explicit Shown(const char *dump) : _dump(dump) {}
	void handleTickle() override {
		announceDrawn(_tickles, _dump, *this);
		if (_reflowed) {
			_reflowed = false;
			announce(*this, "reflowed");
		}
		D::handleTickle();
	}
	void reflowLayout() override {
		D::reflowLayout();
		_reflowed = _tickles >= 2;
	}

private:
	const char *_dump;
	int _tickles = 0;
	bool _reflowed = false;
};

// The options dialog takes its place from the launcher's game list: the launcher opens it
// over itself, and closes once it is closed.
class LauncherUnderOptions : public TestSupport::LauncherLayoutDialog {
public:
	explicit LauncherUnderOptions(const char *dump) : _dump(dump) {}
	void handleTickle() override {
		if (!_opened) {
			_opened = true;
			Shown<TestSupport::GlobalOptionsLayoutDialog> options(_dump);
			printf("options %d\n", options.runModal());
			close();
			return;
		}
		TestSupport::LauncherLayoutDialog::handleTickle();
	}

private:
	const char *_dump;
	bool _opened = false;
};

// The framework's saves of "target", with a thumbnail of four coloured bands.
class HarnessMeta : public EngineTest::Meta {
public:
	bool createThumbnail(Graphics::Surface &thumb) override {
		thumb.create(160, 120, Graphics::PixelFormat::createFormatRGB565());
		const uint16 colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFE0};
		for (int band = 0; band < 4; ++band)
			thumb.fillRect(Common::Rect(0, band * 30, 160, band * 30 + 30), colours[band]);
		return true;
	}
};

void makeSaves(HarnessMeta &meta) {
	Common::SaveFileManager *saves = g_system->getSavefileManager();
	if (!saves->listSavefiles("target.s##").empty())
		return;
	for (int slot = 1; slot <= 2; ++slot) {
		Common::OutSaveFile *out = saves->openForSaving(meta.getSavegameFile(slot, "target"));
		if (!out)
			continue;
		out->writeString("state");
		meta.writeExtendedHeader(out, 60000 * slot, Common::String::format("Save %d", slot));
		delete out;
	}
}

// A chooser form that tells where its widgets are once drawn, and what it shows after that.
template<class Form>
class AnnouncedSaveLoad : public Form {
public:
	template<class... Args>
	explicit AnnouncedSaveLoad(Args... args) : Form(args...) {}
	void handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) override {
		// The question opens within this call: keys sent after the word reach it.
		if (cmd == GUI::fourCC("DEL ")) {
			printf("asking\n");
			fflush(stdout);
		}
		Form::handleCommand(sender, cmd, data);
	}
	void handleTickle() override {
		Form::handleTickle();
		if (++_tickles == 2) {
			if (g_dumpPath)
				dumpOverlay(g_dumpPath);
			printf("overlay %d %d\n", g_system->getOverlayWidth(), g_system->getOverlayHeight());
			printState(true);
			printf("ready\n");
		} else if (_tickles > 2) {
			printState(false);
		}
		fflush(stdout);
	}

private:
	void printState(bool layout);
	int _tickles = 0;
	std::string _last;
};

template<>
void AnnouncedSaveLoad<GUI::SaveLoadChooserSimple>::printState(bool layout) {
	if (layout) {
		printRect("list", 0, list());
		printf("line %d\n", list()->getRowHeight());
		printRect("button", 0, chooseButton());
		printRect("button", 1, deleteButton());
		printf("lines %d\n", list()->getVisibleCount());
		for (int line = 1; line <= 2; ++line) {
			int y = 0;
			while (y < list()->getHeight() && list()->findItem(0, y) != line)
				++y;
			printf("row %d %d\n", line, list()->getAbsY() + y + list()->getRowHeight() / 2);
		}
	}
	const GUI::SharedSurface &picture = thumbnailWidget()->getGfx();
	const std::string state = Common::String::format("selected %d\npicture %d %d\n", list()->getSelected(),
	                                                 picture ? picture->w : 0, picture ? picture->h : 0)
	                              .c_str();
	if (state != _last)
		printf("%s", state.c_str());
	_last = state;
}

template<>
void AnnouncedSaveLoad<GUI::SaveLoadChooserGrid>::printState(bool layout) {
	if (!layout)
		return;
	int pictures = 0;
	for (uint i = 0; i < slotButtons().size(); ++i) {
		const SlotButton &slot = slotButtons()[i];
		if (!slot.container->isVisible())
			continue;
		printRect("slot", i, slot.button);
		if (const GUI::SharedSurface &picture = slot.button->getGfx(0))
			printf("picture %d %d\n", picture->w, picture->h);
		++pictures;
	}
	printf("shown %d\npage %s\n", pictures, pageDisplay()->getLabel().encode().c_str());
}

template<class Form>
int runSaveLoad(Form &form, HarnessMeta &meta) {
	ConfMan.setActiveDomain("target");
	const int result = form.runForTarget("target", &meta);
	ConfMan.setActiveDomain("");
	return result;
}

// The shared tabs over the application domain, opened on the volume tab.
class AnnouncedOptions : public TestSupport::OptionsTestDialog {
public:
	explicit AnnouncedOptions(const char *shader)
	    : TestSupport::OptionsTestDialog(Common::ConfigManager::kApplicationDomain), _shader(shader) {}
	void open() override {
		TestSupport::OptionsTestDialog::open();
		if (_shader && _shaderPath)
			_shaderPath->setLabel(Common::Path(_shader));
		_tabWidget->setActiveTab(3);
	}
	void handleTickle() override {
		// Once the first frame went to the window.
		if (++_tickles == 2) {
			printRect("slider", 0, _musicVolumeSlider);
			announce(*this, "ready");
		}
		TestSupport::OptionsTestDialog::handleTickle();
	}

private:
	const char *_shader;
	int _tickles = 0;
};

// The options on their keymap tab over the real keymapper. Prints each row's mapping button
// as "mapping I X Y W H"; once the first row's binding changed and the window got the frame,
// dumps the overlay again (with --dump) and prints "bound TEXT".
class AnnouncedKeymaps : public TestSupport::OptionsTestDialog {
public:
	AnnouncedKeymaps() : TestSupport::OptionsTestDialog(Common::ConfigManager::kApplicationDomain) {}
	void open() override {
		TestSupport::OptionsTestDialog::open();
		if (keymapTabId() >= 0)
			_tabWidget->setActiveTab(keymapTabId());
	}
	void handleTickle() override {
		TestSupport::OptionsTestDialog::handleTickle();
		Common::RemapWidget *remap = remapWidget();
		if (!remap || remap->rows().empty())
			return;
		GUI::DropdownButtonWidget *first = remap->rows()[0].mappingButton;
		if (++_tickles == 2) {
			for (uint i = 0; i < remap->rows().size(); ++i)
				printRect("mapping", i, remap->rows()[i].mappingButton);
			_initial = first->getLabel();
			announce(*this, "ready");
			return;
		}
		if (_tickles < 2 || _boundAt < 0) {
			if (_tickles > 2 && _boundAt < 0 && first->getLabel() != _initial &&
			    first->getLabel() != Common::U32String("..."))
				_boundAt = _tickles;
			return;
		}
		if (_tickles == _boundAt + 2) {
			if (g_dumpPath)
				dumpOverlay(g_dumpPath);
			printf("bound %s\n", first->getLabel().encode().c_str());
			fflush(stdout);
		}
	}

private:
	int _tickles = 0;
	int _boundAt = -1;
	Common::U32String _initial;
};

// After the options closed: the registered global keymap's first action as the key mapper
// now has it, and whether a press of a key bound to it reaches the program as its event.
void reportLiveMainMenu() {
	Common::Keymapper *keymapper = g_system->getEventManager()->getKeymapper();
	Common::Keymap *global = keymapper ? keymapper->getKeymap("global") : nullptr;
	Common::Action *menu = global ? global->actionById("MENU") : nullptr;
	if (!menu)
		return;
	Common::String ids;
	for (const Common::HardwareInput &input : global->inputsOfAction(menu))
		ids += " " + input.id;
	printf("live MENU%s\nwaiting\n", ids.c_str());
	fflush(stdout);
	const uint32 until = g_system->getMillis() + 60000;
	while ((int32)(g_system->getMillis() - until) < 0) {
		Common::Event event;
		while (g_system->getEventManager()->pollEvent(event)) {
			if (event.type == Common::EVENT_MAINMENU) {
				printf("answered main menu\n");
				fflush(stdout);
				return;
			}
		}
		g_system->updateScreen();
		g_system->delayMillis(10);
	}
}

} // namespace

int main(int argc, char *argv[]) {
	const char *which = "message";
	const char *dump = nullptr, *gfxMode = nullptr, *folder = nullptr, *config = nullptr, *shader = nullptr;
	bool grid = false;
	int width = 640, height = 480;
	for (int i = 1; i < argc; ++i) {
		if (!strncmp(argv[i], "--dialog=", 9))
			which = argv[i] + 9;
		else if (!strncmp(argv[i], "--dump=", 7))
			dump = g_dumpPath = argv[i] + 7;
		else if (!strncmp(argv[i], "--gfx-mode=", 11))
			gfxMode = argv[i] + 11;
		else if (!strncmp(argv[i], "--folder=", 9))
			folder = argv[i] + 9;
		else if (!strcmp(argv[i], "--grid"))
			grid = true;
		else if (sscanf(argv[i], "--size=%dx%d", &width, &height) == 2)
			continue;
		else if (!strncmp(argv[i], "--config=", 9))
			config = argv[i] + 9;
		else if (!strncmp(argv[i], "--shader=", 9))
			shader = argv[i] + 9;
	}

	g_system = new OSystem_POSIX();
	g_system->init();
	Base::registerDefaults();
	if (config)
		ConfMan.loadConfigFile(Common::Path(config), Common::Path());
	if (gfxMode)
		ConfMan.set("gfx_mode", gfxMode);
	g_system->initBackend();
	g_system->beginGFXTransaction();
	g_system->initSize(width, height);
	g_system->endGFXTransaction();
	Common::EventManager *events = g_system->getEventManager();
	events->init();
	// As the program's start-up does: the hardware inputs and the global keymaps (the
	// graphics keys change the scale factor).
	if (Common::Keymapper *keymapper = events->getKeymapper()) {
		keymapper->registerHardwareInputSet(g_system->getHardwareInputSet(), nullptr);
		if (Common::Keymap *globalKeymap = events->getGlobalKeymap())
			keymapper->addGlobalKeymap(globalKeymap);
		Common::KeymapArray globalKeymaps = g_system->getGlobalKeymaps();
		for (uint i = 0; i < globalKeymaps.size(); ++i)
			keymapper->addGlobalKeymap(globalKeymaps[i]);
	}
	GUI::GuiManager::setWindowAvailable(true);

	int status = 0;
	if (!strcmp(which, "gallery")) {
		Gallery gallery;
		printf("result %d\n", gallery.runModal());
	} else if (!strcmp(which, "fields")) {
		Fields fields;
		printf("result %d\n", fields.runModal());
	} else if (!strcmp(which, "sheet")) {
		Shown<Sheet> sheet(dump);
		printf("result %d\n", sheet.runModal());
	} else if (!strcmp(which, "launcher")) {
		Shown<TestSupport::LauncherLayoutDialog> launcher(dump);
		printf("result %d\n", launcher.runModal());
	} else if (!strcmp(which, "options")) {
		LauncherUnderOptions launcher(dump);
		printf("result %d\n", launcher.runModal());
	} else if (!strcmp(which, "chooser")) {
		AnnouncedChooser chooser;
		printf("result %d\n", chooser.runModal());
	} else if (!strcmp(which, "browser")) {
		// The browser opens in the folder it was last in.
		if (folder)
			ConfMan.set("browser_lastpath", folder, Common::ConfigManager::kApplicationDomain);
		AnnouncedBrowser browser;
		const int result = browser.runModal();
		printf("chosen %s\nresult %d\n", browser.chosenNode().getPath().toString('/').c_str(), result);
	} else if (!strcmp(which, "saveload")) {
		if (folder)
			ConfMan.set("savepath", folder, Common::ConfigManager::kApplicationDomain);
		ConfMan.addGameDomain("target");
		HarnessMeta meta;
		makeSaves(meta);
		int result;
		if (grid) {
			AnnouncedSaveLoad<GUI::SaveLoadChooserGrid> form(Common::U32String("Restore game:"), false);
			ConfMan.set("gui_saveload_chooser", "grid", Common::ConfigManager::kApplicationDomain);
			result = runSaveLoad(form, meta);
		} else {
			// The list is no default: at this size the program would open the grid.
			ConfMan.set("gui_saveload_chooser", "list", Common::ConfigManager::kApplicationDomain);
			AnnouncedSaveLoad<GUI::SaveLoadChooserSimple> form(Common::U32String("Restore game:"),
			                                                   Common::U32String("Restore"), false);
			result = runSaveLoad(form, meta);
		}
		printf("result %d\n", result);
		for (const Common::String &name : g_system->getSavefileManager()->listSavefiles("target.s##"))
			printf("left %s\n", name.c_str());
	} else if (!strcmp(which, "optionsbase")) {
		AnnouncedOptions options(shader);
		printf("result %d\n", options.runModal());
		printf("music_volume %s\n", ConfMan.get("music_volume", Common::ConfigManager::kApplicationDomain).c_str());
		printf("shader %s\n", ConfMan.get("shader", Common::ConfigManager::kApplicationDomain).c_str());
	} else if (!strcmp(which, "keymaps")) {
		AnnouncedKeymaps options;
		printf("result %d\n", options.runModal());
		reportLiveMainMenu();
	} else if (!strcmp(which, "message")) {
		AnnouncedMessage box;
		printf("result %d\n", box.runModal());
	} else {
		fprintf(stderr, "unknown dialog '%s'\n", which);
		status = 2;
	}
	fflush(stdout);
	GUI::GuiManager::destroy();
	g_system->destroy();
	return status;
}
