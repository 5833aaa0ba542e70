// Every input kept in tests/fuzz/corpus/ (the seeds, and each input that
// once crashed the reader or lost a value) run through the fuzz target's
// checks, in every test run, without libFuzzer.

#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

TEST(FuzzCorpus, EveryKeptInputKeepsItsValues)
{
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TAVRIX_FUZZ_CORPUS)) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string bytes = ReadFile(entry.path());
        // A failed check aborts with its reason on the standard error.
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
        ++inputs;
    }
    EXPECT_GT(inputs, 0);
}
