#version 300 es
// Stretches contrast: value1 is the black level, from 0 to 1, and value2 the gain.
precision highp float;
precision highp sampler2D;

in vec2 position;
uniform sampler2D input0;
uniform float value1;
uniform float value2;
out float grey;

void main() { grey = (texture(input0, position).r - value1) * value2; }
