// The built-in theme's layouts: both texts read, their dialogs and globals, every tree held
// against the notation files it was made from, reflows of every dialog, and the faults of
// transcription these checks catch.
#include "gui/gui-manager.h"
#include "gui/support/layout_notation.h"
#include "gui/support/theme_layout_dump.h"
#include "gui/support/theme_test_kit.h"
#include "gui/theme-default-layouts.h"
#include "gui/theme-eval.h"
#include "gui/theme-parser.h"
#include "support/outside_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace {

using GUI::ThemeEngine;
using testing::IsEmpty;

// The source tree is the parent of the test data folder; the notation files, the scripts and the
// committed text are all found from here.
const std::string kSourceDir = std::string(VANTREL_TEST_DATA_DIR) + "/..";

// The order matters. It is compared with the large text, the small text's order is derived from it
// by index, and the reflow test walks it so that a dialog comes after the one it lies over.
const char *const kDialogOrder[] = {"Launcher",
                                    "EEDialog",
                                    "HelpDialog",
                                    "HelpContentDialog",
                                    "Browser",
                                    "FileBrowser",
                                    "ShaderBrowser",
                                    "GlobalOptions",
                                    "GlobalOptions_Control",
                                    "GlobalOptions_KeyMapper",
                                    "GlobalOptions_KeyMapper_Container",
                                    "GlobalOptions_Backend",
                                    "GlobalOptions_Backend_Container",
                                    "GlobalOptions_Graphics",
                                    "GlobalOptions_Graphics_Container",
                                    "GlobalOptions_Audio",
                                    "GlobalOptions_Volume",
                                    "GlobalOptions_MIDI",
                                    "GlobalOptions_MT32",
                                    "GlobalOptions_Paths",
                                    "GlobalOptions_Paths_Container",
                                    "GlobalOptions_GUI",
                                    "GlobalOptions_GUI_Container",
                                    "GlobalOptions_Misc",
                                    "GlobalOptions_Misc_Container",
                                    "GlobalOptions_Cloud",
                                    "GlobalOptions_Cloud_Container",
                                    "GlobalOptions_Network",
                                    "GlobalOptions_DownloadPacksDialog",
                                    "GlobalOptions_Cloud_DownloadDialog",
                                    "GlobalOptions_Cloud_ConnectionWizard",
                                    "ConnectionWizard_ModeSelect",
                                    "ConnectionWizard_QuickModeStep1",
                                    "ConnectionWizard_QuickModeStep2",
                                    "ConnectionWizard_ManualModeStep1",
                                    "ConnectionWizard_ManualModeStep2",
                                    "ConnectionWizard_Failure",
                                    "ConnectionWizard_Success",
                                    "GlobalOptions_Accessibility",
                                    "GameOptions",
                                    "GameOptions_KeyMapper",
                                    "GameOptions_KeyMapper_Container",
                                    "GameOptions_Backend",
                                    "GameOptions_Backend_Container",
                                    "GameOptions_Achievements",
                                    "GameOptions_Graphics",
                                    "GameOptions_Graphics_Container",
                                    "GameOptions_Audio",
                                    "GameOptions_MIDI",
                                    "GameOptions_MT32",
                                    "GameOptions_Volume",
                                    "GameOptions_Game",
                                    "GameOptions_Game_Container",
                                    "GameOptions_Paths",
                                    "GameOptions_Misc",
                                    "GameOptions_Misc_Container",
                                    "GlobalMenu",
                                    "GlobalConfig",
                                    "GlobalConfig_Engine",
                                    "GlobalConfig_Engine_Container",
                                    "GlobalConfig_Audio",
                                    "GlobalConfig_KeyMapper",
                                    "GlobalConfig_KeyMapper_Container",
                                    "GlobalConfig_Backend",
                                    "GlobalConfig_Backend_Container",
                                    "GlobalConfig_Achievements",
                                    "FluidSynthSettings",
                                    "FluidSynthSettings_Chorus",
                                    "FluidSynthSettings_Reverb",
                                    "FluidSynthSettings_Misc",
                                    "SaveLoadChooser",
                                    "SaveLoadCloudSyncProgress",
                                    "SavenameDialog",
                                    "RecorderDialog",
                                    "OnScreenDialog",
                                    "EditRecordDialog",
                                    "QuarnHelp",
                                    "LoomTownsDifficultyDialog",
                                    "MassAdd",
                                    "Predictive",
                                    "DropdownDialog",
                                    "UnknownGameDialog",
                                    "SessionSelector",
                                    "CreateSession",
                                    "ImageAlbum",
                                    "MapGenerator",
                                    "GameOptions_IntegrityDialog",
                                    "PrintingDialog"};

// The large text and the small one.
std::vector<std::string> layoutTexts() {
	const std::string all = GUI::defaultLayoutText();
	// The search starts at 1 to pass over the root at position 0. With one root only, the second
	// substr would throw, so a missing text cannot go unnoticed.
	const size_t second = all.find("<layout_info", 1);
	return {all.substr(0, second), all.substr(second)};
}

std::vector<std::string> dialogNames(const std::string &text) {
	std::vector<std::string> names;
	// Matches a dialog whose name is the first attribute and stands in single quotes, which is how
	// the converter writes it.
	static const std::regex kName("<dialog name='([^']*)'");
	for (std::sregex_iterator it(text.begin(), text.end(), kName), end; it != end; ++it)
		names.push_back((*it)[1]);
	return names;
}

std::string notationPath(bool large) {
	return kSourceDir + "/devtools/theme/layouts-" + (large ? "large" : "small") + ".txt";
}

// The entries of a dumped tree that stand for widgets: "W Name ...", "T Name ...", "C Name ...".
std::vector<std::string> entryNames(const std::string &dump) {
	std::vector<std::string> names;
	// An entry follows an opening bracket or a comma. From "V[sp 8; pad 16,16,16,16; center](W
	// Title 210x16 start rtl=yes, S -1, T TabWidget -1x-1 start)" this takes Title and TabWidget:
	// the commas of the padding are followed by digits, and a spacer has no name.
	static const std::regex kEntry("[(,] ?[WTC] ([A-Za-z0-9_]+) ");
	for (std::sregex_iterator it(dump.begin(), dump.end(), kEntry), end; it != end; ++it)
		names.push_back((*it)[1]);
	return names;
}

std::string readSource(const std::string &relative) {
	std::ifstream in(kSourceDir + "/" + relative, std::ios::binary);
	std::ostringstream out;
	// A file that cannot be opened gives an empty string, so a comparison with it fails instead of
	// stopping the test.
	out << in.rdbuf();
	return out.str();
}

// xmllint's verdict on the text in a root of its own against the layout schema: "" when valid.
std::string schemaErrors(const std::string &text) {
	// An XML document has one root but the built-in text has two, so they are wrapped in an
	// element that the schema accepts.
	TestSupport::TempFile file("<theme>\n" + text + "</theme>\n", ".xml");
	std::string out;
	const int status = TestSupport::runTool(
	    "xmllint --noout --relaxng " +
	        TestSupport::shellQuote(std::string(VANTREL_TEST_DATA_DIR) + "/fixtures/gui/theme-layout.rng") + " " +
	        TestSupport::shellQuote(file.path()) + " 2>&1",
	    &out);
	// xmllint also reports success in words, so its output counts only when the status is not
	// zero.
	return status == 0 ? "" : out;
}

class BuiltinLayoutsTest : public testing::Test {
protected:
	// Runs after the test body and its rigs, so a GUI manager created late does not reach the next
	// test.
	~BuiltinLayoutsTest() override { GUI::GuiManager::destroy(); }

	// The built-in theme at a base size equal to the overlay's.
	ThemeEngine *load(TestSupport::ThemeRig &rig, int16 w, int16 h, float scale = 1.0f) {
		// Cleared first, so that warnings() afterwards speaks of this load alone.
		rig.clearLog();
		ThemeEngine *engine = rig.load("builtin", ThemeEngine::kGfxStandard, scale, w, h);
		// This records a failure but does not stop the test; callers still have to check the
		// pointer before using it.
		EXPECT_TRUE(engine);
		return engine;
	}

	static std::vector<std::string> warnings(const TestSupport::ThemeRig &rig) {
		std::vector<std::string> out;
		for (const std::string &w : rig.warnings())
			// The render text's entries and the translation file are not under test here.
			if (w.find("Missing data asset") == std::string::npos && w.find("translations.dat") == std::string::npos)
				out.push_back(w);
		return out;
	}

	// What the checks below find wrong with a layout text: the reader's errors and warnings,
	// the trees that differ from the notation file, the schema's complaints.
	std::vector<std::string> faults(const std::string &text, bool large) {
		TestSupport::ThemeRig rig(Graphics::PixelFormat::createFormatRGB565(), 640, large ? 480 : 200);
		// The render part is left empty, so that the layout text is all the theme brings. The
		// assets this leaves missing are filtered out by warnings().
		const std::string folder = rig.writeTheme("t", TestSupport::renderInfo("") + text);
		rig.clearLog();
		ThemeEngine *engine = rig.load(folder, ThemeEngine::kGfxStandard, 1.0f, 640, large ? 480 : 200);
		// Collected before the engine is looked at, so a load that fails still reports why.
		std::vector<std::string> out = warnings(rig);
		if (engine) {
			for (const std::string &m : mismatches(*engine->getEvaluator(), large))
				out.push_back(m);
		}
		// Without xmllint the schema's part is left out and the other two checks stand alone.
		if (TestSupport::requireTool("xmllint")) {
			const std::string schema = schemaErrors(text);
			if (!schema.empty())
				out.push_back(schema);
		}
		return out;
	}

	// Every dialog's tree against its notation line; the lines that differ.
	static std::vector<std::string> mismatches(GUI::ThemeEval &eval, bool large) {
		std::string error;
		const TestSupport::NotationFile file = TestSupport::readNotationFile(notationPath(large), error);
		std::vector<std::string> out;
		// An unreadable notation file yields its message as the single entry, so callers expecting
		// an empty list fail with the reason.
		if (!error.empty())
			return {error};
		for (const TestSupport::NotationDialog &d : file.dialogs) {
			// The expected line takes its variables from the same evaluator as the tree. That is
			// why it also fits at scale 2, and why a wrong global would not show up here:
			// GlobalsEqualTheTablesAndScaleAsMarked holds those against fixed numbers.
			const std::string want = TestSupport::resolveNotation(d, file, eval, error);
			GUI::ThemeLayout *layout = eval.getDialogLayout(d.name.c_str());
			// A dialog the theme lacks is reported as a difference and the loop goes on, so one
			// run lists them all.
			const std::string got = layout ? TestSupport::dumpDialogLayout(*layout) : "(no layout)";
			if (!error.empty() || got != want)
				out.push_back(d.name + ": " + error + "\n  want " + want + "\n  got  " + got);
			// The shading is a variable of its own.
			const int shading = eval.getVar(("Dialog." + d.name + ".Shading").c_str(), -1);
			// Any other word, or none, expects -1, which is also the default asked for above. So a
			// shading variable that the notation does not mention counts as a difference too.
			const int wantShading = d.shading == "dim"         ? ThemeEngine::kShadingDim
			                        : d.shading == "luminance" ? ThemeEngine::kShadingLuminance
			                                                   : -1;
			if (shading != wantShading)
				out.push_back(d.name + ": shading " + std::to_string(shading) + ", not " + d.shading);
		}
		return out;
	}
};

TEST_F(BuiltinLayoutsTest, BothTextsReadWithoutWarningAndHoldTheDialogsInOrder) {
	const std::vector<std::string> texts = layoutTexts();
	ASSERT_EQ(texts.size(), 2u);
	// A search from the end limited to position 0 asks whether the text starts with this root.
	EXPECT_EQ(texts[0].rfind("<layout_info resolution='y>=H'>", 0), 0u);
	EXPECT_EQ(texts[1].rfind("<layout_info resolution='y&lt;H'>", 0), 0u);
	std::vector<std::string> order(std::begin(kDialogOrder), std::end(kDialogOrder));
	ASSERT_EQ(order.size(), 88u);
	EXPECT_EQ(dialogNames(texts[0]), order);
	// Below 400 the shader browser follows the global options.
	order.erase(order.begin() + 6);
	// Erasing entry 6 moved GlobalOptions from 7 to 6, so inserting at 7 puts the shader browser
	// right behind it.
	order.insert(order.begin() + 7, "ShaderBrowser");
	EXPECT_EQ(dialogNames(texts[1]), order);

	// 400 and 399 are the two sides of the border between the texts; 480 and 200 lie well inside
	// each.
	for (int16 h : {480, 400, 399, 200}) {
		TestSupport::ThemeRig rig(Graphics::PixelFormat::createFormatRGB565(), 640, h);
		ThemeEngine *engine = load(rig, 640, h);
		ASSERT_TRUE(engine) << h;
		EXPECT_THAT(warnings(rig), IsEmpty()) << h;
		for (const char *name : kDialogOrder)
			EXPECT_TRUE(engine->getEvaluator()->hasDialog(name)) << name << " at " << h;
		// The button type of each text.
		EXPECT_EQ(engine->getEvaluator()->getVar("Globals.Button.Width"), h >= 400 ? 108 : 72) << h;
		EXPECT_EQ(engine->getEvaluator()->getVar("Globals.Button.Height"), h >= 400 ? 24 : 16) << h;
	}
}

TEST_F(BuiltinLayoutsTest, GlobalsEqualTheTablesAndScaleAsMarked) {
	// Serves twice: it marks a row as undefined in one text, and it is the default passed to
	// getVar, so a variable that has gone missing is reported as -9999 and not mistaken for a real
	// 0 or -1.
	const int kAbsent = -9999;
	struct Row {
		const char *var;
		int large, small; // kAbsent: not defined
		// Whether the theme multiplies the value by the scale. For a value of 0 the mark makes no
		// difference.
		bool scaled;
	};
	// The numbers are written out by hand instead of being read from the notation files, which
	// makes this table the independent check of the globals. Switches and alignments are unscaled,
	// and so is the slider's width: -1 means unset and must not become -2.
	const Row rows[] = {
	    {"Line.Height", 16, 12, true},
	    {"Font.Height", 12, 10, true},
	    {"About.OuterBorder", 80, 10, true},
	    {"TabWidget.TitleSpacing", 10, 10, true},
	    {"RichTextWidget.InnerMargin", 10, 10, true},
	    {"Layout.Spacing", 8, 8, true},
	    {"GlkOptionsDialog.HeadingMinGap", 2, 2, false},
	    {"ShowLauncherLogo", 0, 0, false},
	    {"ShowGlobalMenuLogo", 0, 0, false},
	    {"ShowSearchPic", 0, 0, false},
	    {"ShowChooserPics", 0, 0, false},
	    {"ShowChooserPageDisplay", 1, 0, false},
	    {"Launcher.HelpButton.Width", 24, 16, true},
	    {"Launcher.ShowMainHelp", 0, 0, false},
	    {"SaveLoadChooser.ExtInfo.Visible", 1, 0, false},
	    {"RecorderDialog.ExtInfo.Visible", 1, 0, false},
	    {"ImageAlbum.ImageInset", 16, 16, true},
	    {"OnScreenDialog.ShowPics", 0, 0, false},
	    {"KeyMapper.Spacing", 10, 5, true},
	    {"KeyMapper.ButtonWidth", 140, 100, true},
	    {"KeyMapper.ResetWidth", 80, 60, true},
	    {"Tooltip.MaxWidth", 200, 70, true},
	    {"Tooltip.XDelta", 16, 8, true},
	    {"Tooltip.YDelta", 16, 8, true},
	    {"Predictive.Button.Width", 60, 45, true},
	    {"Predictive.Button.Height", kAbsent, 15, true},
	    {"Predictive.ShowDeletePic", 0, 0, false},
	    {"DropdownButton.Width", 17, 7, true},
	    {"VolumeSlider.Width", 128, kAbsent, true},
	    {"Checkbox.Spacing", 15, 5, true},
	    {"Radiobutton.Spacing", 15, 5, true},
	    {"GridSupported", 0, 0, false},
	    // Widget types: width and height; LH stays the line height already scaled.
	    {"OptionsLabel.Width", 120, 120, true},
	    {"OptionsLabel.Height", 16, 12, true},
	    {"OptionsLabel.Align", Graphics::kTextAlignEnd, Graphics::kTextAlignEnd, false},
	    {"ShortOptionsLabel.Width", 60, 60, true},
	    {"SmallLabel.Width", 24, 20, true},
	    {"CloudTabLabel.Width", 200, 180, true},
	    {"CloudTabLabelValue.Width", 200, 180, true},
	    {"Button.Width", 108, 72, true},
	    {"Button.Height", 24, 16, true},
	    {"WideButton.Width", 216, 144, true},
	    {"WideButton.Height", 24, 16, true},
	    {"Slider.Width", -1, -1, false},
	    {"Slider.Height", 18, 12, true},
	    {"PopUp.Height", 19, 15, true},
	    {"Checkbox.Height", 14, 12, true},
	    {"Radiobutton.Height", 16, 12, true},
	    {"ListWidget.Padding.Left", 5, 5, true},
	    {"ListWidget.Padding.Top", 8, 0, true},
	    {"PopUpWidget.Padding.Left", 7, 7, true},
	    {"PopUpWidget.Padding.Right", 5, 5, true},
	    {"EditTextWidget.Padding.Right", 5, 5, true},
	    {"Console.Padding.Left", 7, 7, true},
	    {"Console.Padding.Bottom", 5, 5, true},
	    {"Scrollbar.Width", 15, 9, true},
	    {"Scrollbar.Height", 0, 0, false},
	    {"TabWidget.Tab.Width", 40, 40, true},
	    {"TabWidget.Tab.Height", 27, 16, true},
	    {"TabWidget.Tab.Padding.Top", 8, 2, true},
	    {"TabWidget.Body.Padding.Left", 0, 0, false},
	    {"TabWidget.NavButton.Width", 15, 32, true},
	    {"TabWidget.NavButton.Height", 18, 14, true},
	    {"TabWidget.NavButton.Padding.Right", 3, 0, true},
	    {"TabWidget.NavButton.Padding.Top", 4, 1, true},
	    {"EditRecordLabel.Width", 60, 60, true},
	    {"EditRecordLabel.Height", 25, 12, true},
	    {"EditRecord.Width", 240, 120, true},
	    {"EditRecord.Height", 25, 15, true},
	};
	// What both texts leave to the GUI's own defaults.
	const char *const absent[] = {"About.XOffset",
	                              "About.YOffset",
	                              "Grid.ShowTitles",
	                              "Grid.ThumbnailMargin",
	                              "Grid.XSpacing",
	                              "Grid.YSpacing",
	                              "ListWidget.hlLeftPadding",
	                              "ListWidget.hlRightPadding",
	                              "ListWidget.itemSpacing",
	                              "Tooltip.XPadding",
	                              "Tooltip.YPadding",
	                              "Padding.Left",
	                              "Padding.Right",
	                              "Padding.Top",
	                              "Padding.Bottom"};
	for (const bool large : {true, false}) {
		TestSupport::ThemeRig rig(Graphics::PixelFormat::createFormatRGB565(), 640, large ? 480 : 200);
		// At scale 1 a scaled and an unscaled value look alike; at 2 they part.
		ThemeEngine *engine = load(rig, 640, large ? 480 : 200, 2.0f);
		ASSERT_TRUE(engine);
		GUI::ThemeEval &eval = *engine->getEvaluator();
		for (const Row &r : rows) {
			const int value = large ? r.large : r.small;
			const std::string name = std::string("Globals.") + r.var;
			// An absent variable is asked for with hasVar, since getVar would answer with its
			// default.
			if (value == kAbsent) {
				EXPECT_FALSE(eval.hasVar(name.c_str())) << name << (large ? " large" : " small");
				continue;
			}
			// Line.Height is expected as 16 * 2 = 32 in the large text and 24 in the small one,
			// while ShowChooserPageDisplay stays 1 and 0.
			EXPECT_EQ(eval.getVar(name.c_str(), kAbsent), r.scaled ? value * 2 : value)
			    << name << (large ? " large" : " small");
		}
		// Defining one of these in a text would override a default in the GUI code, so their
		// absence is checked at both sizes.
		for (const char *name : absent)
			EXPECT_FALSE(eval.hasVar((std::string("Globals.") + name).c_str())) << name;
	}
}

TEST_F(BuiltinLayoutsTest, EveryTreeEqualsItsNotationLine) {
	for (const bool large : {true, false}) {
		// A size that misses the scaling, or gets it twice, equals its notation at 1 and differs
		// at 2.
		for (const float scale : {1.0f, 2.0f}) {
			TestSupport::ThemeRig rig(Graphics::PixelFormat::createFormatRGB565(), 640, large ? 480 : 200);
			ThemeEngine *engine = load(rig, 640, large ? 480 : 200, scale);
			ASSERT_TRUE(engine);
			EXPECT_THAT(mismatches(*engine->getEvaluator(), large), IsEmpty())
			    << (large ? "large" : "small") << " at scale " << scale;
		}
	}
}

// An engine started from a copy of a loaded one holds the same theme without reading it again,
// and owns it: what is read into or dropped from the copy leaves the loaded engine as it was.
TEST_F(BuiltinLayoutsTest, AnEngineStartedFromALoadedOneHoldsTheSameThemeApart) {
	// Each entry's steps, text data and colour.
	const auto drawData = [](const ThemeEngine &engine) {
		std::vector<std::string> out;
		for (int dd = 0; dd < GUI::kDrawDataMAX; ++dd) {
			const GUI::WidgetDrawData *d = engine.getDrawData((GUI::DrawData)dd);
			// "-" stands for an entry without data, which differs from "0", an entry whose list of
			// steps is empty.
			std::string line = d ? std::to_string(d->_steps.size()) : "-";
			if (d) {
				// Red and the corner radius serve as a sample of each step, enough to tell the
				// built-in entries from the synthetic ones.
				for (const Graphics::DrawStep &step : d->_steps)
					line += " " + std::to_string(step.fgColor.r) + "," + std::to_string(step.radius);
				line += " t" + std::to_string(d->_textDataId) + " c" + std::to_string(d->_textColorId);
			}
			out.push_back(line);
		}
		return out;
	};
	for (const bool large : {true, false}) {
		SCOPED_TRACE(large ? "large" : "small");
		TestSupport::ThemeRig rig(Graphics::PixelFormat::createFormatRGB565(), 640, large ? 480 : 200);
		ThemeEngine *loaded = load(rig, 640, large ? 480 : 200, 2.0f);
		ASSERT_TRUE(loaded);
		// Taken before the copy exists, as the state both engines are measured against.
		const std::vector<std::string> entries = drawData(*loaded);
		{
			// The copy lives in a block of its own, so the last checks run after its destruction
			// as well and would notice anything it had freed of the loaded engine.
			ThemeEngine copy("builtin", ThemeEngine::kGfxStandard);
			// The same size and scale as the loaded engine, set before initFrom just as load sets
			// them before init.
			copy.setBaseResolution(640, large ? 480 : 200, 2.0f);
			ASSERT_TRUE(copy.initFrom(*loaded));
			// Compared through the copy's own evaluator, which must therefore have received the
			// globals along with the trees.
			EXPECT_THAT(mismatches(*copy.getEvaluator(), large), IsEmpty());
			EXPECT_EQ(drawData(copy), entries);

			const std::string text = TestSupport::renderInfo(TestSupport::syntheticDrawData());
			GUI::ThemeParser &parser = *copy.getParser();
			// The synthetic entries are read into the copy's parser, over the draw data it took
			// from the loaded engine.
			ASSERT_TRUE(parser.loadBuffer((const byte *)text.data(), (uint32)text.size()));
			EXPECT_TRUE(parser.parse());
			parser.close();
			// Shows that the reading had an effect. Without this, finding the loaded engine
			// unchanged below would prove nothing.
			EXPECT_NE(drawData(copy), entries);
			// Drops the copy's variables and trees; if they were shared, the comparison below
			// would find no layouts.
			copy.getEvaluator()->reset();
		}
		// The loaded engine is compared with the notation files again, not merely with its own
		// earlier state.
		EXPECT_THAT(mismatches(*loaded->getEvaluator(), large), IsEmpty());
		EXPECT_EQ(drawData(*loaded), entries);
	}
}

TEST_F(BuiltinLayoutsTest, EveryDialogReflowsOverItsWholeWidgetChain) {
	struct Screen {
		int16 w, h;
	};
	// One screen for each text: 480 rows take the large one, 200 the small one.
	for (const Screen screen : {Screen{640, 480}, Screen{320, 200}}) {
		SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h));
		TestSupport::ThemeRig rig(Graphics::PixelFormat::createFormatRGB565(), screen.w, screen.h);
		ThemeEngine *engine = load(rig, screen.w, screen.h);
		ASSERT_TRUE(engine);
		// The GUI manager only borrows the engine, which belongs to the rig. It has to let go of
		// it again before the rig is destroyed at the end of each round.
		g_gui.setTheme(engine);
		GUI::ThemeEval &eval = *engine->getEvaluator();
		// Drops what loading logged, so that the check after the loop is about the reflows.
		rig.clearLog();
		// In the texts' order, so that a dialog over another's widget finds it placed.
		for (const char *name : kDialogOrder) {
			const std::vector<std::string> entries =
			    entryNames(TestSupport::dumpDialogLayout(*eval.getDialogLayout(name)));
			// The names come from the tree itself, so the chain has a widget for each named entry
			// inside a stack, in the form "Launcher.GameList". A dialog without a tree, such as
			// DropdownDialog, gets an empty chain.
			TestSupport::FakeWidgetChain chain;
			for (const std::string &entry : entries)
				chain.add(std::string(name) + "." + entry);
			eval.reflowDialogLayout(name, chain.first());
			int16 x, y, w, h;
			// The reflow stores the dialog's own rectangle under "Dialog." and its name, and the
			// entries' under the dialog's name alone.
			ASSERT_TRUE(eval.getWidgetData((std::string("Dialog.") + name).c_str(), x, y, w, h)) << name;
			// The drop-down dialog's size comes from the code that opens it.
			if (!strcmp(name, "DropdownDialog"))
				continue;
			// The dialog has to lie wholly on the screen; on 320 x 200, for example, x + w may
			// reach 320 but not 321.
			EXPECT_TRUE(x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= screen.w && y + h <= screen.h)
			    << name << " at " << x << "," << y << " " << w << "x" << h;
			// Entries are held only to a known, non-negative size and not to the screen, as the
			// content of a scroll container may be taller than it.
			for (const std::string &entry : entries) {
				const std::string full = std::string(name) + "." + entry;
				EXPECT_TRUE(eval.getWidgetData(full.c_str(), x, y, w, h)) << full;
				// A size the theme leaves at -1 must have been filled in by the reflow.
				EXPECT_TRUE(w >= 0 && h >= 0) << full << " " << w << "x" << h;
			}
		}
		EXPECT_THAT(warnings(rig), IsEmpty());
		g_gui.setTheme(nullptr);
	}
}

TEST_F(BuiltinLayoutsTest, TheDialogsThatDifferMostBetweenTheSizes) {
	struct Geometry {
		// Values that no layout gives, so a failed lookup is not taken for a position at 0.
		int16 x = -99, y = -99, w = -99, h = -99;
	};
	for (const bool large : {true, false}) {
		SCOPED_TRACE(large ? "large" : "small");
		const int16 sw = large ? 640 : 320, sh = large ? 480 : 200;
		TestSupport::ThemeRig rig(Graphics::PixelFormat::createFormatRGB565(), sw, sh);
		ThemeEngine *engine = load(rig, sw, sh);
		ASSERT_TRUE(engine);
		g_gui.setTheme(engine);
		GUI::ThemeEval &eval = *engine->getEvaluator();
		// Reflows a dialog over just the named widgets. The chain is gone on return, so the
		// results are read back from the evaluator.
		auto reflow = [&](const char *dialog, std::vector<std::string> entries) {
			TestSupport::FakeWidgetChain chain;
			for (const std::string &e : entries)
				chain.add(std::string(dialog) + "." + e);
			eval.reflowDialogLayout(dialog, chain.first());
		};
		// Reports a missing name and returns the -99 values, which then fail the comparisons that
		// use them.
		auto at = [&](const std::string &name) {
			Geometry g;
			EXPECT_TRUE(eval.getWidgetData(name.c_str(), g.x, g.y, g.w, g.h)) << name;
			return g;
		};
		int16 x, y, w, h;

		// The options dialog over the centre: its size less twice the inset.
		reflow("GlobalConfig", {"TabWidget", "Cancel", "Ok"});
		const Geometry config = at("Dialog.GlobalConfig");
		EXPECT_EQ(config.w, large ? 484 : 290);
		// Below 400 the 210 rows are cut to the screen.
		EXPECT_EQ(config.h, large ? 334 : 200);
		// Centred on the screen: x is (640 - 484) / 2 = 78 and y is (480 - 334) / 2 = 73 in the
		// large text, 15 and 0 in the small one.
		EXPECT_EQ(config.x, (sw - config.w) / 2);
		EXPECT_EQ(config.y, (sh - config.h) / 2);

		// The launcher's view switches exist below 400 only.
		EXPECT_EQ(eval.getWidgetData("Launcher.ListSwitch", x, y, w, h), !large);
		// The launcher is not reflowed here. The lookup finds an entry once the text has been
		// read, so it tells whether the tree names the widget.
		EXPECT_EQ(eval.getWidgetData("Launcher.GridSwitch", x, y, w, h), !large);

		// The save chooser below 400: no page display, no thumbnail, the list across the dialog.
		reflow("SaveLoadChooser",
		       {"Title", "PageDisplay", "List", "Thumbnail", "ListSwitch", "GridSwitch", "Delete", "Cancel", "Choose"});
		// The chain holds both widgets at either size; one without an entry in the tree gets no
		// data.
		EXPECT_EQ(eval.getWidgetData("SaveLoadChooser.PageDisplay", x, y, w, h), large);
		EXPECT_EQ(eval.getWidgetData("SaveLoadChooser.Thumbnail", x, y, w, h), large);
		const Geometry chooser = at("Dialog.SaveLoadChooser");
		// In the large text the list gives up 16 + 16 + 180 = 212 pixels of the dialog's width, in
		// the small one just 16.
		const Geometry list = at("SaveLoadChooser.List");
		if (large)
			EXPECT_EQ(list.w, chooser.w - 16 - 16 - 180);
		else
			EXPECT_EQ(list.w, chooser.w - 16);

		// The volume tab: one row of sliders and the mute box above 400, four rows below.
		GUI::ThemeLayout *volume = eval.getDialogLayout("GlobalOptions_Volume");
		ASSERT_TRUE(volume);
		const GUI::ThemeLayout *top = volume->getChildren()[0];
		EXPECT_EQ(top->getLayoutType(),
		          large ? GUI::ThemeLayout::kLayoutHorizontal : GUI::ThemeLayout::kLayoutVertical);
		EXPECT_EQ(top->getChildren().size(), large ? 2u : 4u);

		// The game's audio tab: its check box, then copies of the global tab's four rows.
		const GUI::ThemeLayout *audio = eval.getDialogLayout("GameOptions_Audio")->getChildren()[0];
		// Five children are the tab's own check box and the four imported rows. The count has to
		// hold before the loop below, which sets row i + 1 here against row i there.
		ASSERT_EQ(audio->getChildren().size(), 5u);
		EXPECT_STREQ(audio->getChildren()[0]->getName(), "EnableTabCheckbox");
		const GUI::ThemeLayout *global = eval.getDialogLayout("GlobalOptions_Audio")->getChildren()[0];
		for (uint i = 0; i < 4; ++i)
			EXPECT_EQ(TestSupport::dumpLayoutNode(*audio->getChildren()[i + 1]),
			          TestSupport::dumpLayoutNode(*global->getChildren()[i]));
		// Equal in content but separate nodes: an import copies the rows, so that placing one
		// dialog's rows does not move the other's.
		EXPECT_NE(audio->getChildren()[1], global->getChildren()[0]);

		// The drop-down dialog has a head and no tree.
		EXPECT_TRUE(eval.getDialogLayout("DropdownDialog")->getChildren().empty());
		// The shading belongs to the dialog's head, so it is stored even though there is no tree.
		EXPECT_EQ(eval.getVar("Dialog.DropdownDialog.Shading"), ThemeEngine::kShadingLuminance);
		g_gui.setTheme(nullptr);
	}
}

TEST_F(BuiltinLayoutsTest, TheCommittedTextIsTheConvertersOutput) {
	if (!TestSupport::requireTool("python3"))
		GTEST_SKIP() << "python3 not installed";
	std::string out;
	// The script prints the whole source file, which is compared byte by byte with the committed
	// one. An edit made by hand in the generated file therefore fails here, even if the text would
	// still load.
	ASSERT_EQ(TestSupport::runTool("python3 " + TestSupport::shellQuote(kSourceDir + "/devtools/theme/make-layouts.py"),
	                               &out),
	          0);
	// Compared whole: the texts are too long for a useful difference.
	EXPECT_TRUE(out == readSource("gui/theme-default-layouts.cpp"))
	    << "run: python3 devtools/theme/make-layouts.py >gui/theme-default-layouts.cpp";
	// The smaller trees are the larger ones with the listed changes made.
	std::string small;
	// The small notation file is generated as well, and the converter reads it. After a change to
	// the large notation, expand-small.py has to run before make-layouts.py, or the converter
	// works from the old small trees.
	ASSERT_EQ(TestSupport::runTool("python3 " + TestSupport::shellQuote(kSourceDir + "/devtools/theme/expand-small.py"),
	                               &small),
	          0);
	EXPECT_TRUE(small == readSource("devtools/theme/layouts-small.txt"))
	    << "run: python3 devtools/theme/expand-small.py >devtools/theme/layouts-small.txt";
}

TEST_F(BuiltinLayoutsTest, BothTextsAreValidAgainstTheLayoutSchema) {
	if (!TestSupport::requireTool("xmllint"))
		GTEST_SKIP() << "xmllint not installed";
	// Each text is checked alone first, so that a complaint can be traced to one of them.
	for (const std::string &text : layoutTexts())
		EXPECT_EQ(schemaErrors(text), "");
	// Both texts together must pass as well, since this is the form in which the program holds
	// them.
	EXPECT_EQ(schemaErrors(GUI::defaultLayoutText()), "");
}

TEST_F(BuiltinLayoutsTest, TranscriptionFaultsAreCaught) {
	const std::vector<std::string> texts = layoutTexts();
	// The unedited texts must show no fault. Otherwise each case below would pass whatever its
	// edit did.
	ASSERT_THAT(faults(texts[0], true), IsEmpty());
	ASSERT_THAT(faults(texts[1], false), IsEmpty());
	// One deliberate mistake: its name for messages, the text it is made in, and the replacements
	// that produce it.
	struct Fault {
		const char *what;
		bool large;
		// Pairs of the passage to find and what to put there. They are applied in order, each to
		// the first place that matches.
		std::vector<std::pair<std::string, std::string>> edits;
	};
	// The spacing alone occurs in many rows, so the passage runs on into the next line to pin down
	// one of them. The line break and the eight blanks have to match the converter's indentation.
	const std::string subToggle = "align='center'>\n        <widget name='subToggleDesc'";
	const std::string subSpeed = "align='center'>\n        <widget name='subSubtitleSpeedDesc'";
	// Most of these edits leave text that still reads as a layout, so what is under test is the
	// comparison of trees and shadings. The row case swaps spacings 3 and 6 between two rows: the
	// sum stays the same, and only a comparison row by row notices. The padding case likewise
	// keeps the same four numbers in another order.
	const Fault cases[] = {
	    {"a key in another case", true, {{"<widget name='GameList'/>", "<Widget name='GameList'/>"}}},
	    {"a variable without Globals.", true, {{"height='Globals.Line.Height'", "height='Line.Height'"}}},
	    {"paddings in another order", true, {{"padding='16,16,8,8'", "padding='8,8,16,16'"}}},
	    {"a delta on the wrong row",
	     false,
	     {{"spacing='3' " + subToggle, "spacing='6' " + subToggle},
	      {"spacing='6' " + subSpeed, "spacing='3' " + subSpeed}}},
	    {"a shading left out",
	     true,
	     {{"<dialog name='MassAdd' overlays='screen_center' shading='dim'>",
	       "<dialog name='MassAdd' overlays='screen_center'>"}}},
	    {"a slider without rtl='no'",
	     true,
	     {{"<widget name='grKbdMouseSpeedSlider' type='Slider' rtl='no'/>",
	       "<widget name='grKbdMouseSpeedSlider' type='Slider'/>"}}},
	};
	for (const Fault &f : cases) {
		// Our reader takes keys in any case: only the schema sees that one.
		if (f.edits[0].second.find("<Widget") == 0 && !TestSupport::toolAvailable("xmllint"))
			continue;
		// A fresh copy for each case, so the faults do not pile up.
		std::string text = texts[f.large ? 0 : 1];
		for (const auto &edit : f.edits) {
			const size_t at = text.find(edit.first);
			// If the texts change and the passage is gone, the case would test an unedited text;
			// stopping here names the passage to update.
			ASSERT_NE(at, std::string::npos) << f.what << ": " << edit.first;
			text.replace(at, edit.first.size(), edit.second);
		}
		// One report from any of the checks is enough; which of them gives it is left open.
		EXPECT_THAT(faults(text, f.large), testing::Not(IsEmpty())) << f.what;
	}
}

} // namespace
