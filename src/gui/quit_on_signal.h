#pragma once

namespace vantor {

// Makes SIGTERM and SIGINT end the event loop normally, so the program's exit
// work (placement record, launcher refresh) still runs. Call once, after the
// application object exists.
void QuitOnTerminationSignals();

} // namespace vantor
