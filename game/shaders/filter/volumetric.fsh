// A light leak: rays from a light near one corner through the bright parts of the picture, and a
// warm glow spreading from that corner.
precision mediump float;
uniform sampler2D u_texture;
uniform float threshold;
varying vec4 v_color;
varying vec2 v_texCoord;
const vec2 kLight = vec2(0.15, 0.85);
void main() {
    vec4 c = v_color * texture2D(u_texture, v_texCoord);
    vec2 delta = (v_texCoord - kLight) * (0.8 / 12.0);
    vec2 uv = v_texCoord;
    float decay = 1.0;
    vec3 rays = vec3(0.0);
    for (int i = 0; i < 12; i++) {
        uv -= delta;
        vec3 s = texture2D(u_texture, uv).rgb;
        rays += s * max(dot(s, vec3(0.3333)) - 0.4, 0.0) * decay;
        decay *= 0.9;
    }
    float glow = pow(clamp(1.0 - distance(v_texCoord, kLight), 0.0, 1.0), 3.0);
    vec3 add = (rays * (2.0 / 12.0) + vec3(1.0, 0.75, 0.45) * glow * 0.6) * c.a;
    gl_FragColor = vec4(min(c.rgb + add * clamp(threshold, 0.0, 1.0), vec3(c.a)), c.a);
}
