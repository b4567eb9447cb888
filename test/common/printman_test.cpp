#include "backends/fs/temp_tree.h"
#include "backends/saves/default/default-saves.h"

#include "common/config-manager.h"
#include "common/memstream.h"
#include "common/printman.h"
#include "graphics/managed_surface.h"
#include "image/bmp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The POSIX file system and the default save-file manager, installed as g_system.
class SavingSystem : public TestSupport::PosixFsSystem {
public:
	SavingSystem() : _previous(g_system) {
		_savefileManager = new DefaultSaveFileManager();
		g_system = this;
	}
	~SavingSystem() override { g_system = _previous; }
	std::vector<std::string> warnings() const { return TestSupport::warningTexts(*this); }

private:
	OSystem *_previous;
};

// Saves go to a save folder of a fresh temporary tree, under the target "monkey".
class PrintingTest : public testing::Test {
protected:
	PrintingTest() {
		Common::ConfigManager::destroy();
		_tree.dir("saves");
		ConfMan.setPath("savepath", Common::Path(_tree.path("saves").c_str()));
		ConfMan.addGameDomain("monkey");
		ConfMan.setActiveDomain("monkey");

		_page.create(3, 2, Graphics::PixelFormat::createFormatCLUT8());
		const byte pixels[] = {1, 2, 3, 4, 5, 6};
		for (int i = 0; i < 6; ++i)
			((byte *)_page.rawSurface().getPixels())[(i / 3) * _page.rawSurface().pitch + i % 3] = pixels[i];
		byte colours[256 * 3];
		for (int i = 0; i < 256 * 3; ++i)
			colours[i] = (byte)(i * 7);
		_page.setPalette(colours, 0, 256);
	}
	~PrintingTest() override { Common::ConfigManager::destroy(); }

	// What the BMP writer makes of the page with its palette.
	std::string expectedBMP() {
		byte colours[256 * 3];
		_page.grabPalette(colours, 0, 256);
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		EXPECT_TRUE(Image::writeBMP(out, _page.rawSurface(), colours, 256));
		return std::string((const char *)out.getData(), out.size());
	}

	TestSupport::TempTree _tree;
	SavingSystem _log;
	Graphics::ManagedSurface _page;
	Common::PrintingManager _printing;
};

TEST_F(PrintingTest, BasePrintsNothingAndWarns) {
	_printing.doPrint(_page);
	EXPECT_THAT(_log.warnings(), ElementsAre("PrintingManager::doPrint: No printing support in this backend"));
	EXPECT_EQ(_printing.getPageWidth(), 0);
	EXPECT_EQ(_printing.getPageHeight(), 0);
	EXPECT_EQ(_printing.getResolution(), 0);
	EXPECT_TRUE(_printing.listPrinterNames().empty());
	EXPECT_TRUE(_printing.getDefaultPrinterName().empty());
	EXPECT_EQ(_printing.copies(), 1);
}

TEST_F(PrintingTest, PagesAreSavedAsBMPUnderTheFirstFreeNumber) {
	_tree.file("saves/monkey-printout-00000.bmp", "older");
	ASSERT_TRUE(_printing.saveAsImage(_page));
	ASSERT_TRUE(_tree.exists("saves/monkey-printout-00001.bmp"));
	const std::string bmp = _tree.read("saves/monkey-printout-00001.bmp");
	EXPECT_EQ(bmp, expectedBMP());
	EXPECT_EQ(bmp.compare(0, 2, "BM"), 0);
	EXPECT_EQ(_tree.read("saves/monkey-printout-00000.bmp"), "older");

	ASSERT_TRUE(_printing.saveAsImage(_page));
	EXPECT_TRUE(_tree.exists("saves/monkey-printout-00002.bmp"));
	ASSERT_TRUE(_printing.saveAsImage(_page, "page.bmp"));
	EXPECT_EQ(_tree.read("saves/page.bmp"), expectedBMP());
	EXPECT_THAT(_log.warnings(), IsEmpty());
}

TEST_F(PrintingTest, AFailedWriteIsReportedAndKeepsTheEarlierFile) {
	// The save is written beside its name first; that file cannot take a byte.
	_tree.file("saves/page.bmp", "earlier page");
	_tree.link("/dev/full", "saves/page.bmp.tmp");
	EXPECT_FALSE(_printing.saveAsImage(_page, "page.bmp"));
	EXPECT_EQ(_tree.read("saves/page.bmp"), "earlier page");
	EXPECT_THAT(_log.warnings(), testing::Contains("PrintingManager::saveAsImage: Could not write file 'page.bmp'"));

	_log.clearLog();
	_tree.link("/dev/full", "saves/monkey-printout-00000.bmp.tmp");
	EXPECT_FALSE(_printing.saveAsImage(_page));
	EXPECT_FALSE(_tree.exists("saves/monkey-printout-00000.bmp"));
	EXPECT_THAT(_log.warnings(),
	            testing::Contains("PrintingManager::saveAsImage: Could not write file 'monkey-printout-00000.bmp'"));
}

TEST_F(PrintingTest, AFileThatCannotBeMadeIsReported) {
	ConfMan.setPath("savepath", Common::Path(_tree.path("nowhere/saves").c_str()));
	_tree.file("nowhere", "a file, not a folder");
	EXPECT_FALSE(_printing.saveAsImage(_page, "page.bmp"));
	EXPECT_THAT(_log.warnings(), testing::Contains("PrintingManager::saveAsImage: Could not open file to save"));
}

// An empty page is no refusal: it is kept as a picture of 0x0 pixels, the headers (and the
// colour table of a palette page) that the BMP writer gives it.
TEST_F(PrintingTest, AnEmptyPageIsSavedAsAnEmptyPicture) {
	Graphics::ManagedSurface blank, emptyPalette;
	emptyPalette.create(0, 0, Graphics::PixelFormat::createFormatCLUT8());
	const struct {
		Graphics::ManagedSurface *page;
		size_t bytes;
	} cases[] = {{&blank, 54}, {&emptyPalette, 54 + 4 * 256}};
	for (const auto &c : cases) {
		ASSERT_TRUE(_printing.saveAsImage(*c.page, "empty.bmp"));
		byte colours[256 * 3] = {0};
		c.page->grabPalette(colours, 0, 256);
		Common::MemoryWriteStreamDynamic expected(DisposeAfterUse::YES);
		ASSERT_TRUE(Image::writeBMP(expected, c.page->rawSurface(), colours, 256));
		EXPECT_EQ(expected.size(), c.bytes);
		EXPECT_EQ(_tree.read("saves/empty.bmp"), std::string((const char *)expected.getData(), expected.size()));
	}
	EXPECT_THAT(_log.warnings(), IsEmpty());
}

} // namespace
