#version 120
// Warm plasma behind the intro: a sum of sines over the screen and time, mapped to a
// purple, magenta and orange palette and kept dim so photographs and text stay readable.
// effecttime runs 0..1 over the whole scene (about 90 seconds); fadein runs 0..1 while
// the background fades in from black.
uniform float effecttime;
uniform float fadein;

varying vec2 plasmaCoord;

void main()
{
    float t = effecttime * 90.0 * 1.4;
    vec2 p = (plasmaCoord - 0.5) * vec2(5.6, 4.2);

    float v = sin(p.x * 1.7 + t * 0.55);
    v += sin(p.y * 2.1 - t * 0.43);
    v += sin((p.x * 0.9 + p.y * 1.3) * 1.4 + t * 0.37);
    vec2 c1 = p - vec2(1.6 * sin(t * 0.21), 1.1 * cos(t * 0.27));
    v += sin(sqrt(dot(c1, c1) * 5.0 + 1.0) - t * 0.8);
    vec2 c2 = p - vec2(1.3 * cos(t * 0.17 + 1.0), 0.9 * sin(t * 0.13 + 2.0));
    v += 0.6 * sin(sqrt(dot(c2, c2) * 9.0 + 1.0) + t * 0.6);
    v = v / 4.6; // about -1..1

    // Palette: deep purple through magenta and rose to a soft orange.
    vec3 purple = vec3(0.16, 0.03, 0.24);
    vec3 magenta = vec3(0.46, 0.07, 0.36);
    vec3 rose = vec3(0.62, 0.18, 0.34);
    vec3 orange = vec3(0.66, 0.30, 0.12);
    float s = 0.5 + 0.5 * sin(v * 3.14159 + t * 0.11);
    vec3 colour = mix(purple, magenta, smoothstep(0.0, 0.45, s));
    colour = mix(colour, rose, smoothstep(0.4, 0.75, s));
    colour = mix(colour, orange, smoothstep(0.7, 1.0, s) * (0.45 + 0.3 * sin(t * 0.07)));

    // Soft bright ridges where the field crosses zero, and darker corners.
    float ridge = 1.0 - smoothstep(0.0, 0.12, abs(v));
    colour += vec3(0.10, 0.04, 0.07) * ridge;
    vec2 d = plasmaCoord - 0.5;
    colour *= 1.0 - 0.55 * dot(d, d) * 2.0;

    gl_FragColor = vec4(colour * clamp(fadein, 0.0, 1.0), 1.0);
}
