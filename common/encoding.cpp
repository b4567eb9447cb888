#include "common/encoding.h"

#include "common/codepage-tables.h"
#include "common/file.h"
#include "common/str.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "common/ustr.h"

#include <cstring>
#include <mutex>

namespace Common {

namespace {

const char32_t kReplacementChar = 0xFFFD;

// The tables of "encoding.dat", in file order.
enum DoubleByteTable {
	kTableShiftJIS = 0,
	kTableUHC = 1,
	kTableBig5 = 2,
	kTableJohab = 3,
	kTableGBK = 4,
	kTableSubstitution = 5,
	kTableCount = 6
};

const uint32 kTableEntries[kTableSubstitution] = {
    47 * 192,  // Shift JIS: lead rows 0x81-0x84, 0x87-0x9F, 0xE0-0xEE, 0xFA-0xFC; trail 0x40-0xFF
    126 * 178, // UHC: lead 0x81-0xFE; trail A-Z, a-z, 0x81-0xFE
    89 * 157,  // Big5: lead 0xA1-0xF9; trail 0x40-0x7E, 0xA1-0xFE
    80 * 188,  // Johab: lead 0x84-0xD3; trail 0x41-0x7E, 0x81-0xFE
    126 * 190  // GBK: lead 0x81-0xFE; trail 0x40-0x7E, 0x80-0xFE
};

const uint32 kHeaderSize = 16;
const uint32 kEightBitReverseSize = 0x3000; // code points 1 to 0x2FFF

struct Tables {
	bool loadAttempted = false;
	uint16 *doubleByte[kTableSubstitution] = {};
	uint16 *substitution = nullptr;                 // 65536 entries, or null
	uint16 *reverseDoubleByte[kCodePageCount] = {}; // code point -> lead * 256 + trail
	byte *reverse8Bit[kCodePageCount] = {};         // code point -> byte
};

Tables g_tables;

// Guards the loading and the lazy building of the tables: conversions may run on any
// thread. Recursive, as building a reverse table loads "encoding.dat" on the way. Published
// tables are read without it, through acquire loads of their pointers and of the flag.
std::recursive_mutex &tablesLock() {
	static std::recursive_mutex *lock = new std::recursive_mutex();
	return *lock;
}

template<class P>
P *acquire(P *const &slot) {
	return __atomic_load_n(&slot, __ATOMIC_ACQUIRE);
}

template<class P>
void publish(P *&slot, P *value) {
	__atomic_store_n(&slot, value, __ATOMIC_RELEASE);
}

void freeDoubleByte() {
	for (uint16 *&t : g_tables.doubleByte) {
		delete[] t;
		t = nullptr;
	}
	delete[] g_tables.substitution;
	g_tables.substitution = nullptr;
	for (uint16 *&t : g_tables.reverseDoubleByte) {
		delete[] t;
		t = nullptr;
	}
}

uint32 readLE32(const byte *p) {
	return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32)p[3] << 24);
}

// Reads count 16-bit entries at offset, checked against the file's size; null when they
// do not all lie inside it.
uint16 *readTable(SeekableReadStream &stream, int64 fileSize, uint32 offset, uint32 count) {
	if ((uint64)offset + (uint64)count * 2 > (uint64)fileSize)
		return nullptr;
	if (!stream.seek(offset))
		return nullptr;
	uint16 *table = new uint16[count];
	if (stream.read(table, count * 2) != count * 2) {
		delete[] table;
		return nullptr;
	}
	for (uint32 i = 0; i < count; ++i) {
		const byte *b = (const byte *)&table[i];
		table[i] = (uint16)(b[0] | (b[1] << 8));
	}
	return table;
}

void warnInvalid() {
	warning("encoding.dat is invalid. Support for CJK is disabled");
}

bool loadEncodingDataLocked(SeekableReadStream &stream);

void markLoadAttempted() {
	__atomic_store_n(&g_tables.loadAttempted, true, __ATOMIC_RELEASE);
}

void ensureLoaded() {
	if (__atomic_load_n(&g_tables.loadAttempted, __ATOMIC_ACQUIRE))
		return;
	std::lock_guard<std::recursive_mutex> guard(tablesLock());
	if (g_tables.loadAttempted)
		return;
	File file;
	if (!file.open(Path("encoding.dat")))
		warning("encoding.dat is not found. Support for CJK is disabled");
	else
		loadEncodingDataLocked(file);
	markLoadAttempted();
}

const uint16 *table(DoubleByteTable t) {
	ensureLoaded();
	return g_tables.doubleByte[t];
}

// Index of a trail byte in a table row, or -1 when the byte is no valid trail.
int trailUHC(byte b) {
	if (b >= 'A' && b <= 'Z')
		return b - 'A';
	if (b >= 'a' && b <= 'z')
		return b - 'a' + 26;
	if (b >= 0x81 && b <= 0xFE)
		return b - 0x81 + 52;
	return -1;
}

int trailBig5(byte b) {
	if (b >= 0x40 && b <= 0x7E)
		return b - 0x40;
	if (b >= 0xA1 && b <= 0xFE)
		return b - 0xA1 + 63;
	return -1;
}

byte big5TrailByte(int index) {
	return (byte)(index < 63 ? 0x40 + index : 0xA1 + index - 63);
}

int trailJohab(byte b) {
	if (b >= 0x41 && b <= 0x7E)
		return b - 0x41;
	if (b >= 0x81 && b <= 0xFE)
		return b - 0x81 + 62;
	return -1;
}

int trailGBK(byte b) {
	if (b >= 0x40 && b <= 0x7E)
		return b - 0x40;
	if (b >= 0x80 && b <= 0xFE)
		return b - 0x80 + 63;
	return -1;
}

int rowShiftJIS(byte lead) {
	if (lead >= 0x81 && lead <= 0x84)
		return lead - 0x81;
	if (lead >= 0x87 && lead <= 0x9F)
		return lead - 0x87 + 4;
	if (lead >= 0xE0 && lead <= 0xEE)
		return lead - 0xE0 + 29;
	if (lead >= 0xFA && lead <= 0xFC)
		return lead - 0xFA + 44;
	return -1;
}

byte shiftJISLead(int row) {
	if (row < 4)
		return (byte)(0x81 + row);
	if (row < 29)
		return (byte)(0x87 + row - 4);
	if (row < 44)
		return (byte)(0xE0 + row - 29);
	return (byte)(0xFA + row - 44);
}

// Looks up one pair in a table of rows; kReplacementChar for an empty entry or no table.
char32_t entry(const uint16 *t, int row, int rowLength, int trail) {
	if (!t || row < 0 || trail < 0)
		return kReplacementChar;
	uint16 c = t[row * rowLength + trail];
	return c ? c : kReplacementChar;
}

// Collects decoded characters and appends them in runs: one append per character would
// re-check the string's capacity every time.
template<class S, class C>
class Appender {
public:
	explicit Appender(S &dst) : _dst(dst), _n(0) {}
	~Appender() { flush(); }
	Appender &operator+=(C c) {
		if (_n == kSize)
			flush();
		_buf[_n++] = c;
		return *this;
	}
	void flush() {
		if (_n)
			_dst.append(_buf, _buf + _n);
		_n = 0;
	}

private:
	enum { kSize = 256 };
	S &_dst;
	uint32 _n;
	C _buf[kSize];
};

DoubleByteTable tableOf(CodePage page) {
	switch (page) {
		case kWindows932:
			return kTableShiftJIS;
		case kWindows936:
			return kTableGBK;
		case kWindows949:
			return kTableUHC;
		case kWindows950:
			return kTableBig5;
		default:
			return kTableJohab;
	}
}

// Writes straight into the string, which gets room for the worst case (one character per
// byte) up front; runs of ASCII go eight bytes at a time.
void decodeUTF8(U32String &out, const byte *s, uint32 len) {
	char32_t *const start = out.beginAppend(len);
	char32_t *d = start;
	uint32 i = 0;
	while (i < len) {
		while (len - i >= 8) {
			uint64 word;
			memcpy(&word, s + i, 8);
			if (word & 0x8080808080808080ull)
				break;
			for (int k = 0; k < 8; ++k)
				d[k] = s[i + k];
			d += 8;
			i += 8;
		}
		if (i >= len)
			break;
		byte b = s[i];
		char32_t c;
		if ((b & 0xF8) == 0xF0) {
			if (len - i < 4)
				break;
			c = ((b & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
			i += 4;
		} else if ((b & 0xF0) == 0xE0) {
			if (len - i < 3)
				break;
			c = ((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
			i += 3;
		} else if ((b & 0xE0) == 0xC0) {
			if (len - i < 2)
				break;
			c = ((b & 0x1F) << 6) | (s[i + 1] & 0x3F);
			i += 2;
		} else {
			c = b & 0x7F;
			i += 1;
		}
		*d++ = c;
	}
	out.endAppend((uint32)(d - start));
}

void decode8Bit(U32String &out, const byte *s, uint32 len, CodePage page) {
	Appender<U32String, char32_t> dst(out);
	const uint16 *t = kCodePageTables8Bit[page];
	for (uint32 i = 0; i < len; ++i) {
		byte b = s[i];
		if (b < 0x80)
			dst += (char32_t)b;
		else
			dst += (char32_t)(t[b - 0x80] ? t[b - 0x80] : kReplacementChar);
	}
}

void decodeDoubleByte(U32String &out, const byte *s, uint32 len, CodePage page) {
	Appender<U32String, char32_t> dst(out);
	const uint16 *tbl = table(tableOf(page));
	for (uint32 i = 0; i < len; ++i) {
		byte b = s[i];
		if (b < 0x80) {
			dst += (char32_t)b;
			continue;
		}
		switch (page) {
			case kWindows932:
				if (b >= 0xA1 && b <= 0xDF) {
					dst += (char32_t)(0xFF61 + b - 0xA1);
					continue;
				}
				break;
			case kWindows936:
			case kWindows950:
				if (b == 0x80) {
					dst += (char32_t)0x20AC;
					continue;
				}
				if (b == 0xFF) {
					dst += kReplacementChar;
					continue;
				}
				break;
			default: // UHC and Johab
				if (b == 0x80 || b == 0xFF) {
					dst += kReplacementChar;
					continue;
				}
				break;
		}
		if (i + 1 >= len) {
			dst += kReplacementChar;
			return;
		}
		byte trail = s[++i];
		switch (page) {
			case kWindows932:
				dst += trail < 0x40 ? kReplacementChar : entry(tbl, rowShiftJIS(b), 192, trail - 0x40);
				break;
			case kWindows936:
				dst += entry(tbl, b - 0x81, 190, trailGBK(trail));
				break;
			case kWindows949:
				dst += entry(tbl, b - 0x81, 178, trailUHC(trail));
				break;
			case kWindows950: {
				int t = trailBig5(trail);
				if (t < 0)
					dst += kReplacementChar;
				else if (b >= 0xA1 && b <= 0xF9)
					dst += entry(tbl, b - 0xA1, 157, t);
				else if (b >= 0xFA)
					dst += (char32_t)(0xE000 + (b - 0xFA) * 157 + t);
				else if (b >= 0x8E)
					dst += (char32_t)(0xE311 + (b - 0x8E) * 157 + t);
				else
					dst += (char32_t)(0xEEB8 + (b - 0x81) * 157 + t);
				break;
			}
			default: // Johab
				dst += (b >= 0x84 && b <= 0xD3) ? entry(tbl, b - 0x84, 188, trailJohab(trail)) : kReplacementChar;
				break;
		}
	}
}

// Latin letters for U+0401 to U+045F, for code pages without Cyrillic.
const char kCyrillicLatin[] = "EDGEZIIJLNCKIUD"
                              "ABVGDEZZIJKLMNOPRSTUFHCCSS\"Y'EUA"
                              "abvgdezzijklmnoprstufhccss\"y'eua"
                              "eedgeziijlnckiud";

// The stand-in for a character the code page cannot hold, or 0 when there is none.
char transliterate(char32_t c) {
	if (c == 0xA0)
		return ' ';
	if (c == 0xAD)
		return '-';
	if (c == 0x2116)
		return 'N';
	if (c >= 0x401 && c <= 0x45F)
		return kCyrillicLatin[c - 0x401];
	return 0;
}

const byte *reverse8Bit(CodePage page) {
	byte *&slot = g_tables.reverse8Bit[page];
	if (byte *ready = acquire(slot))
		return ready;
	std::lock_guard<std::recursive_mutex> guard(tablesLock());
	if (!slot) {
		byte *rev = new byte[kEightBitReverseSize];
		memset(rev, 0, kEightBitReverseSize);
		const uint16 *t = kCodePageTables8Bit[page];
		// The first byte wins: a byte the character set leaves undefined stands for its own
		// value, which may also be the character of an earlier, defined byte.
		for (int i = 0; i < 128; ++i)
			if (t[i] && t[i] < kEightBitReverseSize && !rev[t[i]])
				rev[t[i]] = (byte)(0x80 + i);
		publish(slot, rev);
	}
	return slot;
}

// Inverse of a table of rows; columnMajor visits trail index outer, lead inner, so that of
// two pairs with one code point the later one in that order wins.
uint16 *buildReverse(const uint16 *t, int rows, int rowLength, bool columnMajor, byte (*leadOf)(int),
                     byte (*trailOf)(int)) {
	uint16 *rev = new uint16[0x10000];
	memset(rev, 0, 0x10000 * sizeof(uint16));
	if (!t)
		return rev;
	int outer = columnMajor ? rowLength : rows;
	int inner = columnMajor ? rows : rowLength;
	for (int o = 0; o < outer; ++o) {
		for (int in = 0; in < inner; ++in) {
			int row = columnMajor ? in : o;
			int col = columnMajor ? o : in;
			uint16 c = t[row * rowLength + col];
			if (c)
				rev[c] = (uint16)((leadOf(row) << 8) | trailOf(col));
		}
	}
	return rev;
}

byte leadSJIS(int row) {
	return shiftJISLead(row);
}
byte trailSJIS(int col) {
	return (byte)(0x40 + col);
}
byte leadFrom81(int row) {
	return (byte)(0x81 + row);
}
byte leadBig5(int row) {
	return (byte)(0xA1 + row);
}
byte leadJohab(int row) {
	return (byte)(0x84 + row);
}
byte trailOfUHC(int col) {
	return (byte)(col < 26 ? 'A' + col : (col < 52 ? 'a' + col - 26 : 0x81 + col - 52));
}
byte trailOfBig5(int col) {
	return big5TrailByte(col);
}
byte trailOfJohab(int col) {
	return (byte)(col < 62 ? 0x41 + col : 0x81 + col - 62);
}
byte trailOfGBK(int col) {
	return (byte)(col < 63 ? 0x40 + col : 0x80 + col - 63);
}

uint16 big5UserDefined(char32_t c);

const uint16 *reverseDoubleByte(CodePage page) {
	uint16 *&slot = g_tables.reverseDoubleByte[page];
	if (uint16 *ready = acquire(slot))
		return ready;
	std::lock_guard<std::recursive_mutex> guard(tablesLock());
	if (slot)
		return slot;
	uint16 *rev;
	switch (page) {
		case kWindows932:
			rev = buildReverse(table(kTableShiftJIS), 47, 192, false, leadSJIS, trailSJIS);
			break;
		case kWindows936:
			rev = buildReverse(table(kTableGBK), 126, 190, false, leadFrom81, trailOfGBK);
			break;
		case kWindows949:
			rev = buildReverse(table(kTableUHC), 126, 178, true, leadFrom81, trailOfUHC);
			break;
		case kWindows950:
			rev = buildReverse(table(kTableBig5), 89, 157, true, leadBig5, trailOfBig5);
			break;
		default:
			rev = buildReverse(table(kTableJohab), 80, 188, true, leadJohab, trailOfJohab);
			break;
	}
	// Big5's user-defined areas go back by rule; they are filled in here once, rather than
	// remembered one by one while encoding, so that the published table is never written.
	if (page == kWindows950 && table(kTableBig5)) {
		for (char32_t c = 0xE000; c <= 0xF848; ++c)
			if (!rev[c])
				rev[c] = big5UserDefined(c);
	}
	publish(slot, rev);
	return rev;
}

// Big5's user-defined areas, for a code point of the Private Use Area; 0 outside them.
uint16 big5UserDefined(char32_t c) {
	int lead, index;
	if (c >= 0xE000 && c <= 0xE310) {
		lead = 0xFA;
		index = c - 0xE000;
	} else if (c >= 0xE311 && c <= 0xEEB7) {
		lead = 0x8E;
		index = c - 0xE311;
	} else if (c >= 0xEEB8 && c <= 0xF6B0) {
		lead = 0x81;
		index = c - 0xEEB8;
	} else if (c >= 0xF6B1 && c <= 0xF848) {
		lead = 0xC6;
		index = c - 0xF6B1 + 63;
	} else {
		return 0;
	}
	return (uint16)(((lead + index / 157) << 8) | big5TrailByte(index % 157));
}

bool isDoubleByte(CodePage page) {
	return page == kWindows932 || page == kWindows936 || page == kWindows949 || page == kWindows950 || page == kJohab;
}

void checkPage(CodePage page) {
	if (page < 0 || (int)page >= (int)kCodePageCount)
		error("Invalid codepage");
}

typedef Appender<String, char> ByteAppender;

void encodeUTF8(ByteAppender &dst, char32_t c, bool &lossy) {
	if (c == 0)
		return;
	if (c < 0x80) {
		dst += (char)c;
	} else if (c < 0x800) {
		dst += (char)(0xC0 | (c >> 6));
		dst += (char)(0x80 | (c & 0x3F));
	} else if (c <= 0xFFFF) {
		dst += (char)(0xE0 | (c >> 12));
		dst += (char)(0x80 | ((c >> 6) & 0x3F));
		dst += (char)(0x80 | (c & 0x3F));
	} else if (c < 0x110000) {
		dst += (char)(0xF0 | (c >> 18));
		dst += (char)(0x80 | ((c >> 12) & 0x3F));
		dst += (char)(0x80 | ((c >> 6) & 0x3F));
		dst += (char)(0x80 | (c & 0x3F));
	} else {
		dst += (char)0xEF;
		dst += (char)0xBF;
		dst += (char)0xBD;
		lossy = true;
	}
}

} // End of anonymous namespace

bool loadEncodingData(SeekableReadStream &stream) {
	std::lock_guard<std::recursive_mutex> guard(tablesLock());
	const bool ok = loadEncodingDataLocked(stream);
	markLoadAttempted();
	return ok;
}

namespace {

bool loadEncodingDataLocked(SeekableReadStream &stream) {
	freeDoubleByte();
	int64 fileSize = stream.size();
	byte header[kHeaderSize];
	if (fileSize <= 27 || !stream.seek(0) || stream.read(header, kHeaderSize) != kHeaderSize ||
	    memcmp(header, "VNTR", 4) != 0 || memcmp(header + 4, "ENCD", 4) != 0) {
		warnInvalid();
		return false;
	}
	uint32 version = readLE32(header + 8);
	uint32 count = readLE32(header + 12);
	if (version != 0 || count < 3) {
		warning("encoding.dat is of incompatible version. Support for CJK is disabled");
		return false;
	}
	// The offset list itself must lie inside the file before any of it is trusted.
	if (kHeaderSize + (uint64)count * 4 > (uint64)fileSize) {
		warnInvalid();
		return false;
	}
	uint32 offsets[kTableCount] = {};
	uint32 used = count < (uint32)kTableCount ? count : (uint32)kTableCount;
	byte raw[4 * kTableCount];
	if (stream.read(raw, used * 4) != used * 4) {
		warnInvalid();
		return false;
	}
	for (uint32 i = 0; i < used; ++i)
		offsets[i] = readLE32(raw + 4 * i);

	bool ok = true;
	for (uint32 i = 0; i < used && i < (uint32)kTableSubstitution && ok; ++i) {
		g_tables.doubleByte[i] = readTable(stream, fileSize, offsets[i], kTableEntries[i]);
		ok = g_tables.doubleByte[i] != nullptr;
	}
	if (ok && used > (uint32)kTableSubstitution) {
		byte n[4];
		uint32 off = offsets[kTableSubstitution];
		ok = (uint64)off + 4 <= (uint64)fileSize && stream.seek(off) && stream.read(n, 4) == 4;
		uint16 *pairs = nullptr;
		if (ok) {
			uint32 pairCount = readLE32(n);
			if ((uint64)off + 4 + (uint64)pairCount * 4 > (uint64)fileSize)
				ok = false;
			else
				pairs = readTable(stream, fileSize, off + 4, pairCount * 2);
			if (ok && (pairs || pairCount == 0)) {
				g_tables.substitution = new uint16[0x10000];
				for (uint32 c = 0; c < 0x10000; ++c)
					g_tables.substitution[c] = (uint16)c;
				for (uint32 p = 0; p < pairCount; ++p)
					g_tables.substitution[pairs[2 * p]] = pairs[2 * p + 1];
			} else {
				ok = false;
			}
			delete[] pairs;
		}
	}
	if (!ok) {
		freeDoubleByte();
		warnInvalid();
		return false;
	}
	return true;
}

} // End of anonymous namespace

void releaseCodePageTables() {
	std::lock_guard<std::recursive_mutex> guard(tablesLock());
	freeDoubleByte();
	for (byte *&t : g_tables.reverse8Bit) {
		delete[] t;
		t = nullptr;
	}
	__atomic_store_n(&g_tables.loadAttempted, false, __ATOMIC_RELEASE);
}

uint16 lookupUHC(byte lead, byte trail) {
	const uint16 *t = table(kTableUHC);
	int col = trailUHC(trail);
	if (!t || col < 0 || lead < 0x81 || lead > 0xFE)
		return 0;
	return t[(lead - 0x81) * 178 + col];
}

U32String substituteCodePoints(const U32String &src) {
	ensureLoaded();
	if (!g_tables.substitution)
		return src;
	U32String out(src);
	for (uint32 i = 0; i < out.size(); ++i) {
		char32_t c = out[i];
		if (c < 0x10000)
			out.setChar(g_tables.substitution[c], i);
	}
	return out;
}

void decodeCodePage(U32String &dst, const char *str, uint32 len, CodePage page) {
	checkPage(page);
	const byte *s = (const byte *)str;
	if (page == kUtf8)
		decodeUTF8(dst, s, len);
	else if (isDoubleByte(page))
		decodeDoubleByte(dst, s, len, page);
	else
		decode8Bit(dst, s, len, page);
}

bool encodeCodePage(String &out, const U32String &src, CodePage page, char replacement) {
	checkPage(page);
	ByteAppender dst(out);
	bool lossy = false;
	const char32_t *s = src.c_str();
	uint32 len = src.size();
	if (page == kUtf8) {
		for (uint32 i = 0; i < len; ++i)
			encodeUTF8(dst, s[i], lossy);
		return lossy;
	}
	if (!isDoubleByte(page)) {
		const byte *rev = reverse8Bit(page);
		for (uint32 i = 0; i < len; ++i) {
			char32_t c = s[i];
			char b;
			if (c < 0x80)
				b = (char)c;
			else if (c < kEightBitReverseSize && rev[c])
				b = (char)rev[c];
			else if (!(b = transliterate(c))) {
				b = replacement;
				lossy = true;
			}
			dst += b;
		}
		return lossy;
	}
	const uint16 *rev = reverseDoubleByte(page);
	for (uint32 i = 0; i < len; ++i) {
		char32_t c = s[i];
		if (c < 0x80) {
			dst += (char)c;
			continue;
		}
		if (page == kWindows932 && c >= 0xFF61 && c <= 0xFF9F) {
			dst += (char)(c - 0xFEC0);
			continue;
		}
		if (page == kWindows950 && c == 0x20AC) {
			dst += (char)0x80;
			continue;
		}
		const uint16 pair = c <= 0xFFFF ? rev[c] : 0;
		if (pair) {
			dst += (char)(pair >> 8);
			dst += (char)(pair & 0xFF);
			continue;
		}
		char t = page == kWindows950 ? transliterate(c) : 0;
		if (t) {
			dst += t;
		} else {
			dst += replacement;
			lossy = true;
		}
	}
	return lossy;
}

} // End of namespace Common
