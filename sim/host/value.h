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
#include <utility>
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

// The bytes of a string and the zero byte after them in one block of exactly
// that size, so a sanitizer sees a read past the zero. Counted references:
// the host runs on one thread, so the count needs no atomics.
class SharedBytes {
public:
    SharedBytes() = default;
    explicit SharedBytes(std::string_view bytes);
    SharedBytes(const SharedBytes& other) noexcept : block_(other.block_)
    {
        if (block_ != nullptr) {
            ++block_->references;
        }
    }
    SharedBytes(SharedBytes&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    SharedBytes& operator=(SharedBytes other) noexcept
    {
        std::swap(block_, other.block_);
        return *this;
    }
    ~SharedBytes();

    char* data() const { return reinterpret_cast<char*>(block_ + 1); }
    std::size_t size() const { return block_->length; }
    std::size_t use_count() const { return block_ == nullptr ? 0 : block_->references; }
    bool same_block(const SharedBytes& other) const { return block_ == other.block_; }

private:
    struct Header {
        std::size_t references;
        std::size_t length;
    };
    Header* block_ = nullptr;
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
        SharedBytes bytes;
    };
    struct Block {
        std::string source;
    };
    using Items = std::shared_ptr<std::vector<Value>>;
    std::variant<std::monostate, Text, double, bool, Date, Items, Block> v_;
};

}  // namespace hostsim
