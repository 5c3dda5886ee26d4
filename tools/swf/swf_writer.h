#pragma once

#include <cstdint>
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
};

// The movie as an uncompressed SWF file (version 8).
std::string WriteSwf(const Movie& movie);

} // namespace vantor::swf
