#version 120
// Keeps the bright parts for the glow: every channel raised to expfactor, so white
// stays white and mid tones fall towards black.
uniform sampler2D tex0;
uniform float expfactor;

void main()
{
    vec3 c = texture2D(tex0, gl_TexCoord[0].xy).rgb;
    gl_FragColor = vec4(pow(c, vec3(expfactor)), 1.0);
}
