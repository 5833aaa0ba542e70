#pragma once

// The colours of a state of the answer (a hit, a clean channel, a channel
// checked in part, a bad cell), readable on the given background: dark ones
// on a light palette, light ones on a dark palette. Each keeps a contrast of
// at least 4.5:1 against white or a near-black base.

#include <QColor>

enum class Tone { Bad, Good, Partial };

inline QColor ToneColour(Tone tone, const QColor& background)
{
    const bool dark = background.lightness() < 128;
    switch (tone) {
    case Tone::Bad:
        return dark ? QColor(0xff, 0x6b, 0x6b) : QColor(0xc0, 0x1c, 0x1c);
    case Tone::Good:
        return dark ? QColor(0x6a, 0xd4, 0x6a) : QColor(0x1e, 0x7b, 0x1e);
    case Tone::Partial:
        break;
    }
    return dark ? QColor(0xf0, 0xb0, 0x40) : QColor(0x8a, 0x55, 0x00);
}
