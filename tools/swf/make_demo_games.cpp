// Writes the demo's game files: make_demo_games OUTPUT_FOLDER COUNT
// Game n is "gN.swf": its own colours and boxes moving in its own way.
#include "swf/swf_writer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

// Each game depends on n alone, so a second run with the same count writes the same files again.
// The output folder must exist already, because opening a file does not create it. The first file
// that cannot be written ends the run with 1.
int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_demo_games OUTPUT_FOLDER COUNT\n");
        return 2;
    }
    const int count = std::atoi(argv[2]);
    for (int n = 1; n <= count; ++n) {
        using vantor::swf::Colour;
        vantor::swf::Movie m;
        // The remainders keep each part within a byte: red 40 to 219, green 60 to 219, blue 90 to
        // 239. Game 1 gets 93, 157, 121.
        m.background = Colour {static_cast<std::uint8_t>(40 + (n * 53) % 180),
            static_cast<std::uint8_t>(60 + (n * 97) % 160), static_cast<std::uint8_t>(90 + (n * 31) % 150)};
        m.frames = 24 + n % 12;
        m.boxes.push_back({{250, 200, 40}, 80, 80, 20, 60 + (n * 17) % 200, 450, 200});
        m.boxes.push_back({{230, 70, 60}, 60, 60, 470, 300, 30 + (n * 29) % 300, 40});
        // Start and end are the same point, so this strip stays still along the bottom edge, from
        // 380 to 400.
        m.boxes.push_back({{255, 255, 255}, 550, 20, 0, 380, 0, 380});
        m.text = "Vantor demo game " + std::to_string(n);
        m.textColour = Colour {255, 255, 255};
        const std::string path = std::string(argv[1]) + "/g" + std::to_string(n) + ".swf";
        std::ofstream out(path, std::ios::binary);
        const std::string bytes = vantor::swf::WriteSwf(m);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "make_demo_games: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
