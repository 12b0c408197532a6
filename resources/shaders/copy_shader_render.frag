#version 300 es
// Resamples the input to the size of the target; at half the size that is the mean of 2x2 pixels.
precision highp float;
precision highp sampler2D;

in vec2 position;
uniform sampler2D input0;
out float grey;

void main() { grey = texture(input0, position).r; }
