/*
 * Carries text through BidiText, whose visual form is a plain copy of the decoded input, and hands
 * that form back as bytes. The free functions decode, build a temporary BidiText and encode its
 * visual text in the same code page. Both index maps stay null here, so position lookups return
 * their argument.
 */
#include "common/formats/unicode-bidi.h"

#include "common/textconsole.h"

#include <cstdarg>

namespace Common {

namespace {
// Cleared by the first holder: the missing reordering is worth one warning a run, not one
// a text.
bool g_bidiFallbackWarning = true;
} // namespace

BidiText::BidiText(const U32String &str, uint32 dir)
    : _log_to_vis_index(nullptr), _vis_to_log_index(nullptr), _logical(str), _pbase_dir(0) {
	(void)dir;
	initWithU32String(str);
}

BidiText::BidiText(const String &str, CodePage page, uint32 *pbaseDir)
    : _log_to_vis_index(nullptr), _vis_to_log_index(nullptr), _logical(str.decode(kUtf8)),
      _pbase_dir(pbaseDir ? *pbaseDir : 0) {
	initWithU32String(str.decode(page));
	// Nothing changes the direction after the initialiser read it, so the caller gets back the
	// value it passed in.
	if (pbaseDir)
		*pbaseDir = _pbase_dir;
}

BidiText::~BidiText() {
	delete[] _log_to_vis_index;
	delete[] _vis_to_log_index;
}

void BidiText::initWithU32String(const U32String &input) {
	if (g_bidiFallbackWarning) {
		warning("initWithU32String: Fribidi not available, will use input strings as fallback.");
		g_bidiFallbackWarning = false;
	}
	_visual = input;
}

uint32 BidiText::getVisualPosition(uint32 logicalPos) const {
	if (_log_to_vis_index && logicalPos < _logical.size())
		return _log_to_vis_index[logicalPos];
	return logicalPos;
}

uint32 BidiText::getLogicalPosition(uint32 visualPos) const {
	if (_vis_to_log_index && visualPos < _logical.size())
		return _vis_to_log_index[visualPos];
	return visualPos;
}

String toVisualOrder(const String &str, CodePage page, uint32 dir) {
	BidiText text(str.decode(page), dir);
	return text.visual().encode(page);
}

String toVisualOrderForLanguage(const String &str, Language lang, uint32 dir) {
	switch (lang) {
		case kLangHebrew:
			return toVisualOrder(str, kWindows1255, dir);
		case kLangPersian:
			return toVisualOrder(str, kWindows1256, dir);
		// Returned without decoding, so the bytes stay exactly as they came.
		default:
			return str;
	}
}

namespace {

// The arguments must be read in the order and types toVisualOrderByLines passes: the code page as
// an int, then the direction's address.
String lineToVisual(const String &line, va_list args) {
	const CodePage page = (CodePage)va_arg(args, int);
	uint32 *dir = va_arg(args, uint32 *);
	BidiText text(line, page, dir);
	return text.visual().encode(page);
}

} // namespace

String toVisualOrderByLines(const String &str, CodePage page) {
	// Lives for the whole forEachLine call, because lineToVisual reads and writes it through the
	// pointer.
	uint32 dir = 0;
	return forEachLine(str, lineToVisual, (int)page, &dir);
}

} // namespace Common
