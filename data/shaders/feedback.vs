#version 120
// Image feedback pass: the full-screen quad's texture coordinates address the target.
varying vec2 flowCoord;

void main()
{
    flowCoord = gl_MultiTexCoord0.xy;
    gl_Position = ftransform();
}
