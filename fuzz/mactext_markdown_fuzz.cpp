// Reads the input as a Markdown document and shows it in a rich text view at a width the first
// byte gives. Seeds: documents with headers, lists, tables, links, images and code.
#include "support/mactext_fuzz.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	MacTextFuzz &fuzz = macTextFuzz();
	if (size < 1 || size > 8192)
		return 0;
	std::unique_ptr<Graphics::MacText> view(fuzz.view(Common::U32String(), 40 + data[0] * 2, true));
	view->setMarkdownText(Common::String((const char *)data + 1, (uint32)(size - 1)).decode());
	view->render();
	return 0;
}
