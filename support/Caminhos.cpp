#include "support/Caminhos.h"

#include <filesystem>
#include <mutex>
#include <system_error>

namespace zeda {
namespace {

namespace fs = std::filesystem;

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

fs::path executablePath()
{
    {
        std::lock_guard lock(overrideMutex());
        if (!executableOverride().empty()) return executableOverride();
    }
    std::error_code ec;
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
    const std::string own = PastaExecutavel();
    // The folder that contains the executable's folder; the root is its own parent.
    fs::path parent = fs::path(own).parent_path().parent_path();
    const std::string parentText = withTrailingSlash(parent.string());
    std::error_code ec;
    if (fs::is_directory(parentText + pasta, ec)) return parentText + pasta + "/" + arquivo;
    return own + arquivo;
}

std::string CaminhoConfig(const std::string& arquivo)
{
    return CaminhoIrmao(arquivo, "config");
}

std::string CaminhoLogs(const std::string& arquivo)
{
    return CaminhoIrmao(arquivo, "logs");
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

}  // namespace zeda
