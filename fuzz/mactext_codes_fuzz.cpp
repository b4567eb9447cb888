// Reads the input as UTF-8 text with the toolkit's inline formatting codes and lays it out in
// a rich text view: wrapped at a width the first byte gives, re-wrapped narrower, rendered,
// and read back as formatted text. Seeds: texts with every kind of code.
#include "support/mactext_fuzz.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	MacTextFuzz &fuzz = macTextFuzz();
	if (size < 1 || size > 4096)
		return 0;
	const int width = 40 + data[0] * 2;
	const Common::U32String text(Common::String((const char *)data + 1, (uint32)(size - 1)).decode());
	std::unique_ptr<Graphics::MacText> view(fuzz.view(text, width, false));
	view->setMaxWidth(width / 2);
	view->render();
	(void)view->getTextChunk(0, 0, -1, -1, true, true);
	(void)view->getMouseLink(width / 3, 20);
	return 0;
}
