/*
 * Converts JSON values into typed C++ fields, checking kind and range and failing with the JSON
 * path of the offending value. The field's type selects the codec at compile time; vectors and
 * records call the codecs of their elements and fields, lengthening the path at each level. Plain
 * values and asset names are settled during the read. Object and component references are only
 * queued on the LoadContext, and are written when its resolve() runs.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/EventBinding.h"
#include "platform/scene/FieldTable.h"
#include "platform/scene/LoadContext.h"

// How scene data becomes component fields: one FieldCodec per value type.
//
// The rule every codec keeps: a reference to another object or component is stored as a pointer
// to the field it will fill, and filled once the whole scene (or template copy) is built, before
// any creation step. Those pointers reach into components (which never move) and into the
// vectors the codecs filled, so a vector filled here is never resized again while the load runs.
// Debug builds check it when the references are resolved.

namespace platform {

// Names of an enum's values in data. Specialise with
// `static constexpr std::array<std::pair<const char*, E>, N> entries{...};`.
template <class E> struct EnumNames;

// The data name of an enum value, or the fallback for a value without one.
template <class E> const char* enumName(E value, const char* fallback) {
    // The first matching entry wins, so when two names share a value the order of entries decides
    // which one is returned.
    for (const auto& [name, v] : EnumNames<E>::entries)
        if (v == value)
            return name;
    return fallback;
}

namespace detail {
// Tells whether a type has a definition: sizeof is ill-formed for one that is only declared, so
// the specialisation below drops out and false remains. RecordFields has no general definition,
// hence only described records pass. The describing specialisation must be visible before the
// first test of a type, because the answer is fixed at that point.
template <class T, class = void> struct IsComplete : std::false_type {};
template <class T> struct IsComplete<T, std::void_t<decltype(sizeof(T))>> : std::true_type {};

inline const char* typeWord(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "an integer";
    case Json::value_t::number_float:
        return "a number";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::object:
        return "an object";
    default:
        return "an unknown value";
    }
}
// Being noreturn, and throwing through ctx.fail, this lets callers go straight on after a check
// without an else or a return.
[[noreturn]] inline void wrongType(const Json& j, LoadContext& ctx, const std::string& w,
                                   const char* expected) {
    ctx.fail(w, std::string("expected ") + expected + ", found " + typeWord(j));
}
// A stream prints six significant digits by default, so float's maximum reads 3.40282e+38, where
// std::to_string would spell out 39 digits before the point.
template <class V> std::string numberText(V v) {
    std::ostringstream out;
    out << v;
    return out.str();
}
[[noreturn]] inline void outOfRange(const Json& j, LoadContext& ctx, const std::string& w,
                                    const std::string& range) {
    ctx.fail(w, "value " + j.dump() + " is outside " + range);
}

// A number that fits F: a double beyond float's range would be undefined to convert.
template <class F> F readFloat(const Json& j, LoadContext& ctx, const std::string& w) {
    if (!j.is_number())
        wrongType(j, ctx, w, "a number");
    const double d = j.get<double>();
    // The test is negated so that a NaN, for which every comparison is false, is refused too. For
    // float, 1e39 fails here, while 0.1 passes and is rounded to the nearest float.
    if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<F>::max())))
        outOfRange(j, ctx, w,
                   "the range of a number (" + numberText(std::numeric_limits<F>::max()) +
                       " at most)");
    return static_cast<F>(d);
}

// A whole number that fits I: neither wrapped (64-bit integers) nor converted out of range.
template <class I> I readInteger(const Json& j, LoadContext& ctx, const std::string& w) {
    using Limits = std::numeric_limits<I>;
    const std::string range =
        "the range " + std::to_string(Limits::min()) + " to " + std::to_string(Limits::max());
    // This branch must come first, because is_number_integer() is also true for unsigned values.
    // Read as signed, 18446744073709551615 would wrap to -1 and could pass the check below.
    if (j.is_number_unsigned()) {
        if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(Limits::max()))
            outOfRange(j, ctx, w, range);
        return static_cast<I>(j.get<std::uint64_t>());
    }
    if (j.is_number_integer()) {
        const std::int64_t v = j.get<std::int64_t>();
        if (v < static_cast<std::int64_t>(Limits::min()) ||
            (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(Limits::max())))
            outOfRange(j, ctx, w, range);
        return static_cast<I>(v);
    }
    // Whole numbers written as floats are accepted: 3.0 gives 3 and 1e3 gives 1000, while 2.5 is
    // reported as the wrong type.
    if (!j.is_number_float() || std::floor(j.get<double>()) != j.get<double>())
        wrongType(j, ctx, w, "an integer");
    // Bounds as exact powers of two: max() itself may not be a double.
    const double d = j.get<double>();
    // The limit is exclusive. For a 32-bit int, digits is 31 and top is 2147483648, so
    // 2147483647.0 passes and 2147483648.0 does not. For int64_t the maximum would round up to
    // 2^63 as a double, and a test with <= would let that value through to an undefined
    // conversion.
    const double top = std::ldexp(1.0, Limits::digits);
    if (!(d >= static_cast<double>(Limits::min()) && d < top))
        outOfRange(j, ctx, w, range);
    return static_cast<I>(d);
}

// The length must match exactly. An error in an element names its index, so a bad second number of
// "/pos" is reported at "/pos/1". The codecs assign only the finished result, so a failure leaves
// the field as it was.
template <int N> glm::vec<N, float> readVec(const Json& j, LoadContext& ctx, const std::string& w) {
    if (!j.is_array() || j.size() != N)
        wrongType(j, ctx, w,
                  N == 2   ? "an array of 2 numbers"
                  : N == 3 ? "an array of 3 numbers"
                           : "an array of 4 numbers");
    glm::vec<N, float> v;
    for (int i = 0; i < N; ++i)
        v[i] = readFloat<float>(j[i], ctx, w + "/" + std::to_string(i));
    return v;
}

// Fails on the first key of a JSON object that is not among the allowed ones, naming its path.
inline void rejectUnknownKeys(const Json& j, std::initializer_list<std::string_view> allowed,
                              LoadContext& ctx, const std::string& w,
                              std::string_view qualifier = "") {
    // Iterator keys exist only for objects, so the caller has to establish that j is one before
    // calling.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
            ctx.fail(w + "/" + it.key(),
                     "unknown field \"" + it.key() + "\"" + std::string(qualifier));
}
} // namespace detail

template <> struct FieldCodec<bool> {
    static void read(const Json& j, bool& out, LoadContext& ctx, const std::string& w) {
        // Numbers are not taken as flags: 0 and 1 are refused.
        if (!j.is_boolean())
            detail::wrongType(j, ctx, w, "a boolean");
        out = j.get<bool>();
    }
};

// bool counts as integral as well but keeps its own codec above. Character types do land here, so
// a char field is read from a number and not from a one-letter string.
template <class I>
struct FieldCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static void read(const Json& j, I& out, LoadContext& ctx, const std::string& w) {
        out = detail::readInteger<I>(j, ctx, w);
    }
};

template <class F> struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    // An integer in the data is fine for a floating-point field: 5 is read as 5.0.
    static void read(const Json& j, F& out, LoadContext& ctx, const std::string& w) {
        out = detail::readFloat<F>(j, ctx, w);
    }
};

template <> struct FieldCodec<std::string> {
    static void read(const Json& j, std::string& out, LoadContext& ctx, const std::string& w) {
        if (!j.is_string())
            detail::wrongType(j, ctx, w, "a string");
        out = j.get<std::string>();
    }
};

template <> struct FieldCodec<glm::vec2> {
    static void read(const Json& j, glm::vec2& out, LoadContext& ctx, const std::string& w) {
        out = detail::readVec<2>(j, ctx, w);
    }
};
template <> struct FieldCodec<glm::vec3> {
    static void read(const Json& j, glm::vec3& out, LoadContext& ctx, const std::string& w) {
        out = detail::readVec<3>(j, ctx, w);
    }
};
// Colours and other 4-vectors; a 3-element colour gets alpha 1.
template <> struct FieldCodec<glm::vec4> {
    static void read(const Json& j, glm::vec4& out, LoadContext& ctx, const std::string& w) {
        // [1, 0.5, 0] becomes (1, 0.5, 0, 1). Any other length, or a value that is no array, goes
        // to readVec<4>, which reports it.
        if (j.is_array() && j.size() == 3)
            out = glm::vec4(detail::readVec<3>(j, ctx, w), 1.0f);
        else
            out = detail::readVec<4>(j, ctx, w);
    }
};
// Rotations are written as Euler degrees [x, y, z].
template <> struct FieldCodec<glm::quat> {
    // Exactly three numbers are required, so a rotation given as four quaternion components is
    // refused.
    static void read(const Json& j, glm::quat& out, LoadContext& ctx, const std::string& w) {
        out = eulerToQuat(detail::readVec<3>(j, ctx, w));
    }
};

// Accepts either a name, matched exactly including case, or an integer equal to the value of a
// listed entry. Nothing is cast from the data into E, so a value missing from the entries can't be
// stored.
template <class E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void read(const Json& j, E& out, LoadContext& ctx, const std::string& w) {
        if (j.is_string()) {
            for (const auto& [name, value] : EnumNames<E>::entries)
                if (j.get<std::string>() == name) {
                    out = value;
                    return;
                }
            // Reached only when no name matched; the list of valid names is built just for the
            // message.
            std::string names;
            for (const auto& e : EnumNames<E>::entries)
                names += (names.empty() ? "" : ", ") + std::string(e.first);
            ctx.fail(w, "unknown value \"" + j.get<std::string>() + "\" (expected one of " + names +
                            ")");
        }
        if (j.is_number_integer()) {
            for (const auto& e : EnumNames<E>::entries)
                if (static_cast<long long>(e.second) == j.get<long long>()) {
                    out = e.second;
                    return;
                }
            ctx.fail(w, "value " + std::to_string(j.get<long long>()) + " is out of range");
        }
        detail::wrongType(j, ctx, w, "a name");
    }
};

template <class V> struct FieldCodec<std::vector<V>> {
    static void read(const Json& j, std::vector<V>& out, LoadContext& ctx, const std::string& w) {
        if (!j.is_array())
            detail::wrongType(j, ctx, w, "an array");
        // Clearing first makes resize() create fresh elements. Without it, elements already
        // present would survive, and a record that omits a key would keep the old value of that
        // field.
        out.clear();
        // The full size is set before any element is read, because element codecs may queue
        // pointers into the buffer. Growing it element by element would reallocate and leave those
        // pointers dangling.
        out.resize(j.size());
        ctx.pin(out);
        for (std::size_t i = 0; i < j.size(); ++i)
            FieldCodec<V>::read(j[i], out[i], ctx, w + "/" + std::to_string(i));
    }
};

// A reference to an object, by path.
template <> struct FieldCodec<Object*> {
    static void read(const Json& j, Object*& out, LoadContext& ctx, const std::string& w) {
        if (j.is_null()) {
            out = nullptr;
            return;
        }
        if (!j.is_string())
            detail::wrongType(j, ctx, w, "an object path");
        // The field keeps its previous value until resolve() runs, so nothing may rely on it
        // during the read.
        Object** slot = &out;
        ctx.defer(j.get<std::string>(), w, [slot](Object& o) { *slot = &o; });
    }
};

// A reference to a component, by the path of its object.
template <class C> struct FieldCodec<C*, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static void read(const Json& j, C*& out, LoadContext& ctx, const std::string& w) {
        if (j.is_null()) {
            out = nullptr;
            return;
        }
        if (!j.is_string())
            detail::wrongType(j, ctx, w, "an object path");
        C** slot = &out;
        const std::string path = j.get<std::string>();
        LoadContext* c = &ctx;
        // The path and the location are captured by copy, since the caller's strings are gone by
        // the time resolve() runs this. The context is captured by pointer and is still alive
        // then, as it is the one making the call. An object without a C is an error; only a JSON
        // null leaves the reference empty.
        ctx.defer(path, w, [slot, c, w, path](Object& o) {
            *slot = o.getComponent<C>();
            if (!*slot)
                c->fail(w, "object \"" + path + "\" has no component of the required type");
        });
    }
};

template <> struct FieldCodec<PrefabRef> {
    static void read(const Json& j, PrefabRef& out, LoadContext& ctx, const std::string& w) {
        if (j.is_null()) {
            out = nullptr;
            return;
        }
        if (!j.is_string())
            detail::wrongType(j, ctx, w, "a template name");
        // The name is looked up during the read, not deferred, as it doesn't depend on the scene's
        // objects. A failed lookup is raised again through fail() so that the message carries the
        // file and JSON path.
        try {
            out = ctx.assets().prefab(j.get<std::string>());
        } catch (const std::exception& e) {
            ctx.fail(w, e.what());
        }
    }
};

template <> struct FieldCodec<const AudioClip*> {
    static void read(const Json& j, const AudioClip*& out, LoadContext& ctx, const std::string& w) {
        if (j.is_null()) {
            out = nullptr;
            return;
        }
        if (!j.is_string())
            detail::wrongType(j, ctx, w, "a sound name");
        // Handled as for templates: looked up at once, with the error given its place in the file.
        try {
            out = ctx.assets().clip(j.get<std::string>());
        } catch (const std::exception& e) {
            ctx.fail(w, e.what());
        }
    }
};

template <> struct FieldCodec<EventArg> {
    static void read(const Json& j, EventArg& out, LoadContext& ctx, const std::string& w) {
        // The order matters: is_number() is true for integers too, so they are tested first. Thus
        // 1 is held as an int and 1.0 as a float, and 3000000000 is refused instead of falling
        // back to float. A null leaves the argument empty, so the widget's own value is passed.
        if (j.is_boolean())
            out = j.get<bool>();
        else if (j.is_number_integer())
            out = detail::readInteger<int>(j, ctx, w);
        else if (j.is_number())
            out = detail::readFloat<float>(j, ctx, w);
        else if (j.is_string())
            out = j.get<std::string>();
        else if (j.is_null())
            out = std::monostate{};
        else
            detail::wrongType(j, ctx, w, "a number, boolean or string");
    }
};

// {"target": "/GameController", "component": "GUIController", "method": "Restart", "arg": 1}
template <> struct FieldCodec<EventBinding> {
    // Type and method are checked during the read, so a misspelt operation stops the load instead
    // of showing up when the widget is used. Only the target component waits for resolve().
    static void read(const Json& j, EventBinding& out, LoadContext& ctx, const std::string& w) {
        if (!j.is_object())
            detail::wrongType(j, ctx, w, "an object with target, component and method");
        detail::rejectUnknownKeys(j, {"target", "component", "method", "arg"}, ctx, w);
        std::string target;
        std::string component;
        // Must precede the lookups below: indexing a const JSON object with a missing key is
        // undefined.
        if (!j.contains("target") || !j.contains("component") || !j.contains("method"))
            ctx.fail(w, "an event needs target, component and method");
        FieldCodec<std::string>::read(j["target"], target, ctx, w + "/target");
        FieldCodec<std::string>::read(j["component"], component, ctx, w + "/component");
        FieldCodec<std::string>::read(j["method"], out.method, ctx, w + "/method");
        // Without "arg" the fixed value is left untouched, which in a fresh binding means empty.
        if (j.contains("arg"))
            FieldCodec<EventArg>::read(j["arg"], out.fixed, ctx, w + "/arg");
        out.type = ctx.registry().find(component);
        if (!out.type)
            ctx.fail(w + "/component", "unknown component type \"" + component + "\"");
        if (!out.type->hasMethod(out.method))
            ctx.fail(w + "/method", component + " has no operation \"" + out.method + "\"");
        EventBinding* slot = &out;
        LoadContext* c = &ctx;
        // Relies on slot->type having been set and checked above. The path finds the object, then
        // the type finds its component on it; until then the target is not filled in.
        ctx.defer(target, w + "/target", [slot, c, w, target](Object& o) {
            slot->target = slot->type->findOn(o);
            if (!slot->target)
                c->fail(w + "/target", "object \"" + target + "\" has no " + slot->type->name);
        });
    }
};

// Records declared with RecordFields<S>::describe(FieldTable<S>&).
template <class S>
struct FieldCodec<S, std::enable_if_t<detail::IsComplete<RecordFields<S>>::value>> {
    // The table is built on first use and shared by all later reads of S. Describing a record only
    // stores readers and doesn't run them, so a record that holds a vector of its own type does
    // not re-enter this initialisation.
    static const FieldTable<S>& table() {
        static const FieldTable<S> t = [] {
            FieldTable<S> f;
            RecordFields<S>::describe(f);
            return f;
        }();
        return t;
    }
    // Only keys present in the data are written; other fields keep the values S already had. An
    // unknown key is an error.
    static void read(const Json& j, S& out, LoadContext& ctx, const std::string& w) {
        table().apply(out, j, ctx, w);
    }
};

} // namespace platform
