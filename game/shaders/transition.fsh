// The screen capture (this node's picture, which covers the screen, y up) carried over into the
// destination picture "u_disttex" under the rule picture "u_fadetex": where the rule is dark the
// change comes first. At threshold 0 the capture alone, at 1 the destination alone. The
// destination covers the screen area distLeft, distBottom, distWidth, distHeight (fractions, y up);
// outside it the destination is transparent.
precision mediump float;
uniform sampler2D u_texture;
uniform sampler2D u_fadetex;
uniform sampler2D u_disttex;
uniform float threshold;
uniform float distLeft;
uniform float distBottom;
uniform float distWidth;
uniform float distHeight;
varying vec4 v_color;
varying vec2 v_texCoord;
const float kSoft = 0.1;
void main() {
    vec4 from = texture2D(u_texture, v_texCoord);
    vec2 screen = v_texCoord;
    // Pictures from files keep their top row at t = 0.
    float rule = texture2D(u_fadetex, vec2(screen.x, 1.0 - screen.y)).r;
    vec2 local = (screen - vec2(distLeft, distBottom)) / vec2(distWidth, distHeight);
    vec4 to = vec4(0.0);
    if (all(greaterThanEqual(local, vec2(0.0))) && all(lessThanEqual(local, vec2(1.0))))
        to = texture2D(u_disttex, vec2(local.x, 1.0 - local.y));
    float t = clamp(threshold, 0.0, 1.0);
    float k = clamp((t * (1.0 + kSoft) - rule) / kSoft, 0.0, 1.0);
    gl_FragColor = v_color * mix(from, to, k);
}
