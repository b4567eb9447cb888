// The specialised converters: fixed bit operations per pixel for the format pairs that the
// graphics output meets every frame. Each gives exactly the bits of the generic path.

#include "graphics/blit.h"

#include "graphics/blit/cpu_features.h"
#include "graphics/blit/pixel_access.h"

namespace Graphics {

namespace {

inline uint32 swap32(uint32 v) {
	return __builtin_bswap32(v);
}
inline uint32 rotr8(uint32 v) {
	return (v >> 8) | (v << 24);
}
inline uint32 rotl8(uint32 v) {
	return (v << 8) | (v >> 24);
}

struct Swap {
	typedef uint32 Pixel;
	static uint32 op(uint32 v) { return swap32(v); }
};
struct RotateRight {
	typedef uint32 Pixel;
	static uint32 op(uint32 v) { return rotr8(v); }
};
struct RotateLeft {
	typedef uint32 Pixel;
	static uint32 op(uint32 v) { return rotl8(v); }
};
struct SwapRotateRight {
	typedef uint32 Pixel;
	static uint32 op(uint32 v) { return rotr8(swap32(v)); }
};
struct SwapRotateLeft {
	typedef uint32 Pixel;
	static uint32 op(uint32 v) { return rotl8(swap32(v)); }
};
// 5-5-5 to 5-6-5: the low green bit repeats the top one; a bit 15 falls off.
struct Widen555 {
	typedef uint16 Pixel;
	static uint32 op(uint32 v) { return (uint16)((v & 0x1F) | ((v >> 5) << 6) | ((v >> 4) & 0x20)); }
};
// 5-5-5 to 5-5-5-1 with the alpha bit at the bottom set.
struct ShiftUpOpaque {
	typedef uint16 Pixel;
	static uint32 op(uint32 v) { return (uint16)(v * 2 + 1); }
};
// Exchanges the two 5-bit ends of a 5-6-5 pixel.
struct Swap565 {
	typedef uint16 Pixel;
	static uint32 op(uint32 v) { return (uint16)((v >> 11) | (v & 0x7E0) | (v << 11)); }
};

template<class Op>
VANTREL_ALWAYS_INLINE void runConverter(byte *dst, const byte *src, size_t n) {
	const int bpp = sizeof(typename Op::Pixel);
	for (size_t i = 0; i < n; ++i)
		PixelAccess::store<bpp>(dst + i * bpp, Op::op(PixelAccess::load<bpp>(src + i * bpp)));
}

template<class Op>
VANTREL_ALWAYS_INLINE void convertBody(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h) {
	const size_t rowBytes = (size_t)w * sizeof(typename Op::Pixel);
	if (dstPitch == rowBytes && srcPitch == rowBytes) {
		runConverter<Op>(dst, src, (size_t)w * h);
		return;
	}
	for (uint y = 0; y < h; ++y)
		runConverter<Op>(dst + (size_t)y * dstPitch, src + (size_t)y * srcPitch, w);
}

template<class Op>
void convertPlain(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h) {
	convertBody<Op>(dst, src, dstPitch, srcPitch, w, h);
}

#if VANTREL_BLIT_AVX2
template<class Op>
VANTREL_TARGET_AVX2 void convertAvx2(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h) {
	convertBody<Op>(dst, src, dstPitch, srcPitch, w, h);
}
#endif

template<class Op>
void convert(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h) {
#if VANTREL_BLIT_AVX2
	if (Internal::useAvx2()) {
		convertAvx2<Op>(dst, src, dstPitch, srcPitch, w, h);
		return;
	}
#endif
	convertPlain<Op>(dst, src, dstPitch, srcPitch, w, h);
}

struct FastConversion {
	FastBlitFunc func;
	PixelFormat srcFmt;
	PixelFormat dstFmt;
};

const PixelFormat kRGBA8888 = PixelFormat::createFormatRGBA8888();
const PixelFormat kARGB8888 = PixelFormat::createFormatARGB8888();
const PixelFormat kABGR8888 = PixelFormat::createFormatABGR8888();
const PixelFormat kBGRA8888 = PixelFormat::createFormatBGRA8888();
const PixelFormat kRGB555 = PixelFormat::createFormatRGB555();
const PixelFormat kBGR555 = PixelFormat::createFormatBGR555();
const PixelFormat kARGB1555 = PixelFormat::createFormatARGB1555();
const PixelFormat kABGR1555 = PixelFormat::createFormatABGR1555();
const PixelFormat kRGB565 = PixelFormat::createFormatRGB565();
const PixelFormat kBGR565 = PixelFormat::createFormatBGR565();
const PixelFormat kRGBA5551 = PixelFormat::createFormatRGBA5551();
const PixelFormat kBGRA5551 = PixelFormat::createFormatBGRA5551();

// Searched in order; the first row whose source and destination both match wins.
const FastConversion kFast4[] = {
    {convert<Swap>, kABGR8888, kRGBA8888},            // byte order reversed
    {convert<Swap>, kRGBA8888, kABGR8888},            // byte order reversed
    {convert<Swap>, kARGB8888, kBGRA8888},            // byte order reversed
    {convert<Swap>, kBGRA8888, kARGB8888},            // byte order reversed
    {convert<RotateRight>, kRGBA8888, kARGB8888},     // alpha from the bottom to the top
    {convert<RotateRight>, kBGRA8888, kABGR8888},     // alpha from the bottom to the top
    {convert<RotateLeft>, kABGR8888, kBGRA8888},      // alpha from the top to the bottom
    {convert<RotateLeft>, kARGB8888, kRGBA8888},      // alpha from the top to the bottom
    {convert<SwapRotateRight>, kABGR8888, kARGB8888}, // red and blue exchanged
    {convert<SwapRotateRight>, kARGB8888, kABGR8888}, // red and blue exchanged
    {convert<SwapRotateLeft>, kRGBA8888, kBGRA8888},  // red and blue exchanged
    {convert<SwapRotateLeft>, kBGRA8888, kRGBA8888},  // red and blue exchanged
};

const FastConversion kFast2[] = {
    {convert<Widen555>, kRGB555, kRGB565},        // green widened to 6 bits
    {convert<Widen555>, kBGR555, kBGR565},        // green widened to 6 bits
    {convert<Widen555>, kARGB1555, kRGB565},      // green widened, alpha dropped
    {convert<Widen555>, kABGR1555, kBGR565},      // green widened, alpha dropped
    {convert<ShiftUpOpaque>, kRGB555, kRGBA5551}, // up one bit, alpha set
    {convert<ShiftUpOpaque>, kBGR555, kBGRA5551}, // up one bit, alpha set
    {convert<Swap565>, kRGB565, kBGR565},         // red and blue exchanged
    {convert<Swap565>, kBGR565, kRGB565},         // red and blue exchanged
};

template<size_t N>
FastBlitFunc search(const FastConversion (&table)[N], const PixelFormat &dstFmt, const PixelFormat &srcFmt) {
	for (const FastConversion &row : table) {
		if (row.srcFmt == srcFmt && row.dstFmt == dstFmt)
			return row.func;
	}
	return nullptr;
}

} // namespace

FastBlitFunc findFastConversion(const PixelFormat &dstFmt, const PixelFormat &srcFmt) {
	if (dstFmt.bytesPerPixel == 4 && srcFmt.bytesPerPixel == 4)
		return search(kFast4, dstFmt, srcFmt);
	if (dstFmt.bytesPerPixel == 2 && srcFmt.bytesPerPixel == 2)
		return search(kFast2, dstFmt, srcFmt);
	return nullptr;
}

} // namespace Graphics
