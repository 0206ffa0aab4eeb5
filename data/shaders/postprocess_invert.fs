#version 120
// The scene mixed with its negative: blendfactor 0 is the scene, 1 the negative.
uniform sampler2D tex;
uniform float blendfactor;

void main()
{
    vec3 c = texture2D(tex, gl_TexCoord[0].xy).rgb;
    gl_FragColor = vec4(mix(c, vec3(1.0) - c, blendfactor), 1.0);
}
