#pragma once

// Carries a message built from a Format pattern into another language: the
// message is matched against the source pattern, the values found where the
// specifiers ("%s", "%d", "%.4x"...) stand are taken, and the target pattern
// is filled with them in the same order. Used to show the system's messages,
// which reach the user already formatted, in the user's language.
//
// Reentrant, no state: any thread.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeda {

// True when the pattern holds at least one specifier.
bool TemEspecificador(std::string_view padrao);

// The values of `texto` at the specifiers of `padrao`, or nothing when the
// text is not of that pattern. A value is never empty; "%d" and "%u" take a
// decimal number (with its sign), "%x" a hexadecimal one, "%s" any text. When
// several splits fit, the one with the shortest values first wins.
std::optional<std::vector<std::string>> ValoresDoPadrao(std::string_view texto, std::string_view padrao);

// `destino` with its specifiers replaced, in order, by `valores`; "%%" gives
// "%". A specifier without a value stays as it is.
std::string PreencherPadrao(std::string_view destino, const std::vector<std::string>& valores);

// The known text of `texto` in the other language, nothing when unknown.
using BuscaTraducao = std::function<std::optional<std::string>(const std::string& texto)>;

// A message in the other language: its known text (`busca`); else the first
// of `padroes` it matches, filled with its values, each translated the same
// way ("X e depois Y" inside a value), the pattern's own text given by
// `busca` (the pattern unchanged when unknown); else, for several lines,
// line by line; else the message unchanged. `padroes` are tried in order:
// keep the longest (most specific) first.
std::string TraduzirMensagem(const std::string& texto, const BuscaTraducao& busca,
                             const std::vector<std::string>& padroes);

}  // namespace zeda
