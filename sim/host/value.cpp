/*
 * Builds, reads and compares host values, each held in a variant whose active alternative gives
 * the kind. Strings keep their bytes in reference-counted blocks shared by copies, so a writer
 * that uses storage() calls make_private() first when other holders must not see the change.
 * Accessors go through std::get, which throws bad_variant_access on the wrong kind.
 */
#include "sim/host/value.h"

#include <algorithm>

namespace hostsim {

StringTooLong::StringTooLong(std::size_t length)
    : std::length_error("a host string holds at most 65,535 bytes; this one has " + std::to_string(length))
{
}

SharedBytes::SharedBytes(std::string_view bytes)
    : block_(static_cast<Header*>(::operator new(sizeof(Header) + bytes.size() + 1)))
{
    // Header and bytes sit in one allocation, with data() starting right behind the header. For
    // "abc" that is the header plus four bytes, the last being the zero.
    block_->references = 1;
    block_->length = bytes.size();
    std::copy(bytes.begin(), bytes.end(), data());
    data()[bytes.size()] = '\0';
}

SharedBytes::~SharedBytes()
{
    if (block_ != nullptr && --block_->references == 0) {
        ::operator delete(block_);
    }
}

Value Value::string(std::string_view bytes)
{
    if (bytes.size() > STRING_MAX) {
        throw StringTooLong(bytes.size());
    }
    Value v;
    v.v_ = Text{SharedBytes(bytes)};
    return v;
}

Value Value::number(double n)
{
    Value v;
    v.v_ = n;
    return v;
}

Value Value::logical(bool b)
{
    Value v;
    v.v_ = b;
    return v;
}

Value Value::date(Date d)
{
    Value v;
    v.v_ = d;
    return v;
}

Value Value::array(std::vector<Value> items)
{
    Value v;
    // Copies of an array value share this vector, as only the pointer is copied.
    v.v_ = std::make_shared<std::vector<Value>>(std::move(items));
    return v;
}

Value Value::block(std::string source)
{
    Value v;
    v.v_ = Block{std::move(source)};
    return v;
}

std::string_view Value::bytes() const
{
    const SharedBytes& storage = std::get<Text>(v_).bytes;
    return {storage.data(), storage.size()};
}

double Value::number() const
{
    return std::get<double>(v_);
}

bool Value::logical() const
{
    return std::get<bool>(v_);
}

Date Value::date() const
{
    return std::get<Date>(v_);
}

const std::vector<Value>& Value::items() const
{
    return *std::get<Items>(v_);
}

const std::string& Value::block_source() const
{
    return std::get<Block>(v_).source;
}

char* Value::storage()
{
    return std::get<Text>(v_).bytes.data();
}

void Value::make_private()
{
    auto& text = std::get<Text>(v_);
    // Storage held by this value alone is private already.
    if (text.bytes.use_count() > 1) {
        // The new block is filled before the assignment swaps it in, so the old bytes are still
        // alive while being read. The old block then loses one reference and its other holders
        // keep it.
        text.bytes = SharedBytes(std::string_view(text.bytes.data(), text.bytes.size()));
    }
}

bool Value::shares_storage_with(const Value& other) const
{
    const auto* a = std::get_if<Text>(&v_);
    const auto* b = std::get_if<Text>(&other.v_);
    // Compares block addresses, so equal texts in separate blocks give false.
    return a != nullptr && b != nullptr && a->bytes.same_block(b->bytes);
}

bool operator==(const Value& a, const Value& b)
{
    // Checked first because the accessors below throw when the kinds differ.
    if (a.kind() != b.kind()) {
        return false;
    }
    switch (a.kind()) {
    case Value::Kind::nil:
        return true;
    case Value::Kind::character:
        return a.bytes() == b.bytes();
    case Value::Kind::numeric:
        return a.number() == b.number();
    case Value::Kind::logical:
        return a.logical() == b.logical();
    case Value::Kind::date:
        return a.date() == b.date();
    case Value::Kind::array:
        return a.items() == b.items();
    case Value::Kind::block:
        return a.block_source() == b.block_source();
    }
    return false;
}

}  // namespace hostsim
