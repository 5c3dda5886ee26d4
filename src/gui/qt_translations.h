#pragma once

class QCoreApplication;

namespace vantor {

// Qt's own texts (the buttons of message boxes, the folder chooser) in
// Simplified Chinese, like every text of the programs, whatever the desktop's
// language; Chinese (China) becomes the default locale, which the browser
// engine takes for its own texts (error pages) when it starts, so call this
// before the first page. False when the system has no such translation (the
// texts stay Qt's English).
[[nodiscard]] bool LoadQtChineseTranslations(QCoreApplication& app);

} // namespace vantor
