#ifndef COMMON_FORMATS_UNICODE_BIDI_H
#define COMMON_FORMATS_UNICODE_BIDI_H

// Common::BidiText: a text in logical order (as stored) and in visual order (as drawn),
// with the position maps between them. No reordering algorithm is built in: the visual
// text is the logical text and every position maps to itself. The first use in a process
// says so in a warning.

#include "common/encoding.h"
#include "common/language.h"
#include "common/str.h"
#include "common/types.h"
#include "common/ustr.h"

namespace Common {

class BidiText {
public:
	explicit BidiText(const U32String &str, uint32 dir = 0);
	// The bytes in the code page; *pbaseDir is the paragraph direction in and out.
	BidiText(const String &str, CodePage page, uint32 *pbaseDir);
	~BidiText();

	BidiText(const BidiText &) = delete;
	BidiText &operator=(const BidiText &) = delete;

	// Positions beyond the text map to themselves.
	uint32 getVisualPosition(uint32 logicalPos) const;
	uint32 getLogicalPosition(uint32 visualPos) const;

	const U32String &logical() const { return _logical; }
	const U32String &visual() const { return _visual; }
	uint32 paragraphDirection() const { return _pbase_dir; }

private:
	void initWithU32String(const U32String &str);

	uint32 *_log_to_vis_index; // never built here
	uint32 *_vis_to_log_index;
	U32String _logical;
	U32String _visual;
	uint32 _pbase_dir;
};

// The text in visual order, encoded back into its code page ('?' for what it lacks).
String toVisualOrder(const String &str, CodePage page, uint32 dir = 0);
// Hebrew texts are taken as Windows-1255, Persian as Windows-1256; other languages unchanged.
String toVisualOrderForLanguage(const String &str, Language lang, uint32 dir = 0);
// Line by line, one paragraph direction carried from each line to the next.
String toVisualOrderByLines(const String &str, CodePage page);

} // namespace Common

#endif
