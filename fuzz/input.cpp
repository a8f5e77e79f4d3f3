/*
 * Turns a flat run of bytes into a Case, and builds such runs field by field for the opposite
 * direction. Reader takes numbers low byte first, and decode brings counts and selectors into
 * range with masks and remainders, so it needs no error path. The bytes carry no field names:
 * Writer's methods must be called in the order decode reads, and a change to a field's width or
 * place has to be made on both sides.
 */
#include "fuzz/input.h"

#include <cstring>

namespace fuzzin {
namespace {

// Views the input without copying it, so the bytes must outlive the reader.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}

    std::uint8_t byte()
    {
        // The position stays at the end, so an input cut short decodes with zero counts and NIL
        // arguments.
        if (pos_ >= in_.size()) {
            return 0;
        }
        return in_[pos_++];
    }
    std::uint16_t u16()
    {
        // The low byte is read in a statement of its own, because the operands of | have no fixed
        // order of evaluation. Bytes 34 12 give 0x1234.
        const unsigned low = byte();
        return static_cast<std::uint16_t>(low | (static_cast<unsigned>(byte()) << 8u));
    }
    std::uint32_t u32()
    {
        const std::uint32_t low = u16();
        return low | (static_cast<std::uint32_t>(u16()) << 16u);
    }
    std::uint64_t u64()
    {
        const std::uint64_t low = u32();
        return low | (static_cast<std::uint64_t>(u32()) << 32u);
    }

    // Length, pattern length, pattern; the pattern repeats to the length.
    std::string text()
    {
        // A few bytes can describe a long text: 05 00 02 41 42 gives "ABABA".
        const std::uint16_t length = u16();
        std::string pattern(byte(), '\0');
        for (char& c : pattern) {
            c = static_cast<char>(byte());
        }
        std::string out(length, '\0');
        // An empty pattern leaves zero bytes, and the test also keeps the remainder below from
        // dividing by zero.
        if (!pattern.empty()) {
            for (std::size_t i = 0; i < out.size(); ++i) {
                out[i] = pattern[i % pattern.size()];
            }
        }
        return out;
    }

    double number(std::uint8_t form)
    {
        switch (form) {
        case INT16:
            return static_cast<std::int16_t>(u16());
        case INT32:
            return static_cast<std::int32_t>(u32());
        case DOUBLE: {
            // Any bit pattern is accepted, so NaN and infinities can occur.
            const std::uint64_t bits = u64();
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
        default: {
            // The whole part is read first, then a signed part in 128ths: 2 with byte C0 is 2 -
            // 64/128 = 1.5.
            const double whole = static_cast<std::int16_t>(u16());
            return whole + static_cast<std::int8_t>(byte()) / 128.0;
        }
        }
    }

private:
    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
};

hostsim::Value value(Reader& in, std::uint8_t tag)
{
    using hostsim::Value;
    // The low three bits choose the kind, and for numbers bits 4 and 5 choose the form: tag 0x32
    // is a FRACTION number. Kind 7 falls to the default like NIL.
    switch (tag & 0x07u) {
    case TEXT:
        return Value::string(in.text());
    case NUMBER:
        return Value::number(in.number(static_cast<std::uint8_t>((tag >> 4u) & 0x03u)));
    case LOGICAL:
        return Value::logical((in.byte() & 1u) != 0);
    case DATE: {
        const int year = in.u16();
        const int month = in.byte();
        return Value::date({year, month, in.byte()});
    }
    case ARRAY: {
        // Three items at most; a count byte of 6 gives two.
        std::vector<Value> items(in.byte() % 4u);
        for (Value& item : items) {
            item = Value::number(static_cast<std::int16_t>(in.u16()));
        }
        return Value::array(std::move(items));
    }
    case BLOCK:
        return Value::block("{|| NIL}");
    default:
        return Value{};
    }
}

}  // namespace

Case decode(std::span<const std::uint8_t> input)
{
    Reader in(input);
    Case c;
    const std::uint8_t function = in.byte();
    // The 16 possible values wrap over 13 names, so 13, 14 and 15 select the first three again.
    c.name = NAMES[(function & 0x0Fu) % NAMES.size()];
    if ((function & LOWER_CASE) != 0) {
        for (char& ch : c.name) {
            if (ch >= 'A' && ch <= 'Z') {
                ch = static_cast<char>(ch - 'A' + 'a');
            }
        }
    }
    const std::uint8_t flags = in.byte();
    c.copy_strings = (flags & COPY_STRINGS) != 0;
    c.fail_all = (flags & FAIL_ALL) != 0;
    c.fail_next = in.byte();

    // At most 15 answers; a count byte of 16 means none.
    c.presence.resize(in.byte() % 16u);
    for (auto& al : c.presence) {
        al = in.byte();
    }
    c.presence_default = in.byte();
    c.gets.resize(in.byte());
    for (auto& g : c.gets) {
        g.value = in.byte();
        g.end = in.byte();
    }
    c.text = in.text();
    c.closing = in.byte();
    c.end = in.byte();

    // The count wraps at 16 here too. Each argument is a tag followed by the payload its kind
    // needs.
    c.args.resize(in.byte() % 16u);
    for (ArgForm& a : c.args) {
        const std::uint8_t tag = in.byte();
        a.by_ref = (tag & BY_REF) != 0;
        a.value = value(in, tag);
    }
    return c;
}

Writer& Writer::byte(std::uint8_t b)
{
    out_.push_back(b);
    return *this;
}

Writer& Writer::u16(std::uint16_t v)
{
    byte(static_cast<std::uint8_t>(v & 0xFFu));
    return byte(static_cast<std::uint8_t>(v >> 8u));
}

Writer& Writer::tag(Tag t, bool by_ref, std::uint8_t extra)
{
    // Packs what decode and value take apart: a by-reference INT32 number is 2 | 8 | 0x10 = 0x1A.
    return byte(static_cast<std::uint8_t>(t | (by_ref ? BY_REF : 0u) | static_cast<unsigned>(extra << 4u)));
}

// The length is that of the decoded text, not of the pattern, whose own size must fit one byte.
// 300 bytes of "AB" are written as 2C 01 02 41 42.
Writer& Writer::payload(std::uint16_t length, std::string_view pattern)
{
    u16(length);
    byte(static_cast<std::uint8_t>(pattern.size()));
    for (char c : pattern.substr(0, 255)) {
        byte(static_cast<std::uint8_t>(c));
    }
    return *this;
}

// index is a position in NAMES: 10 in lower case writes 0x8A, for "_cpxchange".
Writer& Writer::function(std::size_t index, bool lower_case)
{
    return byte(static_cast<std::uint8_t>(index | (lower_case ? LOWER_CASE : 0u)));
}

Writer& Writer::host(bool copy_strings, bool fail_all, std::uint8_t fail_next)
{
    byte(static_cast<std::uint8_t>((copy_strings ? COPY_STRINGS : 0u) | (fail_all ? FAIL_ALL : 0u)));
    return byte(fail_next);
}

// Give at most 15 answers, since decode takes the count modulo 16 and would read the surplus as
// later fields.
Writer& Writer::presence(std::initializer_list<std::uint8_t> answers, std::uint8_t otherwise)
{
    byte(static_cast<std::uint8_t>(answers.size()));
    for (std::uint8_t al : answers) {
        byte(al);
    }
    return byte(otherwise);
}

Writer& Writer::gets(std::initializer_list<testpeer::GetAnswer> answers)
{
    byte(static_cast<std::uint8_t>(answers.size()));
    for (const auto& g : answers) {
        byte(g.value);
        byte(g.end);
    }
    return *this;
}

Writer& Writer::served(std::uint16_t length, std::string_view pattern, std::uint8_t closing, std::uint8_t end)
{
    payload(length, pattern);
    byte(closing);
    return byte(end);
}

// Must equal the number of argument calls that follow; arguments missing at the end decode as NIL.
Writer& Writer::arg_count(std::uint8_t count)
{
    return byte(count);
}

Writer& Writer::nil(bool by_ref)
{
    return tag(NIL, by_ref);
}

Writer& Writer::text(std::uint16_t length, std::string_view pattern, bool by_ref)
{
    tag(TEXT, by_ref);
    return payload(length, pattern);
}

// The whole text serves as its own pattern, so it is limited to 255 bytes.
Writer& Writer::text(std::string_view bytes, bool by_ref)
{
    return text(static_cast<std::uint16_t>(bytes.size()), bytes, by_ref);
}

Writer& Writer::int16(std::int16_t n, bool by_ref)
{
    tag(NUMBER, by_ref, INT16);
    return u16(static_cast<std::uint16_t>(n));
}

Writer& Writer::int32(std::int32_t n, bool by_ref)
{
    tag(NUMBER, by_ref, INT32);
    const auto bits = static_cast<std::uint32_t>(n);
    u16(static_cast<std::uint16_t>(bits & 0xFFFFu));
    return u16(static_cast<std::uint16_t>(bits >> 16u));
}

Writer& Writer::real(double n, bool by_ref)
{
    tag(NUMBER, by_ref, DOUBLE);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &n, sizeof bits);
    // Low byte first, to match u64: 1.0 becomes six zero bytes, then F0 3F.
    for (int i = 0; i < 8; ++i) {
        byte(static_cast<std::uint8_t>((bits >> (8 * i)) & 0xFFu));
    }
    return *this;
}

Writer& Writer::fraction(std::int16_t whole, std::int8_t part, bool by_ref)
{
    tag(NUMBER, by_ref, FRACTION);
    u16(static_cast<std::uint16_t>(whole));
    return byte(static_cast<std::uint8_t>(part));
}

Writer& Writer::logical(bool b, bool by_ref)
{
    tag(LOGICAL, by_ref);
    return byte(b ? 1 : 0);
}

Writer& Writer::date(std::uint16_t year, std::uint8_t month, std::uint8_t day, bool by_ref)
{
    tag(DATE, by_ref);
    u16(year);
    byte(month);
    return byte(day);
}

// Give at most three items, as the reading side takes the count modulo 4.
Writer& Writer::array(std::initializer_list<std::int16_t> items, bool by_ref)
{
    tag(ARRAY, by_ref);
    byte(static_cast<std::uint8_t>(items.size()));
    for (std::int16_t n : items) {
        u16(static_cast<std::uint16_t>(n));
    }
    return *this;
}

// The tag is enough, since value builds the same block each time and reads no payload.
Writer& Writer::block(bool by_ref)
{
    return tag(BLOCK, by_ref);
}

}  // namespace fuzzin
