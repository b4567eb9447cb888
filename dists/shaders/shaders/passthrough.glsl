// The picture as it comes: one texel a fragment.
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

void main() {
	gl_FragColor = texture2D(Texture, vTexCoord);
}
#endif
