/*
 * Draws the game picture through the shader passes of a LibRetro preset and puts the result on the
 * output. open() parses the preset, loads its look-up textures and then its passes;
 * setDisplaySizes() and setRotation() size the targets and refresh the size uniforms. A frame runs
 * from beginScaling(), after which drawing lands in the current input target, to finishScaling(),
 * which runs the passes, fills the output and moves on to the next input target. The input targets
 * form a ring, so that shaders can sample earlier frames. Without a preset, drawing goes straight
 * to the output pipeline.
 */
#include "backends/graphics/opengl/libretro-pipeline.h"

#include "common/fs.h"
#include "common/searchman.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "graphics/opengl/context.h"
#include "graphics/opengl/debug.h"
#include "graphics/opengl/libretro_source.h"
#include "graphics/surface.h"
#include "image/bmp.h"
#include "image/image_decoder.h"
#include "image/jpeg.h"
#include "image/png.h"
#include "image/tga.h"
#include "math/vector.h"

#include <cassert>
#include <cstring>
#include <sys/stat.h>

namespace OpenGL {

using namespace LibRetro;

// A target in use takes the new matrix at once; for another it is only stored.
void LibRetroTextureTarget::setProjection(const Math::Matrix4 &projection) {
	_projectionMatrix = projection;
	if (isActive())
		applyProjectionMatrix();
}

namespace {

// One source file holds both stages of a pass: VERTEX or FRAGMENT selects the half to compile.
// PARAMETER_UNIFORM has the source declare its parameters as uniforms, which loadPasses() can then
// set.
const char kVertexDefines[] = "#define VERTEX\n#define PARAMETER_UNIFORM\n";
const char kFragmentDefines[] = "#define FRAGMENT\n#define PARAMETER_UNIFORM\n";
// What old GLSL and GLSL ES lack, unless the source brings its own.
const char kVertexCompat[] = "#if defined(GL_ES) || __VERSION__ < 130\n"
                             "#ifndef HAS_ROUND\n"
                             "#define round(x) (sign(x) * floor(abs(x) + 0.5))\n"
                             "#endif\n"
                             "#endif\n";
// loadPasses() puts this text after source.compatDefines, so macros defined there can switch the
// replacements off. Halves round away from zero: round(-2.5) is -1 * floor(3.0) = -3.
const char kFragmentCompat[] = "#if defined(GL_ES) || __VERSION__ < 130\n"
                               "#ifndef HAS_ROUND\n"
                               "#define round(x) (sign(x) * floor(abs(x) + 0.5))\n"
                               "#endif\n"
                               "#ifndef HAS_TEXTURE\n"
                               "#define texture texture2D\n"
                               "#endif\n"
                               "#endif\n";

// Look-up images larger than this many pixels are refused.
const uint kMaxLookUpPixels = 64u * 1024 * 1024;

// stat follows links, so a link to a regular file counts as one; a failed stat gives false.
bool isRegularFile(const Common::FSNode &node) {
	struct stat st;
	return stat(node.getPath().toString().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Takes over the stream and deletes it whether or not decoding works. The surface returned is the
// caller's, to be released with free() and then delete; null means that nothing could be decoded.
template<class Decoder>
Graphics::Surface *decodeWith(Common::SeekableReadStream *stream) {
	Decoder decoder;
	const bool ok = decoder.loadStream(*stream);
	delete stream;
	if (!ok || !decoder.getSurface())
		return nullptr;
	// Bytes R, G, B, A in memory order.
	const Graphics::PixelFormat rgba(4, 8, 8, 8, 8, 0, 8, 16, 24);
	const Graphics::Palette &palette = static_cast<const Image::ImageDecoder &>(decoder).getPalette();
	return decoder.getSurface()->convertTo(rgba, palette.size() ? palette.data() : nullptr, palette.size());
}

} // namespace

// No input target is current until loadPasses() makes the ring, hence the out-of-range index.
// _plainColour starts false, so the last pass is not drawn straight to the output before
// setColor() has set plain white.
LibRetroPipeline::LibRetroPipeline()
    : _inputPipeline(ShaderMan.query(kDefault)), _outputPipeline(ShaderMan.query(kDefault)), _scalingActive(false),
      _shaderPreset(nullptr), _inputWidth(0), _inputHeight(0), _linearFiltering(false), _plainColour(false),
      _rotation(0), _animated(false), _frameCount(0), _currentTarget(0xFFFFFFFF) {}

LibRetroPipeline::~LibRetroPipeline() {
	close();
}

// Can be called again, or after a load that stopped half-way: the lists are emptied and deleting
// null does nothing. Display sizes, rotation and frame count stay, so a preset opened next is
// sized for the same display.
void LibRetroPipeline::close() {
	for (LibRetroTexture &t : _textures)
		delete t.glTexture;
	_textures.clear();
	for (Pass &p : _passes) {
		delete p.shader;
		delete p.target;
	}
	_passes.clear();
	delete _shaderPreset;
	_shaderPreset = nullptr;
	_animated = false;
	_scalingActive = false;
	_inputTargets.clear();
	_currentTarget = 0xFFFFFFFF;
}

// The old preset is gone even when the new one fails to load; a failure leaves none.
bool LibRetroPipeline::open(const Common::Path &preset, Common::SearchSet &archives) {
	close();
	_shaderPreset = parsePreset(preset, archives);
	if (!_shaderPreset)
		return false;
	// Textures come first, because the passes look into _textures when they build their samplers
	// and coordinates.
	if (!loadTextures(archives) || !loadPasses(archives)) {
		close();
		return false;
	}
	// Sized for the display at once; passes that cannot take its sizes are no preset.
	resize();
	// resize() closes the preset itself when the sizes cannot be met, which leaves this pointer
	// null.
	return _shaderPreset != nullptr;
}

// Returns a stream that the caller deletes, or null. shown is set in either case, for use in
// messages.
Common::SeekableReadStream *LibRetroPipeline::openFile(const Common::String &fileName, Common::SearchSet &archives,
                                                       Common::String &shown) const {
	Common::Path path;
	const Common::String base = _shaderPreset->basePath.toString('/');
	// Joined with exactly one slash: "crt" and "a.glsl" give "crt/a.glsl", and so does "crt/".
	shown = base.empty() || base.hasSuffix("/") ? base + fileName : base + "/" + fileName;
	// A name that climbs out of the preset's folder is as good as missing.
	if (!resolvePresetFile(*_shaderPreset, fileName, path))
		return nullptr;
	shown = path.toString('/');
	// Without a container the preset lies on the file system, and so do its files.
	if (!_shaderPreset->container) {
		const Common::FSNode node(path);
		if (!node.exists() || !node.isReadable() || node.isDirectory() || !isRegularFile(node))
			return nullptr;
		return node.createReadStream();
	}
	// A container that lists the file but cannot open it falls through to the search set as well.
	if (_shaderPreset->container->hasFile(path))
		if (Common::SeekableReadStream *s = _shaderPreset->container->createReadStreamForMember(path))
			return s;
	return archives.createReadStreamForMemberAfter(path, _shaderPreset->container);
}

// Chooses the decoder by the file's extension, in any case of letters, and returns a new texture
// that the caller owns. Null for a missing extension, an unknown one, a failed decode or a refused
// size.
Texture *LibRetroPipeline::loadTexture(const Common::String &fileName, Common::SearchSet &archives) const {
	Common::Path resolved;
	const Common::String shown =
	    resolvePresetFile(*_shaderPreset, fileName, resolved) ? resolved.toString('/') : fileName;
	// The folders are cut off before the dot is looked for: "lut.v2/mask" has the base name "mask"
	// and so no extension.
	const Common::String base = Common::Path(fileName).baseName();
	const uint32 dot = base.findLastOf('.');
	if (base.empty() || dot == Common::String::npos) {
		warning("LibRetroPipeline::loadTexture: File name '%s' misses extension", shown.c_str());
		return nullptr;
	}
	const Common::String extension = base.substr(dot + 1);
	typedef Graphics::Surface *(*Loader)(Common::SeekableReadStream *);
	static const struct {
		const char *extension;
		Loader loader;
	} kLoaders[] = {{"bmp", decodeWith<Image::BitmapDecoder>},
	                {"jpg", decodeWith<Image::JPEGDecoder>},
	                {"png", decodeWith<Image::PNGDecoder>},
	                {"tga", decodeWith<Image::TGADecoder>}};
	for (const auto &l : kLoaders) {
		if (!extension.equalsIgnoreCase(l.extension))
			continue;
		Common::String opened;
		Common::SeekableReadStream *stream = openFile(fileName, archives, opened);
		Graphics::Surface *decoded = nullptr;
		if (!stream)
			warning("LibRetroPipeline::loadViaImageDecoder: Invalid file path '%s'", opened.c_str());
		else
			decoded = l.loader(stream);
		// A file that could not be opened and one that could not be decoded both end here.
		if (!decoded) {
			warning("LibRetroPipeline::loadTexture: Loader for '%s' could not load file '%s'", l.extension,
			        shown.c_str());
			return nullptr;
		}
		// The pixels live in the texture once uploaded: the decoded copy goes at once.
		Texture *texture = nullptr;
		const Graphics::Surface &s = *decoded;
		// The product is taken in 64 bits so that it cannot wrap. 8192x8192 is exactly the limit
		// of 67108864 pixels and passes; 16384x8192 is refused even where the texture size limit
		// would allow it.
		if (s.w <= 0 || s.h <= 0 || s.w > OpenGLContext.maxTextureSize || s.h > OpenGLContext.maxTextureSize ||
		    (uint64)s.w * s.h > kMaxLookUpPixels) {
			warning("LibRetroPipeline::loadTexture: '%s' is too large (%dx%d)", shown.c_str(), s.w, s.h);
		} else {
			texture = new Texture(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, true);
			texture->setSize(s.w, s.h);
			texture->updateArea(Common::Rect(s.w, s.h), s);
		}
		// Done for a refused image too: free() drops the pixels, delete the surface object.
		decoded->free();
		delete decoded;
		return texture;
	}
	warning("LibRetroPipeline::loadTexture: No loader for file '%s' present", shown.c_str());
	return nullptr;
}

// Keeps the preset's order, since samplers name a texture by its index here. After a failure the
// textures already stored stay in the list until open() calls close().
bool LibRetroPipeline::loadTextures(Common::SearchSet &archives) {
	for (const ShaderTexture &st : _shaderPreset->textures) {
		LibRetroTexture t;
		t.id = st.id;
		t.glTexture = loadTexture(st.fileName, archives);
		if (!t.glTexture)
			return false;
		t.glTexture->enableLinearFiltering(st.filteringMode == kFilteringModeLinear);
		t.glTexture->setWrapMode((OpenGL::WrapMode)st.wrapMode);
		_textures.push_back(t);
	}
	return true;
}

// Compiles the passes in order, connects each to the one before, sets the parameters and makes the
// input ring. On failure the finished passes are left for open() to close.
bool LibRetroPipeline::loadPasses(Common::SearchSet &archives) {
	// finishScaling() relies on there being a last pass.
	if (_shaderPreset->passes.empty())
		return false;
	Common::StringArray aliases;
	Common::String aliasDefines;
	// All aliases are gathered before the first compile, so each source also sees those of later
	// passes. Passes without an alias add an empty string, which keeps the index in aliases equal
	// to the pass number.
	for (const ShaderPass &sp : _shaderPreset->passes) {
		aliases.push_back(sp.alias);
		if (!sp.alias.empty())
			aliasDefines += Common::String::format("#define %s_ALIAS\n", sp.alias.c_str());
	}
	_animated = false;
	ParameterValues parameters;
	uint32 largestPrev = 0;
	const bool gles2 = OpenGLContext.type == kContextGLES2;

	for (uint p = 0; p < _shaderPreset->passes.size(); ++p) {
		const ShaderPass &sp = _shaderPreset->passes[p];
		Common::String shown;
		Common::SeekableReadStream *stream = openFile(sp.fileName, archives, shown);
		if (!stream) {
			warning("LibRetroPipeline::loadPasses: Invalid file path '%s'", shown.c_str());
			return false;
		}
		const int64 size = stream->size();
		// Checked before the size is used for the buffer and narrowed to 32 bits for the read.
		if (size < 0 || size > kMaxPassSourceSize) {
			delete stream;
			warning("LibRetroPipeline::loadPasses: Could not read file '%s'", shown.c_str());
			return false;
		}
		// One byte more, so that an empty file still has a buffer to point at.
		std::vector<char> bytes((size_t)size + 1, 0);
		const uint32 got = stream->read(bytes.data(), (uint32)size);
		delete stream;
		// A short read would hand the compiler a source that is cut off, so it counts as a
		// failure.
		if (got != (uint32)size) {
			warning("LibRetroPipeline::loadPasses: Could not read file '%s'", shown.c_str());
			return false;
		}
		PassSource source;
		Common::String error;
		if (!preparePassSource(bytes.data(), (size_t)size, gles2, source, parameters, kMaxPresetParameters, error)) {
			warning("LibRetroPipeline::loadPasses: Could not read file '%s': %s", shown.c_str(), error.c_str());
			return false;
		}

		// GLSL wants #version ahead of all other code, so that line leads; the macros follow, and
		// the body that uses them comes last.
		const char *vertex[] = {source.versionLine.c_str(),   kVertexDefines,
		                        source.compatDefines.c_str(), kVertexCompat,
		                        aliasDefines.c_str(),         source.body.c_str()};
		const char *fragment[] = {source.versionLine.c_str(),   kFragmentDefines,
		                          source.compatDefines.c_str(), kFragmentCompat,
		                          aliasDefines.c_str(),         source.body.c_str()};
		static const char *const kAttributes[] = {"VertexCoord", nullptr};
		Shader *shader = new Shader();
		// Not yet in _passes, so close() would not find this shader: it has to be deleted here.
		if (!shader->loadFromStringsArray(shown, 6, vertex, 6, fragment, kAttributes)) {
			delete shader;
			return false;
		}
		// Uniforms are set on the program in use. Sampler "Texture" reads unit 0, where
		// renderPass() binds the pass's input; the other samplers are numbered from 1.
		shader->use();
		if (shader->getUniformLocation("FrameDirection") != -1)
			shader->setUniform("FrameDirection", 1);
		if (shader->getUniformLocation("Texture") != -1)
			shader->setUniform("Texture", 0);

		Pass pass;
		// Points into the preset's own list, which must therefore stay unchanged for as long as
		// the passes live.
		pass.shaderPass = &sp;
		pass.shader = shader;
		pass.target = new TextureTarget();
		pass.hasFrameCount = shader->getUniformLocation("FrameCount") != -1;
		// From here on close() releases the shader and the target. The two build calls below need
		// the pass to be in the list, as they find it by number.
		_passes.push_back(pass);
		_animated |= _passes[p].hasFrameCount;

		buildTexCoords(p, aliases);
		buildTexSamplers(p, aliases);

		// A pass's filter and wrap mode describe how it reads its input, so they are set on the
		// target of the pass before. The first pass reads the input ring, whose filter
		// beginScaling() sets.
		if (p > 0) {
			Texture &input = _passes[p - 1].target->getTexture();
			input.enableLinearFiltering(sp.filteringMode == kFilteringModeLinear);
			input.setWrapMode((OpenGL::WrapMode)sp.wrapMode);
			_passes[p].inputTexture = &input;
		}
		largestPrev = MAX(largestPrev, _passes[p].prevCount);
	}
	Shader::unbind();

	// Written after the last source has been prepared, so that the preset's values win over those
	// already stored under the same names.
	for (const auto &entry : _shaderPreset->parameters)
		parameters[entry._key] = entry._value;
	// A uniform keeps its value in its program, so once is enough and renderPass() need not repeat
	// it.
	for (Pass &pass : _passes)
		for (const auto &entry : parameters)
			if (pass.shader->getUniformLocation(entry._key.c_str()) != -1) {
				pass.shader->use();
				pass.shader->setUniform1f(entry._key.c_str(), entry._value);
			}
	Shader::unbind();

	// With earlier frames mixed in, the output can change while the game picture stands still.
	_animated |= largestPrev > 0;
	_inputTargets.clear();
	// One target for the current frame and one for each earlier frame: a shader that samples
	// Prev2Texture has a prevCount of 3, which makes four targets.
	for (uint i = 0; i < largestPrev + 1; ++i)
		_inputTargets.emplace_back(new LibRetroTextureTarget());
	_currentTarget = 0;
	_passes[0].inputTexture = &_inputTargets[0]->getTexture();

	// Every pass must be able to take a picture of a common size.
	const uint width = _inputWidth, height = _inputHeight;
	const Common::Rect rect = _outputRect;
	_inputWidth = 320;
	_inputHeight = 200;
	_outputRect = Common::Rect(0, 0, 640, 480);
	// A trial with 320x200 shown at 640x480. The real sizes are put back whatever the result, and
	// open() then applies them through resize().
	const bool ok = setupFBOs();
	_inputWidth = width;
	_inputHeight = height;
	_outputRect = rect;
	return ok;
}

// Collects the texture coordinate attributes that the shader of pass p takes, each with the
// texture whose coordinates it wants. For kTypePass, index k stands for the input of pass k, which
// for k above 0 is the picture made by pass k - 1.
void LibRetroPipeline::buildTexCoords(uint p, const Common::StringArray &aliases) {
	Pass &pass = _passes[p];
	pass.texCoords.clear();
	const auto add = [&pass](const Common::String &name, uint32 type, uint32 index) {
		if (pass.shader->addAttribute(name.c_str()))
			pass.texCoords.push_back(Pass::TexCoordAttribute{name, type, index, {}});
	};
	add("TexCoord", kTypePass, p);
	add("OrigTexCoord", kTypePass, 0);
	// Without look-up textures there is nothing it could point at.
	if (!_textures.empty())
		add("LUTTexCoord", kTypeTexture, 0);
	if (p > 0) {
		add(Common::String::format("PassPrev%uTexCoord", p + 1), kTypePass, 0);
		// Each picture has a name counted from the start and one counted backwards. For p = 2,
		// Pass1 and PassPrev2 are the first pass's picture, Pass2 and PassPrev1 the second's, and
		// PassPrev3 above is the original.
		for (uint k = 1; k <= p; ++k) {
			add(Common::String::format("Pass%uTexCoord", k), kTypePass, k);
			add(Common::String::format("PassPrev%uTexCoord", p - k + 1), kTypePass, k);
			if (!aliases[k - 1].empty())
				add(aliases[k - 1] + "TexCoord", kTypePass, k);
		}
	}
	add("PrevTexCoord", kTypePrev, 0);
	for (uint i = 1; i <= 6; ++i)
		add(Common::String::format("Prev%uTexCoord", i), kTypePrev, i);
}

// Gives each texture that the shader samples a unit of its own, from 1 up, and tells the sampler
// uniforms once. renderPass() later binds the textures to the same units.
void LibRetroPipeline::buildTexSamplers(uint p, const Common::StringArray &aliases) {
	Pass &pass = _passes[p];
	pass.texSamplers.clear();
	uint32 unit = 1;
	pass.shader->use();
	const auto add = [&](const Common::String &name, uint32 type, uint32 index) {
		const bool present = pass.shader->getUniformLocation(name.c_str()) != -1;
		// Several names can mean one texture, such as OrigTexture and PassPrev2Texture in pass 1;
		// they share its unit instead of taking another.
		for (const Pass::TextureSampler &s : pass.texSamplers)
			if (s.type == type && s.index == index) {
				if (present)
					pass.shader->setUniform(name.c_str(), (int)s.unit);
				return present;
			}
		if (present) {
			pass.shader->setUniform(name.c_str(), (int)unit);
			pass.texSamplers.push_back(Pass::TextureSampler{unit, type, index});
			++unit;
		}
		return present;
	};
	for (uint i = 0; i < _textures.size(); ++i)
		add(_textures[i].id, kTypeTexture, i);
	if (p > 0) {
		add(Common::String::format("PassPrev%uTexture", p + 1), kTypePass, 0);
		for (uint k = 1; k <= p; ++k) {
			add(Common::String::format("Pass%uTexture", k), kTypePass, k);
			add(Common::String::format("PassPrev%uTexture", p - k + 1), kTypePass, k);
			if (!aliases[k - 1].empty())
				add(aliases[k - 1] + "Texture", kTypePass, k);
		}
	}
	add("OrigTexture", kTypePass, 0);
	if (add("PrevTexture", kTypePrev, 0))
		pass.prevCount = 1;
	// Counting upwards lets the highest name win: a shader with only Prev3Texture still needs four
	// earlier frames.
	for (uint i = 1; i <= 6; ++i)
		if (add(Common::String::format("Prev%uTexture", i), kTypePrev, i))
			pass.prevCount = i + 1;
}

// Maps output coordinates, in which the game picture is drawn, onto the input target, undoing the
// rotation that finishScaling() applies.
void LibRetroPipeline::setupInputProjection(LibRetroTextureTarget &target) const {
	const Texture &t = target.getTexture();
	const float W = (float)t.getWidth(), H = (float)t.getHeight();
	const float outW = (float)(int16)(_outputRect.right - _outputRect.left);
	const float outH = (float)(int16)(_outputRect.bottom - _outputRect.top);
	// The output must not be empty, as its sides are divisors here. Example without rotation:
	// input and texture 320 wide, output from x = 40 to 680. Then sx is 0.5, tx is 0.125 and a[0]
	// is 0.003125, so x = 40 lands on -1 and x = 680 on 1.
	const float sx = (float)_inputWidth / outW, sy = (float)_inputHeight / outH;
	const float tx = 2 * _outputRect.left * sx / W, ty = 2 * _outputRect.top * sy / H;
	float a[16] = {0};
	a[15] = 1;
	switch (_rotation) {
		// For a quarter turn the axes trade places: a[1] carries x into the target's y, and a[4]
		// carries y into its x.
		case 90:
			a[1] = -2 * sx / W, a[4] = 2 * sy / H, a[12] = -1 - ty, a[13] = 1 + tx;
			break;
		case 180:
			a[0] = -2 * sx / W, a[5] = -2 * sy / H, a[12] = 1 + tx, a[13] = 1 + ty;
			break;
		case 270:
			a[1] = 2 * sx / W, a[4] = -2 * sy / H, a[12] = 1 + ty, a[13] = -1 - tx;
			break;
		default:
			a[0] = 2 * sx / W, a[5] = 2 * sy / H, a[12] = -1 - tx, a[13] = -1 - ty;
			break;
	}
	Math::Matrix4 m;
	m.setData(a);
	target.setProjection(m);
}

// Sizes the input ring and then each pass's target in order, since a pass may scale the size
// before it. False as soon as one size cannot be had.
bool LibRetroPipeline::setupFBOs() {
	for (auto &target : _inputTargets) {
		if (!target->setSize(_inputWidth, _inputHeight))
			return false;
		setupInputProjection(*target);
	}
	const int maxSize = MAX(OpenGLContext.maxTextureSize, 1);
	const float outW = (float)(int16)(_outputRect.right - _outputRect.left);
	const float outH = (float)(int16)(_outputRect.bottom - _outputRect.top);
	// The running size is neither clipped nor rounded, so fractions carry on: 321 scaled twice by
	// 1.5 gives 481.5 and then 722.25, a target 722 wide. Starting again from 481 would give 721.
	float w = (float)_inputWidth, h = (float)_inputHeight;
	uint64 bytes = 0;
	for (uint i = 0; i < _passes.size(); ++i) {
		Pass &pass = _passes[i];
		const ShaderPass &sp = *pass.shaderPass;
		const auto scaled = [](ScaleType type, float factor, uint32 absolute, float running, float output) {
			switch (type) {
				case kScaleTypeSource:
					return factor * running;
				case kScaleTypeViewport:
					return factor * output;
				case kScaleTypeAbsolute:
					return (float)absolute;
				// Without one of the scale types above, a pass is as large as the output.
				default:
					return output;
			}
		};
		w = scaled(sp.scaleTypeX, sp.scaleXFloat, sp.scaleXInt, w, outW);
		h = scaled(sp.scaleTypeY, sp.scaleYFloat, sp.scaleYInt, h, outH);
		// A pass is at least a pixel and at most what a texture may be.
		const uint tw = (uint)CLIP<double>(w, 1.0, (double)maxSize);
		const uint th = (uint)CLIP<double>(h, 1.0, (double)maxSize);
		// Four bytes a pixel, added up over the targets of the passes; the input ring is not
		// counted.
		bytes += (uint64)tw * th * 4;
		if (bytes > kMaxFramebufferBytes || !pass.target->setSize(tw, th))
			return false;
		const GLfloat fw = (GLfloat)tw, fh = (GLfloat)th;
		const bool last = i + 1 == _passes.size();
		// Corners of a triangle strip in target pixels. The last pass has top and bottom
		// exchanged, which the output quad in finishScaling() turns back.
		const GLfloat quad[8] = {0, last ? fh : 0, fw, last ? fh : 0, 0, last ? 0 : fh, fw, last ? 0 : fh};
		memcpy(pass.vertexCoord, quad, sizeof(quad));
		// The projection follows the target's size, so it is set anew after each sizing.
		if (pass.shader->getUniformLocation("MVPMatrix") != -1) {
			pass.shader->use();
			pass.shader->setUniform("MVPMatrix", pass.target->getProjectionMatrix());
		}
	}
	Shader::unbind();
	return true;
}

// Tells a pass the sizes of the textures it can name, under the same naming scheme as the
// samplers. The targets must have been sized first, because the values are read from their
// textures.
void LibRetroPipeline::setupPassUniforms(uint i) {
	Pass &pass = _passes[i];
	Shader &s = *pass.shader;
	s.use();
	const auto set = [&s](const Common::String &name, float x, float y) {
		if (s.getUniformLocation(name.c_str()) != -1)
			s.setUniform(name.c_str(), Math::Vector2d(x, y));
	};
	const auto sizes = [&set](const Common::String &prefix, const Texture *t) {
		if (!t)
			return;
		set(prefix + "InputSize", (float)t->getLogicalWidth(), (float)t->getLogicalHeight());
		set(prefix + "TextureSize", (float)t->getWidth(), (float)t->getHeight());
	};
	// Also right when the last pass draws straight to the output, as that requires both to have
	// the same size.
	const Texture &out = pass.target->getTexture();
	set("OutputSize", (float)out.getLogicalWidth(), (float)out.getLogicalHeight());
	sizes("", pass.inputTexture);
	const Texture *orig = _passes[0].inputTexture;
	sizes("Orig", orig);
	if (i > 0) {
		sizes(Common::String::format("PassPrev%u", i + 1), orig);
		for (uint k = 1; k <= i; ++k) {
			sizes(Common::String::format("Pass%u", k), _passes[k].inputTexture);
			sizes(Common::String::format("PassPrev%u", i - k + 1), _passes[k].inputTexture);
			if (!_passes[k - 1].shaderPass->alias.empty())
				sizes(_passes[k - 1].shaderPass->alias, _passes[k].inputTexture);
		}
	}
	// The targets of the ring are all sized alike, so the current input speaks for the earlier
	// frames.
	sizes("Prev", orig);
	for (uint k = 1; k <= 6; ++k)
		sizes(Common::String::format("Prev%u", k), orig);
	Shader::unbind();
}

void LibRetroPipeline::setColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
	_inputPipeline.setColor(r, g, b, a);
	_outputPipeline.setColor(r, g, b, a);
	// A pass drawn straight to the output does not go through _outputPipeline and would lose the
	// colour, so lastPassDrawsToOutput() asks for plain white.
	_plainColour = r == 1 && g == 1 && b == 1 && a == 1;
}

void LibRetroPipeline::activateInternal() {
	if (_scalingActive) {
		_inputPipeline.setFramebuffer(_inputTargets[_currentTarget].get());
		_inputPipeline.activate();
	} else {
		_outputPipeline.setFramebuffer(activeFramebuffer);
		_outputPipeline.activate();
	}
}

void LibRetroPipeline::beginScaling() {
	// An empty picture or output (a minimised window, the first open) has nothing to scale.
	if (!_shaderPreset || _inputTargets.empty() || !_inputWidth || !_inputHeight || _outputRect.width() <= 0 ||
	    _outputRect.height() <= 0)
		return;
	_scalingActive = true;
	// Set for each frame, because the ring has moved on to another target since the last one.
	_inputTargets[_currentTarget]->getTexture().enableLinearFiltering(_linearFiltering);
}

void LibRetroPipeline::drawTextureInternal(const Texture &texture, const GLfloat *coordinates,
                                           const GLfloat *texcoords) {
	if (!_scalingActive) {
		_outputPipeline.drawTexture(texture, coordinates, texcoords);
		return;
	}
	// The game picture lands in the input target texel for texel.
	GL_CALL(glBindTexture(GL_TEXTURE_2D, texture.getGLTexture()));
	GL_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
	GL_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
	// Clearing and blending then work in the input target as they would have on the output.
	if (activeFramebuffer)
		_inputTargets[_currentTarget]->copyRenderStateFrom(*activeFramebuffer, Framebuffer::kCopyMaskClearColor |
		                                                                           Framebuffer::kCopyMaskBlendState);
	_inputPipeline.drawTexture(texture, coordinates, texcoords);
	// The filter belongs to the texture and outlasts this draw, so linear filtering is put back
	// for later uses.
	if (_linearFiltering) {
		GL_CALL(glBindTexture(GL_TEXTURE_2D, texture.getGLTexture()));
		GL_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
		GL_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
	}
}

// For an earlier frame, index 0 is the one just before the current.
const Texture &LibRetroPipeline::sourceTexture(uint32 type, uint32 index) const {
	if (type == kTypeTexture)
		return *_textures[index].glTexture;
	if (type == kTypePass)
		return *_passes[index].inputTexture;
	assert(index < _inputTargets.size() - 1 && "texSampler.index < _inputTargets.size() - 1");
	const uint32 n = _inputTargets.size();
	// Adding n first keeps the unsigned sum from dropping below zero. With four targets and number
	// 1 current, index 0 gives 4 % 4 = 0, and index 2 gives 2, three frames back.
	return _inputTargets[(n + _currentTarget - index - 1) % n]->getTexture();
}

// Draws one pass: into its own target when outputQuad is null, otherwise with those corners into
// the output, which the caller has already activated.
void LibRetroPipeline::renderPass(Pass &pass, const GLfloat *outputQuad) {
	FakePipeline fake;
	pass.shader->use();
	if (!outputQuad)
		pass.target->activate(&fake);
	// The last pass may draw into its target one frame and into the output the next.
	if (&pass == &_passes.back() && pass.shader->getUniformLocation("MVPMatrix") != -1)
		pass.shader->setUniform("MVPMatrix", outputQuad ? activeFramebuffer->getProjectionMatrix()
		                                                : pass.target->getProjectionMatrix());
	if (pass.hasFrameCount) {
		// With a modulus of 60, frame 125 is passed as 5; a modulus of 0 leaves the count as it
		// is.
		const uint32 mod = pass.shaderPass->frameCountMod;
		pass.shader->setUniform("FrameCount", (int)(mod ? _frameCount % mod : _frameCount));
	}
	pass.shader->enableVertexAttribute("VertexCoord", 2, GL_FLOAT, GL_FALSE, 0,
	                                   outputQuad ? outputQuad : pass.vertexCoord);
	for (Pass::TexCoordAttribute &a : pass.texCoords) {
		// A shader may take the coordinates of an earlier frame without sampling it, and the ring
		// may then be too short for sourceTexture(). As the ring's targets have one size, the
		// current input's coordinates serve.
		const Texture &t = a.type == kTypePrev ? *_passes[0].inputTexture : sourceTexture(a.type, a.index);
		const GLfloat *coords = t.getTexCoords();
		if (outputQuad) {
			// The target holds the pass's picture upside down and the final copy turns it back:
			// drawn straight, each corner of the output quad takes the opposite corner's.
			for (int k = 0; k < 8; ++k)
				a.turned[k] = coords[(k + 4) % 8];
			// Corners A, B, C, D have become C, D, A, B. They are kept in the attribute, not in a
			// local array, because only the pointer is recorded below and it is read after the
			// loop.
			coords = a.turned;
		}
		pass.shader->enableVertexAttribute(a.name.c_str(), 2, GL_FLOAT, GL_FALSE, 0, coords);
	}
	// The pointers are recorded; making the program current again hands them to GL.
	pass.shader->use(true);
	GL_CALL(glActiveTexture(GL_TEXTURE0));
	pass.inputTexture->bind();
	// Needed for every frame, since the smaller levels do not follow when the input is redrawn.
	if (pass.shaderPass->mipmapInput)
		GL_CALL(glGenerateMipmap(GL_TEXTURE_2D));
	for (const Pass::TextureSampler &s : pass.texSamplers) {
		GL_CALL(glActiveTexture(GL_TEXTURE0 + s.unit));
		sourceTexture(s.type, s.index).bind();
	}
	GL_CALL(glDrawArrays(GL_TRIANGLE_STRIP, 0, 4));
	if (!outputQuad)
		pass.target->deactivate();
	Shader::unbind();
}

// A last pass whose picture would only be copied into the output texel for texel draws there
// itself: sized as the output rectangle, unturned or turned half round, in plain colour. That
// saves a copy of the whole output a frame.
bool LibRetroPipeline::lastPassDrawsToOutput() const {
	// Exchanging two pairs of corners, as renderPass() does, suits upright and half-turned
	// pictures but not quarter turns. The framebuffer is needed for its projection matrix.
	if (!activeFramebuffer || !_plainColour || (_rotation != 0 && _rotation != 180))
		return false;
	const Texture &t = _passes.back().target->getTexture();
	return (int)t.getLogicalWidth() == _outputRect.width() && (int)t.getLogicalHeight() == _outputRect.height();
}

void LibRetroPipeline::finishScaling() {
	if (!_scalingActive)
		return;
	const bool direct = lastPassDrawsToOutput();
	// With three passes this runs 0 and 1 when the last one draws directly, else all three.
	for (uint i = 0; i + (direct ? 1 : 0) < _passes.size(); ++i)
		renderPass(_passes[i], nullptr);

	if (activeFramebuffer) {
		activeFramebuffer->activate(this);
		// The clear must reach the whole output, including the borders around the picture, and a
		// scissor box would limit it.
		GL_CALL(glDisable(GL_SCISSOR_TEST));
		GL_CALL(glClear(GL_COLOR_BUFFER_BIT));
	}
	_outputPipeline.setFramebuffer(activeFramebuffer);
	_outputPipeline.activate();
	const GLfloat l = _outputRect.left, r = _outputRect.right, t = _outputRect.top, b = _outputRect.bottom;
	GLfloat v[8];
	// The corners are listed in the order of the picture's texture coordinates. The unturned case
	// starts at the bottom, which sets the last pass's upside-down picture upright.
	switch (_rotation) {
		case 90: {
			const GLfloat q[8] = {l, t, l, b, r, t, r, b};
			memcpy(v, q, sizeof(v));
			break;
		}
		case 180: {
			const GLfloat q[8] = {r, t, l, t, r, b, l, b};
			memcpy(v, q, sizeof(v));
			break;
		}
		case 270: {
			const GLfloat q[8] = {r, b, r, t, l, b, l, t};
			memcpy(v, q, sizeof(v));
			break;
		}
		default: {
			const GLfloat q[8] = {l, b, r, b, l, t, r, t};
			memcpy(v, q, sizeof(v));
			break;
		}
	}
	if (direct) {
		renderPass(_passes.back(), v);
		// The output's own program again, for the overlay and the messages drawn next.
		_outputPipeline.deactivate();
		_outputPipeline.activate();
	} else {
		const Texture &result = _passes.back().target->getTexture();
		_outputPipeline.drawTexture(result, v, result.getTexCoords());
	}

	++_frameCount;
	// The target just drawn becomes the previous frame, and the oldest one is drawn over next.
	_currentTarget = (_currentTarget + 1) % _inputTargets.size();
	// The first pass and the names for the original picture go through this pointer, so it has to
	// follow the ring.
	_passes[0].inputTexture = &_inputTargets[_currentTarget]->getTexture();
	_scalingActive = false;
}

void LibRetroPipeline::resize() {
	// Nothing to size until there is a picture and somewhere to show it.
	if (!_shaderPreset || !_inputWidth || !_inputHeight || _outputRect.width() <= 0 || _outputRect.height() <= 0)
		return;
	// Sizes no pass can take: the preset goes, and the picture is drawn plainly.
	if (!setupFBOs()) {
		warning("LibRetroPipeline: the passes cannot be sized for %ux%u; the shader preset is unloaded", _inputWidth,
		        _inputHeight);
		close();
		return;
	}
	// Only after setupFBOs() has sized all targets, as a pass also reports the sizes of others.
	for (uint i = 0; i < _passes.size(); ++i)
		setupPassUniforms(i);
}

// The sizes are kept even with no preset loaded, so that open() can apply them.
void LibRetroPipeline::setDisplaySizes(uint inputWidth, uint inputHeight, const Common::Rect &outputRect) {
	_inputWidth = inputWidth;
	_inputHeight = inputHeight;
	_outputRect = outputRect;
	resize();
}

// Other angles, such as 45 or -90, count as no rotation.
void LibRetroPipeline::setRotation(int rotation) {
	if (rotation != 90 && rotation != 180 && rotation != 270)
		rotation = 0;
	if (rotation == _rotation)
		return;
	_rotation = rotation;
	// The input projection depends on the rotation and has to be computed again.
	resize();
}

} // namespace OpenGL
