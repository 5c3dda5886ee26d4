#pragma once

#include "common/native_path.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantor {

// Computes the MD5 digests of a list of files on worker threads, in list
// order and ahead of the caller, who takes them one by one: digesting an
// installation uses every core while the caller still acts on each file in
// order. A caller whose digest is not ready digests the next files itself
// meanwhile, so the workers are one fewer than the cores.
class DigestsAhead {
public:
    // `workers` 0: one fewer than the cores.
    explicit DigestsAhead(std::vector<NativePath> paths, unsigned workers = 0);
    // Stops the workers after the files they are reading.
    ~DigestsAhead();
    DigestsAhead(const DigestsAhead&) = delete;
    DigestsAhead& operator=(const DigestsAhead&) = delete;

    // The digest of paths[i] as FileDigest gives it (empty when the file
    // cannot be opened), waiting for it when it is not ready yet.
    std::string Take(std::size_t i);

private:
    void work();
    // Claims and digests the next file nobody has; false when none is left.
    [[nodiscard]] bool digestNext();

    std::vector<NativePath> m_paths;
    std::vector<std::string> m_digests;
    std::vector<char> m_ready; // guarded by m_mutex
    std::atomic<std::size_t> m_next {0};
    std::atomic<bool> m_stop {false};
    std::mutex m_mutex;
    std::condition_variable m_readyChanged;
    std::vector<std::thread> m_workers;
};

} // namespace vantor
