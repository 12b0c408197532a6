#version 310 es
#extension GL_NV_image_formats : require
// The absolute difference of two grey images, pixel by pixel.
layout(local_size_x = 16, local_size_y = 16) in;
layout(r8, binding = 0) readonly uniform highp image2D first;
layout(r8, binding = 1) readonly uniform highp image2D second;
layout(r8, binding = 2) writeonly uniform highp image2D difference;

void main() {
    ivec2 pixel = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(pixel, imageSize(difference)))) return;
    imageStore(difference, pixel, abs(imageLoad(first, pixel) - imageLoad(second, pixel)));
}
