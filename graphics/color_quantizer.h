#ifndef GRAPHICS_COLOR_QUANTIZER_H
#define GRAPHICS_COLOR_QUANTIZER_H

#include "common/array.h"
#include "common/types.h"

namespace Graphics {

class Palette;

// Levels 0 (the root) to kOctreeDepth - 1; leaves are born on the last one.
enum { kOctreeDepth = 6 };

struct OctreeNode {
	uint8 level;
	bool isLeaf;
	uint64 pixelCount;
	uint64 redSum, greenSum, blueSum; // 32 bits would wrap after 16.8 million bright pixels
	OctreeNode *children[8];
	OctreeNode *next; // the next inner node of the same level, in the reducible list
};

// The tree behind ColorQuantizer: colours descend by their bits, leaves average them, and the
// deepest, latest inner node folds into a leaf whenever there are too many leaves.
class Octree {
public:
	explicit Octree(uint maxColors);
	~Octree();

	void insert(OctreeNode **slot, byte r, byte g, byte b, uint level);
	// A new palette of exactly maxColors entries, owned by the caller.
	Palette *getPalette();

	const OctreeNode *root() const { return _root; }
	uint32 leafCount() const { return _leafCount; }

private:
	friend class ColorQuantizer;

	OctreeNode *newNode(uint level);
	void reduce();
	void fillPalette(const OctreeNode *node);
	void deleteTree(OctreeNode *node);

	int32 _leafLevel;
	OctreeNode *_root;
	uint32 _leafCount;
	uint32 _maxColors;
	OctreeNode *_reducible[kOctreeDepth - 1];
	Common::Array<OctreeNode *> _freeNodes;
	Palette *_palette;
	uint32 _nextPaletteIndex;
};

// Reduces any number of true colours to a palette of at most maxColors entries.
class ColorQuantizer {
public:
	// A maximum of 0 is refused with a warning: nothing is added and the palette is empty.
	explicit ColorQuantizer(uint maxColors);
	~ColorQuantizer();

	void addColor(byte r, byte g, byte b);
	// maxColors entries in tree order; entries past the number of leaves are black.
	Palette *getPalette();

	const Octree &octree() const { return *_octree; }

private:
	Octree *_octree;
	uint _maxColors;
};

} // namespace Graphics

#endif
