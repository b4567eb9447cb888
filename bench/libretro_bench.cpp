// The pack's two-pass "scanlines.glslp" through the preset pipeline, a 320 x 200 picture shown
// at 1280 x 800, against the same two passes in a minimal GL program written here: the picture
// texture through pass 0 into a doubled target, pass 1 straight into the output. On Mesa's
// software renderer in a private X server; without Xvfb or a context every case skips with the
// reason. Two more pairs give the minimal program the pipeline's flow, then its wrap mode too;
// a last case counts the CPU time our code spends per frame outside the GL calls.
#include "backends/graphics/opengl/libretro-pipeline.h"
#include "common/formats/zip-archive.h"
#include "common/memstream.h"
#include "common/rect.h"
#include "common/searchman.h"
#include "graphics/opengl/context.h"
#include "graphics/opengl/framebuffer.h"
#include "graphics/opengl/opengl-sys.h"
#include "graphics/opengl/shader.h"
#include "graphics/opengl/texture.h"
#include "graphics/surface.h"

#include "support/gl_bench.h"
#include "support/test_system.h"
#include "test/graphics/opengl/guarded_driver.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using BenchGLSupport::BenchGL;
using BenchGLSupport::readBack;

const int kInW = 320, kInH = 200, kOutW = 1280, kOutH = 800;
const int kFrames = 600;
const float kStrength = 0.5f; // the preset's own value of the scanlines' parameter

// The pack, its pass sources, and the picture every frame shows.
class Rig {
public:
	static Rig &get() {
		static Rig rig;
		return rig;
	}
	bool ok() const { return _ok; }
	const std::string &why() const { return _why; }
	Common::SearchSet &pack() { return _pack; }
	const OpenGL::Texture &picture() const { return *_picture; }
	const std::string &source(const char *name) const { return name[0] == 'p' ? _passthrough : _scanlines; }

	~Rig() {
		_picture.reset();
		if (_ok)
			ShaderMan.notifyDestroy();
	}

private:
	Rig() {
		// One renderer thread: on a shared machine the worker threads' waits swamp the figures.
		setenv("LP_NUM_THREADS", "0", 0);
		if (!BenchGL::get().ok()) {
			_why = BenchGL::get().why();
			return;
		}
		if (!OpenGLContext.framebufferObjectSupported) {
			_why = "no framebuffer objects";
			return;
		}
		std::ifstream in(VANTREL_SOURCE_DIR "/dists/shaders.dat", std::ios::binary);
		const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		byte *copy = (byte *)malloc(bytes.size());
		memcpy(copy, bytes.data(), bytes.size());
		Common::Archive *zip = Common::openZipArchive(
		    new Common::MemoryReadStream(copy, (uint32)bytes.size(), DisposeAfterUse::YES), false, "shaders.dat");
		if (!zip) {
			_why = "dists/shaders.dat does not open";
			return;
		}
		_pack.add("shaders.dat", zip);
		for (std::string *s : {&_passthrough, &_scanlines}) {
			const char *name = s == &_passthrough ? "shaders/passthrough.glsl" : "shaders/scanlines.glsl";
			Common::SeekableReadStream *f = _pack.createReadStreamForMember(Common::Path(name));
			if (!f) {
				_why = std::string("the pack has no ") + name;
				return;
			}
			s->resize(f->size());
			f->read(&(*s)[0], s->size());
			delete f;
		}
		ShaderMan.notifyCreate();
		// A picture with detail in every line and column, so that a pass that samples the wrong
		// texel shows.
		_picture.reset(new OpenGL::Texture(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE));
		_picture->setSize(kInW, kInH);
		Graphics::Surface s;
		s.create(kInW, kInH, Graphics::PixelFormat(4, 8, 8, 8, 8, 0, 8, 16, 24));
		for (int y = 0; y < kInH; ++y)
			for (int x = 0; x < kInW; ++x) {
				uint8 *p = (uint8 *)s.getBasePtr(x, y);
				p[0] = (uint8)(x * 7 + y), p[1] = (uint8)(y * 5 + x * 3), p[2] = (uint8)(x ^ y), p[3] = 0xFF;
			}
		_picture->updateArea(Common::Rect(0, 0, kInW, kInH), s);
		s.free();
		_ok = true;
	}

	bool _ok = false;
	std::string _why;
	Common::SearchSet _pack;
	std::string _passthrough, _scanlines;
	std::unique_ptr<OpenGL::Texture> _picture;
};

bool haveRig(benchmark::State &state) {
	if (Rig::get().ok())
		return true;
	state.SkipWithError(("skipped: " + Rig::get().why()).c_str());
	return false;
}

// What each side showed last, to check that both drew the same picture.
std::vector<byte> &shown(bool ours) {
	static std::vector<byte> pictures[2];
	return pictures[ours ? 1 : 0];
}

void compareSides(benchmark::State &state) {
	const std::vector<byte> &a = shown(true), &b = shown(false);
	if (!a.empty() && !b.empty() && a != b)
		state.SkipWithError("the pipeline and the minimal program showed different pictures");
}

// Our side: the preset pipeline drawing into a target of the output's size.
struct OursRig {
	OpenGL::TextureTarget output;
	OpenGL::LibRetroPipeline pipeline;
	bool ok = false;

	OursRig() {
		if (!output.setSize(kOutW, kOutH))
			return;
		pipeline.setFramebuffer(&output);
		pipeline.setLinearFiltering(false);
		if (!pipeline.open(Common::Path("scanlines.glslp"), Rig::get().pack()))
			return;
		pipeline.setDisplaySizes(kInW, kInH, Common::Rect(0, 0, kOutW, kOutH));
		pipeline.setColor(1, 1, 1, 1);
		ok = true;
	}
	void frame() {
		pipeline.beginScaling();
		pipeline.activate();
		pipeline.drawTexture(Rig::get().picture(), 0, 0, kOutW, kOutH);
		pipeline.finishScaling();
	}
};

// Null, with the case skipped, when there is no context or the preset does not load.
std::unique_ptr<OursRig> oursRig(benchmark::State &state) {
	if (!haveRig(state))
		return nullptr;
	std::unique_ptr<OursRig> rig(new OursRig());
	if (!rig->ok) {
		state.SkipWithError("the preset did not load");
		return nullptr;
	}
	return rig;
}

void ours(benchmark::State &state) {
	std::unique_ptr<OursRig> rig = oursRig(state);
	if (!rig)
		return;
	for (auto _ : state) {
		rig->frame();
		glFinish();
	}
	state.SetItemsProcessed(state.iterations());
	shown(true) = readBack(rig->output.getTexture().getGLTexture(), kOutW, kOutH);
	compareSides(state);
}

// The minimal program: two programs from the same pass sources, two framebuffer objects, the
// uniforms set once, and per frame two draws.
GLuint compile(GLenum type, const std::string &text) {
	const GLuint s = glCreateShader(type);
	const char *src = text.c_str();
	glShaderSource(s, 1, &src, nullptr);
	glCompileShader(s);
	GLint ok = 0;
	glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
	return ok ? s : 0;
}

GLuint program(const std::string &source) {
	// The parameter line means nothing to GL; the pipeline blanks it the same way.
	std::string body = source;
	const size_t at = body.find("#pragma parameter");
	if (at != std::string::npos)
		body.replace(at, body.find('\n', at) - at, body.find('\n', at) - at, ' ');
	const GLuint vs = compile(GL_VERTEX_SHADER, "#define VERTEX\n#define PARAMETER_UNIFORM\n" + body);
	const GLuint fs = compile(GL_FRAGMENT_SHADER, "#define FRAGMENT\n#define PARAMETER_UNIFORM\n" + body);
	if (!vs || !fs)
		return 0;
	const GLuint p = glCreateProgram();
	glAttachShader(p, vs);
	glAttachShader(p, fs);
	glBindAttribLocation(p, 0, "VertexCoord");
	glBindAttribLocation(p, 1, "TexCoord");
	glLinkProgram(p);
	glDeleteShader(vs);
	glDeleteShader(fs);
	GLint ok = 0;
	glGetProgramiv(p, GL_LINK_STATUS, &ok);
	return ok ? p : 0;
}

GLuint target(int w, int h, GLuint &texture) {
	glGenTextures(1, &texture);
	glBindTexture(GL_TEXTURE_2D, texture);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
	GLuint fbo = 0;
	glGenFramebuffers(1, &fbo);
	glBindFramebuffer(GL_FRAMEBUFFER, fbo);
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
	return fbo;
}

// Maps 0..w, 0..h onto the whole target.
void ortho(GLuint p, float w, float h) {
	const float m[16] = {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
	glUniformMatrix4fv(glGetUniformLocation(p, "MVPMatrix"), 1, GL_FALSE, m);
}

// With sameFlow the minimal program also takes the pipeline's two extra steps: the picture is
// first copied into an input target of its own size (where the output draws the game and its
// cursor), and the output is cleared around the picture before the last pass draws into it.
// With presetWrap the second pass reads the doubled picture as the preset says: it names no
// wrap mode, and the preset format's default is clamping to the border colour, whose sampling
// costs Mesa more than clamping to the edge (the plain minimal program's choice).
void peerFrames(benchmark::State &state, bool sameFlow, bool presetWrap = false) {
	if (!haveRig(state))
		return;
	const GLuint pass0 = program(Rig::get().source("passthrough")), pass1 = program(Rig::get().source("scanlines"));
	const GLuint copy = program(Rig::get().source("passthrough"));
	if (!pass0 || !pass1 || !copy) {
		state.SkipWithError("the pass sources did not compile");
		return;
	}
	GLuint doubled = 0, out = 0, input = 0;
	const GLuint fbo0 = target(kInW * 2, kInH * 2, doubled), fbo1 = target(kOutW, kOutH, out);
	const GLuint fboIn = target(kInW, kInH, input);
	if (presetWrap) {
		glBindTexture(GL_TEXTURE_2D, doubled);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
	}
	glUseProgram(copy);
	glUniform1i(glGetUniformLocation(copy, "Texture"), 0);
	glUseProgram(pass0);
	ortho(pass0, kInW * 2, kInH * 2);
	glUniform1i(glGetUniformLocation(pass0, "Texture"), 0);
	glUseProgram(pass1);
	ortho(pass1, kOutW, kOutH);
	glUniform1i(glGetUniformLocation(pass1, "Texture"), 0);
	const GLfloat doubledSize[2] = {kInW * 2, kInH * 2};
	glUniform2fv(glGetUniformLocation(pass1, "TextureSize"), 1, doubledSize);
	glUniform1f(glGetUniformLocation(pass1, "STRENGTH"), kStrength);
	const GLuint picture = Rig::get().picture().getGLTexture();
	// The picture's texture is as big as the picture; the doubled target too.
	const GLfloat tex[8] = {0, 0, 1, 0, 0, 1, 1, 1};
	const GLfloat quad0[8] = {0, 0, kInW * 2, 0, 0, kInH * 2, kInW * 2, kInH * 2};
	const GLfloat quad1[8] = {0, 0, kOutW, 0, 0, kOutH, kOutW, kOutH};
	glDisable(GL_BLEND);
	glDisable(GL_SCISSOR_TEST);
	glEnableVertexAttribArray(0);
	glEnableVertexAttribArray(1);
	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_2D, picture);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	const GLfloat quadIn[8] = {0, 0, kInW, 0, 0, kInH, kInW, kInH};
	for (auto _ : state) {
		GLuint source = picture;
		if (sameFlow) {
			glBindFramebuffer(GL_FRAMEBUFFER, fboIn);
			glViewport(0, 0, kInW, kInH);
			glUseProgram(copy);
			ortho(copy, kInW, kInH);
			glBindTexture(GL_TEXTURE_2D, picture);
			glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quadIn);
			glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, tex);
			glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
			source = input;
		}
		glBindFramebuffer(GL_FRAMEBUFFER, fbo0);
		glViewport(0, 0, kInW * 2, kInH * 2);
		glUseProgram(pass0);
		glBindTexture(GL_TEXTURE_2D, source);
		glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad0);
		glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, tex);
		glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
		glBindFramebuffer(GL_FRAMEBUFFER, fbo1);
		glViewport(0, 0, kOutW, kOutH);
		if (sameFlow)
			glClear(GL_COLOR_BUFFER_BIT);
		glUseProgram(pass1);
		glBindTexture(GL_TEXTURE_2D, doubled);
		glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad1);
		glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
		glFinish();
	}
	glDisableVertexAttribArray(0);
	glDisableVertexAttribArray(1);
	glUseProgram(0);
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	state.SetItemsProcessed(state.iterations());
	shown(false) = readBack(out, kOutW, kOutH);
	compareSides(state);
	for (GLuint fbo : {fbo0, fbo1, fboIn})
		glDeleteFramebuffers(1, &fbo);
	for (GLuint t : {doubled, out, input})
		glDeleteTextures(1, &t);
	for (GLuint p : {pass0, pass1, copy})
		glDeleteProgram(p);
}
void peer(benchmark::State &state) {
	peerFrames(state, false);
}
void peerSameFlow(benchmark::State &state) {
	peerFrames(state, true);
}
void peerSameWork(benchmark::State &state) {
	peerFrames(state, true, true);
}

// Time spent inside GL calls, summed by forwarding every loaded entry point through a timer.
double &timeInGL() {
	static double seconds = 0;
	return seconds;
}

// Adds the time until it goes to timeInGL: alive around each GL call of a GuardedDriver.
struct GLCallClock {
	std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
	~GLCallClock() { timeInGL() += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }
};

// Our frames again, with the GL calls timed: what remains is our code's own CPU time. The
// frame counters give it per frame, as microseconds and as a share of a 60 Hz frame.
void oursCPU(benchmark::State &state) {
	std::unique_ptr<OursRig> rig = oursRig(state);
	if (!rig)
		return;
	timeInGL() = 0;
	// The finishes are timed too, but they lie outside the frames' clock and are left out.
	double frames = 0, glInFrames = 0, whole = 0;
	{
		TestGL::GuardedDriver<GLCallClock> timed;
		for (auto _ : state) {
			const auto start = std::chrono::steady_clock::now();
			const double gl = timeInGL();
			rig->frame();
			const auto drawn = std::chrono::steady_clock::now();
			glInFrames += timeInGL() - gl;
			glFinish();
			frames += std::chrono::duration<double>(drawn - start).count();
			whole += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		}
	}
	const double n = (double)state.iterations();
	const double oursPerFrame = (frames - glInFrames) / n;
	state.counters["our_cpu_us"] = oursPerFrame * 1e6;
	state.counters["frame_us"] = whole / n * 1e6;
	state.counters["pct_of_frame"] = 100 * oursPerFrame / (whole / n);
	state.counters["pct_of_60hz"] = 100 * oursPerFrame * 60;
	state.SetItemsProcessed(state.iterations());
}

BENCHMARK(ours)->Name("scanlines_320x200_to_1280x800/ours")->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(peer)->Name("scanlines_320x200_to_1280x800/peer")->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
// The same passes with the pipeline's own picture flow on both sides: the ratio is what our
// code adds beyond the GL work of that flow.
BENCHMARK(ours)->Name("scanlines_same_flow/ours")->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(peerSameFlow)->Name("scanlines_same_flow/peer")->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
// The fair pair: the same flow, and the doubled picture read with the preset's wrap mode too.
BENCHMARK(ours)->Name("scanlines_same_work/ours")->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(peerSameWork)->Name("scanlines_same_work/peer")->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(oursCPU)->Name("scanlines_our_cpu_per_frame")->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

} // namespace
