#version 100
// Red-eye as the CPU kernel computes it: red weighed 0.5133 against the larger of green and blue
// weighed 0.1933 moves red towards round((g + b) / 2), not at all up to 0.7 of it, fully from 0.8,
// on a linear ramp between, never upwards; where red is at least green plus blue it ends at most at
// that mean.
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
    float weighedRed = bytes.r * 0.5133;
    float rival = max(bytes.g, bytes.b * 0.1933);
    float ramp = max(rival * (0.8 - 0.7), 0.5);
    float strength = clamp((weighedRed - rival * 0.7) / ramp, 0.0, 1.0);
    float greenBlue = (bytes.g + bytes.b) * 0.5;
    float target = min(bytes.r, greenBlue);
    float red = floor(bytes.r + strength * (target - bytes.r) + 0.5);
    if (bytes.r >= bytes.g + bytes.b)
        red = min(red, floor(greenBlue + 0.5));
    c.r = red / 255.0;
    gl_FragColor = c;
}
