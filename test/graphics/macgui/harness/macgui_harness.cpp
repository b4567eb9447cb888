// A test-only program: the real SDL backend and the Mac window toolkit on an 8-bit 640 x 480
// screen with the program's "macgui.dat".
//   macgui-harness --window=X,Y,W,H,TITLE ...   one framed window each (StandardClose, closeable,
//                                               resizable), the last one in front
//   --editable                                  the front window takes typing (the I-beam)
//   --copy=TEXT                                 puts TEXT on the clipboard through the manager
//   --dump=PATH                                 writes the first frame as drawn (a binary PPM)
//   --markdown=FILE [--width=W]                 a resizable window showing the Markdown document in
//                                               a rich text view W pixels wide (400)
//   --text-window                               a text window (its frame 300 x 200 at 20, 40) with an input
//                                               line; Return echoes the input as "> TEXT"
// It prints "ready" after the first frame, then one line for each change: "active ID",
// "window ID X Y W H" after a drag or a resize, "closed ID", "cursor TYPE", and for the key P
// "paste TEXT" with the clipboard's text; with a document, "lines N" once laid out and after every
// resize, "document X Y W H" with its window's frame, and "link TARGET" for a click on a link. It ends on the window's
// close (a quit event). With a text window, "input TEXT" after each change of the input line,
// "entered TEXT" for Return, "console X Y W H" with its content once, and "text TEXT" (line feeds as '|') after each
// change of its text.
#include "backends/platform/sdl/posix/posix.h"
#include "base/commandLine.h"
#include "common/config-manager.h"
#include "common/events.h"
#include "common/fs.h"
#include "common/searchman.h"
#include "graphics/macgui/font_manager.h"
#include "graphics/macgui/mactext.h"
#include "graphics/macgui/mactextwindow.h"
#include "graphics/macgui/window.h"
#include "graphics/macgui/window_manager.h"
#include "graphics/managed_surface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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

std::string readFile(const char *path) {
	std::string bytes;
	FILE *f = fopen(path, "rb");
	if (!f)
		return bytes;
	char buf[4096];
	size_t n;
	while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
		bytes.append(buf, n);
	fclose(f);
	return bytes;
}

// The document's view draws itself into the window's content.
struct Document {
	Graphics::MacWindow *window = nullptr;
	std::unique_ptr<Graphics::MacText> text;
	bool dirty = true;

	void show() {
		Graphics::ManagedSurface *content = window->getSurface();
		content->clear(window->_wm->_colorWhite);
		text->drawToSurface(content, 0, 0, content->w, content->h, 0, 0);
		window->_contentIsDirty = true;
		dirty = false;
	}
};

bool documentResized(WindowClick click, Common::Event &event, void *data) {
	Document *doc = (Document *)data;
	if (click == kBorderResized) {
		const Common::Rect &inner = doc->window->getInnerDimensions();
		doc->text->setMaxWidth(inner.width());
		printf("lines %d\n", doc->text->getLineCount());
		fflush(stdout);
		doc->dirty = true;
	}
	return report(click, event, doc->window);
}

} // namespace

int main(int argc, char *argv[]) {
	const char *dumpPath = nullptr;
	const char *copy = nullptr;
	bool editable = false;
	bool textWindow = false;
	const char *markdown = nullptr;
	int docWidth = 400;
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
		} else if (!strncmp(argv[i], "--markdown=", 11)) {
			markdown = argv[i] + 11;
		} else if (!strncmp(argv[i], "--width=", 8)) {
			docWidth = atoi(argv[i] + 8);
			if (docWidth < 20 || docWidth > 600) {
				fprintf(stderr, "bad width '%s'\n", argv[i] + 8);
				return 2;
			}
		} else if (!strcmp(argv[i], "--text-window")) {
			textWindow = true;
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
		Document doc;
		Graphics::MacFont geneva(3, 12, 0);
		if (markdown) {
			const std::string source = readFile(markdown);
			doc.window = wm.addWindow(false, true, false);
			doc.window->setBorderType(0);
			doc.window->setCloseable(true);
			doc.window->setCallback(documentResized, &doc);
			doc.window->setTitle("Document");
			doc.window->setInnerDimensions(Common::Rect(20, 40, 20 + docWidth, 460));
			doc.text.reset(new Graphics::MacText(Common::U32String(), &wm, &geneva, wm._colorBlack, wm._colorWhite,
			                                     docWidth, Graphics::kTextAlignLeft, 0, true, false));
			doc.text->setMarkdownText(Common::U32String(source.c_str()));
			doc.show();
			windows.push_back(doc.window);
			const Common::Rect &outer = doc.window->getDimensions();
			printf("document %d %d %d %d\n", outer.left, outer.top, outer.width(), outer.height());
			printf("lines %d\n", doc.text->getLineCount());
		}
		Graphics::MacTextWindow *console = nullptr;
		if (textWindow) {
			console = static_cast<Graphics::MacTextWindow *>(
			    wm.addTextWindow(&geneva, wm._colorBlack, wm._colorWhite, 300, Graphics::kTextAlignLeft, nullptr, 0));
			console->setBorderType(0);
			console->setTitle("Console");
			console->setDimensions(Common::Rect(20, 40, 320, 240));
			console->appendText(Common::U32String("Type here:"));
			windows.push_back(console);
			const Common::Rect &inner = console->getInnerDimensions();
			printf("console %d %d %d %d\n", inner.left, inner.top, inner.width(), inner.height());
		}
		std::string consoleInput, consoleText;
		auto reportConsole = [&]() {
			if (!console || !wm.getWindow(console->getId()))
				return;
			const std::string input = console->getInput().encode().c_str();
			if (input != consoleInput) {
				consoleInput = input;
				printf("input %s\n", input.c_str());
			}
			std::string text = console->_textWidget->getEditedString().encode().c_str();
			for (char &c : text)
				if (c == '\n')
					c = '|';
			if (text != consoleText) {
				consoleText = text;
				printf("text %s\n", text.c_str());
			}
		};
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
				if (console && event.type == Common::EVENT_KEYDOWN && event.kbd.keycode == Common::KEYCODE_RETURN &&
				    wm.getWindow(console->getId())) {
					// The window leaves Return to its client.
					if (!wm.processEvent(event)) {
						const Common::U32String line = console->getInput();
						printf("entered %s\n", line.encode().c_str());
						console->clearInput();
						console->appendText(Common::U32String("> ") + line);
					}
					continue;
				}
				if (!console && event.type == Common::EVENT_KEYDOWN && event.kbd.keycode == Common::KEYCODE_p) {
					printf("paste %s\n", wm.getTextFromClipboard().encode().c_str());
					fflush(stdout);
					continue;
				}
				if (doc.window && event.type == Common::EVENT_LBUTTONDOWN &&
				    doc.window->getInnerDimensions().contains(event.mouse)) {
					const Common::Rect &inner = doc.window->getInnerDimensions();
					const Common::U32String link =
					    doc.text->getMouseLink(event.mouse.x - inner.left, event.mouse.y - inner.top);
					if (!link.empty()) {
						printf("link %s\n", link.encode().c_str());
						fflush(stdout);
					}
				}
				wm.processEvent(event);
			}
			if (doc.window && doc.dirty && wm.getWindow(doc.window->getId()))
				doc.show();
			wm.draw();
			g_system->updateScreen();
			reportConsole();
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
