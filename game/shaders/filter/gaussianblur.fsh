// Nine Gaussian taps along one axis, reaching "power" (texture units) either way at threshold 1;
// at threshold 0 every tap falls on the pixel itself.
precision mediump float;
uniform sampler2D u_texture;
uniform float threshold;
uniform float power;
varying vec4 v_color;
varying vec2 v_texCoord;
varying vec2 v_step;
void main() {
    vec2 d = v_step * power * clamp(threshold, 0.0, 1.0) * 0.25;
    vec4 sum = texture2D(u_texture, v_texCoord) * 0.2270270270;
    sum += (texture2D(u_texture, v_texCoord + d) + texture2D(u_texture, v_texCoord - d)) * 0.1945945946;
    sum += (texture2D(u_texture, v_texCoord + 2.0 * d) + texture2D(u_texture, v_texCoord - 2.0 * d)) * 0.1216216216;
    sum += (texture2D(u_texture, v_texCoord + 3.0 * d) + texture2D(u_texture, v_texCoord - 3.0 * d)) * 0.0540540541;
    sum += (texture2D(u_texture, v_texCoord + 4.0 * d) + texture2D(u_texture, v_texCoord - 4.0 * d)) * 0.0162162162;
    gl_FragColor = v_color * sum;
}
