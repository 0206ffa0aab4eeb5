// The scene plus its glow; the glow's alpha is the strength the blur passes were given.
uniform sampler2D tex0;
uniform sampler2D tex1;

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    vec4 glow = texture2D(tex1, uv);
    gl_FragColor = vec4(texture2D(tex0, uv).rgb + glow.rgb * glow.a, 1.0);
}
