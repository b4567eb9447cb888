// Each colour looked up by its brightness in a one-line colour map: a picture in the map's
// tones, like an old monochrome screen.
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
uniform sampler2D ColourMap;

void main() {
	vec4 colour = texture2D(Texture, vTexCoord);
	float brightness = dot(colour.rgb, vec3(0.299, 0.587, 0.114));
	gl_FragColor = vec4(texture2D(ColourMap, vec2(brightness, 0.5)).rgb, colour.a);
}
#endif
