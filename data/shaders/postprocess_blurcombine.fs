#version 120
// The sharp scene mixed with its blurred copy: bluralpha 0 is the scene, 1 the blur.
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform float bluralpha;

void main()
{
    vec3 sharp = texture2D(tex0, gl_TexCoord[0].xy).rgb;
    vec3 blurred = texture2D(tex1, gl_TexCoord[1].xy).rgb;
    gl_FragColor = vec4(mix(sharp, blurred, bluralpha), 1.0);
}
