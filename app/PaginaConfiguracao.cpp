/*
 * Converts configuration file bytes to UTF-8 text and edits that text as a vector of lines. The
 * usual path is DecodificarArquivoCA, then LinhasTexto, then OpcoesDoArquivoCA for display or
 * DefinirOpcaoCA and RemoverOpcaoCA for changes, and JuntarLinhas to get one text again. The edits
 * work on the lines themselves, so comments and unnamed lines survive them. The remaining
 * functions are independent parsers that report unusable text through -1 or an empty optional
 * instead of throwing.
 */
#include "app/PaginaConfiguracao.h"

#include <cctype>
#include <charconv>

#include "support/Format.h"

namespace zeda {
namespace {

// Length of the UTF-8 sequence a lead byte announces; 0 for a byte that
// cannot start one.
std::size_t comprimentoUtf8(unsigned char b)
{
    // Each mask keeps the bits that mark the length: 0xC3 & 0xE0 is 0xC0, so 2. A continuation
    // byte (0x80..0xBF) passes no test and gives 0.
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) return 2;
    if ((b & 0xF0) == 0xE0) return 3;
    if ((b & 0xF8) == 0xF0) return 4;
    return 0;
}

// Appends one code point, six bits per continuation byte, highest bits first: 0xE7 becomes 0xC3
// 0xA7. Surrogates are not checked here; deUtf16 replaces them before calling.
void acrescentarUtf8(std::string& saida, std::uint32_t cp)
{
    if (cp < 0x80) {
        saida += static_cast<char>(cp);
    } else if (cp < 0x800) {
        saida += static_cast<char>(0xC0 | (cp >> 6));
        saida += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        saida += static_cast<char>(0xE0 | (cp >> 12));
        saida += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        saida += static_cast<char>(0xF0 | (cp >> 18));
        saida += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        saida += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string deUtf16(const std::string& bytes, std::size_t inicio, bool bigEndian)
{
    std::string saida;
    auto unidade = [&](std::size_t at) {
        const auto a = static_cast<unsigned char>(bytes[at]);
        const auto b = static_cast<unsigned char>(bytes[at + 1]);
        return static_cast<std::uint32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    // Needs two bytes per unit, so an odd byte at the end is dropped.
    for (std::size_t at = inicio; at + 1 < bytes.size(); at += 2) {
        std::uint32_t cp = unidade(at);
        // A high surrogate needs its partner, which ends at byte at + 3; without those bytes it
        // falls to the lone-surrogate branch.
        if (cp >= 0xD800 && cp < 0xDC00 && at + 3 < bytes.size()) {
            const std::uint32_t baixo = unidade(at + 2);
            if (baixo >= 0xDC00 && baixo < 0xE000) {
                // Each half carries ten bits: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 =
                // 0x1F600. The extra step of 2 then skips the low half.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (baixo - 0xDC00);
                at += 2;
            } else {
                // The position stays put, so the unit after the unpaired one is decoded on its own
                // in the next round.
                cp = '?';
            }
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = '?';
        }
        acrescentarUtf8(saida, cp);
    }
    return saida;
}

std::string repararUtf8(const std::string& bytes, std::size_t inicio)
{
    std::string saida;
    // `inicio` must not exceed the size, or the subtraction wraps. The reserve is enough, since
    // each input byte yields at most one output byte.
    saida.reserve(bytes.size() - inicio);
    std::size_t at = inicio;
    while (at < bytes.size()) {
        const std::size_t n = comprimentoUtf8(static_cast<unsigned char>(bytes[at]));
        // The length test comes first and keeps the continuation loop inside the string when a
        // sequence is cut off at the end.
        bool inteira = n != 0 && at + n <= bytes.size();
        for (std::size_t k = 1; inteira && k < n; ++k) {
            inteira = (static_cast<unsigned char>(bytes[at + k]) & 0xC0) == 0x80;
        }
        if (inteira) {
            saida.append(bytes, at, n);
            at += n;
        } else {
            saida += '?';
            // Skips a single byte, not the announced length, so a good character after a broken
            // lead byte is kept: 0xC3 followed by "B" gives "?B".
            ++at;
        }
    }
    return saida;
}

std::string nomeDaLinha(const std::string& linha)
{
    // Without "=" find returns npos and the whole line is the name.
    return linha.substr(0, linha.find('='));
}

bool temNome(const std::string& linha)
{
    const std::string nome = nomeDaLinha(linha);
    return !nome.empty() && nome[0] != '#';
}

// Trims white space at both ends. The casts to unsigned char matter because isspace is undefined
// for negative values.
std::string aparado(const std::string& s)
{
    std::size_t a = 0;
    std::size_t b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

}  // namespace

std::string DecodificarArquivoCA(const std::string& bytes)
{
    // compare clamps the length to the string, so a file shorter than the mark just does not
    // match.
    auto comeca = [&](std::string_view marca) { return bytes.compare(0, marca.size(), marca) == 0; };
    if (comeca("\xEF\xBB\xBF")) return repararUtf8(bytes, 3);
    if (comeca("\xFF\xFE")) return deUtf16(bytes, 2, false);
    if (comeca("\xFE\xFF")) return deUtf16(bytes, 2, true);
    return repararUtf8(bytes, 0);
}

std::vector<std::string> LinhasTexto(const std::string& texto)
{
    std::vector<std::string> linhas;
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        std::size_t fim = texto.find('\n', inicio);
        if (fim == std::string::npos) fim = texto.size();
        std::string linha = texto.substr(inicio, fim - inicio);
        // Removes one CR at most, the one belonging to the line end.
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        linhas.push_back(std::move(linha));
        inicio = fim + 1;
    }
    return linhas;
}

// Puts LF between lines and none after the last, so CR LF endings and a final line break do not
// come back after LinhasTexto.
std::string JuntarLinhas(const std::vector<std::string>& linhas)
{
    std::string texto;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        if (i > 0) texto += '\n';
        texto += linhas[i];
    }
    return texto;
}

std::vector<OpcaoCA> OpcoesDoArquivoCA(const std::vector<std::string>& linhas)
{
    std::vector<OpcaoCA> opcoes;
    for (const std::string& linha : linhas) {
        if (!temNome(linha)) continue;
        const std::size_t igual = linha.find('=');
        // Splits at the first "=", so "a=b=c" has the value "b=c".
        opcoes.emplace_back(nomeDaLinha(linha), igual == std::string::npos ? std::string() : linha.substr(igual + 1));
    }
    return opcoes;
}

bool DefinirOpcaoCA(std::vector<std::string>& linhas, const std::string& nome, const std::string& valor)
{
    for (std::string& linha : linhas) {
        if (!temNome(linha) || nomeDaLinha(linha) != nome) continue;
        const std::size_t igual = linha.find('=');
        const std::string atual = igual == std::string::npos ? std::string() : linha.substr(igual + 1);
        // A line without "=" is rewritten even for an empty value: "X" becomes "X=" and counts as
        // a change. The first match ends the search, leaving later duplicates as they are.
        if (atual == valor && igual != std::string::npos) return false;
        linha = nome + "=" + valor;
        return true;
    }
    // Reached when no line has the name; an empty value on an existing line is stored above as
    // "nome=".
    if (valor.empty() || nome.empty()) return false;
    linhas.push_back(nome + "=" + valor);
    return true;
}

bool RemoverOpcaoCA(std::vector<std::string>& linhas, const std::string& nome)
{
    for (auto it = linhas.begin(); it != linhas.end(); ++it) {
        if (temNome(*it) && nomeDaLinha(*it) == nome) {
            // erase invalidates the iterator, so the loop must be left at once. A later duplicate
            // then becomes the line that lookups find.
            linhas.erase(it);
            return true;
        }
    }
    return false;
}

std::vector<std::string> NomesDeOpcoes(const std::string& resposta)
{
    std::vector<std::string> nomes;
    std::size_t inicio = 0;
    while (inicio < resposta.size()) {
        std::size_t fim = resposta.find('\0', inicio);
        if (fim == std::string::npos) fim = resposta.size();
        // Two separators in a row end the list, whatever follows them.
        if (fim == inicio) break;
        nomes.push_back(resposta.substr(inicio, fim - inicio));
        inicio = fim + 1;
    }
    return nomes;
}

int NumeroDoItem(const std::string& texto)
{
    // Cutting at the first "-" means the number can't be negative, which keeps -1 free as the
    // failure value; "-5" leaves an empty part and fails.
    const std::string parte = aparado(texto.substr(0, texto.find('-')));
    int n = 0;
    const auto [fim, erro] = std::from_chars(parte.data(), parte.data() + parte.size(), n);
    if (parte.empty() || erro != std::errc() || fim != parte.data() + parte.size()) return -1;
    return n;
}

ModoOperacaoAtual ModoDoStatus(std::uint16_t status1)
{
    // The top four bits decide: 0 is OffLine, 1 is OnLine (0x1234 >> 12 is 1), and the rest are
    // Outro.
    if (status1 < 0x1000) return ModoOperacaoAtual::OffLine;
    if ((status1 >> 12) == 1) return ModoOperacaoAtual::OnLine;
    return ModoOperacaoAtual::Outro;
}

std::optional<std::string> DecimalParaHexa(const std::string& texto)
{
    std::int64_t v = 0;
    if (!LerInteiro(aparado(texto), v)) return std::nullopt;
    // Negative values show as the 16-bit word they become on the wire.
    if (v < 0 && v >= -0x8000) v &= 0xFFFF;
    // Negatives below -0x8000 were not masked and are refused here, as is anything over 32 bits;
    // -1 has already become 65535.
    if (v < 0 || v > 0xFFFFFFFFLL) return std::nullopt;
    return Format("%.4x", {static_cast<std::uint64_t>(v)});
}

std::optional<std::string> HexaParaDecimal(const std::string& texto)
{
    const std::string t = aparado(texto);
    std::uint64_t v = 0;
    // from_chars takes no "0x" or "$" prefix and no sign for an unsigned value. The mirror is not
    // symmetric: -1 shows as the word for 65535, which reads back as 65535.
    const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), v, 16);
    if (t.empty() || erro != std::errc() || fim != t.data() + t.size() || v > 0xFFFFFFFFULL) return std::nullopt;
    return std::to_string(v);
}

}  // namespace zeda
