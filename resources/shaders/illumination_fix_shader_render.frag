#version 300 es
// Subtracts the lighting (input1, of any size) from the image, so that flat areas become mid-grey.
precision highp float;
precision highp sampler2D;

in vec2 position;
uniform sampler2D input0;
uniform sampler2D input1;
out float grey;

void main() { grey = texture(input0, position).r - texture(input1, position).r + 128.0 / 255.0; }
