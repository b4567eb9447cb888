// Reads the input as a theme text into an engine that holds the built-in theme, then draws
// every draw-data entry into the engine's screen, so that whatever steps the text left behind
// are run. The first byte picks the scale factor and which side of "y>=H" the base is on.
// The built-in theme is read once per such choice; each input's engine starts from a copy.
#include "gui/theme-engine.h"
#include "gui/theme-parser.h"
#include "support/theme_fuzz_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static ThemeFuzzSystem fuzzSystem;
	static GUI::ThemeEngine *loaded[8] = {};
	// A longer text repeats the handlers a shorter one reaches, at the cost of its parsing: the
	// built-in layouts' seeds come in parts below this.
	const size_t kMostText = 16 * 1024;
	if (size < 1 || size - 1 > kMostText)
		return 0;
	static const float kScales[] = {1.0f, 1.5f, 2.0f, 0.5f};
	const int16 baseHeight = (data[0] & 4) ? 400 : 200;
	const float scale = kScales[data[0] & 3];
	GUI::ThemeEngine *&prototype = loaded[data[0] & 7];
	if (!prototype) {
		prototype = new GUI::ThemeEngine("builtin", GUI::ThemeEngine::kGfxStandard);
		prototype->setBaseResolution(320, baseHeight, scale);
		if (!prototype->init())
			abort();
	}
	{
		GUI::ThemeEngine engine("builtin", GUI::ThemeEngine::kGfxStandard);
		engine.setBaseResolution(320, baseHeight, scale);
		engine.initFrom(*prototype);
		GUI::ThemeParser &parser = *engine.getParser();
		if (parser.loadBuffer(data + 1, (uint32)(size - 1))) {
			parser.parse();
			parser.close();
		}
		engine.drawToScreen();
		for (int dd = 0; dd < GUI::kDrawDataMAX; ++dd)
			engine.drawDD((GUI::DrawData)dd, Common::Rect(-4, 10, 90, 40), (uint32)data[0]);
		engine.updateScreen();
	}
	fuzzSystem.endInput();
	return 0;
}
