#version 300 es
// One triangle that covers the target. `position` runs from 0 to 1 across it.
out vec2 position;

void main() {
    position = 2.0 * vec2(gl_VertexID & 1, gl_VertexID >> 1);
    gl_Position = vec4(2.0 * position - 1.0, 0.0, 1.0);
}
