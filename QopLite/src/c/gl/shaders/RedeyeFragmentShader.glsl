#version 100
// Red-eye as the CPU kernel applies it: red moves towards the mean of green and blue by the pixel's
// weight (0..255 in u_weightSampler, found on the CPU for each red area judged a pupil), rounded,
// never above the red it had.
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec2 v_texCoord;
uniform sampler2D u_sampler;
uniform sampler2D u_weightSampler;

void main()
{
    vec4 c = texture2D(u_sampler, v_texCoord);
    vec3 bytes = floor(c.rgb * 255.0 + 0.5);
    float weight = floor(texture2D(u_weightSampler, v_texCoord).r * 255.0 + 0.5) / 255.0;
    if (weight > 0.0) {
        float moved = floor(bytes.r + weight * ((bytes.g + bytes.b) * 0.5 - bytes.r) + 0.5);
        c.r = min(moved, bytes.r) / 255.0;
    }
    gl_FragColor = c;
}
