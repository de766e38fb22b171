/*
 * Converts a stored value to and from JSON text, and coerces it to text or a boolean. Two
 * recursive helpers do the JSON work: to_json() builds a whole JSON tree from the value and prints
 * it, while from_json() checks depth, parses, and then walks the parsed tree. The kind tests guard
 * each read of the variant, so asking for the wrong kind yields an empty default and never throws.
 * Numbers are held as doubles throughout, and one whole-number test decides how they are written
 * in both JSON and plain text.
 */
#include "platform/store/StoreValue.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/bundle/JsonLines.hpp"

namespace llyfr {

namespace {

using Json = nlohmann::json;

// Whole numbers within double's exact range are written without a point, so a stored 3 reads
// back and prints as 3.
bool is_whole(double d) {
    return std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9007199254740992.0;
}

Json to_json_value(const StoreValue& v) {
    if (v.is_bool()) return v.as_bool();
    if (v.is_number()) {
        double d = v.as_number();
        // The whole-number test must come before this cast: it rules out NaN, infinity and values
        // too large for long long. Negative zero passes it and is written as 0.
        if (is_whole(d)) return static_cast<long long>(d);
        if (!std::isfinite(d)) return nullptr;  // JSON has no NaN or infinity
        return d;
    }
    if (v.is_text()) return v.as_text();
    if (v.is_list()) {
        Json a = Json::array();
        for (auto& e : v.as_list()) a.push_back(to_json_value(e));
        return a;
    }
    if (v.is_record()) {
        Json o = Json::object();
        for (auto& [k, e] : v.as_record()) o[k] = to_json_value(e);
        return o;
    }
    return nullptr;
}

StoreValue from_json_value(const Json& j) {
    switch (j.type()) {
        case Json::value_t::boolean:
            return j.get<bool>();
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            // Integers beyond double's exact range are rounded here: 9007199254740993 becomes
            // 9007199254740992.
            return j.get<double>();
        case Json::value_t::string:
            return j.get<std::string>();
        case Json::value_t::array: {
            StoreValue::List l;
            l.reserve(j.size());
            for (auto& e : j) l.push_back(from_json_value(e));
            return l;
        }
        case Json::value_t::object: {
            StoreValue::Record r;
            for (auto it = j.begin(); it != j.end(); ++it) r.emplace(it.key(), from_json_value(it.value()));
            return r;
        }
        default:
            return {};
    }
}

// Values come from our own files, but a hand-edited or damaged store must not be able to
// exhaust the stack of the recursive conversion.
constexpr int MAX_DEPTH = 64;

std::string number_text(double d) {
    if (is_whole(d)) return std::to_string(static_cast<long long>(d));
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    return Json(d).dump();
}

}  // namespace

bool StoreValue::as_bool() const { return is_bool() ? std::get<bool>(_v) : false; }
double StoreValue::as_number() const { return is_number() ? std::get<double>(_v) : 0.0; }

const std::string& StoreValue::as_text() const {
    // Static, so the returned reference stays valid after the call.
    static const std::string empty;
    return is_text() ? std::get<std::string>(_v) : empty;
}

const StoreValue::List& StoreValue::as_list() const {
    static const List empty;
    return is_list() ? std::get<List>(_v) : empty;
}

const StoreValue::Record& StoreValue::as_record() const {
    static const Record empty;
    return is_record() ? std::get<Record>(_v) : empty;
}

const StoreValue* StoreValue::field(const std::string& name) const {
    if (!is_record()) return nullptr;
    auto& r = std::get<Record>(_v);
    auto it = r.find(name);
    // Points into this value's own map, so it must not be kept once the record is changed or
    // destroyed.
    return it == r.end() ? nullptr : &it->second;
}

std::string StoreValue::to_text() const {
    if (is_null()) return "null";
    if (is_bool()) return as_bool() ? "true" : "false";
    if (is_number()) return number_text(as_number());
    if (is_text()) return as_text();
    if (is_list()) {
        std::string s;
        bool first = true;
        for (auto& e : as_list()) {
            if (!first) s += ',';
            first = false;
            // A null entry adds nothing but keeps its comma, and nested lists flatten:
            // [1,null,[2,3]] gives "1,,2,3".
            if (!e.is_null()) s += e.to_text();
        }
        return s;
    }
    return to_json();
}

bool StoreValue::truthy() const {
    if (is_null()) return false;
    if (is_bool()) return as_bool();
    if (is_number()) {
        double d = as_number();
        // NaN differs from 0, so it needs a test of its own.
        return d != 0 && !std::isnan(d);
    }
    if (is_text()) return !as_text().empty();
    return true;
}

std::string StoreValue::to_json() const {
    // Invalid UTF-8 in a text is replaced when dumping; the library's default would throw.
    return to_json_value(*this).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<StoreValue> StoreValue::from_json(std::string_view json) {
    // Measured on the raw text before parsing; 64 levels pass, 65 give nothing.
    if (json_depth(json) > MAX_DEPTH) return std::nullopt;
    // With exceptions off, malformed text comes back as a discarded value.
    auto j = Json::parse(json.begin(), json.end(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return from_json_value(j);
}

}  // namespace llyfr
