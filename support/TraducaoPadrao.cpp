/*
 * Takes a formatted message apart by a pattern and rebuilds it from another one. casar finds the
 * values by backtracking and ValoresDoPadrao hands them out; traduzir tries the exact text, then
 * the patterns, then the separate lines, calling itself for values and lines. PreencherPadrao puts
 * the translated values into the target pattern by position, so both patterns must list them in
 * the same order.
 */
#include "support/TraducaoPadrao.h"

#include <cctype>

namespace zeda {
namespace {

// A specifier at `pos` ("%" flags width precision letter): its length, or 0.
std::size_t tamanhoEspecificador(std::string_view p, std::size_t pos)
{
    if (pos >= p.size() || p[pos] != '%') return 0;
    std::size_t i = pos + 1;
    while (i < p.size() && (p[i] == '-' || p[i] == '.' || std::isdigit(static_cast<unsigned char>(p[i]))))
        ++i;
    // Other letters give 0, so "%f" is matched and copied as plain text.
    if (i < p.size() && (p[i] == 's' || p[i] == 'd' || p[i] == 'u' || p[i] == 'x' || p[i] == 'X')) return i + 1 - pos;
    return 0;
}

bool cabe(char letra, char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    switch (letra) {
    case 'd':
    case 'u':
        return std::isdigit(u) || c == '-';
    case 'x':
    case 'X':
        return std::isxdigit(u) != 0;
    // "%s" takes any byte, line breaks included.
    default:
        return true;
    }
}

// Matches the rest of `t` from `ti` against the rest of `p` from `pi`. On failure `valores` is
// left as it was on entry, which the backtracking relies on.
bool casar(std::string_view t, std::size_t ti, std::string_view p, std::size_t pi, std::vector<std::string>& valores)
{
    while (pi < p.size()) {
        if (p[pi] == '%' && pi + 1 < p.size() && p[pi + 1] == '%') {
            if (ti >= t.size() || t[ti] != '%') return false;
            ++ti;
            pi += 2;
            continue;
        }
        if (const std::size_t n = tamanhoEspecificador(p, pi)) {
            const char letra = p[pi + n - 1];
            // Shortest value first, growing while its characters fit.
            for (std::size_t fim = ti + 1; fim <= t.size() && cabe(letra, t[fim - 1]); ++fim) {
                // For "a b b" and "%s b", the value "a" leaves " b" unmatched and "a " fails at
                // once; "a b" then reaches the end of both.
                valores.emplace_back(t.substr(ti, fim - ti));
                if (casar(t, fim, p, pi + n, valores)) return true;
                valores.pop_back();
            }
            // The recursive calls have already tried the rest of the pattern for each possible
            // length.
            return false;
        }
        if (ti >= t.size() || t[ti] != p[pi]) return false;
        ++ti;
        ++pi;
    }
    return ti == t.size();
}

}  // namespace

bool TemEspecificador(std::string_view padrao)
{
    for (std::size_t i = 0; i < padrao.size(); ++i) {
        if (padrao[i] == '%' && i + 1 < padrao.size() && padrao[i + 1] == '%') {
            // Both signs are skipped; otherwise the second one in "%%d" would be taken for the
            // start of "%d".
            ++i;
            continue;
        }
        if (tamanhoEspecificador(padrao, i)) return true;
    }
    return false;
}

std::optional<std::vector<std::string>> ValoresDoPadrao(std::string_view texto, std::string_view padrao)
{
    std::vector<std::string> valores;
    // A pattern without specifiers that equals the text gives an empty list, which is still a
    // match.
    if (!casar(texto, 0, padrao, 0, valores)) return std::nullopt;
    return valores;
}

namespace {

std::string traduzir(const std::string& texto, const BuscaTraducao& busca, const std::vector<std::string>& padroes,
                     int profundidade)
{
    if (auto conhecido = busca(texto)) return *conhecido;
    // Stops patterns such as "%s", whose value is the whole text again, from recursing without
    // end. Values at depth 3 still get the exact lookup above.
    if (profundidade > 2) return texto;
    const bool variasLinhas = texto.find('\n') != std::string::npos;
    for (const std::string& padrao : padroes) {
        // A pattern of several lines only for a text of several lines.
        if ((padrao.find('\n') != std::string::npos) != variasLinhas) continue;
        auto valores = ValoresDoPadrao(texto, padrao);
        if (!valores) continue;
        for (std::string& v : *valores)
            v = traduzir(v, busca, padroes, profundidade + 1);
        return PreencherPadrao(busca(padrao).value_or(padrao), *valores);
    }
    if (!variasLinhas) return texto;
    // One sentence per line: each on its own.
    std::string saida;
    std::size_t inicio = 0;
    while (true) {
        const std::size_t fim = texto.find('\n', inicio);
        // The depth stays the same because a piece holds no line break and cannot get here again.
        saida += traduzir(texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio), busca,
                          padroes, profundidade);
        if (fim == std::string::npos) break;
        saida += '\n';
        inicio = fim + 1;
    }
    return saida;
}

}  // namespace

std::string TraduzirMensagem(const std::string& texto, const BuscaTraducao& busca,
                             const std::vector<std::string>& padroes)
{
    return traduzir(texto, busca, padroes, 0);
}

std::string PreencherPadrao(std::string_view destino, const std::vector<std::string>& valores)
{
    std::string r;
    std::size_t proximo = 0;
    for (std::size_t i = 0; i < destino.size();) {
        if (destino[i] == '%' && i + 1 < destino.size() && destino[i + 1] == '%') {
            r += '%';
            i += 2;
            continue;
        }
        const std::size_t n = tamanhoEspecificador(destino, i);
        // Values go in as text, already formatted, so width and precision are ignored here.
        // Surplus values are dropped.
        if (n && proximo < valores.size()) {
            r += valores[proximo++];
            i += n;
            continue;
        }
        r += destino[i++];
    }
    return r;
}

}  // namespace zeda
