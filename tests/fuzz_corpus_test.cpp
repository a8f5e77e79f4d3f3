// The fuzz_call seed corpus, reproducers of past findings included, replayed
// through the same driver and property checks as the fuzz target.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/call_case.h"
#include "fuzz/input.h"

namespace {

// Opened in binary so that no byte is translated on the way in. A file that cannot be opened gives
// an empty vector rather than an error, so its case then runs on no input at all.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzCorpus, EverySeedKeepsEveryProperty)
{
    // FUZZ_CORPUS has to be defined by the build as a path. If the folder is missing,
    // directory_iterator throws, and the test fails instead of passing with nothing checked.
    const std::filesystem::path folder = std::filesystem::path(FUZZ_CORPUS) / "fuzz_call";
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::vector<std::string> broken = fuzzcall::run_case(read_file(entry.path()));
        for (const std::string& line : broken) {
            // A non-fatal failure, so one run reports each broken property of each seed.
            ADD_FAILURE() << line;
        }
        ++seeds;
    }
    // An empty folder would otherwise pass without a single case run.
    EXPECT_GT(seeds, 0);
}

// The writer that makes the seeds and the decoder agree field by field.
TEST(FuzzInput, WriterAndDecoderAgree)
{
    fuzzin::Writer w;
    // Each value written here is distinctive enough to show a field read out of place. Fill texts
    // are repeated up to their length: served(5, "xy") reads back as "xyxyx" and text(4, "ab") as
    // "abab".
    w.function(3, true).host(true, false, 2).presence({0xFF, 0x00}, 0x01).gets({{'a', 0}, {0, 0x80}});
    w.served(5, "xy", 7, 0).arg_count(6);
    w.text(4, "ab", true).fraction(-2, -64).int32(70000).logical(true, true).array({1, -1}).real(7.9);
    const fuzzin::Case c = fuzzin::decode(w.bytes());

    EXPECT_EQ(c.name, "setdata");
    EXPECT_TRUE(c.copy_strings);
    EXPECT_FALSE(c.fail_all);
    EXPECT_EQ(c.fail_next, 2u);
    EXPECT_EQ(c.presence, (std::vector<std::uint8_t>{0xFF, 0x00}));
    EXPECT_EQ(c.presence_default, 0x01);
    // Fatal, because the next line indexes the second entry.
    ASSERT_EQ(c.gets.size(), 2u);
    EXPECT_EQ(c.gets[1].end, 0x80);
    EXPECT_EQ(c.text, "xyxyx");
    EXPECT_EQ(c.closing, 7);
    EXPECT_EQ(c.end, 0);
    ASSERT_EQ(c.args.size(), 6u);
    using hostsim::Value;
    EXPECT_EQ(c.args[0].value, Value::string("abab"));
    EXPECT_TRUE(c.args[0].by_ref);
    EXPECT_EQ(c.args[1].value, Value::number(-2.5));
    EXPECT_EQ(c.args[2].value, Value::number(70000));
    EXPECT_EQ(c.args[3].value, Value::logical(true));
    EXPECT_TRUE(c.args[3].by_ref);
    EXPECT_EQ(c.args[4].value, Value::array({Value::number(1), Value::number(-1)}));
    EXPECT_EQ(c.args[5].value, Value::number(7.9));
    EXPECT_FALSE(c.args[5].by_ref);
}

}  // namespace
