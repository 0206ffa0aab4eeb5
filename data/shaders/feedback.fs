#version 120
// Image feedback: the target is drawn into itself, each pixel fetched from a little
// upstream along a flow field. The field follows the brightness slope of the feed
// picture, turned sideways by the vorticity, and is shaken by a noise picture; the
// feed itself bleeds in at feedpower so the picture never runs dry.
uniform sampler2D sourcetexture;      // the target as it was
uniform sampler2D destinationtexture; // the same picture: what is being replaced
uniform sampler2D feedtexture;        // flow test picture or the caustics cross-fade
uniform sampler2D randomtexture;      // one of three grain pictures, new every pass
uniform float effecttime;
uniform float effectspeed;
uniform float feedpower;
uniform float noisepower;
uniform float vorticity;

varying vec2 flowCoord;

float brightness(vec2 p)
{
    return dot(texture2D(feedtexture, p).rgb, vec3(0.299, 0.587, 0.114));
}

void main()
{
    vec2 p = flowCoord;
    float e = 1.0 / 128.0;
    vec2 slope = vec2(brightness(p + vec2(e, 0.0)) - brightness(p - vec2(e, 0.0)),
                      brightness(p + vec2(0.0, e)) - brightness(p - vec2(0.0, e)));
    vec2 swirl = vec2(-slope.y, slope.x);
    vec2 drift = vec2(sin(effecttime * 0.7 + p.y * 6.2831), cos(effecttime * 0.5 + p.x * 6.2831));
    vec2 noise = texture2D(randomtexture, p * 3.0 + vec2(effecttime * 0.13, effecttime * 0.07)).rg - 0.5;

    vec2 flow = (slope * (1.0 - vorticity) + swirl * vorticity * 4.0) * 0.02 + drift * 0.0015;
    vec2 from = p - flow * effectspeed + noise * noisepower * 0.2;

    vec4 upstream = texture2D(sourcetexture, from);
    vec4 here = texture2D(destinationtexture, p);
    vec4 feed = texture2D(feedtexture, from);
    vec4 flowed = mix(upstream, here, 0.08) * 0.992;
    gl_FragColor = vec4(mix(flowed.rgb, feed.rgb, feedpower), 1.0);
}
