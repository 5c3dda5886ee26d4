#pragma once

class QKeyEvent;

namespace vantor {

// Enter and Escape never close a page, a panel or a play window: returns true
// (the event accepted) for those keys.
[[nodiscard]] bool SwallowEnterAndEscape(QKeyEvent* event);

} // namespace vantor
