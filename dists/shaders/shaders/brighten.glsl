// The output of the pass named Sharp, made brighter by GAIN.
#pragma parameter GAIN "Brightness" 1.0 0.5 2.0 0.1
#if defined(VERTEX)
attribute vec2 VertexCoord;
attribute vec2 SharpTexCoord;
varying vec2 vTexCoord;
uniform mat4 MVPMatrix;

void main() {
	gl_Position = MVPMatrix * vec4(VertexCoord, 0.0, 1.0);
	vTexCoord = SharpTexCoord;
}
#elif defined(FRAGMENT)
#ifdef GL_ES
precision mediump float;
#endif
varying vec2 vTexCoord;
uniform sampler2D SharpTexture;
#ifdef PARAMETER_UNIFORM
uniform float GAIN;
#else
#define GAIN 1.0
#endif

void main() {
	vec4 colour = texture2D(SharpTexture, vTexCoord);
	gl_FragColor = vec4(min(colour.rgb * GAIN, vec3(1.0)), colour.a);
}
#endif
