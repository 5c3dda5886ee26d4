#pragma once

#include "common/background_job.h"
#include "core/platform.h"

namespace vantor {

// What a job asks the user goes to the owner's prompter on the owner's thread,
// the job waiting for the answer. A question the job is cancelled before is
// not put: a message is dropped and a question answered no.
class OwnerPrompter final : public IPrompter {
public:
    OwnerPrompter(JobControl& job, IPrompter& owners) : m_job(job), m_owners(owners) {}
    void ShowMessage(const std::string& text) override
    {
        (void)m_job.CallOwner([&] { m_owners.ShowMessage(text); });
    }
    [[nodiscard]] bool Ask(const std::string& text) override
    {
        bool yes = false;
        return m_job.CallOwner([&] { yes = m_owners.Ask(text); }) && yes;
    }

private:
    JobControl& m_job;
    IPrompter& m_owners;
};

} // namespace vantor
