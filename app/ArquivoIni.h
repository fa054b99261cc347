#pragma once

// An INI file of the Windows profile kind, held in memory as its lines.
//
// Text is 8-bit and kept byte for byte: lines that are not changed are written
// back exactly as read, including their line ends; lines the program writes end
// in CR LF. Section names and keys are compared case-insensitively (ASCII), as
// the profile functions do, and written as given. Reading tolerates LF-only
// files, blank lines, blanks around "=" and comment lines starting with ";".
//
// A value object without shared state: one thread at a time per object.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zeda {

// A file of settings could not be read or written; the message names the path
// and the reason and is meant to be shown to the user as it stands.
class ErroArquivoIni : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ArquivoIni {
public:
    // An empty file.
    ArquivoIni() = default;

    static ArquivoIni DeTexto(std::string_view bytes);
    // A missing file reads as an empty one; any other failure throws
    // ErroArquivoIni.
    static ArquivoIni Carregar(const std::string& caminho);

    // The whole file as it would be written.
    std::string Texto() const;
    // Replaces the file at once: the text goes to a temporary file in the same
    // folder, which is flushed to disk and then renamed over `caminho`, so a
    // failure leaves the old file whole. Throws ErroArquivoIni.
    void Gravar(const std::string& caminho) const;

    // The value of the first line with this key in the first section of this
    // name, blanks around it removed and one pair of enclosing quotes dropped;
    // none when there is no such line.
    std::optional<std::string> LerValor(std::string_view secao, std::string_view chave) const;
    // Every key line of the section in file order, as "key=value" (a line
    // without "=" comes as it stands); blank and comment lines are left out.
    std::vector<std::string> LinhasSecao(std::string_view secao) const;

    // Replaces the value of the first line with this key in the section, or
    // appends "key=value" after the section's last non-blank line; a missing
    // section is appended at the end of the file. Throws std::invalid_argument
    // for a section, key or value that could not be read back as written
    // (line breaks, a key with "=" or blanks at its ends, and so on).
    void EscreverValor(std::string_view secao, std::string_view chave, std::string_view valor);
    // Removes every line with this key from the section.
    void ApagarChave(std::string_view secao, std::string_view chave);
    // Removes every section of this name, header and lines.
    void ApagarSecao(std::string_view secao);

private:
    enum class Tipo { Vazia, Comentario, Secao, Chave };

    struct Linha {
        std::string texto;  // the line without its end
        std::string fim;    // "\r\n", "\n", or empty for a last line without one
        Tipo tipo = Tipo::Vazia;
        std::string nome;   // section name or key, blanks removed
        std::string valor;  // value of a key line, blanks removed
        bool temIgual = false;
    };

    static Linha analisar(std::string texto, std::string fim);
    static Linha linhaChave(std::string_view chave, std::string_view valor);
    // [begin, end) of the first section of this name: begin is its header.
    bool localizarSecao(std::string_view secao, std::size_t& inicio, std::size_t& fim) const;
    std::size_t proximaSecao(std::size_t depoisDe) const;
    void garantirFimDeLinha(std::size_t indice);

    std::vector<Linha> m_linhas;
};

}  // namespace zeda
