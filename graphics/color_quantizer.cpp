/*
 * Averages colours in a tree that keeps its number of leaves within a limit. Each added colour
 * walks down from the root, creating missing nodes on the way, and ends in a leaf that sums its
 * channels; when the leaves pass the limit, inner nodes are folded until they fit again. Folded
 * nodes wait on a free list for reuse. Building a palette leaves the tree unchanged, so more
 * colours can be added afterwards.
 */
#include "graphics/color_quantizer.h"

#include "common/textconsole.h"
#include "graphics/palette.h"

namespace Graphics {

Octree::Octree(uint maxColors)
    : _leafLevel(kOctreeDepth - 1), _root(nullptr), _leafCount(0), _maxColors(maxColors), _palette(nullptr),
      _nextPaletteIndex(0) {
	for (OctreeNode *&head : _reducible)
		head = nullptr;
}

Octree::~Octree() {
	// Nodes on the free list were cut from their parents in reduce(), so none of them is reached
	// again by deleteTree().
	for (OctreeNode *node : _freeNodes)
		delete node;
	deleteTree(_root);
	_freeNodes.clear();
}

void Octree::deleteTree(OctreeNode *node) {
	if (!node)
		return;
	for (OctreeNode *child : node->children)
		deleteTree(child);
	delete node;
}

OctreeNode *Octree::newNode(uint level) {
	OctreeNode *node;
	// Nodes freed by folds come back first, so the tree never allocates past its largest size.
	if (!_freeNodes.empty()) {
		node = _freeNodes.back();
		_freeNodes.pop_back();
	} else {
		node = new OctreeNode;
	}
	node->level = (uint8)level;
	node->pixelCount = 0;
	node->redSum = node->greenSum = node->blueSum = 0;
	for (OctreeNode *&child : node->children)
		child = nullptr;
	node->next = nullptr;
	if ((int32)level == _leafLevel) {
		node->isLeaf = true;
		++_leafCount;
	} else {
		node->isLeaf = false;
		assert(level < kOctreeDepth - 1);
		node->next = _reducible[level];
		_reducible[level] = node;
	}
	return node;
}

void Octree::insert(OctreeNode **slot, byte r, byte g, byte b, uint level) {
	if (!*slot)
		*slot = newNode(level);
	OctreeNode *node = *slot;
	if (node->isLeaf) {
		++node->pixelCount;
		node->redSum += r;
		node->greenSum += g;
		node->blueSum += b;
	} else {
		const uint mask = 128u >> level;
		// Red weighs 4, green 2 and blue 1. For the colour 200, 100, 50 at level 0 the mask is 128
		// and only red has that bit, giving child 4; at level 1 the mask is 64, which red and
		// green have, giving child 6.
		const uint child = 4 * ((r & mask) ? 1 : 0) + 2 * ((g & mask) ? 1 : 0) + ((b & mask) ? 1 : 0);
		insert(&node->children[child], r, g, b, level + 1);
	}
	// One fold may not be enough: a node with a single child takes that child's place as a leaf,
	// and the count stays the same.
	while (_leafCount > _maxColors)
		reduce();
}

// Searching from the deepest inner level upwards means that the children of the chosen node are
// leaves already, so their sums can simply be added up.
void Octree::reduce() {
	int level = _leafLevel - 1;
	while (level > 0 && !_reducible[level])
		--level;
	OctreeNode *node = _reducible[level];
	// The root is always on its list until it becomes a leaf, and a leaf root never overflows.
	assert(node);
	_reducible[level] = node->next;
	uint32 children = 0;
	for (OctreeNode *&child : node->children) {
		if (!child)
			continue;
		node->pixelCount += child->pixelCount;
		node->redSum += child->redSum;
		node->greenSum += child->greenSum;
		node->blueSum += child->blueSum;
		_freeNodes.push_back(child);
		child = nullptr;
		++children;
	}
	node->isLeaf = true;
	_leafCount = _leafCount - children + 1;
}

void Octree::fillPalette(const OctreeNode *node) {
	for (const OctreeNode *child : node->children) {
		if (!child)
			continue;
		if (child->isLeaf) {
			_palette->set(_nextPaletteIndex++, (byte)(child->redSum / child->pixelCount),
			              (byte)(child->greenSum / child->pixelCount), (byte)(child->blueSum / child->pixelCount));
		} else {
			fillPalette(child);
		}
	}
}

Palette *Octree::getPalette() {
	_palette = new Palette(_maxColors);
	_nextPaletteIndex = 0;
	// fillPalette() looks only at children, so a root that has become a leaf is written here.
	if (_root && _root->isLeaf)
		_palette->set(0, (byte)(_root->redSum / _root->pixelCount), (byte)(_root->greenSum / _root->pixelCount),
		              (byte)(_root->blueSum / _root->pixelCount));
	else if (_root)
		fillPalette(_root);
	Palette *result = _palette;
	_palette = nullptr;
	return result;
}

ColorQuantizer::ColorQuantizer(uint maxColors) : _octree(new Octree(maxColors)), _maxColors(maxColors) {
	// With no room for a leaf the first fold would find nothing to fold.
	if (maxColors == 0)
		warning("ColorQuantizer: a palette of 0 colours cannot hold any colour");
}

ColorQuantizer::~ColorQuantizer() {
	delete _octree;
}

void ColorQuantizer::addColor(byte r, byte g, byte b) {
	if (_maxColors == 0)
		return;
	_octree->insert(&_octree->_root, r, g, b, 0);
}

Palette *ColorQuantizer::getPalette() {
	return _octree->getPalette();
}

} // namespace Graphics
