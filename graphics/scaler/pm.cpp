/*
 * Doubles a picture by comparing each pixel with its eight neighbours and blending some of its
 * four output pixels towards an edge colour. scaleIntern selects the channel layout once, pm walks
 * the rectangle and loads the neighbourhood, and pmBlock decides the 2 by 2 result. pmBlock starts
 * with four copies of the centre pixel, tries the long edge patterns below and above, and then
 * falls back to single corners.
 */
#include "graphics/scaler/pm.h"

#include "graphics/scaler/pixel_blend.h"

using namespace ScalerBlend;

namespace {

// The neighbourhood of E:
//   A B K
//   D E F
//   G H I
// The rules are a decision graph whose branches join again; the labels are its joins.
template<class Lay>
void pmBlock(typename Lay::Pixel A, typename Lay::Pixel B, typename Lay::Pixel K, typename Lay::Pixel D,
             typename Lay::Pixel E, typename Lay::Pixel F, typename Lay::Pixel G, typename Lay::Pixel H,
             typename Lay::Pixel I, typename Lay::Pixel out[4]) {
	typedef typename Lay::Pixel P;
	P &tl = out[0], &tr = out[1], &bl = out[2], &br = out[3];
	tl = tr = bl = br = E;
	// Set once a long pattern has changed an output; several later joins return on it, so that the
	// corner rules do not blend on top.
	bool marked = false;
	// Wherever they are read, p means E != F and q means E != D; the constant assignments before
	// the jumps are those same tests already decided. They are declared up here because a goto may
	// not jump forward past an initialisation in its own scope.
	bool p = false, q = false;
	bool topCheck = true;

	// The cross: a pixel inside a plus sign of one colour.
	if (D == F && B == H) {
		if (B == D && E != B) {
			const P X = B;
			if (G == X || K == X)
				tr = bl = avg<Lay>(X, E);
			if (A == X || I == X)
				tl = br = avg<Lay>(X, E);
		}
		return;
	}

	// Lower side patterns.
	if (D != F) {
		// D != F, so H can equal only one of them and at most one of these two flags is true.
		const bool leftBelow = H == D && E != D;
		const bool rightBelow = H == F && E != F;
		if (leftBelow) {
			if (D == I && E != G && !(E == F && D == G && A == D)) {
				bl = H;
				br = avg<Lay>(H, E);
				marked = true;
			}
		} else if (rightBelow) {
			if (G == F && E != I && !(F == I && E == D && K == F)) {
				bl = avg<Lay>(H, E);
				br = H;
				marked = true;
			}
		}
		// Together with the return of the cross test this guarantees B != H for all the rules that
		// follow.
		if (B == H)
			return;
		topCheck = !leftBelow && !rightBelow;
	}

	// Upper patterns; B differs from H from here on.
	if (topCheck && B == A && B == K && E == H)
		goto corners;
	if (B == E) {
		if (H == G && H == I) {
			if (marked)
				return;
			goto corners;
		}
		goto lower;
	}
	if (B == G && B == D && E != A) {
		if (A == D && D == K && E == F && E == H) {
			if (marked)
				return;
			goto corners;
		}
		// tl takes three parts of B and bl one. With a channel of 100 in B and 20 in E, tl gets
		// (300 + 20) / 4 = 80 and bl, which still holds E here, gets (60 + 100) / 4 = 40.
		tl = q31<Lay>(B, E);
		bl = q31<Lay>(bl, B);
		marked = true;
	} else if (B == F && B == I && E != K) {
		if (K == F && A == F && E == D && E == H) {
			if (marked)
				return;
			goto topRight;
		}
		tr = q31<Lay>(B, E);
		br = q31<Lay>(br, B);
		marked = true;
	}
	if (E == H) {
		if (marked)
			return;
		goto corners;
	}

lower:
	// E != H on both ways in: either B == E while B != H, or the test just above has left.
	if (H == D && H == A && E != G) {
		if (!(D == G && D == I && E == F && B == E)) {
			// Blends with what bl holds, not with E, so a bl already set to H by the lower pattern
			// stays H.
			bl = q31<Lay>(H, bl);
			tl = q31<Lay>(tl, H);
			return;
		}
		if (marked)
			return;
		goto upperLeft;
	}
	if (H == F && H == K && E != I) {
		if (F == I && G == F && E == D && B == E) {
			if (marked)
				return;
			goto topRight;
		}
		tr = q31<Lay>(tr, H);
		br = q31<Lay>(H, br);
		return;
	}
	if (marked)
		return;

corners:
	// Below this point D != F. The jumps that skip this test come from conditions that already
	// imply it.
	if (D == F)
		return;
upperLeft:
	if (B == D && E != D) {
		if (E == A && E == F && B == K) {
			p = false;
			q = true;
			goto bottomRight;
		}
		if (!(B == G && B == A)) {
			if (A == D && D == K && D != G && E == F && E != G) {
				p = false;
				q = true;
				goto bottomRight;
			}
			tl = avg<Lay>(B, E);
		}
		if (H == D)
			goto bottomLeftCheck;
		p = E != F;
		q = true;
		goto bottomRight;
	}

topRight:
	if (B == F && E != F) {
		if (!((E == K && E == D && B == A) || (B == K && B == I) || (A == F && K == F && F != I && E == D && E != I)))
			tr = avg<Lay>(B, E);
		if (H == D && !(E == G && E == D)) {
			p = true;
			goto bottomLeft;
		}
		// Nothing is left to try: a bottom right corner needs H == F, which with B == F would mean
		// B == H.
		return;
	}
	if (H != D) {
		p = E != F;
		q = E != D;
		goto bottomRight;
	}
	if (E == G && E == D)
		return;
	goto bottomLeftCheck;

bottomRight:
	if (H == F && (E != I || p) && (H != G || E != I || q) && !(H == I && H == K) && (G != F || F != I || K == F || q))
		br = avg<Lay>(H, E);
	return;

bottomLeftCheck:
	if (H == I && E == G && E == F)
		return;
	p = E != F;
bottomLeft:
	// H == D is already known on each way here, so it is not tested as it is for bottomRight.
	if (!(H == G && H == A) && (D != G || D != I || A == D || p || E == A))
		bl = avg<Lay>(H, E);
}

template<class Lay>
void pm(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height) {
	typedef typename Lay::Pixel P;
	const int n = sizeof(P);
	for (int y = 0; y < height; ++y) {
		const uint8 *r1 = src + (size_t)y * srcPitch;
		// At y = 0 and at x = 0 these reads lie before src, so the caller must provide a readable
		// border of one pixel on every side.
		const uint8 *r0 = r1 - srcPitch, *r2 = r1 + srcPitch;
		uint8 *d0 = dst + (size_t)y * 2 * dstPitch;
		uint8 *d1 = d0 + dstPitch;
		for (int x = 0; x < width; ++x) {
			const int o = x * n;
			P out[4];
			pmBlock<Lay>(load<P>(r0 + o - n), load<P>(r0 + o), load<P>(r0 + o + n), load<P>(r1 + o - n),
			             load<P>(r1 + o), load<P>(r1 + o + n), load<P>(r2 + o - n), load<P>(r2 + o),
			             load<P>(r2 + o + n), out);
			// o is a source offset in bytes, and the output is twice as wide: for 2-byte pixels
			// and x = 3, o is 6 and the pair goes to bytes 12 and 14.
			store(d0 + 2 * o, out[0]);
			store(d0 + 2 * o + n, out[1]);
			store(d1 + 2 * o, out[2]);
			store(d1 + 2 * o + n, out[3]);
		}
	}
}

} // namespace

void PMScaler::scaleIntern(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width, int height,
                           int, int) {
	if (width <= 0 || height <= 0)
		return;
	switch (layoutOf(_format)) {
		case kKind565:
			pm<Layout565>(srcPtr, srcPitch, dstPtr, dstPitch, width, height);
			break;
		case kKind555:
			pm<Layout555>(srcPtr, srcPitch, dstPtr, dstPitch, width, height);
			break;
		case kKind8888:
			pm<Layout8888>(srcPtr, srcPitch, dstPtr, dstPitch, width, height);
			break;
		case kKind888:
			pm<Layout888>(srcPtr, srcPitch, dstPtr, dstPitch, width, height);
			break;
	}
}

Scaler *PMPlugin::createInstance(const Graphics::PixelFormat &format) const {
	// Gives null for a format that isSmoothingFormat rejects, so the result has to be checked.
	return isSmoothingFormat(format) ? new PMScaler(format) : nullptr;
}

PluginObject *createPMPlugin() {
	return new PMPlugin();
}
