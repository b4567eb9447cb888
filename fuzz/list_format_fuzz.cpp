// Entries of a list made of colour codes, escapes and text in any order: the plain text of an
// escaped entry is the entry itself, stripping never lengthens a text, and the list draws
// and filters every entry without ending the program.
#include "gui/dialog.h"
#include "gui/gui-manager.h"
#include "gui/widgets/list.h"
#include "support/fuzz_script.h"
#include "support/theme_fuzz_system.h"

namespace {

// Small bytes are the characters the format gives a meaning; the rest stand for themselves.
char32_t charOf(FuzzSupport::Script &script) {
	static const char32_t kSpecial[] = {1, 'C', 'c', '{', '}', ' ', 'a', '0'};
	const byte b = script.next();
	return b < 8 ? kSpecial[b] : (char32_t)b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static ThemeFuzzSystem fuzzSystem;
	static bool ready = false;
	if (!ready) {
		g_gui;
		ready = true;
	}
	FuzzSupport::Script script{data, size};
	Common::U32StringArray entries;
	for (int n = 0; n < 16 && script.size; ++n) {
		Common::U32String s;
		for (int len = script.next() % 40; len > 0 && script.size; --len)
			s += charOf(script);
		const Common::U32String plain = GUI::ListWidget::stripGUIformatting(s);
		FUZZ_CHECK(plain.size() <= s.size());
		FUZZ_CHECK(GUI::ListWidget::stripGUIformatting(GUI::ListWidget::escapeString(s)) == s);
		entries.push_back(s);
	}
	{
		GUI::Dialog dialog(0, 0, 320, 200);
		dialog.open();
		GUI::ListWidget *list = new GUI::ListWidget(&dialog, 10, 10, 200, 60);
		list->reflowLayout();
		list->setList(entries);
		list->setSelected(0);
		list->markAsDirty();
		dialog.drawWidgets();
		Common::U32String filter;
		for (int len = script.next() % 4; len > 0 && script.size; --len)
			filter += charOf(script);
		list->setFilter(filter);
		FUZZ_CHECK(list->getVisibleCount() <= (int)entries.size());
		list->markAsDirty();
		dialog.drawWidgets();
		dialog.close();
	}
	fuzzSystem.endInput();
	return 0;
}
