#pragma once
// A value kept in the key-value store: null, boolean, number, text, list or record. Stored as
// JSON text; the JSON library stays inside the .cpp.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace llyfr {

class StoreValue {
public:
    using List = std::vector<StoreValue>;
    using Record = std::map<std::string, StoreValue>;

    StoreValue() = default;
    StoreValue(std::nullptr_t) {}
    StoreValue(bool b) : _v(b) {}
    StoreValue(int n) : _v(static_cast<double>(n)) {}
    StoreValue(long n) : _v(static_cast<double>(n)) {}
    StoreValue(long long n) : _v(static_cast<double>(n)) {}
    StoreValue(double n) : _v(n) {}
    // Without this a string literal would become a boolean.
    StoreValue(const char* s) : _v(std::string(s)) {}
    StoreValue(std::string s) : _v(std::move(s)) {}
    StoreValue(std::string_view s) : _v(std::string(s)) {}
    StoreValue(List l) : _v(std::move(l)) {}
    StoreValue(Record r) : _v(std::move(r)) {}

    bool is_null() const { return std::holds_alternative<std::monostate>(_v); }
    bool is_bool() const { return std::holds_alternative<bool>(_v); }
    bool is_number() const { return std::holds_alternative<double>(_v); }
    bool is_text() const { return std::holds_alternative<std::string>(_v); }
    bool is_list() const { return std::holds_alternative<List>(_v); }
    bool is_record() const { return std::holds_alternative<Record>(_v); }

    // The value when it has that kind; otherwise false, 0, "", an empty list or record.
    bool as_bool() const;
    double as_number() const;
    const std::string& as_text() const;
    const List& as_list() const;
    const Record& as_record() const;
    // A field of a record; null when absent or when this is not a record.
    const StoreValue* field(const std::string& name) const;

    // The value turned into text: booleans "true"/"false", whole numbers without a point,
    // null "null", lists their entries' texts joined by ",", records their JSON.
    std::string to_text() const;
    // The value turned into a boolean: false for false, null, 0, NaN and ""; true otherwise.
    bool truthy() const;

    std::string to_json() const;
    // Nothing when the text is not JSON. Numbers in JSON become doubles.
    static std::optional<StoreValue> from_json(std::string_view json);

    friend bool operator==(const StoreValue& a, const StoreValue& b) { return a._v == b._v; }

private:
    std::variant<std::monostate, bool, double, std::string, List, Record> _v;
};

}  // namespace llyfr
