// The last frame fades out under this one, as the glow of a slow screen; on odd frames of
// each pair the glow is left out, so that its pulse shows the frame counter at work.
#if defined(VERTEX)
attribute vec2 VertexCoord;
attribute vec2 TexCoord;
attribute vec2 PrevTexCoord;
varying vec2 vTexCoord;
varying vec2 vPrevCoord;
uniform mat4 MVPMatrix;

void main() {
	gl_Position = MVPMatrix * vec4(VertexCoord, 0.0, 1.0);
	vTexCoord = TexCoord;
	vPrevCoord = PrevTexCoord;
}
#elif defined(FRAGMENT)
#ifdef GL_ES
precision mediump float;
#endif
varying vec2 vTexCoord;
varying vec2 vPrevCoord;
uniform sampler2D Texture;
uniform sampler2D PrevTexture;
uniform int FrameCount;

void main() {
	vec4 now = texture2D(Texture, vTexCoord);
	vec4 before = texture2D(PrevTexture, vPrevCoord);
	gl_FragColor = FrameCount == 0 ? max(now, before * 0.5) : now;
}
#endif
