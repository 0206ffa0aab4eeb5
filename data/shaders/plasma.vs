#version 120
// Full-screen plasma: the quad's texture coordinates (0..1) are the plasma plane.
varying vec2 plasmaCoord;

void main()
{
    plasmaCoord = gl_MultiTexCoord0.xy;
    gl_Position = ftransform();
}
