#pragma once

#include <string>

namespace vantor {

// The built-in HTML template of the plan report (GBK): TITLE stands for the
// plan's name and the single line LIST for the table rows.
std::string LoadReportTemplate();

} // namespace vantor
