precision mediump float;
uniform sampler2D u_texture;
uniform float threshold;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    vec4 c = v_color * texture2D(u_texture, v_texCoord);
    vec3 s = vec3(dot(c.rgb, vec3(0.393, 0.769, 0.189)),
                  dot(c.rgb, vec3(0.349, 0.686, 0.168)),
                  dot(c.rgb, vec3(0.272, 0.534, 0.131)));
    // Colours are premultiplied: no channel may exceed the alpha.
    s = min(s, vec3(c.a));
    gl_FragColor = vec4(mix(c.rgb, s, clamp(threshold, 0.0, 1.0)), c.a);
}
