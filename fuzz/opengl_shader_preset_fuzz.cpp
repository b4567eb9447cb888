// Reads the input as a shader preset; every file a preset that reads names is resolved, and
// whatever resolves must stay below the preset's folder.
#include "graphics/opengl/shader_preset.h"
#include "support/fuzz_system.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static FuzzSystem fuzzSystem;
	g_system = &fuzzSystem;
	Common::String error;
	std::unique_ptr<OpenGL::LibRetro::ShaderPreset> preset(
	    OpenGL::LibRetro::parsePresetText(Common::String((const char *)data, (uint32)size), error));
	if (!preset)
		return 0;
	if (preset->passes.size() > OpenGL::LibRetro::kMaxPresetPasses ||
	    preset->textures.size() > OpenGL::LibRetro::kMaxPresetTextures)
		abort();
	preset->basePath = Common::Path("base/");
	const auto check = [&](const Common::String &name) {
		Common::Path resolved;
		if (OpenGL::LibRetro::resolvePresetFile(*preset, name, resolved) && !resolved.toString().hasPrefix("base/"))
			abort();
	};
	for (const auto &pass : preset->passes)
		check(pass.fileName);
	for (const auto &texture : preset->textures)
		check(texture.fileName);
	return 0;
}
