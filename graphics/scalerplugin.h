#ifndef GRAPHICS_SCALERPLUGIN_H
#define GRAPHICS_SCALERPLUGIN_H

// Scalers enlarge rectangles of a frame by a whole factor, pixel format in, same format out.
// A plug-in object describes one scaler and creates its instances; an instance scales.

#include "common/array.h"
#include "common/plugin-object.h"
#include "common/types.h"
#include "graphics/pixelformat.h"
#include "graphics/surface.h"

class Scaler;

class ScalerPluginObject : public PluginObject {
public:
	~ScalerPluginObject() override {}

	// A new instance for the format, at the plug-in's initial factor; the caller owns it.
	virtual Scaler *createInstance(const Graphics::PixelFormat &format) const = 0;
	// Source pixels read beyond each side of a rectangle.
	virtual uint extraPixels() const = 0;
	// Whether the cursor image may be scaled with this scaler too.
	virtual bool canDrawCursor() const = 0;
	virtual const char *getPrettyName() const = 0;
	virtual uint getDefaultFactor() const { return 2; }
	// Whether the scaler needs the previous frame.
	virtual bool useOldSource() const { return false; }

	// Ascending.
	const Common::Array<uint> &getSupportedFactors() const { return _supportedFactors; }
	bool supportsFactor(uint factor) const;
	// A scaler that is not built yet keeps its place in the list but offers no factor.
	bool isAvailable() const { return !_supportedFactors.empty(); }

protected:
	Common::Array<uint> _supportedFactors;
};

class Scaler {
public:
	explicit Scaler(const Graphics::PixelFormat &format) : _factor(1), _format(format) {}
	virtual ~Scaler() {}

	// Each returns the factor now in force.
	virtual uint increaseFactor() = 0;
	virtual uint decreaseFactor() = 0;
	virtual uint getFactor() const { return _factor; }
	// Returns the previous factor; the value is not checked against the supported ones.
	virtual uint setFactor(uint factor) {
		uint old = _factor;
		_factor = factor;
		return old;
	}
	// Only for scalers whose plug-in uses the old source.
	virtual void setSource(const byte *src, uint pitch, int width, int height, int border);
	virtual void enableSource(bool enable);

	// Scales width by height pixels of src into dst; x and y place the rectangle in the whole
	// frame. Pitches are in bytes. Factor 1 is a plain copy.
	void scale(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width, int height, int x,
	           int y);

	const Graphics::PixelFormat &getFormat() const { return _format; }

protected:
	virtual void scaleIntern(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width,
	                         int height, int x, int y) = 0;

	uint32 _factor;
	const Graphics::PixelFormat _format;
};

// The base of scalers that compare the frame with the previous one.
class SourceScaler : public Scaler {
public:
	explicit SourceScaler(const Graphics::PixelFormat &format);
	~SourceScaler() override;

	uint setFactor(uint factor) override;
	void setSource(const byte *src, uint pitch, int width, int height, int border) override;
	void enableSource(bool enable) override { _previousEnabled = enable; }

protected:
	void scaleIntern(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width, int height, int x,
	                 int y) override;
	// The old pointers address the same rectangle in the previous frame and output; both are
	// null with pitch 0 while the previous frame is off.
	virtual void scaleWithOldSource(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, const uint8 *oldSrc,
	                                uint32 oldSrcPitch, int width, int height, const uint8 *oldOut,
	                                uint32 oldOutPitch) = 0;

	int _sourceWidth;
	int _sourceHeight;
	int _sourceBorder;
	bool _previousEnabled;
	byte *_previousSource;
	Graphics::Surface _previousOutput;
	// Set while the previous output holds no scaled frame (after setSource or a factor change).
	bool _previousStale;

private:
	void recreateOutput();
};

// The scaler list, in plug-in order; the index of a scaler is its position here. A slot whose
// scaler is not built yet has no factory.
struct ScalerPluginSlot {
	const char *id;
	PluginObject *(*create)();
};
enum { kScalerPluginSlots = 10 };
const ScalerPluginSlot *getScalerPluginSlots();

// The program's one list of scaler plug-ins, one a slot (a slot without factory holds a
// placeholder that is not available), created once and kept until exit. The plug-in
// manager's scaler list holds these same objects in this order, so an index means the same
// scaler to the graphics output and to the scaler manager.
typedef Common::Array<const ScalerPluginObject *> ScalerPluginArray;
const ScalerPluginArray &getScalerPlugins();
// The entry of the list at the index, which must lie inside it. An entry that holds no scaler
// plug-in ends the program with "Invalid cast of plugin %s" and its slot's name.
const ScalerPluginObject *scalerPluginAt(const ScalerPluginArray &plugins, uint index);
// The index of the plug-in with that id, 0 when none has it.
uint findScalerPluginIndex(const char *id);
// The index of the plug-in of that name compared without regard to case, -1 when none has it.
int findScalerPluginByName(const char *name);
// The largest border over all plug-ins.
uint getMaxScalerExtraPixels();

#endif
