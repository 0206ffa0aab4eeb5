#version 120
// Rings spreading from the centre, flashing on every beat.
uniform float time;   // seconds since the scene began
uniform float beat;   // 1 on the beat, falling to 0 before the next
uniform float fadein; // 0 to 1 over the "fadein" event
uniform float hit;    // power of the "hits" triggers
uniform float glow;   // the spline "testispline"
uniform float rings;  // rings across the screen
uniform vec3 base;
uniform vec3 flash;
varying vec2 coord;

void main()
{
    vec2 p = coord * 2.0 - 1.0;
    float r = length(p);
    float wave = 0.5 + 0.5 * sin(r * rings * 3.141592 - time * 4.0);
    float pulse = beat * beat;
    vec3 colour = base * (0.3 + 1.7 * wave) + flash * pulse * (1.0 - r * 0.6) + vec3(hit * 0.5);
    colour *= 0.4 + glow;
    gl_FragColor = vec4(colour * fadein, 1.0);
}
