#ifndef BACKENDS_GRAPHICS_OPENGL_LIBRETRO_PIPELINE_H
#define BACKENDS_GRAPHICS_OPENGL_LIBRETRO_PIPELINE_H

// Runs the game picture through the passes of a shader preset: the picture is drawn at game
// size into an input target, each pass renders its input with its own program into a target
// of its own, and the last pass's result lands in the output framebuffer, over which the
// overlay and messages are drawn as they are. Without a preset it draws like a plain shader
// pipeline. The input targets form a ring that keeps the frames the passes sample as "Prev".

#include "common/array.h"
#include "common/path.h"
#include "common/rect.h"
#include "graphics/opengl/framebuffer.h"
#include "graphics/opengl/pipeline.h"
#include "graphics/opengl/shader.h"
#include "graphics/opengl/shader_preset.h"

#include <memory>
#include <vector>

namespace Common {
class SearchSet;
class SeekableReadStream;
} // namespace Common

namespace OpenGL {

// An input target whose projection the pipeline sets itself.
class LibRetroTextureTarget : public TextureTarget {
public:
	// Applied at once when the target is active.
	void setProjection(const Math::Matrix4 &projection);
};

class LibRetroPipeline : public Pipeline {
public:
	LibRetroPipeline();
	~LibRetroPipeline() override;

	// Loads a preset; false, with a warning, leaves no preset loaded.
	bool open(const Common::Path &preset, Common::SearchSet &archives);
	void close();
	bool isAnimated() const { return _animated; }
	bool hasPreset() const { return _shaderPreset != nullptr; }
	void setLinearFiltering(bool enable) { _linearFiltering = enable; }

	void setColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override;
	void setProjectionMatrix(const Math::Matrix4 &) override {}

	// Between these two the draws land in the current input target.
	void beginScaling();
	void finishScaling();
	void setDisplaySizes(uint inputWidth, uint inputHeight, const Common::Rect &outputRect);
	void setRotation(int rotation);

	// What the tests look at.
	uint numPasses() const { return _passes.size(); }
	const Texture &passTexture(uint pass) const { return _passes[pass].target->getTexture(); }
	uint numInputTargets() const { return _inputTargets.size(); }
	const Texture &inputTexture(uint i) const { return _inputTargets[i]->getTexture(); }
	uint prevCount(uint pass) const { return _passes[pass].prevCount; }
	uint32 frameCount() const { return _frameCount; }

	enum { kMaxFramebufferBytes = 256 * 1024 * 1024 };

protected:
	void activateInternal() override;
	void deactivateInternal() override {}
	void drawTextureInternal(const Texture &texture, const GLfloat *coordinates, const GLfloat *texcoords) override;

private:
	struct LibRetroTexture {
		Common::String id;
		Texture *glTexture = nullptr;
	};

	enum SourceType { kTypeTexture = 0, kTypePass = 1, kTypePrev = 2 };

	struct Pass {
		struct TextureSampler {
			uint32 unit, type, index;
		};
		struct TexCoordAttribute {
			Common::String name;
			uint32 type, index;
			// The coordinates in the corner order of a draw straight into the output.
			GLfloat turned[8];
		};

		const LibRetro::ShaderPass *shaderPass = nullptr;
		Shader *shader = nullptr;
		TextureTarget *target = nullptr;
		Common::Array<TexCoordAttribute> texCoords;
		Common::Array<TextureSampler> texSamplers;
		const Texture *inputTexture = nullptr;
		GLfloat vertexCoord[8] = {0, 0, 0, 0, 0, 0, 0, 0};
		bool hasFrameCount = false;
		uint32 prevCount = 0;
	};

	Common::SeekableReadStream *openFile(const Common::String &fileName, Common::SearchSet &archives,
	                                     Common::String &shown) const;
	// The uploaded look-up image; null, with a warning, when it cannot be read.
	Texture *loadTexture(const Common::String &fileName, Common::SearchSet &archives) const;
	bool loadTextures(Common::SearchSet &archives);
	bool loadPasses(Common::SearchSet &archives);
	void buildTexCoords(uint p, const Common::StringArray &aliases);
	void buildTexSamplers(uint p, const Common::StringArray &aliases);
	bool setupFBOs();
	void setupPassUniforms(uint p);
	void setupInputProjection(LibRetroTextureTarget &target) const;
	// With outputQuad the pass draws there, into the output framebuffer, not into its target.
	void renderPass(Pass &pass, const GLfloat *outputQuad);
	bool lastPassDrawsToOutput() const;
	const Texture &sourceTexture(uint32 type, uint32 index) const;
	void resize();

	ShaderPipeline _inputPipeline, _outputPipeline;
	bool _scalingActive;
	LibRetro::ShaderPreset *_shaderPreset;
	uint _inputWidth, _inputHeight;
	Common::Rect _outputRect;
	bool _linearFiltering;
	bool _plainColour;
	int _rotation;
	bool _animated;
	uint32 _frameCount;
	// Targets hold GL objects and cannot be copied: the ring keeps them by pointer.
	std::vector<std::unique_ptr<LibRetroTextureTarget>> _inputTargets;
	uint32 _currentTarget;
	Common::Array<LibRetroTexture> _textures;
	Common::Array<Pass> _passes;
};

} // namespace OpenGL

#endif
