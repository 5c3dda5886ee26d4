#pragma once

#include "core/registry.h"

#include <string>
#include <vector>

namespace vantor {

// The operating-system services the program uses, behind one interface; each
// system has its own implementation and tests use fakes.
class IPlatform {
public:
    virtual ~IPlatform() = default;

    virtual IRegistry& Registry() = 0;
    // Opens a web address or a document with the desktop's handler.
    virtual bool OpenUrl(const std::string& url) = 0;
    // Starts a program detached, without waiting for it. Paths and arguments are GBK.
    virtual bool StartProgram(
        const std::string& program, const std::vector<std::string>& args, const std::string& workingFolder)
        = 0;
};

// Modal messages the user must acknowledge. Widgets show them in message
// boxes; tests record them, so no test ever blocks on a dialog.
class IPrompter {
public:
    virtual ~IPrompter() = default;
    // A message with only an OK button; text is GBK.
    virtual void ShowMessage(const std::string& text) = 0;
};

} // namespace vantor
