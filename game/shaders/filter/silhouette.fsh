// The picture's shape filled with one colour ("_r", "_g", "_b", 0 to 255).
precision mediump float;
uniform sampler2D u_texture;
uniform float threshold;
uniform float _r;
uniform float _g;
uniform float _b;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    vec4 c = v_color * texture2D(u_texture, v_texCoord);
    vec3 fill = clamp(vec3(_r, _g, _b) / 255.0, 0.0, 1.0) * c.a;
    gl_FragColor = vec4(mix(c.rgb, fill, clamp(threshold, 0.0, 1.0)), c.a);
}
