// A test-only program: the main routine on the real SDL backend with the table-driven add-on
// test engine, as the program is started with a target. Once the unknown-game dialog is up it
// prints the overlay's size and the rectangles of its buttons and text, then "ready"; once the
// chooser is up, the overlay's size and the rectangle of each shown row, then "chooser ready";
// so that a test on a virtual X server can aim at them. At exit it prints "[runs N]".
#include "backends/platform/sdl/posix/posix.h"
#include "base/main.h"
#include "base/plugins.h"
#include "gui/chooser.h"
#include "gui/dialog.h"
#include "gui/gui-manager.h"
#include "gui/unknown-game-dialog.h"
#include "gui/widget.h"
#include "gui/widgets/list.h"
#include "gui/widgets/scrollcontainer.h"
#include "support/ad_test_engine.h"
#include "test/base/addon_plugins.h"

#include <cstdio>

namespace {

void printRect(const char *what, const GUI::Widget *w) {
	if (w)
		printf("%s %d %d %d %d\n", what, w->getAbsX(), w->getAbsY(), w->getWidth(), w->getHeight());
}

// The system's clock, read by every GUI frame: the frame after the dialog opened announces it.
class AnnouncingClock : public GUI::GuiClock {
public:
	uint32 getMillis() override {
		if (!_announced && GUI::GuiManager::hasInstance() && g_gui.getStackSize() > 0) {
			if (GUI::ChooserDialog *c = dynamic_cast<GUI::ChooserDialog *>(g_gui.getTopDialog())) {
				_announced = true;
				printf("overlay %d %d\n", g_system->getOverlayWidth(), g_system->getOverlayHeight());
				const GUI::ListWidget *list = c->list();
				for (int row = 0; row < list->getVisibleCount(); ++row)
					for (int y = 0; y < list->getHeight(); ++y)
						if (list->findItem(0, y) == row) {
							printf("row %d %d %d %d %d\n", row, list->getAbsX(), list->getAbsY() + y,
							       list->getWidth() / 2, list->getRowHeight());
							break;
						}
				printf("chooser ready\n");
				fflush(stdout);
			}
			if (GUI::UnknownGameDialog *d = dynamic_cast<GUI::UnknownGameDialog *>(g_gui.getTopDialog())) {
				_announced = true;
				printf("overlay %d %d\n", g_system->getOverlayWidth(), g_system->getOverlayHeight());
				printRect("copy", d->findWidget("UnknownGameDialog.Copy"));
				printRect("report", d->findWidget("UnknownGameDialog.Report"));
				printRect("close", d->findWidget("UnknownGameDialog.Close"));
				printRect("text", d->textContainer());
				printf("ready\n");
				fflush(stdout);
			}
		}
		return g_system->getMillis();
	}
	void delayMillis(uint ms) override { g_system->delayMillis(ms); }

private:
	bool _announced = false;
};

} // namespace

int main(int argc, char *argv[]) {
	g_system = new OSystem_POSIX();
	g_system->init();
	AnnouncingClock clock;
	GUI::GuiManager::setClock(&clock);
	PluginMan.addPluginProvider(new TestSupport::AddOnPluginProvider());
	const int res = vantrel_main(argc, (const char *const *)argv);
	printf("[runs %d]\n", TestSupport::addOnScript().runs);
	fflush(stdout);
	GUI::GuiManager::setClock(nullptr);
	g_system->destroy();
	return res;
}
