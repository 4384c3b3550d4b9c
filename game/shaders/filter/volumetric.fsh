// Light leak: a warm glow added from one corner of the picture. threshold 0 leaves the picture
// as it is, 1 is the full glow.
precision mediump float;
uniform sampler2D u_texture;
uniform float threshold;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    vec4 base = v_color * texture2D(u_texture, v_texCoord);
    float strength = clamp(threshold, 0.0, 1.0);
    float dist = length(v_texCoord - vec2(0.0, 1.0));
    float falloff = 1.0 - smoothstep(0.0, 1.3, dist);
    vec3 warm = vec3(1.0, 0.72, 0.38);
    vec3 glow = warm * falloff * falloff * 0.6 * strength;
    float veil = 0.08 * strength;
    vec3 lit = base.rgb + glow + warm * veil;
    gl_FragColor = vec4(min(lit, vec3(1.0)), base.a);
}
