#ifndef GRAPHICS_OPENGL_SHADER_PRESET_H
#define GRAPHICS_OPENGL_SHADER_PRESET_H

// Shader presets in the libretro GLSL preset format: lines of key = value naming the passes'
// shader files, their scaling and filtering, look-up textures and parameter overrides.

#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/path.h"
#include "common/str.h"

namespace Common {
class Archive;
class SearchSet;
} // namespace Common

namespace OpenGL {
namespace LibRetro {

enum ScaleType { kScaleTypeSource = 0, kScaleTypeViewport = 1, kScaleTypeAbsolute = 2, kScaleTypeOutput = 3 };

enum FilteringMode { kFilteringModeUnspecified = 0, kFilteringModeNearest = 1, kFilteringModeLinear = 2 };

enum WrapMode { kWrapModeBorder = 0, kWrapModeEdge = 1, kWrapModeRepeat = 2, kWrapModeMirroredRepeat = 3 };

struct ShaderTexture {
	Common::String id; // also the sampler's name in the shaders
	Common::String fileName;
	FilteringMode filteringMode = kFilteringModeLinear;
	WrapMode wrapMode = kWrapModeBorder;
};

struct ShaderPass {
	Common::String fileName;
	Common::String alias;
	FilteringMode filteringMode = kFilteringModeUnspecified;
	WrapMode wrapMode = kWrapModeBorder;
	bool mipmapInput = false;
	bool floatFBO = false;
	bool srgbFBO = false;
	uint32 frameCountMod = 0;
	ScaleType scaleTypeX = kScaleTypeSource, scaleTypeY = kScaleTypeSource;
	float scaleXFloat = 0, scaleYFloat = 0;
	uint32 scaleXInt = 0, scaleYInt = 0;
};

struct ShaderPreset {
	Common::Archive *container = nullptr; // not owned; null for a preset from the file system
	Common::Path basePath;
	Common::Array<ShaderTexture> textures;
	Common::Array<ShaderPass> passes;
	Common::HashMap<Common::String, float> parameters;
};

// Limits on what one preset may ask for: a preset is outside data.
enum { kMaxPresetPasses = 64, kMaxPresetTextures = 16, kMaxPresetParameters = 256 };

// The preset at path, looked up in the search set first and then in the file system; null,
// with a warning, when it is missing or cannot be read. The caller owns the result.
ShaderPreset *parsePreset(const Common::Path &path, Common::SearchSet &archives);

// The same from text already read, for a preset from elsewhere; error is set on failure.
ShaderPreset *parsePresetText(const Common::String &text, Common::String &error);

// A file a preset names, below the preset's folder: false for an absolute name, a NUL byte, a
// name whose ".." climbs out of the folder or one that names the folder itself.
bool resolvePresetFile(const ShaderPreset &preset, const Common::String &fileName, Common::Path &result);

} // namespace LibRetro
} // namespace OpenGL

#endif
