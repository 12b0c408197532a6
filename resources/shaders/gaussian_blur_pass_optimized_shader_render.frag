#version 300 es
// One pass of a blur: along rows when value2 is 0, else along columns. Each tap interpolates two pixels.
precision highp float;
precision highp sampler2D;

in vec2 position;
uniform sampler2D input0;
uniform float value2;
uniform int tapCount;
uniform vec2 taps[128];  // offset in pixels, weight
out float grey;

void main() {
    vec2 pixel = (value2 == 0.0 ? vec2(1.0, 0.0) : vec2(0.0, 1.0)) / vec2(textureSize(input0, 0));
    float sum = 0.0;
    for (int i = 0; i < tapCount; ++i) sum += taps[i].y * textureLod(input0, position + taps[i].x * pixel, 0.0).r;
    grey = sum;
}
