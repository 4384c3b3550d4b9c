// An LED board of "pixelsNum" cells across: each cell one round light of the colour at its centre.
precision mediump float;
uniform sampler2D u_texture;
uniform float threshold;
uniform float pixelsNum;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    vec4 c = v_color * texture2D(u_texture, v_texCoord);
    float n = max(pixelsNum, 1.0);
    vec2 cell = v_texCoord * n;
    vec4 centre = v_color * texture2D(u_texture, (floor(cell) + 0.5) / n);
    float light = 1.0 - smoothstep(0.35, 0.5, length(fract(cell) - 0.5));
    vec4 led = vec4(centre.rgb * light, centre.a);
    gl_FragColor = mix(c, led, clamp(threshold, 0.0, 1.0));
}
