/*
 * Doubles pictures with three related rules that compare the diagonals of a 2 by 2 square, A B
 * over Q D, and use the ring of pixels around it to settle what the square leaves open. Each
 * scaleIntern hands its rule to dispatch, which picks the channel layout, and runRule slides a 4
 * by 4 window along every row and stores the four pixels the rule returns. The rules keep no state
 * between pixels, so a result depends only on the window.
 */
#include "graphics/scaler/sai.h"

#include "graphics/scaler/pixel_blend.h"

using namespace ScalerBlend;

namespace {

// The 4 by 4 neighbourhood of A, which sits at row 1, column 1:
//   I E F J
//   G A B K
//   H Q D L
//   M N O P
template<typename P>
struct Window {
	// Pp is the lower right pixel P of the diagram; the plain name is taken by the pixel type.
	P I, E, F, J, G, A, B, K, H, Q, D, L, M, N, O, Pp;
};

template<typename P>
inline void gather(Window<P> &w, const uint8 *s, uint32 pitch) {
	const int n = sizeof(P);
	// One row above and two below s are read, and likewise one column to the left and two to the
	// right, so these must be readable even at the rectangle's edges.
	const uint8 *r0 = s - pitch, *r1 = s, *r2 = s + pitch, *r3 = s + 2 * pitch;
	w.I = load<P>(r0 - n), w.E = load<P>(r0), w.F = load<P>(r0 + n), w.J = load<P>(r0 + 2 * n);
	w.G = load<P>(r1 - n), w.A = load<P>(r1), w.B = load<P>(r1 + n), w.K = load<P>(r1 + 2 * n);
	w.H = load<P>(r2 - n), w.Q = load<P>(r2), w.D = load<P>(r2 + n), w.L = load<P>(r2 + 2 * n);
	w.M = load<P>(r3 - n), w.N = load<P>(r3), w.O = load<P>(r3 + n), w.Pp = load<P>(r3 + 2 * n);
}

// +1 when both of a pair are b, -1 when both are a (the SAI vote).
template<typename P>
inline int pairVote(P a, P b, P x, P y) {
	// The b test comes first, so equal a and b would count as +1; SaiRule calls this only where A
	// != B.
	if (x == b && y == b)
		return 1;
	if (x == a && y == a)
		return -1;
	return 0;
}

// +1 when both of a pair are a and differ from b, -1 when both are b (the SuperSAI and
// SuperEagle vote).
template<typename P>
inline int pairVoteFor(P a, P b, P x, P y) {
	// Where a equals b, a matching pair gives -1 and never +1, so the callers need no separate
	// test for a square of one colour.
	if (x == y) {
		if (x == a && x != b)
			return 1;
		if (x == b)
			return -1;
	}
	return 0;
}

template<class Lay>
struct SaiRule {
	typedef typename Lay::Pixel P;
	static void apply(const Window<P> &w, P &tl, P &tr, P &bl, P &br) {
		const P A = w.A, B = w.B, Q = w.Q, D = w.D, E = w.E, F = w.F, G = w.G, H = w.H, I = w.I, J = w.J, K = w.K,
		        L = w.L, M = w.M, N = w.N, O = w.O;
		tl = A;
		// Only the diagonal from A to D matches, so it is taken as the line and br continues it.
		// tr and bl become a half blend unless the ring shows A's colour reaching round that side.
		if (A == D && B != Q) {
			tr = ((A == E && B == L) || (A == Q && A == F && B != E && B == J)) ? A : avg<Lay>(A, B);
			bl = ((A == G && Q == O) || (A == B && A == H && G != Q && Q == M)) ? A : avg<Lay>(A, Q);
			br = A;
		} else if (B == Q && A != D) {
			tr = ((B == F && A == H) || (B == E && B == D && A != F && A == I)) ? B : avg<Lay>(A, B);
			bl = ((Q == H && A == F) || (Q == G && Q == D && A != H && A == I)) ? Q : avg<Lay>(A, Q);
			br = B;
		} else if (A == D && B == Q) {
			if (A == B) {
				tr = bl = br = A;
			} else {
				// B == Q here, so tr and bl come out the same.
				tr = avg<Lay>(A, B);
				bl = avg<Lay>(A, Q);
				const int vote =
				    pairVote(A, B, G, E) + pairVote(A, B, O, L) + pairVote(A, B, K, F) + pairVote(A, B, H, N);
				// The colour that is rarer around the square wins, as if it were a line on a
				// background. If G, E, O and L are all B and the other pairs are mixed, the vote
				// is 2 and br becomes A.
				br = vote > 0 ? A : vote < 0 ? B : avg4<Lay>(A, B, Q, D);
			}
		} else {
			// Neither diagonal matches. tr and bl copy a pixel only when the ring shows its colour
			// continuing in a slanted line, and otherwise blend the two pixels they lie between.
			if (A == Q && A == F && B != E && B == J)
				tr = A;
			else if (B == E && B == D && A != F && A == I)
				tr = B;
			else
				tr = avg<Lay>(A, B);
			if (A == B && A == H && G != Q && Q == M)
				bl = A;
			else if (Q == G && Q == D && A != H && A == I)
				bl = Q;
			else
				bl = avg<Lay>(A, Q);
			// No diagonal decides the centre, so all four pixels count equally.
			br = avg4<Lay>(A, B, Q, D);
		}
	}
};

template<class Lay>
struct SuperSaiRule {
	typedef typename Lay::Pixel P;
	static void apply(const Window<P> &w, P &tl, P &tr, P &bl, P &br) {
		const P A = w.A, B = w.B, Q = w.Q, D = w.D, E = w.E, F = w.F, G = w.G, H = w.H, I = w.I, J = w.J, K = w.K,
		        L = w.L, M = w.M, N = w.N, O = w.O, Pp = w.Pp;
		// The right column takes the colour of whichever diagonal matches; the left column is
		// settled separately at the end.
		if (B == Q && A != D) {
			tr = br = Q;
		} else if (A == D && B != Q) {
			tr = br = A;
		} else if (A == D && B == Q) {
			const int vote =
			    pairVoteFor(A, B, O, L) + pairVoteFor(A, B, G, E) + pairVoteFor(A, B, N, H) + pairVoteFor(A, B, F, K);
			// A positive vote means more pairs of A around the square, and the rarer B is chosen.
			// A tie blends the two.
			tr = br = vote > 0 ? B : vote < 0 ? A : avg<Lay>(A, B);
		} else {
			// A pixel whose colour runs on along an edge gets three parts in four: with 80 in D
			// and 40 in Q, br is (240 + 40) / 4 = 70 instead of 60.
			if (B == D && D == N && Q != O && D != M)
				br = q31<Lay>(D, Q);
			else if (A == Q && Q == O && D != N && Q != Pp)
				br = q31<Lay>(Q, D);
			else
				br = avg<Lay>(Q, D);
			if (B == D && B == E && A != F && B != I)
				tr = q31<Lay>(B, A);
			else if (A == Q && A == F && B != E && A != J)
				tr = q31<Lay>(A, B);
			else
				tr = avg<Lay>(A, B);
		}
		// These two tests apply after every branch above. Without a match the left column is
		// simply the source pixels A and Q.
		bl = ((A == D && B != Q && G == A && A != O) || (A == H && A == B && G != Q && A != M)) ? avg<Lay>(A, Q) : Q;
		tl = ((B == Q && A != D && H == Q && Q != F) || (G == Q && Q == D && A != H && Q != I)) ? avg<Lay>(A, Q) : A;
	}
};

template<class Lay>
struct SuperEagleRule {
	typedef typename Lay::Pixel P;
	static void apply(const Window<P> &w, P &tl, P &tr, P &bl, P &br) {
		const P A = w.A, B = w.B, Q = w.Q, D = w.D, E = w.E, F = w.F, G = w.G, H = w.H, K = w.K, L = w.L, N = w.N,
		        O = w.O;
		if (A == D && B != Q) {
			// The matching diagonal is kept whole. Each of the other corners takes three parts of
			// A if A's colour also runs on beside it, else an even blend.
			tl = br = A;
			tr = (A == L || A == E) ? q31<Lay>(A, B) : avg<Lay>(A, B);
			bl = (D == O || A == G) ? q31<Lay>(A, Q) : avg<Lay>(Q, D);
		} else if (B == Q && A != D) {
			tr = bl = Q;
			// B and Q are equal in this branch, so blending A with either gives the same pixel.
			tl = (H == B || F == B) ? q31<Lay>(Q, A) : avg<Lay>(A, B);
			br = (B == K || Q == N) ? q31<Lay>(Q, D) : avg<Lay>(Q, D);
		} else if (A == D && B == Q) {
			const int vote =
			    pairVoteFor(A, B, F, K) + pairVoteFor(A, B, O, L) + pairVoteFor(A, B, H, N) + pairVoteFor(A, B, G, E);
			// More pairs of A around the square keep the rarer B and Q whole and soften A's
			// corners; a negative vote does the reverse, and a tie keeps both colours unblended.
			if (vote > 0) {
				tl = br = avg<Lay>(A, B);
				tr = bl = Q;
			} else if (vote < 0) {
				tl = br = A;
				tr = bl = avg<Lay>(A, B);
			} else {
				tl = br = A;
				tr = bl = Q;
			}
		} else {
			// Each corner is mostly its own pixel plus one part of each direct neighbour, leaving
			// out the one diagonally opposite: A = 80, B = 40 and Q = 0 give tl = (480 + 40 + 0) /
			// 8 = 65.
			tl = e611<Lay>(A, B, Q);
			tr = e611<Lay>(B, A, D);
			bl = e611<Lay>(Q, A, D);
			br = e611<Lay>(D, B, Q);
		}
	}
};

template<template<class> class Rule, class Lay>
void runRule(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height) {
	typedef typename Lay::Pixel P;
	const int n = sizeof(P);
	Window<P> w;
	for (int y = 0; y < height; ++y) {
		const uint8 *s = src + (size_t)y * srcPitch;
		uint8 *d0 = dst + (size_t)y * 2 * dstPitch;
		uint8 *d1 = d0 + dstPitch;
		// The window slides one column a pixel: three of its columns are the last pixel's, and
		// only the rightmost one is read. Loaded again each pixel, all sixteen had to come after
		// the last pixel's stores, which might have changed them.
		gather(w, s, srcPitch);
		// The window must be gathered afresh for each row, as the shifting below only moves it
		// sideways.
		for (int x = 0; x < width; ++x) {
			if (x > 0) {
				// Points at the new rightmost column, two pixels past A; at x = width - 1 that is
				// two pixels beyond the rectangle.
				const uint8 *c = s + (x + 2) * n;
				// The order matters: each column takes its right neighbour's value before that
				// neighbour is overwritten.
				w.I = w.E, w.E = w.F, w.F = w.J, w.J = load<P>(c - srcPitch);
				w.G = w.A, w.A = w.B, w.B = w.K, w.K = load<P>(c);
				w.H = w.Q, w.Q = w.D, w.D = w.L, w.L = load<P>(c + srcPitch);
				w.M = w.N, w.N = w.O, w.O = w.Pp, w.Pp = load<P>(c + 2 * srcPitch);
			}
			P tl, tr, bl, br;
			Rule<Lay>::apply(w, tl, tr, bl, br);
			store(d0 + 2 * x * n, tl);
			store(d0 + (2 * x + 1) * n, tr);
			store(d1 + 2 * x * n, bl);
			store(d1 + (2 * x + 1) * n, br);
		}
	}
}

template<template<class> class Rule>
void dispatch(const Graphics::PixelFormat &format, const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch,
              int width, int height) {
	if (width <= 0 || height <= 0)
		return;
	// Choosing the layout here, once per rectangle, keeps format tests out of the pixel loop.
	switch (layoutOf(format)) {
		case kKind565:
			runRule<Rule, Layout565>(src, srcPitch, dst, dstPitch, width, height);
			break;
		case kKind555:
			runRule<Rule, Layout555>(src, srcPitch, dst, dstPitch, width, height);
			break;
		case kKind8888:
			runRule<Rule, Layout8888>(src, srcPitch, dst, dstPitch, width, height);
			break;
		case kKind888:
			runRule<Rule, Layout888>(src, srcPitch, dst, dstPitch, width, height);
			break;
	}
}

} // namespace

void SAIScaler::scaleIntern(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width, int height,
                            int, int) {
	dispatch<SaiRule>(_format, srcPtr, srcPitch, dstPtr, dstPitch, width, height);
}

void SuperSAIScaler::scaleIntern(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width,
                                 int height, int, int) {
	dispatch<SuperSaiRule>(_format, srcPtr, srcPitch, dstPtr, dstPitch, width, height);
}

void SuperEagleScaler::scaleIntern(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width,
                                   int height, int, int) {
	dispatch<SuperEagleRule>(_format, srcPtr, srcPitch, dstPtr, dstPitch, width, height);
}

// Like the two below, returns null when isSmoothingFormat rejects the format, so callers have to
// check.
Scaler *SAIPlugin::createInstance(const Graphics::PixelFormat &format) const {
	return isSmoothingFormat(format) ? new SAIScaler(format) : nullptr;
}

Scaler *SuperSAIPlugin::createInstance(const Graphics::PixelFormat &format) const {
	return isSmoothingFormat(format) ? new SuperSAIScaler(format) : nullptr;
}

Scaler *SuperEaglePlugin::createInstance(const Graphics::PixelFormat &format) const {
	return isSmoothingFormat(format) ? new SuperEagleScaler(format) : nullptr;
}

PluginObject *createSAIPlugin() {
	return new SAIPlugin();
}

PluginObject *createSuperSAIPlugin() {
	return new SuperSAIPlugin();
}

PluginObject *createSuperEaglePlugin() {
	return new SuperEaglePlugin();
}
