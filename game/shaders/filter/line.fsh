// A pen drawing: the edges of the picture (Sobel on its brightness) as dark lines on white paper.
precision mediump float;
uniform sampler2D u_texture;
uniform float threshold;
varying vec4 v_color;
varying vec2 v_texCoord;
const vec2 kStep = vec2(1.0 / 1280.0, 1.0 / 720.0);
float lum(vec2 at) { return dot(texture2D(u_texture, v_texCoord + at * kStep).rgb, vec3(0.299, 0.587, 0.114)); }
void main() {
    vec4 c = v_color * texture2D(u_texture, v_texCoord);
    float gx = lum(vec2(1.0, -1.0)) + 2.0 * lum(vec2(1.0, 0.0)) + lum(vec2(1.0, 1.0))
             - lum(vec2(-1.0, -1.0)) - 2.0 * lum(vec2(-1.0, 0.0)) - lum(vec2(-1.0, 1.0));
    float gy = lum(vec2(-1.0, 1.0)) + 2.0 * lum(vec2(0.0, 1.0)) + lum(vec2(1.0, 1.0))
             - lum(vec2(-1.0, -1.0)) - 2.0 * lum(vec2(0.0, -1.0)) - lum(vec2(1.0, -1.0));
    float ink = 1.0 - clamp(length(vec2(gx, gy)) * 2.0, 0.0, 1.0);
    gl_FragColor = vec4(mix(c.rgb, vec3(ink * c.a), clamp(threshold, 0.0, 1.0)), c.a);
}
