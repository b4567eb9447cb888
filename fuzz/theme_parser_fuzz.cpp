// Reads the input as a theme text into an engine that holds the built-in theme, then draws
// every draw-data entry into the engine's screen, so that whatever steps the text left behind
// are run. The first byte picks the scale factor and which side of "y>=H" the base is on.
#include "gui/theme-engine.h"
#include "gui/theme-parser.h"
#include "support/theme_fuzz_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static ThemeFuzzSystem fuzzSystem;
	if (size < 1)
		return 0;
	static const float kScales[] = {1.0f, 1.5f, 2.0f, 0.5f};
	{
		GUI::ThemeEngine engine("builtin", GUI::ThemeEngine::kGfxStandard);
		engine.setBaseResolution(320, (data[0] & 4) ? 400 : 200, kScales[data[0] & 3]);
		engine.init();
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
