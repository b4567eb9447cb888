// Builds a Macintosh dialog from the input's DLOG, DITL, CNTL and MENU resources and runs one
// round of it. Bytes 0 to 2 give the lengths of the DLOG, the DITL and the CNTL; the rest is
// the MENU. The CNTL is 128 and the MENU the id the CNTL names (any id: it is written under
// every id the CNTL may name).
#include "common/searchman.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/macgui/macgui.h"
#include "engines/quarn/macgui/macgui_dialog.h"
#include "engines/quarn/quarn.h"
#include "harness.h"
#include "mac_resource_file.h"
#include "test/support/memory_archive.h"

#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 3)
		return 0;
	static QuarnTest::Harness *h = new QuarnTest::Harness();
	size_t at = 3;
	auto take = [&](size_t n) {
		n = std::min(n, size - at);
		std::string s((const char *)input + at, n);
		at += n;
		return s;
	};
	const std::string dlog = take(input[0]), ditl = take(input[1] * 2), cntl = take(input[2]);
	const std::string menu((const char *)input + at, size - at);
	std::vector<QuarnTest::MacResource> resources = {{"DLOG", 500, dlog}, {"DITL", 500, ditl}, {"CNTL", 128, cntl}};
	// The MENU under the id the CNTL names, when it names one.
	const int menuId = cntl.size() >= 16 ? (int16)(((byte)cntl[14] << 8) | (byte)cntl[15]) : 1;
	resources.push_back({"MENU", menuId, menu});

	TestSupport::MemoryArchive files;
	files.add("Loom", "");
	files.addAltStream("Loom", Common::kAltStreamResourceFork, QuarnTest::resourceFork(resources));
	SearchMan.add("fuzz-dialog", &files, 0, false);
	{
		Quarn::QuarnEngine &vm =
		    h->createEngine(QuarnTest::Harness::record(5, 0, Common::kPlatformMacintosh, 0, Quarn::GID_LOOM));
		vm._macScreen = new Graphics::Surface();
		vm._macScreen->create(640, 400, Graphics::PixelFormat::createFormatCLUT8());
		Quarn::MacGui gui(&vm, Common::Path("Loom"));
		if (gui.initialize()) {
			std::unique_ptr<Quarn::MacGuiImpl::MacDialogWindow> w(gui.impl()->createDialog(500));
			if (w) {
				Common::Event press;
				press.type = Common::EVENT_LBUTTONDOWN;
				press.mouse = Common::Point(200, 150);
				h->events().pushEvent(press);
				Quarn::MacGuiImpl::MacDialogEvent e;
				while (w->runDialog(e)) {
				}
				w->update(true);
			}
		}
	}
	SearchMan.remove("fuzz-dialog");
	h->events().clear();
	h->system().clearLog();
	return 0;
}
