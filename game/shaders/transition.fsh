// The capture (u_texture) gives way to the destination picture (u_disttex) pixel by pixel: where
// the rule picture (u_fadetex) is darker, sooner. At threshold 0 only the capture shows; from
// threshold 1 on only the destination; each pixel takes a tenth of the run to change over.
precision mediump float;
uniform sampler2D u_texture;
uniform sampler2D u_fadetex;
uniform sampler2D u_disttex;
uniform float threshold;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    float rule = texture2D(u_fadetex, v_texCoord).r;
    float weight = clamp((threshold * 1.1 - rule) / 0.1, 0.0, 1.0);
    vec4 from = texture2D(u_texture, v_texCoord);
    vec4 to = texture2D(u_disttex, v_texCoord);
    gl_FragColor = v_color * mix(from, to, weight);
}
