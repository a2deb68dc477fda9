#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/EventArg.h"
#include "platform/scene/LoadContext.h"

// Loading stores pointers to the fields it fills (references to objects and components are
// resolved once the whole scene is read), so no component moves and no vector filled by the load
// is resized again until the references are resolved; debug builds check the vectors.

namespace platform {

template <class V, class Enable = void> struct FieldCodec;

// The inclusive range a numeric field accepts from data.
template <class V> struct FieldRange {
    V min;
    V max;
};

// The data fields of one component or record type, declared once for the loader. Names are
// the keys in scene files; values go straight into public members.
template <class T> class FieldTable {
public:
    using Apply = std::function<void(T&, const Json&, LoadContext&, const std::string&)>;
    using Invoke = std::function<void(T&, const EventArg&)>;

    template <class V> FieldTable& field(const std::string& name, V T::*member) {
        entries_.push_back(
            {name, [member](T& t, const Json& j, LoadContext& ctx, const std::string& where) {
                 FieldCodec<V>::read(j, t.*member, ctx, where);
             }});
        return *this;
    }
    // A numeric field that refuses values outside its range, naming the range.
    template <class V>
    FieldTable& field(const std::string& name, V T::*member, FieldRange<V> range) {
        static_assert(std::is_arithmetic_v<V>);
        entries_.push_back({name, [member, range](T& t, const Json& j, LoadContext& ctx,
                                                  const std::string& where) {
                                V v{};
                                FieldCodec<V>::read(j, v, ctx, where);
                                if (v < range.min || v > range.max)
                                    ctx.fail(where, "value " + j.dump() + " is outside " +
                                                        rangeText(range.min) + " to " +
                                                        rangeText(range.max));
                                t.*member = v;
                            }});
        return *this;
    }
    // A field written through a setter instead of a member. Not for references to objects or
    // components: those are filled after the load, into the field itself.
    template <class V>
    FieldTable& property(const std::string& name, std::function<void(T&, V)> setter) {
        entries_.push_back(
            {name, [setter](T& t, const Json& j, LoadContext& ctx, const std::string& where) {
                 V v{};
                 FieldCodec<V>::read(j, v, ctx, where);
                 setter(t, std::move(v));
             }});
        return *this;
    }
    // An operation that widgets may call from data: void() or void(float/int/bool/string), the
    // string also as a string_view.
    FieldTable& method(const std::string& name, void (T::*fn)()) {
        methods_.push_back({name, [fn](T& t, const EventArg&) { (t.*fn)(); }});
        return *this;
    }
    template <class A> FieldTable& method(const std::string& name, void (T::*fn)(A)) {
        using Arg = std::decay_t<A>;
        using Held = std::conditional_t<std::is_same_v<Arg, std::string_view>, std::string, Arg>;
        methods_.push_back({name, [fn](T& t, const EventArg& arg) {
                                if (const Held* v = std::get_if<Held>(&arg))
                                    (t.*fn)(*v);
                                else if constexpr (std::is_arithmetic_v<Arg>) {
                                    if (const float* f = std::get_if<float>(&arg))
                                        (t.*fn)(static_cast<Arg>(*f));
                                    else if (const int* i = std::get_if<int>(&arg))
                                        (t.*fn)(static_cast<Arg>(*i));
                                    else if (const bool* b = std::get_if<bool>(&arg))
                                        (t.*fn)(static_cast<Arg>(*b));
                                    else
                                        (t.*fn)(Arg{});
                                } else
                                    (t.*fn)(Arg{});
                            }});
        return *this;
    }

    // Applies every key of `object` except those in `skip`; unknown keys are errors.
    void apply(T& target, const Json& object, LoadContext& ctx, const std::string& where,
               std::initializer_list<const char*> skip = {}) const {
        if (!object.is_object())
            ctx.fail(where, "expected an object");
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool skipped = false;
            for (const char* s : skip)
                skipped = skipped || it.key() == s;
            if (skipped)
                continue;
            const Entry* e = find(it.key());
            if (!e)
                ctx.fail(where + "/" + it.key(), "unknown field \"" + it.key() + "\"");
            e->apply(target, it.value(), ctx, where + "/" + it.key());
        }
    }
    bool invoke(T& target, const std::string& name, const EventArg& arg) const {
        for (const auto& m : methods_)
            if (m.name == name) {
                m.invoke(target, arg);
                return true;
            }
        return false;
    }
    bool hasMethod(const std::string& name) const {
        for (const auto& m : methods_)
            if (m.name == name)
                return true;
        return false;
    }

    // Copies a base type's fields and methods into a derived type's table.
    template <class Base> void inherit(const FieldTable<Base>& base) {
        static_assert(std::is_base_of_v<Base, T>);
        for (const auto& e : base.entries_)
            entries_.push_back(
                {e.name, [apply = e.apply](T& t, const Json& j, LoadContext& ctx,
                                           const std::string& w) { apply(t, j, ctx, w); }});
        for (const auto& m : base.methods_)
            methods_.push_back({m.name, [inv = m.invoke](T& t, const EventArg& a) { inv(t, a); }});
    }

private:
    template <class> friend class FieldTable;
    template <class V> static std::string rangeText(V v) {
        if constexpr (std::is_integral_v<V>)
            return std::to_string(v);
        else {
            std::string text = std::to_string(v);
            // 1000.000000 reads better as 1000
            text.erase(text.find_last_not_of('0') + 1);
            if (text.back() == '.')
                text.pop_back();
            return text;
        }
    }
    struct Entry {
        std::string name;
        Apply apply;
    };
    struct Method {
        std::string name;
        Invoke invoke;
    };
    const Entry* find(const std::string& name) const {
        for (const auto& e : entries_)
            if (e.name == name)
                return &e;
        return nullptr;
    }
    std::vector<Entry> entries_;
    std::vector<Method> methods_;
};

// Plain records in data (lane records, catalogue entries): specialise with a describe().
template <class S> struct RecordFields;

} // namespace platform
