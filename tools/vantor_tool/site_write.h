#pragma once

#include "vantor_tool/site.h"

#include <string>

namespace vantor::tool {

// Writes the whole site of `o.release` into `o.site`, an empty folder, with
// `o.serial` final: the manifest with its file list, the files, the pages
// and the companions' packages with their setup replies. The number of
// files listed, or nothing with a reason in `error`.
[[nodiscard]] std::optional<int> WriteSite(const SiteOptions& o, std::string& error);

} // namespace vantor::tool
