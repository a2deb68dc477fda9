/*
 * Checks a JSON value by walking the keywords of a schema and returning the first failure as text.
 * validate() starts at the root with an empty path; check() resolves a $ref, tests the keywords it
 * finds and calls itself for members, items and oneOf options, with the path extended where it
 * steps into the value. An empty string means valid at each level, so a nested failure travels up
 * unchanged. The only state is the root schema, which $ref pointers are looked up in.
 */
#pragma once

#include <regex>
#include <string>

#include <nlohmann/json.hpp>

namespace tapstop::test {

// Validates JSON against the part of JSON Schema (2020-12) that docs/levels.schema.json uses:
// type, const, enum, required, properties, additionalProperties, propertyNames with a pattern,
// items, minItems, maxItems, minimum, maximum, minLength, maxLength, oneOf and local $ref. A
// keyword outside that part fails the check, so the schema cannot quietly outgrow it.
class SchemaSubset {
public:
    explicit SchemaSubset(nlohmann::json schema) : root_(std::move(schema)) {}

    // Empty when valid, else the first failure as "<JSON pointer>: <keyword>".
    std::string validate(const nlohmann::json& value) const { return check(root_, value, ""); }

private:
    using json = nlohmann::json;

    // Follows one reference: "#/$defs/x" loses its "#", and "/$defs/x" is looked up from the root.
    // at() throws if nothing is there. Only one step is taken, so a definition must hold its
    // keywords itself and not be a further $ref.
    const json& resolve(const json& schema) const {
        if (!schema.contains("$ref"))
            return schema;
        return root_.at(json::json_pointer(schema["$ref"].get<std::string>().substr(1)));
    }

    static bool hasType(const json& v, const std::string& type) {
        if (type == "object")
            return v.is_object();
        if (type == "array")
            return v.is_array();
        if (type == "string")
            return v.is_string();
        if (type == "boolean")
            return v.is_boolean();
        // A float without a fraction counts as an integer, as JSON Schema has it: 3.0 passes,
        // while 3.5 is cut to 3 by the cast and fails.
        if (type == "integer")
            return v.is_number_integer() ||
                   (v.is_number_float() &&
                    v.get<double>() == static_cast<long long>(v.get<double>()));
        if (type == "number")
            return v.is_number();
        // A type name not listed above matches no value, so the type keyword fails.
        return false;
    }

    std::string check(const json& raw, const json& v, const std::string& at) const {
        const json& s = resolve(raw);
        // nlohmann::json keeps object keys sorted, so "first failure" means first by keyword name:
        // an unknown member (additionalProperties) is reported before a missing one (required).
        for (auto it = s.begin(); it != s.end(); ++it) {
            const std::string& k = it.key();
            const json& w = it.value();
            std::string failed;
            if (k == "$schema" || k == "$defs" || k == "title" || k == "description" ||
                k == "$ref") {
            } else if (k == "type") {
                if (!hasType(v, w.get<std::string>()))
                    failed = k;
            } else if (k == "const") {
                if (v != w)
                    failed = k;
            } else if (k == "enum") {
                if (std::find(w.begin(), w.end(), v) == w.end())
                    failed = k;
            } else if (k == "required") {
                // Applies to objects only: a number passes here and is left for the type keyword
                // to reject. The branches for members, items, sizes and ranges have the same kind
                // of guard.
                for (const json& key : w)
                    if (v.is_object() && !v.contains(key.get<std::string>()))
                        failed = k;
            } else if (k == "properties") {
                for (auto p = w.begin(); v.is_object() && p != w.end(); ++p)
                    if (v.contains(p.key()))
                        if (auto e = check(p.value(), v[p.key()], at + "/" + p.key()); !e.empty())
                            return e;
            } else if (k == "additionalProperties") {
                for (auto p = v.begin(); v.is_object() && p != v.end(); ++p) {
                    // Members named in properties are checked by that branch. The rest are refused
                    // by false, accepted by true, or checked against the schema given here.
                    if (s.contains("properties") && s["properties"].contains(p.key()))
                        continue;
                    if (w.is_boolean()) {
                        if (!w.get<bool>())
                            return at + "/" + p.key() + ": " + k;
                    } else if (auto e = check(w, p.value(), at + "/" + p.key()); !e.empty()) {
                        return e;
                    }
                }
            } else if (k == "propertyNames") {
                // regex_search accepts a match anywhere in the name, so a pattern meant for the
                // whole name needs ^ and $.
                const std::regex pattern(w.at("pattern").get<std::string>());
                for (auto p = v.begin(); v.is_object() && p != v.end(); ++p)
                    if (!std::regex_search(p.key(), pattern))
                        return at + "/" + p.key() + ": " + k;
            } else if (k == "items") {
                for (std::size_t i = 0; v.is_array() && i < v.size(); ++i)
                    if (auto e = check(w, v[i], at + "/" + std::to_string(i)); !e.empty())
                        return e;
            } else if (k == "minItems" || k == "maxItems") {
                if (v.is_array() && (k == "minItems" ? v.size() < w.get<std::size_t>()
                                                     : v.size() > w.get<std::size_t>()))
                    failed = k;
            } else if (k == "minimum" || k == "maximum") {
                if (v.is_number() && (k == "minimum" ? v.get<double>() < w.get<double>()
                                                     : v.get<double>() > w.get<double>()))
                    failed = k;
            } else if (k == "minLength" || k == "maxLength") {
                // Code points, as JSON Schema counts them.
                std::size_t n = 0;
                // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: the
                // two bytes C3 A9 give n = 1.
                if (v.is_string())
                    for (unsigned char c : v.get<std::string>())
                        n += (c & 0xC0) != 0x80;
                if (v.is_string() &&
                    (k == "minLength" ? n < w.get<std::size_t>() : n > w.get<std::size_t>()))
                    failed = k;
            } else if (k == "oneOf") {
                int matches = 0;
                // An option that fits returns an empty string and adds 1. The messages of the
                // others are dropped, so the failure names oneOf itself, both for no match and for
                // several.
                for (const json& option : w)
                    matches += check(option, v, at).empty();
                if (matches != 1)
                    failed = k;
            } else {
                return at + ": keyword " + k + " is outside the subset";
            }
            if (!failed.empty())
                return at + ": " + failed;
        }
        return "";
    }

    // Held by value for the life of the object, because resolve() returns references into it.
    json root_;
};

} // namespace tapstop::test
