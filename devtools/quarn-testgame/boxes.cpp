/*
 * Finds which walk boxes share part of a side, turns that into shortest routes between all pairs
 * of boxes, and writes routes and boxes as bytes. buildBoxMatrix asks boxesAreNeighbours about
 * each ordered pair, relaxes the distances through every intermediate box, then codes each row of
 * next steps as runs. encodeBoxes works on its own and needs no matrix.
 */
#include "boxes.h"

#include "bytes.h"

#include <algorithm>

namespace testgame {

namespace {

// Corners in turning order; a turn moves each corner one place on.
struct Quad {
	BoxPoint p[4]; // ul, ur, lr, ll
	void turn() {
		BoxPoint first = p[0];
		p[0] = p[1];
		p[1] = p[2];
		p[2] = p[3];
		p[3] = first;
	}
};

Quad quadOf(const Box &b) {
	Quad q;
	q.p[0] = b.ul;
	q.p[1] = b.ur;
	q.p[2] = b.lr;
	q.p[3] = b.ll;
	return q;
}

// Two ranges on one line meet unless they are apart, or touch at one end with both longer than a point.
bool rangesMeet(int a1, int a2, int b1, int b2) {
	if (a1 > a2)
		std::swap(a1, a2);
	if (b1 > b2)
		std::swap(b1, b2);
	if (b2 < a1 || b1 > a2)
		return false;
	// Ranges 0 to 10 and 10 to 20 share only a corner and do not meet; a point at 10 does meet 10
	// to 20.
	if ((b2 == a1 || b1 == a2) && a2 > a1 && b2 > b1)
		return false;
	return true;
}

} // namespace

bool boxesAreNeighbours(const Box &a, const Box &b) {
	if ((a.flags & 0x80) || (b.flags & 0x80))
		return false;
	Quad qb = quadOf(b);
	// Four turns of each quad pair every side of b with every side of a, 16 pairs in all.
	for (int outer = 0; outer < 4; ++outer, qb.turn()) {
		Quad qa = quadOf(a);
		for (int inner = 0; inner < 4; ++inner, qa.turn()) {
			const BoxPoint &a1 = qa.p[0], &a2 = qa.p[1], &b1 = qb.p[0], &b2 = qb.p[1];
			if (a1.x == a2.x && a1.x == b1.x && a1.x == b2.x) {
				if (rangesMeet(a1.y, a2.y, b1.y, b2.y))
					return true;
			} else if (a1.y == a2.y && a1.y == b1.y && a1.y == b2.y) {
				if (rangesMeet(a1.x, a2.x, b1.x, b2.x))
					return true;
			}
		}
	}
	return false;
}

bool buildBoxMatrix(const std::vector<Box> &boxes, uint8_t invalidBox, std::vector<uint8_t> &out) {
	int n = (int)boxes.size();
	if (n > kMaxBoxes)
		return false;
	std::vector<std::vector<int>> dist(n, std::vector<int>(n));
	std::vector<std::vector<uint8_t>> next(n, std::vector<uint8_t>(n));
	for (int i = 0; i < n; ++i)
		for (int j = 0; j < n; ++j) {
			if (i == j) {
				dist[i][j] = 0;
				next[i][j] = (uint8_t)j;
			} else if (boxesAreNeighbours(boxes[i], boxes[j])) {
				dist[i][j] = 1;
				next[i][j] = (uint8_t)j;
			} else {
				// 255 stands for no route: a real route among at most 64 boxes takes 63 steps or
				// fewer, and a sum with 255 in it is never below 255.
				dist[i][j] = 255;
				next[i][j] = invalidBox;
			}
		}
	for (int k = 0; k < n; ++k)
		for (int i = 0; i < n; ++i)
			for (int j = 0; j < n; ++j)
				if (i != j && dist[i][k] + dist[k][j] < dist[i][j]) {
					dist[i][j] = dist[i][k] + dist[k][j];
					// The first step towards j is the first step towards k. The strict comparison
					// above keeps the earlier route when two are equally long.
					next[i][j] = next[i][k];
				}
	out.clear();
	out.push_back(0xFF);
	for (int i = 0; i < n; ++i) {
		for (int j = 0; j < n;) {
			if (next[i][j] == invalidBox) {
				++j;
				continue;
			}
			int k = j;
			// For boxes in a chain 0-1-2-3, row 1 holds 0, 1, 2, 2 and becomes (0,0,0) (1,1,1)
			// (2,3,2), with invalidBox 255.
			while (k < n - 1 && next[i][k + 1] == next[i][j])
				++k;
			out.push_back((uint8_t)j);
			out.push_back((uint8_t)k);
			out.push_back(next[i][j]);
			j = k + 1;
		}
		out.push_back(0xFF);
	}
	// Here out is already complete, even when the answer is false; with too many boxes it is left
	// untouched.
	return out.size() <= kBoxMatrixLimit;
}

void encodeBoxes(const std::vector<Box> &boxes, int version, bool smallHeader, std::vector<uint8_t> &out) {
	out.clear();
	if (smallHeader || version < 5)
		out.push_back((uint8_t)boxes.size());
	else
		put16(out, (int)boxes.size());
	for (const Box &b : boxes) {
		for (const BoxPoint *p : {&b.ul, &b.ur, &b.lr, &b.ll}) {
			put16(out, p->x);
			put16(out, p->y);
		}
		out.push_back((uint8_t)b.mask);
		out.push_back((uint8_t)b.flags);
		// A record is 18 bytes, or 20 with the scale.
		if (version >= 4)
			put16(out, b.scale);
	}
}

} // namespace testgame
