#version 100
// Red-eye as the CPU kernel computes it: red moves towards round((g + b) / 2) by a weight of hue and
// saturation (full from pink to red, hue -25 to 5 degrees, none from orange's 12 or magenta's -40
// degrees on, and from saturation 0.37 down to 0.26, smooth between) times how far the pixel belongs
// to a pupil: a red area that rays in eight directions leave within 64 steps of u_step (texture
// units), holding a core of saturation above 0.33 to 0.40 and lightness below 145 to 125.
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec2 v_texCoord;
uniform sampler2D u_sampler;
uniform vec2 u_step;

vec3 bytesAt(vec2 position)
{
    return floor(texture2D(u_sampler, position).rgb * 255.0 + 0.5);
}

bool isRed(vec3 c)
{
    float chroma = c.r - min(c.g, c.b);
    return c.r > max(c.g, c.b) && 5.0 * (c.g - c.b) < chroma && 3.0 * (c.b - c.g) < 2.0 * chroma &&
           100.0 * chroma > 26.0 * c.r;
}

float colourWeight(vec3 c)
{
    if (c.r <= max(c.g, c.b))
        return 0.0;
    float chroma = c.r - min(c.g, c.b);
    float hue = 60.0 * (c.g - c.b) / chroma;
    float saturation = chroma / c.r;
    float orange = 1.0 - smoothstep(5.0, 12.0, hue);
    float pink = 1.0 - smoothstep(25.0, 40.0, -hue);
    return orange * pink * smoothstep(0.26, 0.37, saturation);
}

float coreStrength(vec3 c)
{
    if (!isRed(c))
        return 0.0;
    float lowest = min(c.g, c.b);
    float saturation = (c.r - lowest) / c.r;
    float lightness = (c.r + lowest) * 0.5;
    return colourWeight(c) * smoothstep(0.33, 0.40, saturation) * (1.0 - smoothstep(125.0, 145.0, lightness));
}

bool outside(vec2 p)
{
    return p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0;
}

float pupilStrength(vec3 c)
{
    float strongest = coreStrength(c);
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            if (i == 0 && j == 0)
                continue;
            vec2 direction = vec2(float(i), float(j)) * u_step;
            bool left = false;
            for (int k = 1; k <= 64; ++k) {
                vec2 q = v_texCoord + float(k) * direction;
                if (outside(q)) {
                    left = true;
                    break;
                }
                vec3 s = bytesAt(q);
                if (!isRed(s)) {
                    left = true;
                    break;
                }
                strongest = max(strongest, coreStrength(s));
            }
            if (!left)
                return 0.0;
        }
    }
    return min(1.0, 2.0 * strongest);
}

void main()
{
    vec4 c = texture2D(u_sampler, v_texCoord);
    vec3 bytes = floor(c.rgb * 255.0 + 0.5);
    if (isRed(bytes)) {
        float weight = colourWeight(bytes) * pupilStrength(bytes);
        c.r = floor(bytes.r + weight * ((bytes.g + bytes.b) * 0.5 - bytes.r) + 0.5) / 255.0;
    }
    gl_FragColor = c;
}
