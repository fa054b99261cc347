/*
 * Splits INI text into lines that keep their raw text beside the parsed name and value, and edits
 * the file by replacing, inserting or erasing lines. Loading passes the bytes through DeTexto,
 * which classifies each line with analisar; Texto joins the raw parts again, so untouched lines
 * come out unchanged. Lookups and edits of a key go through localizarSecao and see just the first
 * section of a name, while ApagarSecao repeats the search until none is left. Gravar writes a
 * temporary file and renames it over the target, with small owner classes cleaning up on each
 * early exit.
 */
#include "app/ArquivoIni.h"

#include "support/Format.h"

#include <atomic>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zeda {
namespace {

constexpr std::string_view kCrLf = "\r\n";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Returns a view into the caller's text, so that text must outlive the result. Just spaces and
// tabs are removed; a CR inside a line stays.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Works on ASCII letters alone, whatever the locale. Accented letters in 8-bit text are left as
// they are, so they match only when their bytes are equal.
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

bool hasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

std::string reason(int error)
{
    return std::generic_category().message(error);
}

[[noreturn]] void failWrite(const std::string& path, int error)
{
    throw ErroArquivoIni(Format("Erro ao gravar o arquivo \"%s\": %s", {path, reason(error)}));
}

[[noreturn]] void failRead(const std::string& path, int error)
{
    throw ErroArquivoIni(Format("Erro ao ler o arquivo \"%s\": %s", {path, reason(error)}));
}

// Owns a file descriptor and closes it when the scope ends, including when failRead or failWrite
// throws. It cannot be copied, since two owners would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    // Closes now so that the caller sees the error; returns errno or 0.
    int close()
    {
        const int fd = m_fd;
        // Cleared before the close, so the destructor does not close the number again; by then it
        // could belong to another file that was just opened.
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// Removes the temporary file unless the rename went through.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : m_path(std::move(path)) {}
    ~TemporaryFile()
    {
        if (!m_path.empty()) ::unlink(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& path() const { return m_path; }
    // An empty path tells the destructor that there is nothing to remove. Call it only after the
    // rename has succeeded.
    void keep() { m_path.clear(); }

private:
    std::string m_path;
};

// "cfg/a.ini" gives "cfg" and "a.ini" gives ".". The root needs its own case because "/a.ini"
// would otherwise give an empty text.
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Opens a new file beside `path` whose name no other writer uses.
int createTemporary(const std::string& path, std::string& tempPath)
{
    // The counter separates writers within the process, threads included, and the process id
    // separates processes.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        // O_EXCL makes the open fail if the name is already taken, for example by a leftover file,
        // and the loop then tries the next number. Any other error returns at once with errno set
        // for the caller.
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

ArquivoIni::Linha ArquivoIni::analisar(std::string texto, std::string fim)
{
    Linha linha;
    linha.texto = std::move(texto);
    linha.fim = std::move(fim);
    // The view points into linha.texto, so it is taken after the move. The raw text keeps its
    // blanks while the parsed parts lose them: "  Porta = 80 " gives the name "Porta" and the
    // value "80".
    const std::string_view t = trim(linha.texto);
    if (t.empty()) {
        linha.tipo = Tipo::Vazia;
    } else if (t.front() == ';') {
        linha.tipo = Tipo::Comentario;
    } else if (t.front() == '[') {
        linha.tipo = Tipo::Secao;
        // For "[IPData] x" the bracket is at 7, so the six characters from 1 on form the name.
        // Text after the bracket stays in the raw line alone, and a header without "]" takes the
        // rest of the line as its name.
        const std::size_t close = t.find(']');
        linha.nome =
            std::string(trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
    } else {
        linha.tipo = Tipo::Chave;
        // The first "=" splits the line, so "a=b=c" has the value "b=c". A line without one is
        // still a key, with an empty value; temIgual keeps "a" and "a=" apart.
        const std::size_t igual = t.find('=');
        linha.temIgual = igual != std::string_view::npos;
        linha.nome = std::string(trim(t.substr(0, igual)));
        if (linha.temIgual) linha.valor = std::string(trim(t.substr(igual + 1)));
    }
    return linha;
}

// Builds the text and parses it again, so that the name and value held in memory agree with what
// will be written.
ArquivoIni::Linha ArquivoIni::linhaChave(std::string_view chave, std::string_view valor)
{
    std::string texto(chave);
    texto += '=';
    texto += valor;
    return analisar(std::move(texto), std::string(kCrLf));
}

ArquivoIni ArquivoIni::DeTexto(std::string_view bytes)
{
    ArquivoIni arquivo;
    while (!bytes.empty()) {
        // Each pass takes one line off the front. "a\r\nb" gives "a" with the end CR LF and "b"
        // with an empty end; text that finishes in LF adds no extra empty line, which keeps Texto
        // equal to the input.
        const std::size_t lf = bytes.find('\n');
        std::string_view corpo = lf == std::string_view::npos ? bytes : bytes.substr(0, lf);
        std::string fim = lf == std::string_view::npos ? "" : "\n";
        // The CR moves from the text to the line end. On a last line without LF this leaves an end
        // that is a lone CR.
        if (!corpo.empty() && corpo.back() == '\r') {
            corpo.remove_suffix(1);
            fim.insert(0, "\r");
        }
        arquivo.m_linhas.push_back(analisar(std::string(corpo), std::move(fim)));
        bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
    }
    return arquivo;
}

ArquivoIni ArquivoIni::Carregar(const std::string& caminho)
{
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Callers that load, change and save depend on this to create a file that does not exist
        // yet.
        if (errno == ENOENT) return {};
        failRead(caminho, errno);
    }
    Descriptor file(fd);
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal may interrupt the read before any byte arrives; that is not a failure, so
            // the read is repeated.
            if (errno == EINTR) continue;
            failRead(caminho, errno);
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return DeTexto(bytes);
}

std::string ArquivoIni::Texto() const
{
    std::string out;
    for (const Linha& linha : m_linhas) {
        out += linha.texto;
        out += linha.fim;
    }
    return out;
}

void ArquivoIni::Gravar(const std::string& caminho) const
{
    const std::string bytes = Texto();
    std::string tempPath;
    const int fd = createTemporary(caminho, tempPath);
    if (fd < 0) failWrite(caminho, errno);
    // Declared before the descriptor and therefore destroyed after it: on a failure the file is
    // closed first and then removed.
    TemporaryFile temporary(tempPath);
    Descriptor file(fd);

    // The new file takes over the permissions of the one it replaces.
    struct stat original {};
    // The mask drops the file-type bits from st_mode and keeps the permission bits. When there is
    // no earlier file, the mode given at creation stands.
    if (::stat(caminho.c_str(), &original) == 0) ::fchmod(file.get(), original.st_mode & 07777);

    std::size_t written = 0;
    while (written < bytes.size()) {
        // One call may take fewer bytes than asked, so the loop goes on from what was written so
        // far.
        const ssize_t n = ::write(file.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            failWrite(caminho, errno);
        }
        written += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on a file with incomplete content. The close is checked as well, since some write errors are
    // reported only there.
    if (::fsync(file.get()) != 0) failWrite(caminho, errno);
    if (const int error = file.close(); error != 0) failWrite(caminho, error);
    if (::rename(temporary.path().c_str(), caminho.c_str()) != 0) failWrite(caminho, errno);
    temporary.keep();

    // Makes the rename itself durable; the file is already in place, so a
    // failure here is not reported.
    const int dir = ::open(folderOf(caminho).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// `fim` is the index of the next header or, for the last section, the number of lines. When the
// section is not found, both outputs keep their previous values.
bool ArquivoIni::localizarSecao(std::string_view secao, std::size_t& inicio, std::size_t& fim) const
{
    for (std::size_t i = 0; i < m_linhas.size(); ++i) {
        if (m_linhas[i].tipo == Tipo::Secao && sameName(m_linhas[i].nome, secao)) {
            inicio = i;
            fim = proximaSecao(i);
            return true;
        }
    }
    return false;
}

std::size_t ArquivoIni::proximaSecao(std::size_t depoisDe) const
{
    std::size_t i = depoisDe + 1;
    while (i < m_linhas.size() && m_linhas[i].tipo != Tipo::Secao)
        ++i;
    return i;
}

// Must run before a line is placed after this one. Without it, a last line "a=1" with no end
// followed by "b=2" would be written as "a=1b=2".
void ArquivoIni::garantirFimDeLinha(std::size_t indice)
{
    // A last line may end in a lone CR, which does not end it once more text follows.
    if (m_linhas[indice].fim.empty() || m_linhas[indice].fim.back() != '\n') m_linhas[indice].fim = std::string(kCrLf);
}

std::optional<std::string> ArquivoIni::LerValor(std::string_view secao, std::string_view chave) const
{
    std::size_t inicio = 0;
    std::size_t fim = 0;
    if (!localizarSecao(secao, inicio, fim)) return std::nullopt;
    for (std::size_t i = inicio + 1; i < fim; ++i) {
        const Linha& linha = m_linhas[i];
        if (linha.tipo != Tipo::Chave || !sameName(linha.nome, chave)) continue;
        std::string valor = linha.valor;
        // The length test keeps a single quote character from matching itself as both ends, which
        // would make size() - 2 wrap around. Quotes of different kinds are left in place.
        if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') && valor.back() == valor.front()) {
            valor = valor.substr(1, valor.size() - 2);
        }
        return valor;
    }
    return std::nullopt;
}

std::vector<std::string> ArquivoIni::LinhasSecao(std::string_view secao) const
{
    std::vector<std::string> linhas;
    std::size_t inicio = 0;
    std::size_t fim = 0;
    if (!localizarSecao(secao, inicio, fim)) return linhas;
    for (std::size_t i = inicio + 1; i < fim; ++i) {
        const Linha& linha = m_linhas[i];
        if (linha.tipo != Tipo::Chave) continue;
        // Enclosing quotes stay here, unlike in LerValor.
        linhas.push_back(linha.temIgual ? linha.nome + "=" + linha.valor : linha.nome);
    }
    return linhas;
}

void ArquivoIni::EscreverValor(std::string_view secao, std::string_view chave, std::string_view valor)
{
    // All the checks come before the first change, so a rejected call leaves the lines as they
    // were. A "]" would cut the name short when read, and blanks at its ends would be trimmed, so
    // a later search would miss the section.
    if (secao.empty() || hasLineBreak(secao) || secao.find(']') != std::string_view::npos || trim(secao) != secao) {
        throw std::invalid_argument("Nome de seção inválido: " + std::string(secao));
    }
    // A key that starts with "[" or ";" would be read back as a header or a comment, and an "="
    // would end the key early.
    if (chave.empty() || hasLineBreak(chave) || chave.find('=') != std::string_view::npos || trim(chave) != chave ||
        chave.front() == '[' || chave.front() == ';') {
        throw std::invalid_argument("Chave inválida: " + std::string(chave));
    }
    // A lone CR reads back as part of the value; only LF ends a line.
    if (valor.find('\n') != std::string_view::npos) {
        throw std::invalid_argument("Valor com quebra de linha na chave " + std::string(chave));
    }

    std::size_t inicio = 0;
    std::size_t fim = 0;
    if (!localizarSecao(secao, inicio, fim)) {
        if (!m_linhas.empty()) garantirFimDeLinha(m_linhas.size() - 1);
        m_linhas.push_back(analisar("[" + std::string(secao) + "]", std::string(kCrLf)));
        m_linhas.push_back(linhaChave(chave, valor));
        return;
    }
    // Starts at the header, so that in an empty section the key goes directly below it. With the
    // header at 4, a key at 5 and a blank line at 6, the new line goes in at 6 and the blank still
    // separates the next section.
    std::size_t ultima = inicio;
    for (std::size_t i = inicio + 1; i < fim; ++i) {
        Linha& linha = m_linhas[i];
        // Stops at the first match, the same line that LerValor reads; repeated keys further down
        // stay untouched.
        if (linha.tipo == Tipo::Chave && sameName(linha.nome, chave)) {
            // The key keeps the spelling it already has in the file.
            linha = linhaChave(linha.nome, valor);
            return;
        }
        if (linha.tipo != Tipo::Vazia) ultima = i;
    }
    garantirFimDeLinha(ultima);
    m_linhas.insert(m_linhas.begin() + static_cast<std::ptrdiff_t>(ultima + 1), linhaChave(chave, valor));
}

void ArquivoIni::ApagarChave(std::string_view secao, std::string_view chave)
{
    std::size_t inicio = 0;
    std::size_t fim = 0;
    if (!localizarSecao(secao, inicio, fim)) return;
    // Runs backwards because an erase shifts only the lines after it, which have been visited
    // already. With inicio 2 and fim 5 it visits 4 and then 3, leaving the header alone.
    for (std::size_t i = fim; i-- > inicio + 1;) {
        if (m_linhas[i].tipo == Tipo::Chave && sameName(m_linhas[i].nome, chave)) {
            m_linhas.erase(m_linhas.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void ArquivoIni::ApagarSecao(std::string_view secao)
{
    std::size_t inicio = 0;
    std::size_t fim = 0;
    // Indexes are stale after an erase, so the search starts again each time. Comments and blank
    // lines between the headers go with the section.
    while (localizarSecao(secao, inicio, fim)) {
        m_linhas.erase(m_linhas.begin() + static_cast<std::ptrdiff_t>(inicio),
                       m_linhas.begin() + static_cast<std::ptrdiff_t>(fim));
    }
}

}  // namespace zeda
