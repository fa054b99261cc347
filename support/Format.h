#pragma once

// The message format routine used for every user-visible and logged text.
//
// Directives: %d decimal, %s text, %x hexadecimal with upper-case digits,
// %.Nd and %.Nx zero-padded to at least N digits, %% a percent sign. A
// directive without a matching argument, or of the wrong kind, is written as
// it stands; surplus arguments are ignored. Reentrant; any thread.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace zeda {

class FormatArg {
public:
    FormatArg(int v) : m_value(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned v) : m_value(static_cast<std::uint64_t>(v)) {}
    FormatArg(long v) : m_value(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned long v) : m_value(static_cast<std::uint64_t>(v)) {}
    FormatArg(long long v) : m_value(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned long long v) : m_value(static_cast<std::uint64_t>(v)) {}
    FormatArg(std::string_view v) : m_value(std::string(v)) {}
    FormatArg(const std::string& v) : m_value(v) {}
    FormatArg(const char* v) : m_value(std::string(v ? v : "")) {}

    const std::variant<std::int64_t, std::uint64_t, std::string>& value() const { return m_value; }

private:
    std::variant<std::int64_t, std::uint64_t, std::string> m_value;
};

std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args = {});

// Reads an integer field as the settings and dialogs accept it: decimal, or
// hexadecimal after a leading "$". Returns false for anything else.
bool LerInteiro(std::string_view text, std::int64_t& value);

}  // namespace zeda
