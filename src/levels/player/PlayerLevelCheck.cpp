/*
 * Turns parsed JSON into PlayerLevelData plus a list of problems, gathering many in one pass
 * instead of stopping at the first. LevelReading walks the top-level parts in a fixed order and
 * hands values to Reader, which checks type and range and returns nothing for a bad value, so the
 * default stays. Only when no problem was found does meaning() compare the parts with each other
 * and with the names in PlayerLevelParts. A skipped entry comes with a problem, so whenever
 * meaning() runs, indices in the data lists equal those in the file.
 */
#include "levels/player/PlayerLevelCheck.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <set>

#include "common/PlainName.h"
#include "levels/player/LaneGeometry.h"
#include "levels/player/PlayerLevelParts.h"

namespace {

using nlohmann::json;

// Used as both ends of the range for "version", so exactly one number is accepted; raising it
// turns away files that carry the earlier one.
constexpr int kFormatVersion = 1;
// Bounds positions on both sides, -1000 to 1000 on each axis, and the camera extents from above.
constexpr float kMaxCoordinate = 1000.0f;
constexpr std::size_t kMaxLanes = 64;
constexpr std::size_t kMaxPools = 8;
constexpr std::size_t kMaxHazards = 16;
constexpr std::size_t kMaxScenery = 2000;
// Counted in characters, not bytes; title() does the counting.
constexpr std::size_t kMaxTitle = 40;
constexpr int kMaxThreshold = 1000000;

// Shared by the unknown-key check in read() and by playerLevelKeys(). A new part needs its key
// here as well as its branch in read(), or files that use it are told the key is unknown.
constexpr std::initializer_list<const char*> kTopKeys = {
    "version", "title", "threshold", "camera",    "startArea", "lanes",
    "pools",   "waves", "hazards",   "templates", "scenery"};

std::string describe(const json& j) {
    switch (j.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return "true or false";
    case json::value_t::string:
        return "a string";
    case json::value_t::array:
        return "an array";
    case json::value_t::object:
        return "an object";
    // The JSON library keeps signed, unsigned and floating numbers as separate types; they share
    // this one answer.
    default:
        return "a number";
    }
}

std::string number(float v) {
    char buf[32];
    // %g drops trailing zeros and keeps six significant digits, so the limit 0.01f reads "0.01"
    // although the stored float is slightly below that.
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

std::string point(glm::vec3 p) {
    return "(" + number(p.x) + ", " + number(p.y) + ", " + number(p.z) + ")";
}

bool plainName(const std::string& s) {
    // The leading :: is needed to reach the shared function, which this one-argument version hides
    // inside the namespace.
    return ::plainName(s, 40);
}

// Reads values and keeps every problem it meets; a value with a problem reads as absent.
class Reader {
public:
    // Kept in the order they are met. Whether this is empty decides if meaning() runs.
    std::vector<LevelProblem> problems;

    void problem(std::string where, std::string message) {
        problems.push_back({std::move(where), std::move(message)});
    }

    // An object with only these keys and all of the required ones.
    bool object(const json& j, const std::string& where, std::initializer_list<const char*> keys,
                std::initializer_list<const char*> required) {
        if (!j.is_object()) {
            problem(where, "expected an object, found " + describe(j));
            return false;
        }
        // Unknown keys are reported but do not make the result false, so the good values beside a
        // misspelt key are still read and checked.
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const char* k : keys)
                known = known || it.key() == k;
            if (!known)
                problem(where + "/" + it.key(),
                        "unknown key \"" + it.key() + "\" (known here: " + joined(keys) + ")");
        }
        // A missing required key makes the result false, and callers then skip the entry: reading
        // an absent key through a const json with [] is undefined behaviour, so this result is
        // what permits their unguarded access to required keys.
        bool whole = true;
        for (const char* k : required)
            if (!j.contains(k)) {
                problem(where, std::string("\"") + k + "\" is missing");
                whole = false;
            }
        return whole;
    }

    const json* array(const json& j, const std::string& where, std::size_t least,
                      std::size_t most) {
        if (!j.is_array()) {
            problem(where, "expected an array, found " + describe(j));
            return nullptr;
        }
        // Both bounds are inclusive. With 1 and 64, an empty list and one of 65 entries are
        // refused whole, and their entries are not looked at.
        if (j.size() < least || j.size() > most) {
            problem(where, "holds " + std::to_string(j.size()) + " entries; " +
                               std::to_string(least) + " to " + std::to_string(most) + " fit");
            return nullptr;
        }
        return &j;
    }

    std::optional<float> real(const json& j, const std::string& where, float least, float most) {
        if (!j.is_number()) {
            problem(where, "expected a number, found " + describe(j));
            return std::nullopt;
        }
        const double v = j.get<double>();
        // Compared as a double before the narrowing below: 1e300 does not fit a float, and
        // converting it first would be undefined.
        if (!std::isfinite(v) || v < least || v > most) {
            problem(where, "value " + json(v).dump() + " is outside " + number(least) + " to " +
                               number(most));
            return std::nullopt;
        }
        return static_cast<float>(v);
    }

    std::optional<int> whole(const json& j, const std::string& where, int least, int most) {
        // Goes by how the number is written: 1 passes, while 1.0 is held as a floating value and
        // is refused.
        if (!j.is_number_integer()) {
            problem(where, "expected a whole number, found " + describe(j));
            return std::nullopt;
        }
        // Held in 64 bits, so 3000000000 is compared and reported as written instead of being cut
        // down to an int first.
        const auto v = j.get<std::int64_t>();
        if (v < least || v > most) {
            problem(where, "value " + std::to_string(v) + " is outside " + std::to_string(least) +
                               " to " + std::to_string(most));
            return std::nullopt;
        }
        return static_cast<int>(v);
    }

    std::optional<glm::vec3> vec3(const json& j, const std::string& where, float least,
                                  float most) {
        if (!j.is_array() || j.size() != 3) {
            problem(where, "expected three numbers [x, y, z], found " + describe(j));
            return std::nullopt;
        }
        glm::vec3 v;
        // Stops at the first bad component: ["a", "b", 0] reports only the path ending in "/0".
        for (int i = 0; i < 3; ++i) {
            auto c = real(j[i], where + "/" + std::to_string(i), least, most);
            if (!c)
                return std::nullopt;
            v[i] = *c;
        }
        return v;
    }

    std::optional<std::string> text(const json& j, const std::string& where) {
        if (!j.is_string()) {
            problem(where, "expected a string, found " + describe(j));
            return std::nullopt;
        }
        return j.get<std::string>();
    }

    std::optional<bool> flag(const json& j, const std::string& where) {
        if (!j.is_boolean()) {
            problem(where, "expected true or false, found " + describe(j));
            return std::nullopt;
        }
        return j.get<bool>();
    }

private:
    static std::string joined(std::initializer_list<const char*> keys) {
        std::string s;
        for (const char* k : keys)
            s += (s.empty() ? "" : ", ") + std::string(k);
        return s;
    }
};

// An absent value leaves the target alone, which is how the defaults in the data survive a value
// that was refused.
template <class T> void take(std::optional<T> v, T& into) {
    if (v)
        into = *v;
}

std::string at(const std::string& list, std::size_t i) {
    return list + "/" + std::to_string(i);
}

// One reading of a file: its shape first, then, when that holds, what it means.
class LevelReading {
public:
    // Keeps only a reference, so the json must outlive the reading; readPlayerLevel meets this by
    // using the object within one expression.
    explicit LevelReading(const json& file) : file_(file) {}

    // Can be called once per object, as both results are moved out at the end. For a wrong version
    // the range message is replaced in place, which relies on whole() adding exactly one problem
    // whenever it returns nothing.
    PlayerLevelRead read() {
        if (!file_.is_object()) {
            r_.problem("", "a level file holds one object (see docs/levels.md), not " +
                               describe(file_));
            return {std::move(d_), std::move(r_.problems)};
        }
        // The result is not used: a missing required part is on the list by now, and the
        // contains() tests below guard each access, so the other parts still get read.
        r_.object(file_, "", kTopKeys, {"version", "title", "camera", "lanes", "pools"});
        // Every part that is there is read, so one pass names every problem.
        if (file_.contains("version") &&
            !r_.whole(file_["version"], "/version", kFormatVersion, kFormatVersion))
            r_.problems.back().message =
                "this game reads level files of version " + std::to_string(kFormatVersion);
        if (file_.contains("title"))
            title(file_["title"]);
        if (file_.contains("threshold"))
            take(r_.whole(file_["threshold"], "/threshold", 0, kMaxThreshold), d_.threshold);
        if (file_.contains("camera"))
            camera(file_["camera"]);
        if (file_.contains("startArea"))
            take(r_.vec3(file_["startArea"], "/startArea", 0.0f, 20.0f), d_.startArea);
        if (file_.contains("lanes"))
            lanes(file_["lanes"]);
        if (file_.contains("pools"))
            pools(file_["pools"]);
        if (file_.contains("waves"))
            waves(file_["waves"]);
        if (file_.contains("templates"))
            templates(file_["templates"]);
        if (file_.contains("hazards"))
            hazards(file_["hazards"]);
        if (file_.contains("scenery"))
            scenery(file_["scenery"]);
        // Meaning needs the whole shape: a lane read in part tells nothing about crossings.
        if (r_.problems.empty())
            meaning();
        return {std::move(d_), std::move(r_.problems)};
    }

private:
    void title(const json& j) {
        if (auto t = r_.text(j, "/title")) {
            std::size_t characters = 0;
            // Counts UTF-8 characters by leaving out continuation bytes, those of the form
            // 10xxxxxx. An "é" is the bytes C3 A9: C3 counts, A9 does not, so it takes one of the
            // 40 places and not two.
            for (unsigned char c : *t)
                characters += (c & 0xC0) != 0x80;
            if (characters == 0 || characters > kMaxTitle)
                r_.problem("/title",
                           "a title takes 1 to " + std::to_string(kMaxTitle) + " characters");
            else
                d_.title = *t;
        }
    }

    void camera(const json& j) {
        if (!r_.object(j, "/camera", {"center", "extents", "pitch", "fieldOfView"},
                       {"center", "extents"}))
            return;
        take(r_.vec3(j["center"], "/camera/center", -kMaxCoordinate, kMaxCoordinate),
             d_.camera.center);
        // The range admits 0 on all three axes because a flat play area (y = 0) is allowed; width
        // and depth are then tested on their own for being above it.
        if (auto e = r_.vec3(j["extents"], "/camera/extents", 0.0f, kMaxCoordinate)) {
            if (e->x <= 0.0f || e->z <= 0.0f)
                r_.problem("/camera/extents", "the play area needs a width (x) and a depth (z)");
            d_.camera.extents = *e;
        }
        if (j.contains("pitch"))
            take(r_.real(j["pitch"], "/camera/pitch", 20.0f, 90.0f), d_.camera.pitch);
        if (j.contains("fieldOfView"))
            take(r_.real(j["fieldOfView"], "/camera/fieldOfView", 10.0f, 120.0f),
                 d_.camera.fieldOfView);
    }

    void lanes(const json& j) {
        const json* list = r_.array(j, "/lanes", 1, kMaxLanes);
        if (!list)
            return;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const std::string where = at("/lanes", i);
            const json& lane = (*list)[i];
            PositionStruct p;
            // The default of the file format: a lane without "scoreAt" keeps 0.6, whatever
            // PositionStruct itself starts with.
            p.PointOfScore = 0.6f;
            if (!r_.object(lane, where, {"start", "end", "scoreAt"}, {"start", "end"}))
                continue;
            take(r_.vec3(lane["start"], where + "/start", -kMaxCoordinate, kMaxCoordinate),
                 p.Start);
            take(r_.vec3(lane["end"], where + "/end", -kMaxCoordinate, kMaxCoordinate), p.End);
            if (lane.contains("scoreAt"))
                take(r_.real(lane["scoreAt"], where + "/scoreAt", 0.0f, 1.0f), p.PointOfScore);
            // Also reached when a coordinate was refused. The lane then holds a default in its
            // place, but the recorded problem keeps meaning() from ever using it.
            d_.lanes.push_back(p);
        }
    }

    void pools(const json& j) {
        const json* list = r_.array(j, "/pools", 1, kMaxPools);
        if (!list)
            return;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const std::string where = at("/pools", i);
            const json& pool = (*list)[i];
            // No key is passed as required, so a missing "vehicle" gets the message below, which
            // lists the choices, and not the plain one from object().
            if (!r_.object(pool, where, {"vehicle"}, {}))
                continue;
            if (!pool.contains("vehicle")) {
                r_.problem(where, "the pool names no vehicle: add \"vehicle\": " +
                                      PlayerLevelParts::listed(PlayerLevelParts::vehicles()));
                continue;
            }
            // Only the type is settled here; whether the name is a real vehicle, and pooled once,
            // is decided in meaning().
            if (auto v = r_.text(pool["vehicle"], where + "/vehicle"))
                d_.vehicles.push_back(*v);
        }
    }

    void waves(const json& j) {
        if (!r_.object(j, "/waves", {"difficulty", "single", "double", "wave"}, {}))
            return;
        if (j.contains("difficulty")) {
            bool found = false;
            if (auto name = r_.text(j["difficulty"], "/waves/difficulty")) {
                // Names must match exactly, so "hard" is unknown. The search sits inside the
                // text() test, so a value that is not a string gets its one type message and not a
                // second about an unknown name.
                for (const auto& [n, value] : platform::EnumNames<LevelDifficulty>::entries)
                    if (*name == n) {
                        d_.difficulty = value;
                        found = true;
                    }
                if (!found)
                    r_.problem("/waves/difficulty",
                               "unknown difficulty \"" + *name +
                                   "\": use VeryEasy, Easy, Medium, Hard or VeryHard");
            }
        }
        if (j.contains("single"))
            take(r_.flag(j["single"], "/waves/single"), d_.single);
        if (j.contains("double"))
            take(r_.flag(j["double"], "/waves/double"), d_.doubles);
        if (j.contains("wave"))
            take(r_.flag(j["wave"], "/waves/wave"), d_.wave);
    }

    void templates(const json& j) {
        if (!j.is_object()) {
            r_.problem("/templates", "expected an object of named templates, found " + describe(j));
            return;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            // The checks form one chain, so a template gets at most one message here and is stored
            // only if it passes them all. Refusing the game's own names keeps a name unambiguous:
            // knownTemplate() accepts either source without telling which one it came from.
            const std::string where = "/templates/" + it.key();
            if (!plainName(it.key()))
                r_.problem(where, "a template name takes 1 to 40 letters, digits, _ or -");
            else if (PlayerLevelParts::isScenery(it.key()) ||
                     PlayerLevelParts::isHazard(it.key()) || PlayerLevelParts::isVehicle(it.key()))
                r_.problem(where,
                           "\"" + it.key() + "\" is the game's own: give yours another name");
            else if (!it.value().is_object())
                r_.problem(where, "expected an object entry, found " + describe(it.value()));
            else
                d_.templates.emplace(it.key(), it.value());
        }
    }

    // Reads one entry of either list; nameKey is both the key holding the name and the last part
    // of the path in a report. An entry without a usable name returns nothing, while a bad
    // position, turn or scale is reported and the entry is still returned.
    std::optional<PlayerLevelData::Placement> placement(const json& j, const std::string& where,
                                                        const char* nameKey, bool scaled) {
        // Scenery turns and scales; a hazard only takes a size (a no-stop zone's).
        const bool shaped =
            scaled ? r_.object(j, where, {nameKey, "position", "yaw", "scale"}, {nameKey})
                   : r_.object(j, where, {nameKey, "position", "size"}, {nameKey});
        if (!shaped)
            return std::nullopt;
        PlayerLevelData::Placement p;
        auto name = r_.text(j[nameKey], where + "/" + nameKey);
        if (!name)
            return std::nullopt;
        p.name = *name;
        if (j.contains("position"))
            take(r_.vec3(j["position"], where + "/position", -kMaxCoordinate, kMaxCoordinate),
                 p.position);
        if (j.contains("yaw"))
            take(r_.real(j["yaw"], where + "/yaw", -360.0f, 360.0f), p.yaw);
        if (j.contains("scale")) {
            // A single number scales all axes alike, so 2 becomes (2, 2, 2); any other type is
            // read as three numbers.
            if (j["scale"].is_number()) {
                if (auto s = r_.real(j["scale"], where + "/scale", 0.01f, 100.0f))
                    p.scale = glm::vec3(*s);
            } else {
                take(r_.vec3(j["scale"], where + "/scale", 0.01f, 100.0f), p.scale);
            }
        }
        // A hazard's size goes into the scale field, which is where meaning() looks to find a size
        // on a hazard that takes none.
        if (j.contains("size"))
            if (auto s = r_.vec3(j["size"], where + "/size", 0.1f, 200.0f))
                p.scale = *s;
        return p;
    }

    void hazards(const json& j) {
        // An empty list is accepted. A refused one comes back as null, which the loop condition
        // tests before it touches the size.
        const json* list = r_.array(j, "/hazards", 0, kMaxHazards);
        for (std::size_t i = 0; list && i < list->size(); ++i)
            if (auto p = placement((*list)[i], at("/hazards", i), "hazard", false))
                d_.hazards.push_back(*p);
    }

    void scenery(const json& j) {
        const json* list = r_.array(j, "/scenery", 0, kMaxScenery);
        for (std::size_t i = 0; list && i < list->size(); ++i)
            if (auto p = placement((*list)[i], at("/scenery", i), "template", true))
                d_.scenery.push_back(*p);
    }

    void meaning() {
        // Holds recognised vehicles only: a misspelt name given twice is called unknown both
        // times, not a repeated pool.
        std::set<std::string> pooled;
        for (std::size_t i = 0; i < d_.vehicles.size(); ++i) {
            const std::string& v = d_.vehicles[i];
            if (!PlayerLevelParts::isVehicle(v))
                r_.problem(at("/pools", i) + "/vehicle",
                           "\"" + v + "\" is no vehicle: use " +
                               PlayerLevelParts::listed(PlayerLevelParts::vehicles()));
            else if (!pooled.insert(v).second)
                r_.problem(at("/pools", i) + "/vehicle", v + " has a pool already");
        }
        for (std::size_t i = 0; i < d_.hazards.size(); ++i) {
            const PlayerLevelData::Placement& h = d_.hazards[i];
            // An unknown name gets this message alone; its size is judged only once the hazard is
            // known.
            if (!PlayerLevelParts::isHazard(h.name))
                r_.problem(at("/hazards", i) + "/hazard",
                           "unknown hazard \"" + h.name + "\": use " +
                               PlayerLevelParts::listed(PlayerLevelParts::hazards()));
            else if (h.name != "NoStopZone" && h.scale != glm::vec3(1.0f))
                r_.problem(at("/hazards", i) + "/size", "only a NoStopZone takes a size");
        }
        for (std::size_t i = 0; i < d_.scenery.size(); ++i)
            if (!knownTemplate(d_.scenery[i].name))
                r_.problem(at("/scenery", i) + "/template", unknownTemplate(d_.scenery[i].name));
        // These two walk the file's templates and the lanes. Both rely on the shape checks having
        // passed, the lanes most of all, as a default left in place of a bad coordinate would give
        // false crossings.
        templatePlacements();
        laneMeaning();
        if (!d_.single && !d_.doubles && !d_.wave)
            r_.problem("/waves", "every kind of job is off: turn on single, double or wave");
        else if (d_.doubles && d_.lanes.size() < 2)
            r_.problem("/waves/double", "a double job needs two lanes: add a lane or turn it off");
    }

    // Asked only after every part has been read, so scenery and templates may name a template
    // wherever it stands in the file.
    bool knownTemplate(const std::string& name) const {
        return PlayerLevelParts::isScenery(name) || d_.templates.count(name) > 0;
    }

    std::string unknownTemplate(const std::string& name) const {
        std::string known;
        // Each name brings its own comma because the text continues with "under": templates Barn
        // and Tree read (Barn, Tree, under "templates"), and a file with none reads (under
        // "templates").
        for (const auto& [n, entry] : d_.templates)
            known += n + ", ";
        return "unknown template \"" + name + "\": use one of the file's templates (" + known +
               "under \"templates\") or " + PlayerLevelParts::listed(PlayerLevelParts::scenery());
    }

    // Inside the file's templates: placed templates are the file's own or the game's scenery,
    // components only draw. The loader meets the rest (nesting, counts, fields).
    void templatePlacements() {
        for (const auto& [name, entry] : d_.templates) {
            // A work list instead of recursion, so a deeply nested file cannot exhaust the call
            // stack before the loader judges its nesting. The pointers stay valid because
            // d_.templates is not changed during the walk.
            std::vector<std::pair<const json*, std::string>> open{{&entry, "/templates/" + name}};
            while (!open.empty()) {
                // Taken by value, since pop_back() destroys the element; a reference would dangle
                // from the next line on.
                auto [j, where] = open.back();
                open.pop_back();
                if (!j->is_object())
                    continue;
                // The named template is looked up but not followed. The file's own templates each
                // get their turn in the outer loop, so a circle of references cannot keep this one
                // running.
                if (const auto t = j->find("template");
                    t != j->end() && t->is_string() && !knownTemplate(t->get<std::string>()))
                    r_.problem(where + "/template", unknownTemplate(t->get<std::string>()));
                if (const auto c = j->find("components"); c != j->end() && c->is_array())
                    for (std::size_t i = 0; i < c->size(); ++i)
                        drawsOnly((*c)[i], at(where + "/components", i));
                // Children go on the same list with a longer path, which leads to reports such as
                // "/templates/Barn/children/0/components/1/type". The last child added is the
                // first one taken up.
                if (const auto c = j->find("children"); c != j->end() && c->is_array())
                    for (std::size_t i = 0; i < c->size(); ++i)
                        open.emplace_back(&(*c)[i], at(where + "/children", i));
            }
        }
    }

    void drawsOnly(const json& component, const std::string& where) {
        if (!component.is_object() || !component.contains("type") || !component["type"].is_string())
            return; // the loader names that
        // Works from a list of permitted types, so a component that is not on it is refused even
        // if the engine has it.
        const std::string type = component["type"].get<std::string>();
        if (!PlayerLevelParts::isSceneryComponent(type))
            r_.problem(where + "/type",
                       "a level's templates only draw: use " +
                           PlayerLevelParts::listed(PlayerLevelParts::sceneryComponents()) +
                           ", not " + type);
    }

    void laneMeaning() {
        // Called once for all lanes, since each call sets up a scene and a camera. Entry i belongs
        // to lane i.
        const std::vector<std::string> outside = lanesOutOfPicture(d_);
        for (std::size_t i = 0; i < d_.lanes.size(); ++i) {
            const PositionStruct& lane = d_.lanes[i];
            const std::string where = at("/lanes", i);
            // The distance includes height. A lane from (0, 0, 0) to (0.5, 0, 0) measures 0.5,
            // below the least length of 1, and is left at this one message, as its picture and
            // crossing checks would say little about a lane without a direction.
            if (glm::length(lane.End - lane.Start) < 1.0f) {
                r_.problem(where + "/end", "the lane ends where it starts: give it a length");
                continue;
            }
            if (!outside[i].empty())
                r_.problem(where + "/start",
                           "the start " + point(lane.Start) + " is out of the picture at " +
                               outside[i] +
                               ": move it into the camera's play area (camera/center, "
                               "camera/extents) or widen that");
            // Lanes that only touch count as crossing, parallel ones do not. A lane that is alone
            // in its file has nothing to meet and fails here, so a playable level has at least two
            // lanes even when only single jobs are on.
            if (!crossesAnother(d_.lanes, i))
                r_.problem(where, "the lane crosses no other lane: its traffic never meets "
                                  "anyone's, so there is nothing to tap");
        }
    }

    const json& file_;
    PlayerLevelData d_;
    Reader r_;
};

} // namespace

PlayerLevelRead readPlayerLevel(const json& file) {
    return LevelReading(file).read();
}

// Built from the list that read() tests against, so callers see exactly the top-level keys a file
// may use, in the order of kTopKeys.
std::vector<const char*> playerLevelKeys() {
    return {kTopKeys.begin(), kTopKeys.end()};
}
