#version 120
// The scene plus its glow; the glow's alpha is the strength the blur passes were given.
uniform sampler2D tex0;
uniform sampler2D tex1;

void main()
{
    vec4 glow = texture2D(tex1, gl_TexCoord[1].xy);
    gl_FragColor = vec4(texture2D(tex0, gl_TexCoord[0].xy).rgb + glow.rgb * glow.a, 1.0);
}
