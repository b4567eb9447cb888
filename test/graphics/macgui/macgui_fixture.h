#ifndef TEST_GRAPHICS_MACGUI_MACGUI_FIXTURE_H
#define TEST_GRAPHICS_MACGUI_MACGUI_FIXTURE_H

// What the toolkit's tests share: a recording system as g_system, the program's own
// "macgui.dat" (or bytes of the test's) on the search path, and managers of 8 and 32 bits.

#include "common/searchman.h"
#include "common/ustr.h"
#include "graphics/cursorman.h"
#include "graphics/macgui/window_manager.h"
#include "support/log_capture.h"
#include "support/memory_archive.h"
#include "support/recording_system.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace MacGuiTest {

inline std::string programBundle() {
	std::ifstream in(MACGUI_DAT, std::ios::binary);
	std::stringstream bytes;
	bytes << in.rdbuf();
	return bytes.str();
}

inline const Graphics::PixelFormat &rgba32() {
	static const Graphics::PixelFormat f(4, 8, 8, 8, 8, 0, 8, 16, 24);
	return f;
}

// Both kinds of manager the rows run on.
struct Depth {
	const char *name;
	Graphics::PixelFormat format;
};
inline const Depth kDepths[] = {
    {"CLUT8", Graphics::PixelFormat::createFormatCLUT8()},
    {"RGBA32", Graphics::PixelFormat(4, 8, 8, 8, 8, 0, 8, 16, 24)},
};

// Text of the styled-text tests: U+0001 U+000E and a command, as the producers write them.
inline Common::U32String code(const std::string &cmd) {
	Common::U32String s;
	s += (char32_t)1;
	s += (char32_t)0x0E;
	s += Common::U32String(cmd.c_str());
	return s;
}
inline Common::U32String u(const std::string &s) {
	return Common::U32String(s.c_str());
}
inline std::string utf8(const Common::U32String &s) {
	return s.encode().c_str();
}

inline Common::Event mouseEvent(Common::EventType type, int x, int y) {
	Common::Event e;
	e.type = type;
	e.mouse = Common::Point(x, y);
	return e;
}

class MacGuiFixture : public ::testing::Test {
protected:
	void SetUp() override {
		Graphics::CursorManager::destroy();
		setBundle(programBundle());
		SearchMan.add("macgui-test", &_files, 0, false);
	}
	void TearDown() override {
		SearchMan.remove("macgui-test");
		Graphics::CursorManager::destroy();
	}

	// The bytes the next manager finds as "macgui.dat"; empty: no bundle at all.
	void setBundle(const std::string &bytes) {
		if (bytes.empty())
			_files.remove("macgui.dat");
		else
			_files.add("macgui.dat", bytes);
	}

	std::unique_ptr<Graphics::MacWindowManager> makeManager(const Graphics::PixelFormat &format, uint32 mode = 0) {
		auto wm = std::make_unique<Graphics::MacWindowManager>(mode, nullptr, Common::kLangUnknown, &format);
		wm->setScreen(640, 480);
		return wm;
	}

	std::vector<std::string> warnings() const { return TestSupport::warningTexts(sys); }

	// The search path without the system's archives (this test program has no file system):
	// made once, while no system is installed.
	struct SearchPathReady {
		SearchPathReady() {
			OSystem *system = g_system;
			g_system = nullptr;
			(void)SearchMan;
			g_system = system;
		}
	} _searchPathReady;
	TestSupport::RecordingSystem sys;
	TestSupport::MemoryArchive _files;
};

} // namespace MacGuiTest

#endif
