/*
 * Turns a set of linked program binaries into one self-checking byte string and back. encode()
 * writes the magic, layout, driver, count and records, then a checksum over all of that; decode()
 * tests magic and checksum first and only then walks the same fields in the same order. The put
 * helpers and Reader are two halves of one format, so a change to one needs the matching change in
 * the other and a new kLayout.
 */
#include "frontend/ProgramBinaryFile.h"

#include <algorithm>

namespace tapstop::frontend {

namespace {
constexpr std::string_view kMagic = "TAPSTOP-PROGRAMS";
constexpr std::uint32_t kLayout = 1;
// Far above seven programs of a few tens of KB: a length beyond these is damage, not data.
constexpr std::uint32_t kMaxPrograms = 256;
constexpr std::size_t kChecksumSize = 8;

// The running hash is a parameter, so a result passed back in carries on over further bytes:
// hashing "ab" and then "c" from that result equals hashing "abc".
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash = 0xcbf29ce484222325ull) {
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Little-endian whatever the machine, so a file means the same everywhere.
template <typename T> void putInt(std::string& out, T value) {
    // Byte i comes from the bits at 8 * i, so a 32-bit 258 is stored as 2, 1, 0, 0.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xff));
}
void putBytes(std::string& out, std::string_view bytes) {
    putInt<std::uint32_t>(out, static_cast<std::uint32_t>(bytes.size()));
    out.append(bytes);
}

// Reads from the front of `rest`; every read fails, and keeps failing, once past the end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}
    template <typename T> bool readInt(T& value) {
        if (rest_.size() < sizeof(T))
            return false;
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(rest_[i])) << (8 * i);
        value = static_cast<T>(v);
        rest_.remove_prefix(sizeof(T));
        return true;
    }
    bool readBytes(std::string& value) {
        std::uint32_t size = 0;
        // The length is compared with what is left before anything is copied, so a damaged one
        // causes no oversized allocation.
        if (!readInt(size) || rest_.size() < size)
            return false;
        value.assign(rest_.substr(0, size));
        rest_.remove_prefix(size);
        return true;
    }
    bool atEnd() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

bool readProgram(Reader& in, CachedProgram& p) {
    return in.readBytes(p.name) && in.readInt(p.sourceKey) && in.readInt(p.format) &&
           in.readBytes(p.binary);
}
} // namespace

std::string ProgramBinaryFile::encode() const {
    std::string out(kMagic);
    putInt(out, kLayout);
    putBytes(out, driver);
    putInt<std::uint32_t>(out, static_cast<std::uint32_t>(programs.size()));
    for (const CachedProgram& p : programs) {
        putBytes(out, p.name);
        putInt(out, p.sourceKey);
        putInt(out, p.format);
        putBytes(out, p.binary);
    }
    // The hash is computed before putInt appends to the same string, so it covers everything but
    // itself.
    putInt(out, fnv1a(out));
    return out;
}

std::optional<ProgramBinaryFile> ProgramBinaryFile::decode(std::string_view bytes) {
    if (bytes.size() < kMagic.size() + kChecksumSize || bytes.substr(0, kMagic.size()) != kMagic)
        return std::nullopt;
    // The size test above leaves at least 24 bytes, 16 of magic and 8 of checksum, so this
    // subtraction cannot wrap.
    const std::string_view body = bytes.substr(0, bytes.size() - kChecksumSize);
    std::uint64_t checksum = 0;
    Reader tail(bytes.substr(body.size()));
    if (!tail.readInt(checksum) || checksum != fnv1a(body))
        return std::nullopt;
    Reader in(body.substr(kMagic.size()));
    std::uint32_t layout = 0;
    std::uint32_t count = 0;
    ProgramBinaryFile file;
    if (!in.readInt(layout) || layout != kLayout || !in.readBytes(file.driver) ||
        !in.readInt(count) || count > kMaxPrograms)
        return std::nullopt;
    // The count is at most kMaxPrograms by now, which bounds this allocation before any record is
    // read.
    file.programs.resize(count);
    for (CachedProgram& p : file.programs)
        if (!readProgram(in, p))
            return std::nullopt;
    if (!in.atEnd())
        return std::nullopt;
    return file;
}

// The result points into programs, so it holds only until the vector next changes, as in put();
// null means no such name.
const CachedProgram* ProgramBinaryFile::find(std::string_view name) const {
    auto it = std::find_if(programs.begin(), programs.end(),
                           [&](const CachedProgram& p) { return p.name == name; });
    return it == programs.end() ? nullptr : &*it;
}

void ProgramBinaryFile::put(CachedProgram program) {
    auto it = std::find_if(programs.begin(), programs.end(),
                           [&](const CachedProgram& p) { return p.name == program.name; });
    if (it == programs.end())
        programs.push_back(std::move(program));
    else
        *it = std::move(program);
}

std::uint64_t programSourceKey(std::string_view vertexSource, std::string_view fragmentSource) {
    // The lengths go in too, so moving text from one stage to the other changes the key.
    std::string lengths;
    putInt<std::uint64_t>(lengths, vertexSource.size());
    putInt<std::uint64_t>(lengths, fragmentSource.size());
    // Reads from the inside out: 16 bytes of lengths, the vertex text, then the fragment text, as
    // one chained hash.
    return fnv1a(fragmentSource, fnv1a(vertexSource, fnv1a(lengths)));
}

} // namespace tapstop::frontend
