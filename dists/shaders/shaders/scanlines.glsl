// Every other line of the input darkened, as on a television; STRENGTH is how much.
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
	// Odd lines of the input are the dark ones. An output of half the input's height samples
	// exactly between two lines, where rounding would pick either one triangle by triangle:
	// the small bias settles on the even line there.
	float line = mod(floor(vTexCoord.y * TextureSize.y - 0.01), 2.0);
	gl_FragColor = line >= 1.0 ? vec4(colour.rgb * (1.0 - STRENGTH), colour.a) : colour;
}
#endif
