#include "platform/scene/JsonReader.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/RegularFile.h"

namespace platform {

namespace {

using Json = nlohmann::json;

// A document builder that knows where it is: one frame per open container, so an error names
// its JSON path without any path being built while all goes well.
class PathTrackingBuilder : public nlohmann::json_sax<Json> {
public:
    Json root;
    std::string problem;

    // The JSON pointer of the value being read, "/" for the document itself.
    std::string path() const {
        std::string p;
        for (const Frame& f : stack_) {
            p += '/';
            // An open child is the array's last element; otherwise the value comes next.
            const bool childOpen = &f != &stack_.back();
            if (f.value->is_array())
                p += std::to_string(f.value->size() - (childOpen ? 1 : 0));
            else
                p += escaped(f.key);
        }
        return p.empty() ? "/" : p;
    }

    bool null() override { return add(Json(nullptr)); }
    bool boolean(bool v) override { return add(Json(v)); }
    bool number_integer(number_integer_t v) override { return add(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return add(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return add(Json(v)); }
    bool string(string_t& v) override { return add(Json(std::move(v))); }
    bool binary(binary_t& v) override { return add(Json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool key(string_t& k) override {
        stack_.back().key = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& e) override {
        if (e.id == 406) // number overflow: 1e999 and the like
            problem = "number " + token + " is too large";
        else
            problem = "not valid JSON at byte " + std::to_string(position) + ": " + e.what();
        return false;
    }

private:
    struct Frame {
        Json* value;
        std::string key;
    };
    static std::string escaped(const std::string& key) {
        std::string out;
        for (char c : key)
            out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
        return out;
    }
    // Where the next value goes: the document, the end of an array or the current key.
    Json* slot() {
        if (stack_.empty())
            return &root;
        Frame& top = stack_.back();
        if (top.value->is_array())
            return &top.value->emplace_back();
        return &(*top.value)[top.key];
    }
    bool add(Json&& v) {
        *slot() = std::move(v);
        return true;
    }
    bool open(Json&& container) {
        if (stack_.size() >= JsonReader::kMaxNesting) {
            problem =
                "containers nest more than " + std::to_string(JsonReader::kMaxNesting) + " deep";
            return false;
        }
        Json* s = slot();
        *s = std::move(container);
        stack_.push_back({s, {}});
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }

    std::vector<Frame> stack_;
};

} // namespace

Json JsonReader::parse(std::string_view text, const std::string& file) {
    PathTrackingBuilder builder;
    bool ok = false;
    try {
        ok = Json::sax_parse(text, &builder);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        builder.problem = e.what();
    }
    if (!ok) {
        if (builder.problem.empty())
            builder.problem = "not valid JSON";
        throw Error(file + ": " + builder.path() + ": " + builder.problem);
    }
    return std::move(builder.root);
}

Json JsonReader::readFile(const std::string& path) {
    return parse(readText(path), path);
}

std::string JsonReader::readText(const std::string& path) {
    // Looked at before opening: opening a pipe would wait for a writer.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        throw Error(path + ": cannot be read");
    if (!S_ISREG(info.st_mode))
        throw Error(path + ": not a regular file");
    if (static_cast<std::size_t>(info.st_size) > kMaxFileBytes)
        throw Error(path + ": larger than " + std::to_string(kMaxFileBytes >> 20) +
                    " MiB, the most a data file may hold");
    // Opened without blocking and checked again: the file may be swapped after the look.
    return readRegularFile(path, kMaxFileBytes);
}

} // namespace platform
