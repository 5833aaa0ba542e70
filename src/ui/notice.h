#pragma once

// What the three notices share: two italic lines of text and "Sorry!".

#include "platform/forms.h"
#include "platform/std_ctrls.h"

#include <string>

struct NoticeLine {
    const char* text;
    int left, top, width, height; // pixels within the client area
};

// Fills a notice with its two lines, in the order given, and its button;
// returns the button. Any close request works as "Sorry!".
TStaticText* AddNoticeLine(TForm* notice, const NoticeLine& line);
TBitBtn* AddSorryButton(TForm* notice);
