// Every other output line of a source line darkened, as on a television; STRENGTH is how much.
#pragma parameter STRENGTH "Scanline strength" 0.5 0.0 1.0 0.05
#if defined(VERTEX)
attribute vec2 VertexCoord;
attribute vec2 TexCoord;
varying vec2 vTexCoord;
uniform mat4 MVPMatrix;

void main() {
	gl_Position = MVPMatrix * vec4(VertexCoord, 0.0, 1.0);
	vTexCoord = TexCoord;
}
#elif defined(FRAGMENT)
#ifdef GL_ES
precision mediump float;
#endif
varying vec2 vTexCoord;
uniform sampler2D Texture;
uniform vec2 TextureSize;
#ifdef PARAMETER_UNIFORM
uniform float STRENGTH;
#else
#define STRENGTH 0.5
#endif

void main() {
	vec4 colour = texture2D(Texture, vTexCoord);
	// The fragment's row within its source texel: the lower half is the dark line.
	float row = fract(vTexCoord.y * TextureSize.y);
	gl_FragColor = row >= 0.5 ? vec4(colour.rgb * (1.0 - STRENGTH), colour.a) : colour;
}
#endif
