// crt
#version 130
#pragma parameter SCAN "Scanlines" 0.5 0.0 1.0 0.05
#define texture(a, b) texture2D(a, b)
uniform float SCAN;
void main() {}
