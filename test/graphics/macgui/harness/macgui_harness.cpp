// A test-only program: the real SDL backend and the Mac window toolkit on an 8-bit 640 x 480
// screen with the program's "macgui.dat".
//   macgui-harness --window=X,Y,W,H,TITLE ...   one framed window each (StandardClose, closeable,
//                                               resizable), the last one in front
//   --editable                                  the front window takes typing (the I-beam)
//   --copy=TEXT                                 puts TEXT on the clipboard through the manager
//   --dump=PATH                                 writes the first frame as drawn (a binary PPM)
// It prints "ready" after the first frame, then one line for each change: "active ID",
// "window ID X Y W H" after a drag or a resize, "closed ID", "cursor TYPE", and for the key P
// "paste TEXT" with the clipboard's text. It ends on the window's close (a quit event).
#include "backends/platform/sdl/posix/posix.h"
#include "base/commandLine.h"
#include "common/config-manager.h"
#include "common/events.h"
#include "common/fs.h"
#include "common/searchman.h"
#include "graphics/macgui/window.h"
#include "graphics/macgui/window_manager.h"
#include "graphics/managed_surface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Graphics::MacGUIConstants;

namespace {

bool dump(Graphics::MacWindowManager &wm, const Graphics::ManagedSurface &screen, const char *path) {
	FILE *f = fopen(path, "wb");
	if (!f) {
		fprintf(stderr, "cannot write '%s'\n", path);
		return false;
	}
	fprintf(f, "P6\n%d %d\n255\n", screen.w, screen.h);
	for (int y = 0; y < screen.h; ++y)
		for (int x = 0; x < screen.w; ++x) {
			byte rgb[3];
			wm.decomposeColor(screen.getPixel(x, y), rgb[0], rgb[1], rgb[2]);
			fwrite(rgb, 1, 3, f);
		}
	return fclose(f) == 0;
}

bool report(WindowClick click, Common::Event &, void *data) {
	Graphics::MacWindow *w = (Graphics::MacWindow *)data;
	if (click == kBorderDragged || click == kBorderResized) {
		const Common::Rect &r = w->getDimensions();
		printf("window %d %d %d %d %d\n", w->getId(), r.left, r.top, r.width(), r.height());
		fflush(stdout);
	}
	return false;
}

} // namespace

int main(int argc, char *argv[]) {
	const char *dumpPath = nullptr;
	const char *copy = nullptr;
	bool editable = false;
	struct Spec {
		int x, y, w, h;
		std::string title;
	};
	std::vector<Spec> specs;
	for (int i = 1; i < argc; ++i) {
		if (!strncmp(argv[i], "--dump=", 7)) {
			dumpPath = argv[i] + 7;
		} else if (!strncmp(argv[i], "--copy=", 7)) {
			copy = argv[i] + 7;
		} else if (!strcmp(argv[i], "--editable")) {
			editable = true;
		} else if (!strncmp(argv[i], "--window=", 9)) {
			Spec s;
			char title[64] = "";
			if (sscanf(argv[i] + 9, "%d,%d,%d,%d,%63[^\n]", &s.x, &s.y, &s.w, &s.h, title) < 4) {
				fprintf(stderr, "bad window '%s'\n", argv[i] + 9);
				return 2;
			}
			s.title = title;
			specs.push_back(s);
		}
	}

	g_system = new OSystem_POSIX();
	g_system->init();
	Base::registerDefaults();
	g_system->initBackend();
	g_system->beginGFXTransaction();
	const Graphics::PixelFormat clut8 = Graphics::PixelFormat::createFormatCLUT8();
	g_system->initSize(640, 480, &clut8);
	g_system->endGFXTransaction();
	Common::EventManager *events = g_system->getEventManager();
	events->init();
	// The toolkit's bundle comes from the source tree's dists folder.
	SearchMan.addDirectory("dists", Common::FSNode(Common::Path(MACGUI_DISTS)));

	int status = 0;
	{
		Graphics::ManagedSurface screen(640, 480, clut8);
		Graphics::MacWindowManager wm(0, nullptr, Common::kLangUnknown, &clut8);
		wm.setScreen(&screen);
		std::vector<Graphics::MacWindow *> windows;
		for (size_t i = 0; i < specs.size(); i++) {
			Graphics::MacWindow *w = wm.addWindow(false, true, editable && i + 1 == specs.size());
			w->setBorderType(0);
			w->setCloseable(true);
			w->setCallback(report, w);
			w->setTitle(specs[i].title.c_str());
			w->setDimensions(Common::Rect(specs[i].x, specs[i].y, specs[i].x + specs[i].w, specs[i].y + specs[i].h));
			w->getSurface()->clear(wm._colorWhite);
			windows.push_back(w);
		}
		if (copy)
			wm.setTextInClipboard(Common::U32String(copy));
		wm.draw();
		g_system->updateScreen();
		if (dumpPath && !dump(wm, screen, dumpPath))
			status = 1;
		printf("ready\n");
		fflush(stdout);

		int active = wm.getActiveWindow();
		int cursor = wm.getCursorType();
		// A closed window is deleted at the next draw: its id, not its pointer, says so.
		std::vector<int> open;
		for (Graphics::MacWindow *w : windows)
			open.push_back(w->getId());
		bool quit = false;
		while (!quit) {
			Common::Event event;
			while (events->pollEvent(event)) {
				if (event.type == Common::EVENT_QUIT) {
					quit = true;
					break;
				}
				if (event.type == Common::EVENT_KEYDOWN && event.kbd.keycode == Common::KEYCODE_p) {
					printf("paste %s\n", wm.getTextFromClipboard().encode().c_str());
					fflush(stdout);
					continue;
				}
				wm.processEvent(event);
			}
			wm.draw();
			g_system->updateScreen();
			for (int &id : open) {
				if (id >= 0 && !wm.getWindow(id)) {
					printf("closed %d\n", id);
					id = -1;
				}
			}
			if (wm.getActiveWindow() != active && wm.getActiveWindow() != -1) {
				active = wm.getActiveWindow();
				printf("active %d\n", active);
			}
			if (wm.getCursorType() != cursor) {
				cursor = wm.getCursorType();
				printf("cursor %d\n", cursor);
			}
			fflush(stdout);
			g_system->delayMillis(10);
		}
	}
	g_system->destroy();
	return status;
}
