precision mediump float;
uniform sampler2D u_texture;
uniform float threshold;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    vec4 c = v_color * texture2D(u_texture, v_texCoord);
    float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(mix(c.rgb, vec3(g), clamp(threshold, 0.0, 1.0)), c.a);
}
