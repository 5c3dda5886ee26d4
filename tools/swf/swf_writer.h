#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantor::swf {

struct Colour {
    std::uint8_t r, g, b;
};

// A small SWF movie: a background colour, filled rectangles that move from
// frame to frame, and a line of text. Units are pixels.
struct Movie {
    int width = 550;
    int height = 400;
    int frameRate = 24;
    Colour background {255, 255, 255};

    struct Box {
        Colour colour;
        int width, height;
        int fromX, fromY; // position in the first frame
        int toX, toY; // position in the last frame
    };
    std::vector<Box> boxes;
    std::string text; // UTF-8, shown at the top left in the device font
    Colour textColour {0, 0, 0};
    int frames = 24;

    // A square the movie's script moves along a row: it stands at
    // x = value * step, y = top.
    struct Marker {
        Colour colour;
        int size = 40;
        int step = 100;
        int top = 0;
    };
    // Saved progress: each start of the movie adds one to a count kept in
    // the local shared object "vantor", shown by this marker; flushed at
    // once, or else left for the player to write as it ends, as most games
    // leave it.
    std::optional<Marker> savedStarts;
    bool flushSaves = true;
    // The code of the last key pressed (Key.getCode()), shown by this marker.
    std::optional<Marker> lastKey;
    // With a marker the movie is scripted: the boxes stay where they start,
    // and the timeline loops over the key's frame.
    bool Scripted() const { return savedStarts.has_value() || lastKey.has_value(); }
};

// The movie as an uncompressed SWF file (version 8).
std::string WriteSwf(const Movie& movie);

} // namespace vantor::swf
