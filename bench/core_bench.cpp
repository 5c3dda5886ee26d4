// Micro-benchmarks of the hot paths of the core: digests, the catalogue's
// XOR unscrambling and section lookups in a large file.
#include "common/md5.h"
#include "core/section_file.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace vantor;

static void BM_Md5Update(benchmark::State& state)
{
    const std::string data(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        // A new object for each iteration, so the time covers a whole digest: construction, Update
        // and Final.
        CMd5 md5;
        md5.Update(data.data(), data.size());
        unsigned char digest[16];
        md5.Final(digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Md5Update)->Arg(1 << 20);

static void BM_XorWithKey(benchmark::State& state)
{
    std::string data(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        // XOR in place with the same key undoes itself, so the buffer alternates between scrambled
        // and plain and needs no reset between iterations.
        CTextReader::XorWithKey(data.data(), data.size(), "k3v9q2m7x1p8w4z6");
        // Makes the compiler treat the buffer as read, so the writes cannot be dropped as unused.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_XorWithKey)->Arg(20 << 20);

static void BM_GetValueNearTheEnd(benchmark::State& state)
{
    std::string text;
    // Sections run from [KEY_0] to [KEY_4999]; the lookup below asks for the last, in lower case
    // where the text has capitals.
    for (int i = 0; i < 5000; ++i)
        text += "[KEY_" + std::to_string(i) + "]\r\nvalue " + std::to_string(i) + "\r\n";
    CSectionFile file;
    file.Reader().SetText(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(file.GetValue("[key_4999]"));
    // Counts the whole text for each lookup, not the few bytes of the value.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_GetValueNearTheEnd);
