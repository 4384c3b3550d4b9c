// Film grain in "nums" cells across, each brightened or darkened by its own random amount.
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
uniform float threshold;
uniform float nums;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    vec4 c = v_color * texture2D(u_texture, v_texCoord);
    vec2 cell = floor(v_texCoord * max(nums, 1.0));
    float n = fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.5453);
    vec3 grain = c.rgb + (n - 0.5) * 0.5 * c.a * clamp(threshold, 0.0, 1.0);
    gl_FragColor = vec4(clamp(grain, 0.0, c.a), c.a);
}
