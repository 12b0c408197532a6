#version 300 es
// Magnifies the input about its top left corner by value1.
precision highp float;
precision highp sampler2D;

in vec2 position;
uniform sampler2D input0;
uniform float value1;
out float grey;

void main() { grey = textureLod(input0, gl_FragCoord.xy / value1 / vec2(textureSize(input0, 0)), 0.0).r; }
