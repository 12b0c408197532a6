#version 300 es
// Sobel edges in the units of the vector kernel: 36 direction bins, and |gx| + |gy| scaled by 26/128.
precision highp float;
precision highp sampler2D;

in vec2 position;
uniform sampler2D input0;
layout(location = 0) out float angle;
layout(location = 1) out float magnitude;

const float kNoise = 100.0;
const float kBinsPerRadian = 11.459156;

float Grey(int dx, int dy) {
    ivec2 pixel = clamp(ivec2(gl_FragCoord.xy) + ivec2(dx, dy), ivec2(0), textureSize(input0, 0) - 1);
    return round(255.0 * texelFetch(input0, pixel, 0).r);
}

void main() {
    float falling = Grey(1, 1) - Grey(-1, -1);
    float rising = Grey(1, -1) - Grey(-1, 1);
    float gx = falling + rising + 2.0 * (Grey(1, 0) - Grey(-1, 0));
    float gy = falling - rising + 2.0 * (Grey(0, 1) - Grey(0, -1));
    float strength = abs(gx) + abs(gy);
    bool isEdge = strength > kNoise;
    int bin = int(atan(gx, gy) * kBinsPerRadian + 72.5) % 36;
    angle = isEdge ? float(bin) / 255.0 : 0.0;
    magnitude = isEdge ? floor(strength * 26.0 / 128.0) / 255.0 : 0.0;
}
