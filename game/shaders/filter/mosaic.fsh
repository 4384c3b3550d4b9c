// Square blocks of "pixel" texture units at threshold 1, shrinking to single pixels towards 0.
precision mediump float;
uniform sampler2D u_texture;
uniform float threshold;
uniform float pixel;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    float block = pixel * clamp(threshold, 0.0, 1.0);
    vec2 uv = v_texCoord;
    if (block > 0.0001) uv = (floor(uv / block) + 0.5) * block;
    gl_FragColor = v_color * texture2D(u_texture, uv);
}
