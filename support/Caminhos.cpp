/*
 * Works out where files are read and written, starting from the executable's own path.
 * PastaExecutavel gives its folder, CaminhoIrmao and PastaDados look beside that folder, and
 * caminhoGravavel chooses between the result and the user's XDG folder for config and logs. Paths
 * are not cached, so a later call follows a changed override or folder. The two overrides are
 * shared state under one mutex.
 */
#include "support/Caminhos.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace zeda {
namespace {

namespace fs = std::filesystem;

// Built on first use, so a path may be asked for even while other files' globals are being
// initialised.
std::mutex& overrideMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& executableOverride()
{
    static std::string path;
    return path;
}

std::string withTrailingSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

AmbienteCaminhos& ambienteOverride()
{
    static AmbienteCaminhos ambiente;
    return ambiente;
}

bool realGravavel(const std::string& pasta)
{
    // Creating a file in a folder takes both write and search permission. access() judges by the
    // real user ID, not the effective one.
    return ::access(pasta.c_str(), W_OK | X_OK) == 0;
}

std::string realVariavel(const std::string& nome)
{
    // A variable set to nothing counts as unset, so an empty HOME also leads to the password
    // database.
    if (const char* valor = std::getenv(nome.c_str()); valor && *valor) return valor;
    if (nome != "HOME") return {};
    std::vector<char> buffer(16384);
    passwd entrada{};
    passwd* achada = nullptr;
    // A return of 0 with achada still null means the user has no entry.
    if (::getpwuid_r(::getuid(), &entrada, buffer.data(), buffer.size(), &achada) != 0 || !achada ||
        !achada->pw_dir) {
        return {};
    }
    return achada->pw_dir;
}

bool gravavel(const std::string& pasta)
{
    std::function<bool(const std::string&)> teste;
    {
        std::lock_guard lock(overrideMutex());
        // Copied under the lock but called after it, so a replacement function may itself use the
        // setters without locking the mutex twice.
        teste = ambienteOverride().gravavel;
    }
    return teste ? teste(pasta) : realGravavel(pasta);
}

std::string variavel(const std::string& nome)
{
    std::function<std::string(const std::string&)> leitura;
    {
        std::lock_guard lock(overrideMutex());
        leitura = ambienteOverride().variavel;
    }
    return leitura ? leitura(nome) : realVariavel(nome);
}

// The user's base folder named by an XDG variable, or its default under the
// home folder; a relative value is not valid and is ignored. "" without a home.
std::string pastaXdg(const std::string& nomeVariavel, const std::string& padraoNaHome)
{
    std::string base = variavel(nomeVariavel);
    if (!base.empty() && base.front() == '/') return withTrailingSlash(base);
    const std::string home = variavel("HOME");
    if (home.empty() || home.front() != '/') return {};
    return withTrailingSlash(home) + padraoNaHome + "/";
}

// Creates the missing folders of the path, each private to the user, as the
// XDG base directories are meant to be.
void criarPastasPrivadas(const fs::path& pasta)
{
    fs::path atual;
    // The trailing "/" of the path yields an empty last part, which is skipped. EEXIST is accepted
    // because another process may create the folder between the test and mkdir; another failure
    // just stops here.
    for (const fs::path& parte : pasta) {
        atual /= parte;
        std::error_code ec;
        if (parte.empty() || fs::is_directory(atual, ec)) continue;
        if (::mkdir(atual.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
}

std::string caminhoGravavel(const std::string& arquivo, const std::string& pasta, const std::string& nomeVariavel,
                            const std::string& padraoNaHome, const std::string& subpasta)
{
    const std::string escolhido = CaminhoIrmao(arquivo, pasta);
    // Without the file name the folder still ends in "/", as PastaExecutavel() does, so the two
    // compare as text.
    const std::string pastaEscolhida = escolhido.substr(0, escolhido.size() - arquivo.size());
    const bool aoLadoDoExecutavel = pastaEscolhida == PastaExecutavel();
    std::error_code ec;
    const bool instalado = fs::is_directory(PastaDados(), ec);
    // Being writable is not enough beside an installed executable, as for root. With /usr/bin/ and
    // /usr/share/zeda/ present but no /usr/config, a config file goes to /home/u/.config/zeda/
    // when HOME is /home/u.
    if (!(aoLadoDoExecutavel && instalado) && gravavel(pastaEscolhida)) return escolhido;

    const std::string base = pastaXdg(nomeVariavel, padraoNaHome);
    if (base.empty()) return escolhido;  // no user folder to fall back on: the open reports the failure
    const std::string doUsuario = base + subpasta + "/";
    criarPastasPrivadas(doUsuario);
    return doUsuario + arquivo;
}

fs::path executablePath()
{
    {
        std::lock_guard lock(overrideMutex());
        if (!executableOverride().empty()) return executableOverride();
    }
    std::error_code ec;
    // Linux's link to the running binary. The empty path returned on failure makes PastaExecutavel
    // fall back to the current directory.
    fs::path path = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : path;
}

}  // namespace

std::string PastaExecutavel()
{
    std::error_code ec;
    const fs::path folder = executablePath().parent_path();
    fs::path absolute = fs::absolute(folder.empty() ? fs::path(".") : folder, ec);
    if (ec) absolute = folder.empty() ? fs::path(".") : folder;
    // "/a/b/." and "/a/b" name the same folder; keep the short form.
    if (absolute.filename() == ".") absolute = absolute.parent_path();
    return withTrailingSlash(absolute.string());
}

std::string CaminhoIrmao(const std::string& arquivo, const std::string& pasta)
{
    // The text ends in "/", so the first parent_path() below only drops the slash and the second
    // goes up: "/opt/zeda/bin/" becomes "/opt/zeda/bin", then "/opt/zeda".
    const std::string own = PastaExecutavel();
    // The folder that contains the executable's folder; the root is its own parent.
    fs::path parent = fs::path(own).parent_path().parent_path();
    const std::string parentText = withTrailingSlash(parent.string());
    std::error_code ec;
    if (fs::is_directory(parentText + pasta, ec)) return parentText + pasta + "/" + arquivo;
    return own + arquivo;
}

std::string PastaDados()
{
    const fs::path parent = fs::path(PastaExecutavel()).parent_path().parent_path();
    return withTrailingSlash(parent.string()) + "share/zeda/";
}

std::string CaminhoConfig(const std::string& arquivo)
{
    return caminhoGravavel(arquivo, "config", "XDG_CONFIG_HOME", ".config", "zeda");
}

std::string CaminhoLogs(const std::string& arquivo)
{
    return caminhoGravavel(arquivo, "logs", "XDG_STATE_HOME", ".local/state", "zeda/logs");
}

std::string CaminhoExecutavel(const std::string& arquivo)
{
    return PastaExecutavel() + arquivo;
}

void setExecutablePathForTesting(const std::string& caminho)
{
    std::lock_guard lock(overrideMutex());
    executableOverride() = caminho;
}

void setAmbienteCaminhosForTesting(AmbienteCaminhos ambiente)
{
    std::lock_guard lock(overrideMutex());
    ambienteOverride() = std::move(ambiente);
}

}  // namespace zeda
