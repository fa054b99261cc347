/*
 * Builds text from a pattern and a list of typed arguments, and reads integers back from text.
 * Format walks the pattern once and passes number directives to appendNumber, which splits the
 * value into sign and magnitude and leaves the padding to digits. An argument is used up only when
 * a directive accepts it. LerInteiro stands apart from that path and shares no state with it.
 */
#include "support/Format.h"

#include <charconv>
#include <cstdio>

namespace zeda {
namespace {

// The base is 10 or 16, so the buffer is ample: a 64-bit magnitude has at most 20 digits. The
// width is a minimum: 7 at width 3 gives 007, while 1234 stays whole.
std::string digits(std::uint64_t magnitude, int base, int width)
{
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, magnitude, base);
    std::string text(buf, res.ptr);
    if (base == 16) {
        for (char& c : text) {
            if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
        }
    }
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    return text;
}

// Returns false for a text argument before touching out, so that Format can still copy the
// directive unchanged.
bool appendNumber(std::string& out, const FormatArg& arg, char conv, int width)
{
    const auto& v = arg.value();
    if (std::holds_alternative<std::string>(v)) return false;
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (const auto* s = std::get_if<std::int64_t>(&v)) {
        if (conv == 'x') {
            // Hexadecimal shows the two's-complement bits of a 32-bit value, as
            // device codes and statuses are 16/32-bit quantities.
            magnitude = (*s < 0 && *s >= INT32_MIN) ? static_cast<std::uint32_t>(*s) : static_cast<std::uint64_t>(*s);
        } else {
            negative = *s < 0;
            // Negating in unsigned arithmetic also works for INT64_MIN, whose magnitude does not
            // fit the signed type.
            magnitude = negative ? (~static_cast<std::uint64_t>(*s) + 1) : static_cast<std::uint64_t>(*s);
        }
    } else {
        magnitude = std::get<std::uint64_t>(v);
    }
    // The sign is not counted in the width: -7 with %.3d gives -007.
    if (negative) out += '-';
    out += digits(magnitude, conv == 'x' ? 16 : 10, width);
    return true;
}

}  // namespace

std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args)
{
    std::string out;
    out.reserve(pattern.size() + 16);
    auto next = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c != '%' || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        if (pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        int width = 0;
        if (pattern[j] == '.') {
            ++j;
            while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') {
                width = width * 10 + (pattern[j] - '0');
                ++j;
            }
        }
        // The pattern ended inside a directive such as %.5, so its tail is copied from the percent
        // sign on.
        if (j >= pattern.size()) {
            out.append(pattern.substr(i));
            break;
        }
        char conv = pattern[j];
        if (conv == 'X') conv = 'x';
        bool done = false;
        if (next != args.end()) {
            if (conv == 's' && width == 0) {
                if (const auto* s = std::get_if<std::string>(&next->value())) {
                    out += *s;
                    done = true;
                }
            } else if (conv == 'd' || conv == 'x') {
                done = appendNumber(out, *next, conv, width);
            }
        }
        if (done) {
            ++next;
            i = j;
        } else {
            // Only the percent sign is copied here; the loop then copies the rest of the directive
            // as plain text. The argument stays for the next directive: "%s %d" with the single
            // argument 5 gives "%s 5".
            out += c;
        }
    }
    return out;
}

bool LerInteiro(std::string_view text, std::int64_t& value)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty()) return false;
    bool negative = false;
    int base = 10;
    // The sign comes before the base prefix: -$1F reads as -31.
    if (text.front() == '-' || text.front() == '+') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return false;
    std::uint64_t magnitude = 0;
    // For an unsigned type from_chars accepts no sign, so +-5 fails here, as do trailing
    // characters and overflow.
    auto res = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
    // INT64_MIN is refused too, since its magnitude is one above the limit. On failure value keeps
    // its old content.
    if (magnitude > static_cast<std::uint64_t>(INT64_MAX)) return false;
    value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

}  // namespace zeda
