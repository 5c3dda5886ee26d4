#include "platform/display_drawing.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace vantor {

DisplayDrawing DrawingOfX11Extensions(const std::vector<std::string>& extensions)
{
    for (const std::string& name : extensions)
        if (name == "DRI3" || name == "DRI2" || name == "NV-GLX")
            return DisplayDrawing::Hardware;
    return DisplayDrawing::EmulatedOnly;
}

namespace {

bool willOpenX11()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return false;
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform != nullptr && *platform != '\0')
        return std::strncmp(platform, "xcb", 3) == 0;
    // In a Wayland session the toolkit may take the Wayland display first.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    return (wayland == nullptr || *wayland == '\0') && (session == nullptr || std::strcmp(session, "wayland") != 0);
}

} // namespace

DisplayProbe::DisplayProbe()
{
    if (!willOpenX11())
        return;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    m_connection = connection;
    if (xcb_connection_has_error(connection) != 0)
        return;
    xcb_list_extensions_reply_t* reply
        = xcb_list_extensions_reply(connection, xcb_list_extensions(connection), nullptr);
    if (reply == nullptr)
        return;
    std::vector<std::string> names;
    for (xcb_str_iterator_t it = xcb_list_extensions_names_iterator(reply); it.rem > 0; xcb_str_next(&it))
        names.emplace_back(xcb_str_name(it.data), static_cast<std::size_t>(xcb_str_name_length(it.data)));
    std::free(reply);
    m_drawing = DrawingOfX11Extensions(names);
}

DisplayProbe::~DisplayProbe()
{
    // Also a connection that failed is handed back.
    if (m_connection != nullptr)
        xcb_disconnect(static_cast<xcb_connection_t*>(m_connection));
}

} // namespace vantor
