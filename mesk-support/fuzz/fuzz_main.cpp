// Driver for fuzz targets when they are not built with libFuzzer: replays every
// file of the corpus folder, then runs a bounded, seeded mutation pass over
// them (byte flips, interesting values, inserted, removed and copied runs). A
// crash, a sanitizer report or an uncaught exception fails the run.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Supplied by the fuzz target linked with this driver. The result is ignored here, so a target
// reports a finding only by ending the process. An input may be empty, and its pointer may then be
// null, so a target must check the size before reading.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Optional, as with libFuzzer: set-up before the first input.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// All randomness comes from `state`, so the same seed over the same corpus order yields the same
// inputs; the time limit only changes how many of them run.
struct Mutator {
    std::uint64_t state;
    // The splitmix64 generator: a counter stepped by an odd constant, then mixed. The unsigned
    // wrap-around is intended, and any seed works, zero included.
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Gives a number in [0, n). Zero is answered without a draw, which avoids a modulo by zero,
    // but 0 is no valid index into an empty buffer, so callers that index check for that
    // themselves.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }

    // Applies one to four edits in place. Each round works on the result of the one before, which
    // may have become empty, so the size checks are repeated in every case.
    void mutate(std::vector<std::uint8_t>& d) {
        const int rounds = 1 + static_cast<int>(below(4));
        for (int r = 0; r < rounds; ++r) {
            switch (below(7)) {
                case 0:
                    if (!d.empty()) d[below(d.size())] ^= static_cast<std::uint8_t>(1u << below(8));
                    break;
                case 1:
                    if (!d.empty()) d[below(d.size())] = static_cast<std::uint8_t>(next());
                    break;
                case 2: {  // interesting 32-bit values, big or little endian
                    static const std::uint32_t vals[] = {0, 1, 0x7f, 0x80, 0xff, 0x7fff, 0x8000, 0xffff,
                                                         0x7fffffff, 0x80000000, 0xffffffff, 0x10000};
                    if (d.size() >= 4) {
                        std::uint32_t v = vals[below(std::size(vals))];
                        // Leaves room for four bytes: with 10 bytes the start is 0 to 6.
                        std::size_t at = below(d.size() - 3);
                        bool be = next() & 1;
                        for (int k = 0; k < 4; ++k)
                            d[at + k] = static_cast<std::uint8_t>(v >> (be ? 24 - 8 * k : 8 * k));
                    }
                    break;
                }
                case 3:
                    if (!d.empty()) {
                        std::size_t at = below(d.size());
                        // Bounded by what is left after `at`: with 10 bytes and `at` 7, n is 1 to
                        // 3.
                        std::size_t n = 1 + below(std::min<std::size_t>(64, d.size() - at));
                        d.erase(d.begin() + static_cast<std::ptrdiff_t>(at), d.begin() + static_cast<std::ptrdiff_t>(at + n));
                    }
                    break;
                case 4: {
                    // The + 1 allows appending at the end, and lets this case grow an empty input.
                    std::size_t at = below(d.size() + 1);
                    std::size_t n = 1 + below(16);
                    std::vector<std::uint8_t> ins(n);
                    for (auto& b : ins) b = static_cast<std::uint8_t>(next());
                    d.insert(d.begin() + static_cast<std::ptrdiff_t>(at), ins.begin(), ins.end());
                    break;
                }
                case 5:
                    if (d.size() > 2) {
                        std::size_t from = below(d.size());
                        std::size_t n = 1 + below(std::min<std::size_t>(128, d.size() - from));
                        // Copied out first, because insert may not take iterators into the vector
                        // it is changing.
                        std::vector<std::uint8_t> chunk(d.begin() + static_cast<std::ptrdiff_t>(from),
                                                        d.begin() + static_cast<std::ptrdiff_t>(from + n));
                        std::size_t to = below(d.size() + 1);
                        d.insert(d.begin() + static_cast<std::ptrdiff_t>(to), chunk.begin(), chunk.end());
                    }
                    break;
                case 6:
                    if (d.size() > 1) d.resize(below(d.size()));
                    break;
            }
        }
        // Keeps mutated inputs to 1 MiB; the plain replay in main passes files at full length.
        if (d.size() > (1u << 20)) d.resize(1u << 20);
    }
};

// A file that cannot be opened gives an empty input, not an error.
std::vector<std::uint8_t> read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    // A weak function that no target defines has a null address, hence the test. It runs before
    // the options are parsed because it may change argc and argv.
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::vector<std::uint8_t>> corpus;
    long iterations = 10000;
    double seconds = 60.0;
    std::uint64_t seed = 0x4d45534bULL;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // rfind with position 0 is a prefix test, and the substr offsets are the prefix lengths.
        // Arguments that match no branch are ignored.
        if (a.rfind("--iterations=", 0) == 0) iterations = std::stol(a.substr(13));
        else if (a.rfind("--seconds=", 0) == 0) seconds = std::stod(a.substr(10));
        else if (a.rfind("--seed=", 0) == 0) seed = std::stoull(a.substr(7));
        else if (std::filesystem::is_directory(a)) {
            // Takes only the files directly in the folder, not those in subfolders.
            for (const auto& e : std::filesystem::directory_iterator(a))
                if (e.is_regular_file()) corpus.push_back(read_all(e.path()));
        } else if (std::filesystem::is_regular_file(a)) {
            corpus.push_back(read_all(a));
        }
    }
    for (const auto& c : corpus) LLVMFuzzerTestOneInput(c.data(), c.size());
    // The mutation loop needs at least one entry to pick from; with an empty one, inputs grow from
    // nothing.
    if (corpus.empty()) corpus.emplace_back();
    Mutator m{seed};
    const auto start = std::chrono::steady_clock::now();
    long runs = 0;
    for (; runs < iterations; ++runs) {
        // A copy, so edits never build up in the corpus.
        auto input = corpus[m.below(corpus.size())];
        m.mutate(input);
        LLVMFuzzerTestOneInput(input.data(), input.size());
        // Reads the clock on every 64th run only, starting with the first.
        if ((runs & 63) == 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds)
            break;
    }
    std::printf("fuzz: %zu corpus inputs, %ld mutated runs, no crash\n", corpus.size(), runs);
    return 0;
}
