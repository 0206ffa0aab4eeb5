#version 120
// Full-screen pass: unit 0's texture coordinates go through its texture matrix (a scene
// target is read from the window-sized corner it was drawn into); gl_TexCoord[1] keeps
// them as they are, for a second texture that fills its whole target.
void main()
{
    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;
    gl_TexCoord[1] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
