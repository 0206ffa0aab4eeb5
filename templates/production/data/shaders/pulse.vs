#version 120
// Full-screen quad: its texture coordinates (0..1) are the picture plane.
varying vec2 coord;

void main()
{
    coord = gl_MultiTexCoord0.xy;
    gl_Position = ftransform();
}
