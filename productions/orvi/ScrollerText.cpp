/*
 * Holds the scroller's whole text as one constant character array and hands out a pointer to it.
 * Orvi::drawScroller copies it into a string on its first call, and from then on drawText3D lays
 * that string out again for each drawn frame. The layout walks the line from its first character
 * to its last, even where no quads are produced, so a longer text costs more time per frame. A
 * character that "testfont" has no glyph for is skipped without leaving a gap.
 */
#include "ScrollerText.h"

namespace democore {

namespace {

// One message per literal; the literals join into a single line, messages parted by five blanks.
// clang-format off
constexpr char scrollerText[] =
    "\"Happy day to you! May your coffee be hot, your socks be dry and your bacon be perfectly crispy.\" - Mirja     "
    "\"Sending you a big warm hug from the north. Hearts are raining here too, bring an umbrella!\" - Tapsa     "
    "\"Keep smiling, it confuses the grumpy ones and makes the rest of us smile back.\" - Old Kalle     "
    "\"I baked you a cake, but then I ate it. The thought still counts, right? Right?\" - Liisa     "
    "\"May your days be long, your nights cosy and your fridge always full of bacon.\" - Bacon Bob     "
    "\"You make the world a bit brighter, like a plasma effect on a grey and rainy Monday morning.\" - Pixelina     "
    "\"All the best to you! Remember to water the plants and call your mother now and then.\" - Auntie Raili     "
    "\"Greetings from the sauna. We saved you a spot on the top bench, the water is warm.\" - Jussi and Jonna     "
    "\"Roses are red, bacon is too, nothing is sizzling as nicely as you.\" - The Poet Next Door     "
    "\"Wishing you sunshine, good music and a keyboard that never loses its space bar.\" - Kimmo     "
    "\"Here is one extra heart for you. And another one. Oh no, they just keep falling!\" - Sanni :)     "
    "\"Stay awesome and never stop doing the wonderful weird things you love.\" - Marko     "
    "\"Hugs and kisses and one slightly burnt strip of bacon, wrapped with love.\" - Grandpa Veikko     "
    "\"The cat says hello. Well, it says meow, but I am quite sure that means hello.\" - Elina and Mr. Whiskers     "
    "\"May every photo of your life be in focus and every frame of it be a good one.\" - Riku the Photographer     "
    "\"Happy happy happy happy! That is all, I simply ran out of words. Happy!\" - Nelli     "
    "\"Thank you for all the laughs, the late talks and the pancakes at three in the morning.\" - Tuomas     "
    "\"Life is short. Eat the bacon, dance in the kitchen, send the greeting, hug the dog.\" - Hanna     "
    "\"We all love you to bits, and bits and bytes are kind of our thing.\" - The Demo Crew     "
    "\"Best wishes from the lake cabin! The fish are not biting but the mosquitoes certainly are.\" - Pekka     "
    "\"Remember: you are loved even more than a free breakfast buffet with unlimited bacon.\" - Sami     "
    "\"A warm greeting from the other side of the world. It is sunny and warm here, sorry!\" - Aino in Australia     "
    "\"May your code compile on the first try and may your bugs be small and friendly.\" - Ville     "
    "\"This scroller is long because we all have so much to say to you. Read it twice!\" - Emmi     "
    "\"Sending good vibes, warm woollen socks and a big thermos of hot cocoa your way.\" - Katja     "
    "\"If happiness were bacon, you would be a whole breakfast with extra toast.\" - Jarkko     "
    "\"Congratulations on being you. It is a hard job and you do it very, very well.\" - Minna     "
    "\"Every heart in this intro was hand-picked just for you. The bacon, sadly, picked itself.\" - Otto     "
    "\"Keep your chin up and your volume loud, the bass is good for the soul. The best days are still ahead of us.\" - DJ Lumi     "
    "\"Do not forget to stretch, drink water and laugh at least twice a day. Doctor's orders!\" - Nurse Tiina     "
    "\"Our grandmother asked us to tell you to wear a hat. So: wear a hat. And be happy.\" - The Virtanen Twins     "
    "\"Nobody has ever regretted an extra slice of cake, an extra hug or an extra strip of bacon.\" - Uncle Heikki     "
    "\"Thank you for being the kind of friend who shows up with snacks and stays to wash the dishes.\" - Laura     "
    "\"With love from all of us, today and every day. Now go and have some cake!\" - Everyone";
// clang-format on

} // namespace

// The pointer refers to static storage: it stays valid for the whole run, and the caller must
// neither free it nor write through it. The text ends with the usual zero, which is how the
// std::string in Orvi::drawScroller finds its length. That string is a function-local static
// filled once, so it also survives a new init of the scene.
const char* orviScrollerText() {
    // Length also decides how much of the line gets seen. The pen starts at x = 4 and moves left
    // by "scrollerspeed" times the scene's progress: a speed of 100 at progress 0.5 puts the first
    // character at -46. Messages added at the end come into view only if that travel is long
    // enough to bring them in.
    return scrollerText;
}

} // namespace democore
