#pragma once

#include <algorithm>
#include <string>

namespace vantor::tool {

// Where a built site holds what the builder writes and the server answers.

// The manifest with the file list, below the site.
inline constexpr const char* kSiteManifest = "vantor/main.asp";

// The setup service's reply for a companion, below the site.
inline std::string SetupReplyPath(const std::string& id) { return "setup/" + id + ".txt"; }

// A companion's id as the setup service takes it: letters, digits, '-', '_'.
inline bool IsCompanionId(const std::string& id)
{
    return !id.empty() && id.size() <= 64
        && std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

} // namespace vantor::tool
