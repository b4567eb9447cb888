/*
 * Holds the program's list of scaler plug-ins and the parts of scaling that do not depend on a
 * kernel. getScalerPlugins builds the list from kSlots on first use, and the search functions work
 * on that list. Scaler::scale copies at factor 1 and otherwise calls scaleIntern. SourceScaler
 * implements that call by handing its kernel the previous frame and output and then saving the
 * current ones; the kernel gets them only after setSource and enableSource and one whole frame.
 */
#include "graphics/scalerplugin.h"

#include "common/str.h"
#include "common/textconsole.h"
#include "graphics/scaler/advmame.h"
#include "graphics/scaler/dotmatrix.h"
#include "graphics/scaler/edge.h"
#include "graphics/scaler/hq.h"
#include "graphics/scaler/normal.h"
#include "graphics/scaler/pm.h"
#include "graphics/scaler/sai.h"
#include "graphics/scaler/tv.h"

#include <cstdlib>
#include <cstring>

bool ScalerPluginObject::supportsFactor(uint factor) const {
	for (uint i = 0; i < _supportedFactors.size(); ++i)
		if (_supportedFactors[i] == factor)
			return true;
	return false;
}

void Scaler::setSource(const byte *, uint, int, int, int) {
	assert(!"Scaler::setSource on a scaler without an old source");
}

void Scaler::enableSource(bool) {
	assert(!"Scaler::enableSource on a scaler without an old source");
}

void Scaler::scale(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width, int height, int x,
                   int y) {
	if (_factor != 1) {
		scaleIntern(srcPtr, srcPitch, dstPtr, dstPitch, width, height, x, y);
		return;
	}
	if (width <= 0 || height <= 0)
		return;
	const uint32 rowBytes = width * (_format.bytesPerPixel == 1 ? 1 : _format.bytesPerPixel == 2 ? 2 : 4);
	// With no padding in either buffer the rectangle is one block. Otherwise the copy goes row by
	// row, which leaves the destination bytes between rows untouched.
	if (srcPitch == rowBytes && dstPitch == rowBytes) {
		memcpy(dstPtr, srcPtr, (size_t)rowBytes * height);
		return;
	}
	for (int row = 0; row < height; ++row) {
		memcpy(dstPtr, srcPtr, rowBytes);
		srcPtr += srcPitch;
		dstPtr += dstPitch;
	}
}

SourceScaler::SourceScaler(const Graphics::PixelFormat &format)
    : Scaler(format), _sourceWidth(0), _sourceHeight(0), _sourceBorder(0), _previousEnabled(false),
      _previousSource(nullptr), _previousStale(true) {}

SourceScaler::~SourceScaler() {
	free(_previousSource);
	_previousOutput.free();
}

void SourceScaler::recreateOutput() {
	_previousOutput.create(_sourceWidth * _factor, _sourceHeight * _factor, _format);
	// The cleared output matches no frame: kernels see no previous frame until the whole
	// frame has been scaled once more.
	_previousStale = true;
}

// Before setSource there is no frame size, so only the factor is stored and setSource creates the
// output later. Setting the same factor again keeps the saved frame usable.
uint SourceScaler::setFactor(uint factor) {
	uint old = _factor;
	_factor = factor;
	if (factor != old && _sourceWidth != 0 && _sourceHeight != 0)
		recreateOutput();
	return old;
}

// The source pointer is ignored: the private copy starts zeroed and scaleIntern fills it.
// scaleIntern addresses this copy with its own srcPitch, so later calls must pass the pitch given
// here.
void SourceScaler::setSource(const byte *, uint pitch, int width, int height, int border) {
	free(_previousSource);
	_previousSource = nullptr;
	_sourceWidth = width;
	_sourceHeight = height;
	_sourceBorder = border;
	// The copy has border rows above and below: height 200 with border 4 takes 208 rows. The
	// product is formed in 64 bits so that it cannot overflow an int.
	const long long size = (long long)pitch * (height + 2 * border);
	if (size > 0) {
		_previousSource = (byte *)calloc((size_t)size, 1);
		assert(_previousSource);
	}
	recreateOutput();
}

void SourceScaler::scaleIntern(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width,
                               int height, int x, int y) {
	if (!_previousEnabled || !_previousSource || !_previousOutput.getPixels()) {
		scaleWithOldSource(srcPtr, srcPitch, dstPtr, dstPitch, nullptr, 0, width, height, nullptr, 0);
		return;
	}
	const int bpp = _format.bytesPerPixel;
	// The saved frame includes its border, so the rectangle at 0, 0 with border 4 and 2-byte
	// pixels starts 4 rows and 8 bytes in. The saved output has no border.
	byte *oldSrc = _previousSource + (size_t)(y + _sourceBorder) * srcPitch + (size_t)(x + _sourceBorder) * bpp;
	byte *oldOut = (byte *)_previousOutput.getBasePtr(x * _factor, y * _factor);
	// A stale output must not reach the kernel. A call that covers the whole frame ends this
	// state; smaller rectangles are saved below but leave the flag set, because the rest of the
	// output is still blank.
	if (_previousStale) {
		scaleWithOldSource(srcPtr, srcPitch, dstPtr, dstPitch, nullptr, 0, width, height, nullptr, 0);
		if (x == 0 && y == 0 && width >= _sourceWidth && height >= _sourceHeight)
			_previousStale = false;
	} else {
		scaleWithOldSource(srcPtr, srcPitch, dstPtr, dstPitch, oldSrc, srcPitch, width, height, oldOut,
		                   _previousOutput.pitch);
	}
	// Saving comes after the kernel has run. Done earlier, it would overwrite the old pixels and
	// the kernel would compare the frame with itself.
	const size_t outRow = (size_t)width * _factor * bpp;
	for (uint row = 0; row < height * _factor; ++row)
		memcpy(oldOut + row * _previousOutput.pitch, dstPtr + row * dstPitch, outRow);
	for (int row = 0; row < height; ++row)
		memcpy(oldSrc + (size_t)row * srcPitch, srcPtr + (size_t)row * srcPitch, (size_t)width * bpp);
}

// Later scalers fill their slots; the order is that of the plug-in list.
static const ScalerPluginSlot kSlots[kScalerPluginSlots] = {{"normal", createNormalPlugin}, // plain replication
                                                            {"hq", createHQPlugin},     // high-quality interpolation
                                                            {"edge", createEdgePlugin}, // edge-directed smoothing
                                                            {"advmame", createAdvMamePlugin},   // Scale2x and Scale3x
                                                            {"sai", createSAIPlugin},           // 2xSaI
                                                            {"supersai", createSuperSAIPlugin}, // Super 2xSaI
                                                            {"supereagle", createSuperEaglePlugin}, // SuperEagle
                                                            {"pm", createPMPlugin},                 // pattern matching
                                                            {"dotmatrix", createDotMatrixPlugin},   // dot-matrix cells
                                                            {"tv", createTVPlugin}};                // scan lines

const ScalerPluginSlot *getScalerPluginSlots() {
	return kSlots;
}

namespace {

// The plug-in of a slot whose scaler is not built yet: it keeps the slot's index and name,
// offers no factor and makes no instance.
class PlaceholderScalerPlugin : public ScalerPluginObject {
public:
	explicit PlaceholderScalerPlugin(const char *name) : _name(name) {}
	const char *getName() const override { return _name; }
	const char *getPrettyName() const override { return _name; }
	Scaler *createInstance(const Graphics::PixelFormat &) const override {
		warning("The scaler '%s' is not available yet", _name);
		return nullptr;
	}
	uint extraPixels() const override { return 0; }
	bool canDrawCursor() const override { return false; }

private:
	// Borrowed, not copied: the text must outlive the plug-in, as the string literals in kSlots
	// do.
	const char *_name;
};

// Keeps two views of the same objects in slot order: plugins is the cast list handed out, owned
// the base pointers that the destructor deletes.
struct PluginHolder {
	ScalerPluginArray plugins;
	Common::Array<PluginObject *> owned;
	PluginHolder() {
		for (uint i = 0; i < kScalerPluginSlots; ++i) {
			PluginObject *object = kSlots[i].create ? kSlots[i].create() : new PlaceholderScalerPlugin(kSlots[i].id);
			// The factories return the base type, so the cast is checked at run time; a wrong type
			// ends the program here instead of leaving a null in the list.
			ScalerPluginObject *scaler = dynamic_cast<ScalerPluginObject *>(object);
			if (!scaler)
				error("Invalid cast of plugin %s", object->getName());
			owned.push_back(object);
			plugins.push_back(scaler);
		}
	}
	~PluginHolder() {
		for (uint i = 0; i < owned.size(); ++i)
			delete owned[i];
	}
};
} // namespace

const ScalerPluginArray &getScalerPlugins() {
	// A local static is constructed on the first call, so the list is ready whenever it is first
	// asked for.
	static PluginHolder holder;
	return holder.plugins;
}

const ScalerPluginObject *scalerPluginAt(const ScalerPluginArray &plugins, uint index) {
	assert(index < plugins.size());
	const ScalerPluginObject *plugin = plugins[index];
	if (!plugin)
		error("Invalid cast of plugin %s", index < kScalerPluginSlots ? kSlots[index].id : "");
	return plugin;
}

int findScalerPluginByName(const char *name) {
	if (!name)
		return -1;
	const ScalerPluginArray &plugins = getScalerPlugins();
	for (uint i = 0; i < plugins.size(); ++i)
		if (!Common::stricmp(plugins[i]->getName(), name))
			return (int)i;
	return -1;
}

uint findScalerPluginIndex(const char *id) {
	const ScalerPluginArray &plugins = getScalerPlugins();
	for (uint i = 0; i < plugins.size(); ++i)
		if (!strcmp(plugins[i]->getName(), id))
			return i;
	// 0 is also the index of the first slot, so an unknown id selects that scaler and the caller
	// cannot tell the two cases apart. Unlike findScalerPluginByName, the comparison minds case.
	return 0;
}

uint getMaxScalerExtraPixels() {
	const ScalerPluginArray &plugins = getScalerPlugins();
	uint most = 0;
	for (uint i = 0; i < plugins.size(); ++i)
		if (plugins[i]->extraPixels() > most)
			most = plugins[i]->extraPixels();
	return most;
}
