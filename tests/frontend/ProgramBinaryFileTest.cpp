/*
 * Checks the byte format that keeps linked shader programs: what encode writes, decode must read
 * back, and damaged bytes it must refuse. Cuts and changed bytes are tried as they are, while the
 * structural cases edit single fields with putU32 and pass through resealed, so that the checksum
 * fits again and the decoder has to notice the wrong shape itself. The last tests cover replacing
 * and finding programs by name, and the key made from a program's two sources.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "frontend/ProgramBinaryFile.h"

namespace tapstop::frontend {
namespace {

ProgramBinaryFile sample() {
    ProgramBinaryFile file;
    file.driver = "Vendor\nRenderer\nGLES 3.2";
    // The binary begins with a zero byte, so its length of 6 is given; without it the string would
    // end up empty.
    file.programs.push_back({"lit", 0x0123456789abcdefull, 0x8741, std::string("\0\1\2lit", 6)});
    file.programs.push_back({"post", 42, 0x8741, std::string(3000, 'p')});
    return file;
}

// Recomputes the trailing checksum, so a test can hand the reader a file whose damage lies in
// its structure and not in its bytes' sum.
std::string resealed(std::string bytes) {
    // Drops the old checksum, so the input must hold at least its 8 bytes.
    bytes.resize(bytes.size() - 8);
    // 64-bit FNV-1a over everything before the checksum, stored lowest byte first. It has to stay
    // the same sum that encode writes.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // Read as unsigned, since a negative char would be sign-extended and disturb the upper bits of
    // the hash.
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<char>((hash >> (8 * i)) & 0xff));
    return bytes;
}

// Overwrites four bytes in place, lowest first: 3 becomes 03 00 00 00. The caller keeps at + 4
// within the string.
void putU32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// Offsets in the layout: magic (16), layout (4), driver length (4), driver, program count (4).
constexpr std::size_t kLayoutAt = 16;
constexpr std::size_t kDriverLengthAt = 20;
// The driver text has a varying length, so the count's place is computed: for the sample's 24
// characters it is 20 + 4 + 24 = 48.
std::size_t countAt(const ProgramBinaryFile& f) {
    return kDriverLengthAt + 4 + f.driver.size();
}

TEST(ProgramBinaryFileTest, ReadsBackWhatItWrote) {
    const ProgramBinaryFile file = sample();
    const auto read = ProgramBinaryFile::decode(file.encode());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->driver, file.driver);
    ASSERT_EQ(read->programs.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read->programs[i].name, file.programs[i].name);
        EXPECT_EQ(read->programs[i].sourceKey, file.programs[i].sourceKey);
        EXPECT_EQ(read->programs[i].format, file.programs[i].format);
        EXPECT_EQ(read->programs[i].binary, file.programs[i].binary);
    }
    // No driver and no programs is still a valid file.
    ProgramBinaryFile empty;
    ASSERT_TRUE(ProgramBinaryFile::decode(empty.encode()));
    EXPECT_TRUE(ProgramBinaryFile::decode(empty.encode())->programs.empty());
}

TEST(ProgramBinaryFileTest, AFileCutShortAnywhereIsRefused) {
    const std::string bytes = sample().encode();
    // Stops one short of the full size, and starts at 0 to include cuts smaller than the checksum
    // itself.
    for (std::size_t size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(ProgramBinaryFile::decode(bytes.substr(0, size))) << "cut at " << size;
}

TEST(ProgramBinaryFileTest, AnyChangedByteIsRefused) {
    const std::string bytes = sample().encode();
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::string damaged = bytes;
        // Flipping one bit always changes the byte. The loop runs through the checksum's own bytes
        // too.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
        EXPECT_FALSE(ProgramBinaryFile::decode(damaged)) << "byte " << at;
    }
}

TEST(ProgramBinaryFileTest, AWellSummedFileOfTheWrongShapeIsRefused) {
    const ProgramBinaryFile file = sample();
    const std::string good = file.encode();
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string layout = good;
    // Must differ from the number encode writes, so a format that moves to layout 2 needs another
    // value here.
    putU32(layout, kLayoutAt, 2);
    std::string driverPastEnd = good;
    // So near the top of 32 bits that a 32-bit sum would wrap: 0xfffffff0 + 24 gives 8, which
    // looks like a valid offset.
    putU32(driverPastEnd, kDriverLengthAt, 0xfffffff0u);
    std::string tooMany = good;
    putU32(tooMany, countAt(file), 100000);
    std::string oneMore = good;
    // The sample holds two programs: a count of 3 sends the reader past the second, and a count of
    // 1 leaves the second's bytes over.
    putU32(oneMore, countAt(file), 3);
    std::string oneLess = good;
    putU32(oneLess, countAt(file), 1);
    std::string trailing = good;
    // Goes in ahead of the 8 checksum bytes, which resealed then replaces with a sum that includes
    // the extra five.
    trailing.insert(trailing.size() - 8, "extra");
    const Case cases[] = {
        {"another layout", resealed(layout)},
        {"a length past the end", resealed(driverPastEnd)},
        {"an absurd count", resealed(tooMany)},
        {"a count above the programs", resealed(oneMore)},
        {"bytes after the programs", resealed(oneLess)},
        {"bytes before the checksum", resealed(trailing)},
        {"another file", resealed(std::string(good.size(), 'x'))},
    };
    // Shows that the refusals below come from the edits and not from resealing.
    ASSERT_TRUE(ProgramBinaryFile::decode(resealed(good))) << "resealing keeps a good file";
    for (const Case& c : cases)
        EXPECT_FALSE(ProgramBinaryFile::decode(c.bytes)) << c.what;
}

TEST(ProgramBinaryFileTest, PutReplacesTheProgramOfTheSameName) {
    ProgramBinaryFile file = sample();
    // Takes the place of the sample's "lit", while "shadow" is new and is added: 2 + 1 = 3
    // programs.
    file.put({"lit", 7, 1, "new"});
    file.put({"shadow", 8, 1, "s"});
    ASSERT_EQ(file.programs.size(), 3u);
    EXPECT_EQ(file.find("lit")->sourceKey, 7u);
    EXPECT_EQ(file.find("lit")->binary, "new");
    EXPECT_EQ(file.find("shadow")->sourceKey, 8u);
    EXPECT_EQ(file.find("missing"), nullptr);
}

TEST(ProgramBinaryFileTest, AnEditedStageChangesTheSourceKey) {
    const std::uint64_t key = programSourceKey("void main() {}", "out vec4 c;");
    EXPECT_EQ(programSourceKey("void main() {}", "out vec4 c;"), key);
    EXPECT_NE(programSourceKey("void main() { }", "out vec4 c;"), key);
    EXPECT_NE(programSourceKey("void main() {}", "out vec4 d;"), key);
    // The same text split at another place between the stages is another program.
    EXPECT_NE(programSourceKey("void main() {}out", " vec4 c;"), key);
}

} // namespace
} // namespace tapstop::frontend
