#ifndef COMMON_ENCODING_H
#define COMMON_ENCODING_H

// The code pages that game text comes in, and the conversions between them and Unicode.
// The 8-bit tables are built in; the double-byte ones come from "encoding.dat" and are
// loaded on first use.

#include "common/types.h"

namespace Common {

class String;
class U32String;
class SeekableReadStream;

enum CodePage {
	kCodePageInvalid = -1,
	kUtf8 = 0,
	kWindows1250 = 1, // Central European
	kWindows1251 = 2, // Cyrillic
	kWindows1252 = 3, // Western
	kWindows1253 = 4, // Greek
	kWindows1254 = 5, // Turkish
	kWindows1255 = 6, // Hebrew
	kWindows1256 = 7, // Arabic
	kWindows1257 = 8, // Baltic
	kWindows932 = 9,  // Japanese, Shift JIS
	kWindows936 = 10, // Simplified Chinese, GBK
	kWindows949 = 11, // Korean, Unified Hangul Code
	kWindows950 = 12, // Traditional Chinese, Big5
	kISO8859_1 = 13,
	kISO8859_2 = 14,
	kISO8859_5 = 15,
	kMacCentralEurope = 16,
	kMacRoman = 17,
	kDos850 = 18,
	kDos862 = 19, // Hebrew
	kDos866 = 20, // Cyrillic
	kJohab = 21,  // Korean Johab (Windows-1361)
	kASCII = 22
};

enum { kCodePageCount = 23 };

// Appends the decoding of len bytes of text in the code page to dst. UTF-8 is decoded
// leniently (continuation bytes are not checked), so decoded game text is no safe path:
// names from outside data reach files only through Path::joinChecked.
void decodeCodePage(U32String &dst, const char *str, uint32 len, CodePage page);

// Appends the encoding of src in the code page to dst; characters the page cannot hold
// become the replacement. Returns true when some character was replaced.
bool encodeCodePage(String &dst, const U32String &src, CodePage page, char replacement);

// The Unified Hangul Code table entry for a byte pair; 0 when there is none.
uint16 lookupUHC(byte lead, byte trail);

// src with every character below 0x10000 replaced through the substitution table of
// "encoding.dat" (a copy when the file has none).
U32String substituteCodePoints(const U32String &src);

// Reads the double-byte tables from a stream holding "encoding.dat"; false (with the
// warning) when the data is unusable. Replaces tables loaded before.
bool loadEncodingData(SeekableReadStream &stream);

// Frees every table, reverse ones included; the next use loads "encoding.dat" again.
void releaseCodePageTables();

} // End of namespace Common

#endif
