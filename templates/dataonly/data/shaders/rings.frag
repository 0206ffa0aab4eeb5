// Rings spreading from the centre, flashing on every beat of "bpm main". Every uniform
// below is set by the engine from the script by its name (docs/data-only.md).
uniform float time;               // demo time, seconds
uniform vec2 resolution;          // frame size, pixels
uniform float beat_main;          // 1 on the beat, falling to 0 before the next
uniform float event_fadein;       // 0 to 1 over the "fadein" event
uniform float track_rings_bright; // the sync track rings:bright
uniform float param_rings;        // namespace rings: float rings
uniform vec3 param_base;          // namespace rings: color3 base
uniform vec3 param_flash;         // namespace rings: color3 flash
varying vec2 coord;               // 0..1 across the frame

void main()
{
    vec2 p = (coord * 2.0 - 1.0) * vec2(resolution.x / max(resolution.y, 1.0), 1.0);
    float r = length(p);
    float wave = 0.5 + 0.5 * sin(r * param_rings * 3.141592 - time * 4.0);
    float pulse = beat_main * beat_main;
    vec3 colour = param_base * (0.3 + 1.7 * wave) + param_flash * pulse * max(1.0 - r * 0.6, 0.0);
    colour *= 0.5 + track_rings_bright;
    gl_FragColor = vec4(colour * event_fadein, 1.0);
}
