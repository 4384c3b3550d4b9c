// Bloom: the bright parts of the picture glow outwards over "power" thousandths of the texture.
precision mediump float;
uniform sampler2D u_texture;
uniform float threshold;
uniform float power;
varying vec4 v_color;
varying vec2 v_texCoord;
vec3 bright(vec2 uv) {
    vec3 s = texture2D(u_texture, uv).rgb;
    return s * smoothstep(0.5, 0.9, dot(s, vec3(0.299, 0.587, 0.114)));
}
void main() {
    vec4 c = v_color * texture2D(u_texture, v_texCoord);
    float r = power * 0.001;
    vec3 glow = bright(v_texCoord);
    for (int i = 0; i < 8; i++) {
        float a = float(i) * 0.785398;
        vec2 dir = vec2(cos(a), sin(a));
        glow += bright(v_texCoord + dir * r) + 0.5 * bright(v_texCoord + dir * 2.0 * r);
    }
    glow /= 13.0;
    gl_FragColor = vec4(min(c.rgb + glow * 1.5 * clamp(threshold, 0.0, 1.0) * c.a, vec3(c.a)), c.a);
}
