#pragma once

#include <string>
#include <vector>

namespace vantor {

// How the display the program is about to open can draw: with the graphics
// hardware, or only with the processor standing in for it (a virtual or
// remote display), where the program draws better without OpenGL at all
// than through an emulated one.
enum class DisplayDrawing {
    Unknown, // not found out: the toolkit's own choice stands
    Hardware,
    EmulatedOnly,
};

// An X server offers the hardware to its programs through direct rendering
// (DRI3 or DRI2) or NVIDIA's own GLX; without any of them OpenGL on it is an
// emulation. `extensions`: the names the server lists.
DisplayDrawing DrawingOfX11Extensions(const std::vector<std::string>& extensions);

// Asks the X server the program will open (DISPLAY) for its extensions:
// Unknown where the program will not open an X display (another platform
// named in QT_QPA_PLATFORM, a Wayland session, no DISPLAY) or the server
// cannot be reached. The probe's connection stays open while the probe
// lives: a server resets when its last client leaves, and the program's own
// connection, opened in the meantime, would wait for that.
class DisplayProbe {
public:
    DisplayProbe();
    ~DisplayProbe();
    DisplayProbe(const DisplayProbe&) = delete;
    DisplayProbe& operator=(const DisplayProbe&) = delete;

    DisplayDrawing Drawing() const { return m_drawing; }

private:
    DisplayDrawing m_drawing = DisplayDrawing::Unknown;
    void* m_connection = nullptr;
};

} // namespace vantor
