#version 100
// Red-eye as the CPU kernel computes it: red moves towards round((g + b) / 2) by a weight of hue and
// saturation, full from pink to red (hue -25 to 5 degrees), none from orange's 12 or magenta's -40
// degrees on, and from saturation 0.37 down to 0.26, smooth between.
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec2 v_texCoord;
uniform sampler2D u_sampler;

void main()
{
    vec4 c = texture2D(u_sampler, v_texCoord);
    vec3 bytes = floor(c.rgb * 255.0 + 0.5);
    float weight = 0.0;
    if (bytes.r > max(bytes.g, bytes.b)) {
        float chroma = bytes.r - min(bytes.g, bytes.b);
        float hue = 60.0 * (bytes.g - bytes.b) / chroma;
        float saturation = chroma / bytes.r;
        float orange = 1.0 - smoothstep(5.0, 12.0, hue);
        float pink = 1.0 - smoothstep(25.0, 40.0, -hue);
        weight = orange * pink * smoothstep(0.26, 0.37, saturation);
    }
    float red = floor(bytes.r + weight * ((bytes.g + bytes.b) * 0.5 - bytes.r) + 0.5);
    c.r = red / 255.0;
    gl_FragColor = c;
}
