// The strip codecs: one strip of 8 pixels by height rows, chosen by the strip's first byte.
// Each decoder writes straight into the destination and reads only the bytes it was given;
// input that ends before the strip's pixels do is reported, never read past. A decoder stops
// at the strip's last pixel, even inside a run.

#include "common/textconsole.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/majmin.h"
#include "engines/quarn/gfx/strip_bit_reader.h"
#include "engines/quarn/quarn.h"

#include <cassert>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Quarn {

namespace {

struct Strip {
	byte *dst;
	int pitch;
	int height;
	int bpp;
	const byte *src;
	const byte *end;
	const byte *map;   // the room colour map
	uint8 offset;      // added before the map in room writes
	uint8 transparent; // the colour the transparent forms skip
	uint8 shift;       // bits of a new colour
};

// The room write: a colour through the map, after the palette offset (0 for the mapped
// write). The classic codecs map inline; a decoder class with a colour write of its own
// draws its own strips.
struct MapWrite {
	const byte *map;
	uint8 offset;
	byte value(byte c) const { return map[(byte)(c + offset)]; }
	void operator()(byte *dst, byte c) const { *dst = value(c); }
};

// Top to bottom, then the next column.
class ColumnCursor {
public:
	ColumnCursor(Strip s)
	    : _p(s.dst), _top(s.dst), _pitch(s.pitch), _height(s.height), _bpp(s.bpp), _rows(s.height), _cols(8) {}
	bool done() const { return _cols == 0; }
	byte *at() const { return _p; }
	int column() const { return 8 - _cols; }
	void advance() {
		_p += _pitch;
		if (--_rows == 0) {
			_top += _bpp;
			_p = _top;
			_rows = _height;
			--_cols;
		}
	}
	void put(byte v) {
		*_p = v;
		advance();
	}
	// Up to n pixels of one colour, no further than the strip's end.
	void fill(byte v, int n) {
		while (n > 0 && _cols) {
			const int k = n < _rows ? n : _rows;
			byte *p = _p;
			for (int i = 0; i < k; ++i, p += _pitch)
				*p = v;
			n -= k;
			_rows -= k;
			_p = p;
			if (_rows == 0) {
				_top += _bpp;
				_p = _top;
				_rows = _height;
				--_cols;
			}
		}
	}

private:
	byte *_p, *_top;
	int _pitch, _height, _bpp, _rows, _cols;
};

// Eight pixels across, then the next row, handed out a row's stretch at a time.
class RowStretches {
public:
	explicit RowStretches(const Strip &s) : _row(s.dst), _pitch(s.pitch), _bpp(s.bpp) {}
	// The next pixel alone.
	byte *one() {
		byte *p = _row + _x * _bpp;
		if (++_x == 8) {
			_x = 0;
			_row += _pitch;
		}
		return p;
	}
	// Calls f(first, k) for the next n pixels: first the address of the stretch's first, k
	// its pixels, up to a row's end.
	template<class F>
	void put(int n, F f) {
		while (n > 0) {
			const int k = n < 8 - _x ? n : 8 - _x;
			f(_row + _x * _bpp, k);
			n -= k;
			_x += k;
			if (_x == 8) {
				_x = 0;
				_row += _pitch;
			}
		}
	}

	void skip(int n) {
		put(n, [](byte *, int) {});
	}

private:
	byte *_row;
	int _pitch, _bpp, _x = 0;
};

template<bool Trans, class W>
inline void emit(byte *dst, byte c, uint8 transparent, W w) {
	if (!Trans || c != transparent)
		w(dst, c);
}

// Codec 1 (and 149): rows of 8 colours with the room write.
template<bool Trans, class W>
bool rawRows(Strip s, W w) {
	if ((size_t)(s.end - s.src) < (size_t)8 * s.height)
		return false;
	const byte *src = s.src;
	byte *row = s.dst;
	for (int y = 0; y < s.height; ++y, row += s.pitch, src += 8)
		for (int x = 0; x < 8; ++x)
			emit<Trans>(row + x * s.bpp, src[x], s.transparent, w);
	return true;
}

// Codec 1 of the old 256-colour games: 8 columns of mapped colours.
bool rawColumns(Strip s) {
	if ((size_t)(s.end - s.src) < (size_t)8 * s.height)
		return false;
	const byte *src = s.src;
	for (int x = 0; x < 8; ++x) {
		byte *p = s.dst + x * s.bpp;
		for (int y = 0; y < s.height; ++y, p += s.pitch)
			*p = s.map[*src++];
	}
	return true;
}

// Codec 2: pairs of (count - 1, colour).
bool runPairs(Strip s) {
	ColumnCursor cur(s);
	const byte *src = s.src;
	while (!cur.done()) {
		if (s.end - src < 2)
			return false;
		cur.fill(s.map[src[1]], src[0] + 1);
		src += 2;
	}
	return true;
}

// Codec 3: 4-bit commands, with a bank that gives the high nibble of every colour.
bool nibbleRuns(Strip s) {
	ColumnCursor cur(s);
	StripBitReader bits(s.src, s.end);
	int bank = 0;
	while (!cur.done()) {
		const uint32 v = bits.bits(4);
		if (v < 4) {
			cur.fill(s.map[bank * 16 + bits.bits(4)], (int)v + 2);
		} else if (v < 8) {
			for (int k = (int)v - 3; k > 0 && !cur.done(); --k)
				cur.put(s.map[bank * 16 + bits.bits(4)]);
		} else if (v < 12) {
			bank = (int)bits.bits(4);
		}
	}
	return !bits.overrun();
}

// Codec 4: a dictionary of colours, then single entries and runs.
bool dictionaryRuns(Strip s) {
	ColumnCursor cur(s);
	const byte *src = s.src;
	if (src >= s.end)
		return false;
	const int n = *src++;
	if (s.end - src < n)
		return false;
	const byte *dict = src;
	src += n;
	while (!cur.done()) {
		if (src >= s.end)
			return false;
		const int b = *src++;
		if (b < n) {
			cur.put(s.map[dict[b]]);
		} else {
			if (src >= s.end)
				return false;
			cur.fill(s.map[*src++], b - n + 1);
		}
	}
	return true;
}

// Codecs 8 and 9: counted literal runs and single-colour runs, row order. A run is put down a
// row's stretch at a time rather than a pixel and a cursor step at a time.
template<bool Trans>
bool threeDORuns(Strip s) {
	const byte *src = s.src;
	RowStretches rows(s);
	int left = 8 * s.height;
	while (left > 0) {
		if (src >= s.end)
			return false;
		const int a = *src++;
		int count = a / 2 + 1;
		if (count > left)
			count = left;
		left -= count;
		if (a & 1) {
			if (src >= s.end)
				return false;
			const byte c = *src++, mapped = s.map[c];
			if (!Trans || c != s.transparent)
				rows.put(count, [&](byte *p, int k) {
					for (int j = 0; j < k; ++j)
						p[j * s.bpp] = mapped;
				});
			else
				rows.skip(count);
		} else {
			if (s.end - src < count)
				return false;
			rows.put(count, [&](byte *p, int k) {
				for (int j = 0; j < k; ++j)
					if (!Trans || src[j] != s.transparent)
						p[j * s.bpp] = s.map[src[j]];
				src += k;
			});
		}
	}
	return true;
}

// Codec 10 and every strip of the 16-colour games.
bool sixteenColourRuns(Strip s, bool leftNeighbour) {
	ColumnCursor cur(s);
	const byte *src = s.src;
	const byte *map = s.map + s.offset;
	while (!cur.done()) {
		if (src >= s.end)
			return false;
		const int b = *src++;
		if (b < 0x80) {
			int count = b >> 4;
			if (!count) {
				if (src >= s.end)
					return false;
				count = *src++;
			}
			cur.fill(map[b & 0x0F], count);
		} else if (b >= 0xC0) {
			if (src >= s.end)
				return false;
			const byte d = *src++;
			int count = b & 0x3F;
			if (!count) {
				if (src >= s.end)
					return false;
				count = *src++;
			}
			const byte pair[2] = {map[d >> 4], map[d & 0x0F]};
			for (int i = 0; i < count && !cur.done(); ++i)
				cur.put(pair[i & 1]);
		} else {
			int count = b & 0x3F;
			if (!count) {
				if (src >= s.end)
					return false;
				count = *src++;
			}
			// Column 0 copies from the strip on its left when one was drawn there; at the
			// room's left edge there is none, and colour 0 stands in.
			for (; count > 0 && !cur.done(); --count) {
				const byte *left = cur.at() - s.bpp;
				cur.put(cur.column() > 0 || leftNeighbour ? *left : map[0]);
			}
		}
	}
	return true;
}

// Codecs 64 to 128: the major/minor stream in row order, a run at a time.
// Out of line, as colourStream is, so that the dispatch's own values leave its registers free.
template<bool Trans>
__attribute__((noinline)) bool majorMinor(Strip s, MapWrite w) {
	MajMinBitReader reader;
	reader.setup(s.shift, s.src, s.end);
	RowStretches rows(s);
	auto put = [&](byte col, int n) {
		const byte out = w.value(col);
		const bool skip = Trans && col == s.transparent;
		// Most runs are one pixel: the colour changes by a code at nearly every pixel.
		if (n == 1) {
			byte *p = rows.one();
			if (!skip)
				*p = out;
			return;
		}
		rows.put(n, [&](byte *p, int k) {
			if (!skip)
				for (int j = 0; j < k; ++j)
					p[j * s.bpp] = out;
		});
	};
	// The code after the strip's last pixel would be read for nothing.
	reader.decode(8 * s.height - 1, put);
	put(reader.colour(), 1);
	return !reader.overrun();
}

// The bit-stream codecs whose colour starts in byte 0 and changes by one code after each
// pixel; Step reads the code and answers the next colour. A 0 keeps the colour in every one
// of them, so a run of 0s is one run of pixels.
// Out of line: inlined into the dispatch, its colour and step lived on the stack.
template<bool Column, bool Trans, class Step>
__attribute__((noinline)) bool colourStream(Strip s, Step step, MapWrite w) {
	if (s.src >= s.end)
		return false;
	byte col = s.src[0], out = w.value(col);
	StripBitReader bits(s.src + 1, s.end);
	const int outer = Column ? 8 : s.height, inner = Column ? s.height : 8;
	const ptrdiff_t outerStep = Column ? s.bpp : s.pitch, innerStep = Column ? s.pitch : s.bpp;
	int left = 8 * s.height; // pixels still to write, from the next one
	int run = 1;             // of them, those of the current colour: the first needs no code
	byte *line = s.dst;
	for (int o = 0; o < outer; ++o, line += outerStep) {
		byte *p = line;
		for (int i = 0; i < inner;) {
			if (!run) {
				// A code starts with a 1: most pixels of a busy picture change colour, and need
				// not count zeros first.
				bits.need(32);
				const uint32 zeros = bits.peek(1) ? 0 : bits.zeroRun((uint32)left);
				if (zeros) {
					bits.consume((int)zeros);
					run = (int)zeros;
				} else {
					// One pixel of the new colour, without the run's bookkeeping.
					col = readStep(step, bits, col);
					out = w.value(col);
					if (!Trans || col != s.transparent)
						*p = out;
					p += innerStep;
					--left;
					++i;
					continue;
				}
			}
			int n = run < inner - i ? run : inner - i;
			run -= n;
			left -= n;
			i += n;
			if (Trans && col == s.transparent)
				p += n * innerStep;
			else
				for (; n > 0; --n, p += innerStep)
					*p = out;
		}
	}
	return !bits.overrun();
}

// The steps are asked for a code when the next bit is 1, except at the data's end, where
// the bit that is not there reads as 0; the window then holds at least 32 bits, so a step
// reads its code (at most 11 bits) without asking for more. code(c, col, len) answers the
// colour after the code in the low bits of c and sets len to its length in bits.

// Codec 7: 0 keeps, 1 0 adds the step and negates it, 1 1 0 subtracts it, 1 1 1 reads a
// colour and resets it.
struct DeltaStep {
	int step = 1;
	byte code(uint32 c, byte col, int &len) {
		const bool b0 = c & 1, b1 = c & 2, b2 = c & 4;
		const byte added = (byte)(col + step), subtracted = (byte)(col - step), read = (byte)(c >> 3);
		const byte next = !b0 ? col : !b1 ? added : !b2 ? subtracted : read;
		const int nextStep = !b0 ? step : !b1 ? -step : !b2 ? step : 1;
		len = !b0 ? 1 : !b1 ? 2 : !b2 ? 3 : 11;
		step = nextStep;
		return next;
	}
};

// Codecs 14 to 48: 0 keeps, 1 0 reads a colour, 1 1 0 adds the increment, 1 1 1 negates and
// adds it.
struct BasicStep {
	int shift;
	int inc = -1;
	byte code(uint32 c, byte col, int &len) {
		const bool b0 = c & 1, b1 = c & 2;
		const int flipped = c & 4 ? -inc : inc;
		const byte read = (byte)((c >> 2) & ((1u << shift) - 1)), moved = (byte)(col + flipped);
		const byte next = !b0 ? col : !b1 ? read : moved;
		const int nextInc = !b0 ? inc : !b1 ? -1 : flipped;
		len = !b0 ? 1 : !b1 ? 2 + shift : 3;
		inc = nextInc;
		return next;
	}
};

// Codecs 134 to 148: 0 keeps, 1 0 reads a colour, 1 1 and three bits move it by -4 to +4.
struct HEDeltaStep {
	int shift;
	byte code(uint32 c, byte col, int &len) {
		static const int8 kDelta[8] = {-4, -3, -2, -1, 1, 2, 3, 4};
		const bool b0 = c & 1, b1 = c & 2;
		const byte read = (byte)((c >> 2) & ((1u << shift) - 1)), moved = (byte)(col + kDelta[(c >> 2) & 7]);
		len = !b0 ? 1 : !b1 ? 2 + shift : 5;
		return !b0 ? col : !b1 ? read : moved;
	}
};

// One code of a step, read and used.
template<class Step>
byte readStep(Step &step, StripBitReader &bits, byte col) {
	int len;
	col = step.code(bits.peek(11), col, len);
	bits.consume(len);
	return col;
}

// The opaque strips of one byte a pixel are decoded first into a buffer in pixel order and
// then copied to the strip: a run is then a fixed-size store of its colour however long it
// is, with no branch on its length or on a column's end, and the copy moves a row at a time.
const int kBufferedRows = 512;
// Past a run's last pixel a run store writes up to this many bytes more.
const int kRunStore = 32;

// Whether a strip is decoded through the buffer.
bool buffered(const Strip &s) {
	return s.bpp == 1 && s.height <= kBufferedRows;
}

struct StripBuffer {
	alignas(16) byte pixels[8 * kBufferedRows + kRunStore];
};

// Stores kRunStore bytes of one colour at p.
inline void storeRun(byte *p, byte c) {
#ifdef __SSE2__
	const __m128i v = _mm_set1_epi64x((long long)(c * 0x0101010101010101ull));
	_mm_storeu_si128((__m128i *)p, v);
	_mm_storeu_si128((__m128i *)(p + 16), v);
#else
	memset(p, c, kRunStore);
#endif
}

// Fills n >= 1 bytes at q with c, in run stores: up to kRunStore - 1 bytes more are written.
inline void fillRun(byte *q, byte c, int n) {
	for (int k = 0; k < n; k += kRunStore)
		storeRun(q + k, c);
}

// The buffer, in the strip's pixel order, onto the strip.
template<bool Column>
void copyBuffered(const Strip &s, const byte *buf) {
	byte *row = s.dst;
	if (!Column) {
		for (int y = 0; y < s.height; ++y, row += s.pitch, buf += 8)
			memcpy(row, buf, 8);
		return;
	}
	// Column x of the buffer starts at x * height: sixteen rows at a time are turned across.
	const int h = s.height;
	int y = 0;
#ifdef __SSE2__
	for (; y + 16 <= h; y += 16, row += 16 * s.pitch) {
		const byte *c = buf + y;
		const __m128i a0 = _mm_loadu_si128((const __m128i *)c), a1 = _mm_loadu_si128((const __m128i *)(c + h)),
		              a2 = _mm_loadu_si128((const __m128i *)(c + 2 * h)),
		              a3 = _mm_loadu_si128((const __m128i *)(c + 3 * h)),
		              a4 = _mm_loadu_si128((const __m128i *)(c + 4 * h)),
		              a5 = _mm_loadu_si128((const __m128i *)(c + 5 * h)),
		              a6 = _mm_loadu_si128((const __m128i *)(c + 6 * h)),
		              a7 = _mm_loadu_si128((const __m128i *)(c + 7 * h));
		const __m128i t0 = _mm_unpacklo_epi8(a0, a1), t1 = _mm_unpackhi_epi8(a0, a1), t2 = _mm_unpacklo_epi8(a2, a3),
		              t3 = _mm_unpackhi_epi8(a2, a3), t4 = _mm_unpacklo_epi8(a4, a5), t5 = _mm_unpackhi_epi8(a4, a5),
		              t6 = _mm_unpacklo_epi8(a6, a7), t7 = _mm_unpackhi_epi8(a6, a7);
		const __m128i u0 = _mm_unpacklo_epi16(t0, t2), u1 = _mm_unpackhi_epi16(t0, t2), u2 = _mm_unpacklo_epi16(t1, t3),
		              u3 = _mm_unpackhi_epi16(t1, t3), u4 = _mm_unpacklo_epi16(t4, t6), u5 = _mm_unpackhi_epi16(t4, t6),
		              u6 = _mm_unpacklo_epi16(t5, t7), u7 = _mm_unpackhi_epi16(t5, t7);
		// Each holds two rows of eight.
		const __m128i r[8] = {_mm_unpacklo_epi32(u0, u4), _mm_unpackhi_epi32(u0, u4), _mm_unpacklo_epi32(u1, u5),
		                      _mm_unpackhi_epi32(u1, u5), _mm_unpacklo_epi32(u2, u6), _mm_unpackhi_epi32(u2, u6),
		                      _mm_unpacklo_epi32(u3, u7), _mm_unpackhi_epi32(u3, u7)};
		byte *d = row;
		for (int k = 0; k < 8; ++k, d += 2 * s.pitch) {
			_mm_storel_epi64((__m128i *)d, r[k]);
			_mm_storel_epi64((__m128i *)(d + s.pitch), _mm_unpackhi_epi64(r[k], r[k]));
		}
	}
#endif
	for (; y < h; ++y, row += s.pitch)
		for (int x = 0; x < 8; ++x)
			row[x] = buf[x * h + y];
}

// colourStream for an opaque strip of one byte a pixel, through the buffer: the same codes
// read, the same pixels.
template<bool Column, class Step>
__attribute__((noinline)) bool colourStreamBuffered(Strip s, Step step, MapWrite w) {
	if (s.src >= s.end)
		return false;
	StripBuffer buffer;
	byte *q = buffer.pixels;
	byte *const last = q + 8 * s.height;
	byte col = s.src[0];
	const byte out = w.value(col);
	StripBitReader bits(s.src + 1, s.end);
	// The first pixel needs no code. A run of 0 codes is one store, however long it is.
	storeRun(q++, out);
	while (q < last) {
		bits.need(32);
		const ptrdiff_t left = last - q;
		const uint32 zeros = bits.peek(1) ? 0 : bits.zeroRun(left < kRunStore ? (uint32)left : (uint32)kRunStore);
		if (zeros) {
			bits.consume((int)zeros);
			storeRun(q, w.value(col));
			q += zeros;
			continue;
		}
		col = readStep(step, bits, col);
		*q++ = w.value(col);
	}
	copyBuffered<Column>(s, buffer.pixels);
	return !bits.overrun();
}

template<bool Column, class Step>
bool opaqueColourStream(const Strip &s, Step step, MapWrite w) {
	if (buffered(s))
		return colourStreamBuffered<Column>(s, step, w);
	return colourStream<Column, false>(s, step, w);
}

// majorMinor for an opaque strip of one byte a pixel, through the buffer.
__attribute__((noinline)) bool majorMinorBuffered(Strip s, MapWrite w) {
	MajMinBitReader reader;
	reader.setup(s.shift, s.src, s.end);
	StripBuffer buffer;
	byte *q = buffer.pixels;
	reader.decode(8 * s.height - 1, [&](byte col, int n) {
		const byte out = w.value(col);
		if (n == 1) {
			*q++ = out;
			return;
		}
		fillRun(q, out, n);
		q += n;
	});
	*q = w.value(reader.colour());
	copyBuffered<false>(s, buffer.pixels);
	return !reader.overrun();
}

// runPairs through the buffer for a strip of one byte a pixel. A strip cut short is decoded
// again the plain way, which leaves the pixels its data does not reach as they were.
__attribute__((noinline)) bool runPairsBuffered(Strip s) {
	StripBuffer buffer;
	byte *q = buffer.pixels;
	byte *const last = q + 8 * s.height;
	const byte *src = s.src;
	while (q < last) {
		if (s.end - src < 2)
			return runPairs(s);
		const ptrdiff_t left = last - q;
		const int n = src[0] + 1 < left ? src[0] + 1 : (int)left;
		fillRun(q, s.map[src[1]], n);
		q += n;
		src += 2;
	}
	copyBuffered<true>(s, buffer.pixels);
	return true;
}

// threeDORuns<false> through the buffer, the same way.
__attribute__((noinline)) bool threeDORunsBuffered(Strip s) {
	StripBuffer buffer;
	byte *q = buffer.pixels;
	byte *const last = q + 8 * s.height;
	const byte *src = s.src;
	const byte *const map = s.map;
	while (q < last) {
		if (src >= s.end)
			return threeDORuns<false>(s);
		const int a = *src++;
		const ptrdiff_t left = last - q;
		const int count = a / 2 + 1 < left ? a / 2 + 1 : (int)left;
		if (a & 1) {
			if (src >= s.end)
				return threeDORuns<false>(s);
			fillRun(q, map[*src++], count);
		} else {
			if (s.end - src < count)
				return threeDORuns<false>(s);
			for (int j = 0; j < count; ++j)
				q[j] = map[src[j]];
			src += count;
		}
		q += count;
	}
	copyBuffered<false>(s, buffer.pixels);
	return true;
}

bool inRange(int code, int first, int last) {
	return code >= first && code <= last;
}

// The codecs that emit with the room write, for one writer. The tens of a bit-stream codec
// pick its family and order, the units its bits per colour.
StripResult roomWriteCodec(int code, const Strip &s, MapWrite w, bool old256) {
	bool ok, transparent = false;
	if (code == 1 || code == 149) {
		ok = old256 ? rawColumns(s) : code == 1 ? rawRows<false>(s, w) : rawRows<true>(s, w);
	} else if (inRange(code, 14, 18)) {
		ok = opaqueColourStream<true>(s, BasicStep{s.shift}, w);
	} else if (inRange(code, 24, 28)) {
		ok = opaqueColourStream<false>(s, BasicStep{s.shift}, w);
	} else if (inRange(code, 34, 38)) {
		ok = colourStream<true, true>(s, BasicStep{s.shift}, w);
		transparent = true;
	} else if (inRange(code, 44, 48)) {
		ok = colourStream<false, true>(s, BasicStep{s.shift}, w);
		transparent = true;
	} else if (inRange(code, 64, 68) || inRange(code, 104, 108)) {
		ok = buffered(s) ? majorMinorBuffered(s, w) : majorMinor<false>(s, w);
	} else if (inRange(code, 84, 88) || inRange(code, 124, 128)) {
		ok = majorMinor<true>(s, w);
		transparent = true;
	} else if (inRange(code, 134, 138)) {
		ok = opaqueColourStream<false>(s, HEDeltaStep{s.shift}, w);
	} else if (inRange(code, 143, 148)) {
		ok = colourStream<false, true>(s, HEDeltaStep{s.shift}, w);
		transparent = true;
	} else {
		error("Gdi::decompressBitmap: default case %d", code);
	}
	return !ok ? kStripTruncated : transparent ? kStripTransparent : kStripOpaque;
}

} // namespace

StripResult Gdi::decompressBitmap(byte *dst, int dstPitch, const byte *src, uint32 srcSize, int height) {
	assert(height && "numLinesToProcess");
	const GameSettings &game = _vm->_game;
	Strip s;
	s.dst = dst;
	s.pitch = dstPitch;
	s.height = height;
	s.bpp = _vm->_bytesPerPixel;
	s.src = src;
	s.end = src + srcSize;
	s.map = _roomColorMap;
	s.transparent = _transparentIndex;

	if (game.features & GF_16COLORS) {
		s.offset = _paletteOffset;
		return sixteenColourRuns(s, _stripHasLeftNeighbour) ? kStripOpaque : kStripTruncated;
	}

	_paletteOffset = (game.platform == Common::kPlatformAmiga && game.version >= 4) ? 16 : 0;
	s.offset = _paletteOffset;
	if (srcSize < 1)
		return kStripTruncated;
	const int code = *src;
	_decompShift = (uint8)(code % 10);
	// Codecs 9, 19, ... (149 among them) carry 9 in their units; they read no colour bits.
	_decompMask = (uint8)(_decompShift >= 8 ? 0xFF : (1 << _decompShift) - 1);
	s.shift = _decompShift;
	++s.src;

	switch (code) {
		case 2:
			return (buffered(s) ? runPairsBuffered(s) : runPairs(s)) ? kStripOpaque : kStripTruncated;
		case 3:
			return nibbleRuns(s) ? kStripOpaque : kStripTruncated;
		case 4:
			return dictionaryRuns(s) ? kStripOpaque : kStripTruncated;
		case 7:
			return opaqueColourStream<true>(s, DeltaStep{}, MapWrite{s.map, 0}) ? kStripOpaque : kStripTruncated;
		case 8:
			return threeDORuns<true>(s) ? kStripTransparent : kStripTruncated;
		case 9:
			return (buffered(s) ? threeDORunsBuffered(s) : threeDORuns<false>(s)) ? kStripOpaque : kStripTruncated;
		case 10:
			return sixteenColourRuns(s, _stripHasLeftNeighbour) ? kStripOpaque : kStripTruncated;
		default:
			break;
	}
	const bool old256 = (game.features & GF_V3_256COLORS) != 0;
	return roomWriteCodec(code, s, MapWrite{_roomColorMap, _paletteOffset}, old256);
}

} // namespace Quarn
