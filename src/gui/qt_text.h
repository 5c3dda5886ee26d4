#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace vantor {

// The one crossing between the program's GBK byte strings and Qt's text.
QString FromGbk(std::string_view gbk);
std::string ToGbk(const QString& text);

} // namespace vantor
