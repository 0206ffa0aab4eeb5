// Full-screen pass: the quad's unit-0 texture coordinates address the source picture.
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
