#version 120
// One blur step along x: nine taps, reaching blurscale either side (in texture
// coordinates), weighted as a tent. The alpha channel carries bluralpha, the strength
// the combining pass gives the result.
uniform sampler2D tex;
uniform float blurscale;
uniform float bluralpha;

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    float spacing = blurscale * 0.25;
    vec3 sum = texture2D(tex, uv).rgb * 5.0;
    for (int i = 1; i <= 4; i++) {
        float w = 5.0 - float(i);
        vec2 offset = vec2(spacing * float(i), 0.0);
        sum += (texture2D(tex, uv + offset).rgb + texture2D(tex, uv - offset).rgb) * w;
    }
    gl_FragColor = vec4(sum / 25.0, bluralpha);
}
