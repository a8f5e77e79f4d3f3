// Host values of the stand-in runtime. A character value owns its bytes in
// shared storage: copies of a value share it, as variables of the host do,
// until one of them is given a private copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace hostsim {

inline constexpr std::size_t STRING_MAX = 65535;

// A string longer than the host holds.
class StringTooLong : public std::length_error {
public:
    explicit StringTooLong(std::size_t length);
};

struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const Date&, const Date&) = default;
};

class Value {
public:
    enum class Kind { nil, character, numeric, logical, date, array, block };

    Value() = default;  // NIL
    // Throws StringTooLong above STRING_MAX bytes; never truncates.
    static Value string(std::string_view bytes);
    static Value number(double n);
    static Value logical(bool b);
    static Value date(Date d);
    static Value array(std::vector<Value> items);
    // A code block; the host keeps its source text only.
    static Value block(std::string source);

    // The alternatives of the variant stand in the order of Kind.
    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool is(Kind k) const { return kind() == k; }

    // Each accessor requires the matching kind.
    std::string_view bytes() const;
    double number() const;
    bool logical() const;
    Date date() const;
    const std::vector<Value>& items() const;
    const std::string& block_source() const;

    // The string's storage: length() bytes followed by a zero byte.
    char* storage();
    std::size_t length() const { return bytes().size(); }
    // Replaces shared storage with a copy that this value alone holds.
    void make_private();
    bool shares_storage_with(const Value& other) const;

    // Same kind and same contents; arrays element by element.
    friend bool operator==(const Value& a, const Value& b);

private:
    struct Text {
        std::shared_ptr<std::vector<char>> bytes;  // contents plus a zero byte
    };
    struct Block {
        std::string source;
    };
    using Items = std::shared_ptr<std::vector<Value>>;
    std::variant<std::monostate, Text, double, bool, Date, Items, Block> v_;
};

}  // namespace hostsim
