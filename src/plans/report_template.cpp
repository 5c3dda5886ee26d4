#include "plans/report_template.h"

#include <cstddef>
#include <cstring>

extern const unsigned char vantor_report_template[];
extern const std::size_t vantor_report_template_size;

namespace vantor {

std::string LoadReportTemplate()
{
    const char* bytes = reinterpret_cast<const char*>(vantor_report_template);
    // A zero-terminated text: anything from a zero byte on is not part of it.
    return std::string(bytes, strnlen(bytes, vantor_report_template_size));
}

} // namespace vantor
